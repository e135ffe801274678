// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelFiles.h"

#include "model/SingleShotTimer.h"

#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace corvane {

namespace {

// The names whose opening is a reader's: the files and the lock. Our own writes open hidden temporary names, and
// the icon files beside them are read by the panel, not by a command plugin.
bool readerName(const char* name)
{
    constexpr std::array ours{labelfile::text, labelfile::genmon, labelfile::json, labelfile::lock};
    return std::ranges::any_of(ours, [name](const char* one) { return std::strcmp(name, one) == 0; });
}

} // namespace

LabelFiles::LabelFiles(const QString& runtimeDir, std::unique_ptr<SingleShotTimer> spellTimer)
    : m_folder(runtimeDir), m_spellTimer(std::move(spellTimer))
{
    m_lock = m_folder.lock(QLatin1String(labelfile::lock));
    if (m_lock < 0) {
        const int why = errno;
        const QString lockPath = m_folder.path() + u'/' + QLatin1String(labelfile::lock);
        if (!m_folder.usable()) {
            m_problem = m_folder.problem();
        } else if (why == ELOOP) {
            m_problem = QStringLiteral("%1 is a symbolic link, not corvane's lock").arg(lockPath);
        } else if (why == EWOULDBLOCK) {
            m_problem = QStringLiteral("%1 is held by another process").arg(lockPath);
        } else {
            m_problem =
                QStringLiteral("%1 can't be opened (%2)").arg(lockPath, QString::fromLocal8Bit(std::strerror(why)));
        }
        return;
    }
    // Watched after our own open of the lock. Through our descriptor's name, so that it is our folder.
    m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watch >= 0 && ::inotify_add_watch(m_watch, QFile::encodeName(m_folder.descriptorPath()).constData(),
                                            IN_OPEN | IN_ONLYDIR) < 0) {
        ::close(m_watch);
        m_watch = -1;
    }
    if (m_watch >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_watch, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { takeEvents(); });
    }
}

LabelFiles::~LabelFiles()
{
    m_notifier.reset();
    if (m_watch >= 0) {
        ::close(m_watch);
    }
    if (m_lock < 0) {
        return;
    }
    // The files go first: a reader that still finds one finds its lock held.
    withdraw();
    m_folder.remove(QLatin1String(labelfile::lock));
    ::close(m_lock);
}

bool LabelFiles::write(const QString& name, const QByteArray& data)
{
    if (!wanted()) {
        return false;
    }
    const auto written = m_written.find(name);
    if (written != m_written.end() && written->second == data) {
        return true;
    }
    if (int error = 0; !m_folder.replace(name, data, &error)) {
        if (m_reportedErrors.insert(error).second) {
            std::fprintf(stderr, "corvane: can't write the label file %s/%s (%s); 'corvane --print' finds no label\n",
                         qPrintable(m_folder.path()), qPrintable(name), std::strerror(error));
        }
        return false;
    }
    m_reportedErrors.clear(); // written again: a later failure is news
    m_written[name] = data;
    return true;
}

void LabelFiles::withdraw()
{
    for (const auto& [name, data] : m_written) {
        m_folder.remove(name);
    }
    m_written.clear();
}

void LabelFiles::takeEvents()
{
    if (m_watch < 0) {
        return;
    }
    bool reader = false;
    alignas(inotify_event) std::array<char, 4096> events{};
    for (;;) {
        const ssize_t got = ::read(m_watch, events.data(), events.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event{};
            std::memcpy(&event, events.data() + at, sizeof event);
            const char* name = events.data() + at + sizeof event;
            // A full queue has lost events, a reader's perhaps.
            reader = reader || (event.mask & IN_Q_OVERFLOW) != 0 || (event.len > 0 && readerName(name));
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    if (reader) {
        readerCame();
    }
}

void LabelFiles::readerCame()
{
    m_spellTimer->start(kReadingSpell, [this] { spellEnded(); });
    if (!m_wanted) {
        m_wanted = true;
        if (m_onWanted) {
            m_onWanted();
        }
    }
}

void LabelFiles::spellEnded()
{
    m_wanted = false;
    withdraw();
}

} // namespace corvane
