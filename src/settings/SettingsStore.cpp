// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsStore.h"

#include "ConfigHome.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace corvane {

namespace {

using settingsfile::Contents;
using settingsfile::folderOf;

// How long to wait before looking again at a file that a writer holds open: its close is the usual news, so
// the looks grow rarer while a writer keeps it open for long.
constexpr int kRetryMs = 250;
constexpr int kLongestRetryMs = 8000;
// A save that finds the file changed between its reading and its renaming starts again, this often at most.
constexpr int kSaveAttempts = 5;

QString nameOf(const QString& path)
{
    return path.sliced(path.lastIndexOf(u'/') + 1);
}

void apply(IniDocument& document, const QString& key, const std::optional<QString>& text, bool integer)
{
    if (!text) {
        document.remove(key);
    } else if (integer) {
        document.setInteger(key, text->toLongLong());
    } else {
        document.setText(key, *text);
    }
}

} // namespace

SettingsStore::SettingsStore(QString filePath, QObject* parent) : QObject(parent), m_path(std::move(filePath))
{
    m_retry.setSingleShot(true);
    m_nextRetryMs = kRetryMs;
    connect(&m_retry, &QTimer::timeout, this, [this] {
        reload();
        save();
    });
    if (m_path.isEmpty()) {
        std::fprintf(stderr, "corvane: no home folder ($HOME is unset and the user has none); settings last "
                             "for this session\n");
        m_problem = QString::fromUtf8(std::strerror(ENOENT));
        return;
    }
    m_path = QFileInfo(m_path).absoluteFilePath();
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0) {
        m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SettingsStore::inotifyEvents);
    }
    watch();
    reload();
}

SettingsStore::~SettingsStore()
{
    if (m_inotify >= 0) {
        ::close(m_inotify);
    }
}

QString SettingsStore::defaultFilePath()
{
    const std::optional<QString> home = configHome();
    return home ? *home + QStringLiteral("/corvane/corvane.conf") : QString();
}

std::optional<QString> SettingsStore::string(const QString& key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend() || found->kind != IniValue::Kind::text) {
        return std::nullopt;
    }
    return found->text;
}

std::optional<qint64> SettingsStore::integer(const QString& key) const
{
    const std::optional<QString> text = string(key);
    bool ok = false;
    const qint64 number = text ? text->trimmed().toLongLong(&ok) : 0;
    return ok ? std::optional(number) : std::nullopt;
}

void SettingsStore::setString(const QString& key, const QString& value)
{
    change({key, value, false});
}

void SettingsStore::setInteger(const QString& key, qint64 value)
{
    change({key, QString::number(value), true});
}

void SettingsStore::remove(const QString& key)
{
    change({key, std::nullopt, false});
}

void SettingsStore::change(Change change)
{
    // Only the last change of a key matters.
    m_pending.removeIf([&](const Change& c) { return c.key == change.key; });
    m_pending.append(std::move(change));
    recompute();
    save();
    emit changed();
}

QMap<QString, IniValue> SettingsStore::fileValues() const
{
    return m_document ? m_document->values() : QMap<QString, IniValue>();
}

void SettingsStore::recompute()
{
    QMap<QString, IniValue> values = fileValues();
    for (const Change& c : m_pending) {
        if (c.text) {
            values.insert(c.key, IniValue{IniValue::Kind::text, *c.text});
        } else {
            values.remove(c.key);
        }
    }
    m_values = std::move(values);
}

bool SettingsStore::busy()
{
    if (m_path.isEmpty()) {
        return false;
    }
    switch (settingsfile::writers(settingsfile::resolvedTarget(m_path))) {
    case settingsfile::WriterState::none:
        // Whoever modified it has closed it: its close is on its way, and the content is whole now.
        m_writerActive = false;
        return false;
    case settingsfile::WriterState::writing:
        return true;
    case settingsfile::WriterState::unknown:
        return m_writerActive;
    }
    return m_writerActive;
}

void SettingsStore::retryLater()
{
    if (!m_retry.isActive()) {
        m_retry.start(m_nextRetryMs);
        m_nextRetryMs = std::min(m_nextRetryMs * 2, kLongestRetryMs);
    }
}

void SettingsStore::reload()
{
    if (m_path.isEmpty()) {
        return;
    }
    if (busy()) {
        retryLater(); // half written, maybe: read it once its writer is done
        return;
    }
    m_nextRetryMs = kRetryMs;
    const Contents now = settingsfile::read(settingsfile::resolvedTarget(m_path), kMaxFileSize);
    if (now == m_disk) {
        return;
    }
    std::optional<IniDocument> document;
    if (now.state == Contents::State::readable) {
        document = IniDocument::parse(now.bytes);
    }
    const QMap<QString, IniValue> before = fileValues();
    const QMap<QString, IniValue> after = document ? document->values() : QMap<QString, IniValue>();
    const QMap<QString, IniValue> shown = m_values;
    m_disk = now;
    m_document = std::move(document);
    if (m_document || m_disk.state == Contents::State::absent) {
        m_detached = false; // a readable file (or none) again: it can take our changes
    }
    // An outside edit of a key is newer than a change of ours that is still waiting: the edit wins.
    const auto valueIn = [](const QMap<QString, IniValue>& values, const QString& key) {
        const auto found = values.constFind(key);
        return found == values.cend() ? std::nullopt : std::optional(*found);
    };
    m_pending.removeIf([&](const Change& c) { return valueIn(before, c.key) != valueIn(after, c.key); });
    recompute();
    if (m_values != shown) {
        emit changed();
    }
    if (!m_pending.isEmpty()) {
        save();
    }
}

void SettingsStore::save()
{
    if (m_pending.isEmpty() || m_path.isEmpty() || m_detached) {
        return;
    }
    if (busy()) {
        retryLater(); // written once the writer has closed the file
        return;
    }
    for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
        const QString target = settingsfile::resolvedTarget(m_path);
        Contents current = settingsfile::read(target, kMaxFileSize);
        std::optional<IniDocument> document;
        if (current.state == Contents::State::readable) {
            document = IniDocument::parse(current.bytes);
        }
        if (current.state != Contents::State::absent && !document) {
            if (!setAsideUnreadable(target)) {
                return;
            }
            current = {};
        }
        if (!document) {
            document = IniDocument();
        }
        for (const Change& c : m_pending) {
            apply(*document, c.key, c.text, c.integer);
        }
        const QByteArray bytes = document->bytes();
        if (current.state == Contents::State::readable && bytes == current.bytes) {
            m_disk = current;
            m_document = std::move(document);
            m_pending.clear();
            setProblem({}, 0);
            recompute();
            return;
        }
        if (const int error = settingsfile::makeFolders(folderOf(target)); error != 0) {
            setProblem(QString::fromUtf8(std::strerror(error)), error);
            return;
        }
        const settingsfile::Written written = settingsfile::writeBeside(target, bytes);
        if (written.error != 0) {
            setProblem(QString::fromUtf8(std::strerror(written.error)), written.error);
            return;
        }
        // Only over the file we read: a writer that came meanwhile must not lose its work.
        if (busy() || settingsfile::read(target, kMaxFileSize) != current) {
            ::unlink(QFile::encodeName(written.temporaryPath).constData());
            if (busy()) {
                retryLater();
                return;
            }
            continue;
        }
        if (const int error = settingsfile::replace(written.temporaryPath, target); error != 0) {
            setProblem(QString::fromUtf8(std::strerror(error)), error);
            return;
        }
        m_disk = {Contents::State::readable, bytes};
        m_document = std::move(document);
        m_pending.clear();
        setProblem({}, 0);
        recompute();
        watch(); // the folder may be new
        return;
    }
    retryLater();
}

bool SettingsStore::setAsideUnreadable(const QString& target)
{
    // Nothing of it can be read, so there is nothing to remove: only a value to keep makes a new file.
    m_pending.removeIf([](const Change& c) { return !c.text; });
    if (m_pending.isEmpty()) {
        return false;
    }
    // The user's file is kept, whatever it holds: it goes aside before a new one takes its place.
    int error = 0;
    if (const std::optional<QString> aside = settingsfile::moveAside(target, error)) {
        std::fprintf(stderr, "corvane: the settings file %s could not be read; it is kept as %s\n", qPrintable(target),
                     qPrintable(*aside));
    } else if (error != ENOENT) {
        std::fprintf(stderr,
                     "corvane: the settings file %s could not be read nor moved aside (%s); changes last for this "
                     "session\n",
                     qPrintable(target), std::strerror(error));
        m_detached = true;
        setProblem(QString::fromUtf8(std::strerror(error)), 0);
        return false;
    }
    return true;
}

void SettingsStore::setProblem(const QString& problem, int error)
{
    if (error != 0 && !m_reportedErrors.contains(error)) {
        m_reportedErrors.insert(error);
        std::fprintf(stderr, "corvane: the settings could not be saved to %s (%s); changes last for this session\n",
                     qPrintable(m_path), std::strerror(error));
    }
    if (problem != m_problem) {
        m_problem = problem;
        emit saveProblemChanged();
    }
}

void SettingsStore::watch()
{
    if (m_inotify < 0) {
        return;
    }
    // The folders of the file and of its link's target, or while a folder is missing, the nearest one above
    // it that exists: its change is the first sign of a settings file to come.
    QSet<QString> folders;
    for (const QString& path : {m_path, settingsfile::resolvedTarget(m_path)}) {
        QString folder = folderOf(path);
        struct stat info
        {};
        while (folder != QStringLiteral("/") &&
               (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))) {
            folder = folderOf(folder);
        }
        folders.insert(folder);
    }
    constexpr uint32_t mask = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    QHash<int, QString> watches;
    for (const QString& folder : folders) {
        const int wd = ::inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), mask);
        if (wd >= 0) {
            watches.insert(wd, folder);
        }
    }
    for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it) {
        if (!watches.contains(it.key())) {
            ::inotify_rm_watch(m_inotify, it.key());
        }
    }
    m_watches = std::move(watches);
}

void SettingsStore::inotifyEvents()
{
    const QString target = settingsfile::resolvedTarget(m_path);
    bool rewatch = false;
    bool settled = false;
    alignas(inotify_event) std::array<char, 16384> buffer{};
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer.data(), buffer.size());
        if (n <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const EventNeeds needs = noteEvent(*event, target);
            rewatch = rewatch || needs.rewatch;
            settled = settled || needs.settled;
        }
    }
    if (rewatch) {
        watch();
    }
    if (settled) {
        reload();
    }
    if (!m_pending.isEmpty() && !m_writerActive) {
        save();
    }
}

SettingsStore::EventNeeds SettingsStore::noteEvent(const inotify_event& event, const QString& target)
{
    if ((event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW)) != 0) {
        return {.rewatch = true, .settled = true};
    }
    const QString folder = m_watches.value(event.wd);
    const QString ourFolder = folderOf(m_path);
    const QString targetFolder = folderOf(target);
    const QString name = event.len > 0 ? QFile::decodeName(event.name) : QString();
    const bool ours =
        (folder == ourFolder && name == nameOf(m_path)) || (folder == targetFolder && name == nameOf(target));
    if (!ours) {
        // In a folder above a missing one, anything may be the start of the path.
        const bool above = folder != ourFolder && folder != targetFolder;
        return {.rewatch = above, .settled = above};
    }
    EventNeeds needs;
    if ((event.mask & (IN_MODIFY | IN_CREATE)) != 0) {
        m_writerActive = true;
    }
    if ((event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE)) != 0) {
        m_writerActive = false;
        needs.settled = true;
    }
    if ((event.mask & (IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE)) != 0) {
        needs.rewatch = true; // a link may have come or gone
    }
    return needs;
}

} // namespace corvane
