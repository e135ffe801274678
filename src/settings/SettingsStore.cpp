// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsStore.h"

#include "ConfigHome.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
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

// Hands the memory that reading or writing a large file took back to the system, once everything made of it is
// gone: declared before those, it goes after them. A settings file is a few hundred bytes; after a large one the
// heap would keep the pages its reading used.
struct TrimWhenDone
{
    qint64 size = 0;
    TrimWhenDone() = default;
    TrimWhenDone(const TrimWhenDone&) = delete;
    TrimWhenDone& operator=(const TrimWhenDone&) = delete;
    ~TrimWhenDone()
    {
#ifdef __GLIBC__
        constexpr qint64 kLargeFile = qint64{64} * 1024;
        if (size > kLargeFile) {
            ::malloc_trim(0);
        }
#endif
    }
};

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
    std::optional<IniValue> found = m_values.value(key);
    if (!found || found->kind != IniValue::Kind::text) {
        return std::nullopt;
    }
    return std::move(found->text);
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

void SettingsStore::recompute()
{
    IniValues values = m_fileValues.value_or(IniValues());
    for (const Change& c : m_pending) {
        values.set(c.key, c.text ? std::optional(IniValue{IniValue::Kind::text, *c.text}) : std::nullopt);
    }
    m_values = std::move(values);
}

SettingsStore::Seen SettingsStore::Seen::of(const Contents& contents)
{
    // A hash, not the bytes: a file rewritten with the same length and another content a hash can't tell apart
    // would have to be made on purpose, and the store would only miss that one edit.
    return {contents.state, contents.bytes.size(), qHash(contents.bytes, 0x636f7276)};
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
    TrimWhenDone trim;
    if (busy()) {
        retryLater(); // half written, maybe: read it once its writer is done
        return;
    }
    m_nextRetryMs = kRetryMs;
    const Contents now = settingsfile::read(settingsfile::resolvedTarget(m_path), kMaxFileSize);
    const Seen seen = Seen::of(now);
    trim.size = std::max(now.bytes.size(), m_disk.size);
    if (seen == m_disk) {
        return;
    }
    std::optional<IniValues> read;
    if (now.state == Contents::State::readable) {
        read = IniValues::read(now.bytes);
    }
    const IniValues before = m_fileValues.value_or(IniValues());
    const IniValues after = read.value_or(IniValues());
    const IniValues shown = m_values;
    m_disk = seen;
    m_fileValues = std::move(read);
    if (m_fileValues || m_disk.state == Contents::State::absent) {
        m_detached = false; // a readable file (or none) again: it can take our changes
    }
    noteNotAFile();
    // An outside edit of a key is newer than a change of ours that is still waiting: the edit wins.
    m_pending.removeIf([&](const Change& c) { return before.value(c.key) != after.value(c.key); });
    recompute();
    if (!(m_values == shown)) {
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
    TrimWhenDone trim;
    if (busy()) {
        retryLater(); // written once the writer has closed the file
        return;
    }
    for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
        const QString target = settingsfile::resolvedTarget(m_path);
        Contents current = settingsfile::read(target, kMaxFileSize);
        trim.size = std::max(trim.size, current.bytes.size());
        std::optional<IniDocument> document;
        if (current.state == Contents::State::readable) {
            document = IniDocument::parse(current.bytes);
        }
        if (current.state == Contents::State::notAFile) {
            m_disk = Seen::of(current);
            noteNotAFile(); // kept for the session, and written once a file (or nothing) is there again
            return;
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
            m_fileValues = IniValues::fromMap(document->values());
            m_disk = Seen::of(current);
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
        m_fileValues = IniValues::fromMap(document->values());
        m_disk = Seen::of({Contents::State::readable, bytes});
        m_pending.clear();
        setProblem({}, 0);
        recompute();
        trim.size = std::max(trim.size, bytes.size());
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

void SettingsStore::noteNotAFile()
{
    if (m_disk.state != Contents::State::notAFile) {
        if (!m_notAFileProblem.isEmpty() && m_problem == m_notAFileProblem) {
            setProblem({}, 0);
        }
        m_notAFileProblem.clear();
        return;
    }
    if (!m_notAFileProblem.isEmpty()) {
        return; // said already
    }
    const QString target = settingsfile::resolvedTarget(m_path);
    const QString kind = settingsfile::nodeKind(target);
    const QString what = target == m_path ? m_path : QStringLiteral("%1 (a link to %2)").arg(m_path, target);
    std::fprintf(stderr,
                 "corvane: the settings file %s is %s, not a regular file; it is left as it is, and settings last "
                 "for this session\n",
                 qPrintable(what), qPrintable(kind));
    m_notAFileProblem = QStringLiteral("%1 is %2, not a regular file").arg(target, kind);
    setProblem(m_notAFileProblem, 0);
}

namespace {

constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kEntryEvents = kSelfEvents | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kFileEvents = kEntryEvents | IN_MODIFY | IN_CLOSE_WRITE;
// Links followed on the way to the file, at most, as the kernel's own limit.
constexpr int kMaxLinks = 40;

// What to watch on the way to a file: every folder that leads to it (its move or deletion changes what the
// path names), the names of the links on the way in their folders (a link can be re-pointed without touching
// anything it points to), and the file's own name in its folder. Where the way ends early (a folder not
// there yet), the last folder that is there is watched for the name that is missing.
struct WatchPlan
{
    struct Folder
    {
        uint32_t mask = kSelfEvents;
        QSet<QString> fileNames;
        QSet<QString> pathNames;
    };
    QMap<QString, Folder> folders;
    int links = 0;

    void self(const QString& folder) { folders[folder].mask |= kSelfEvents; }
    void entry(const QString& folder, const QString& name)
    {
        Folder& f = folders[folder];
        f.mask |= kEntryEvents;
        f.pathNames.insert(name);
    }
    void file(const QString& folder, const QString& name)
    {
        Folder& f = folders[folder];
        f.mask |= kFileEvents;
        f.fileNames.insert(name);
    }

    // Walks `path` (absolute) from the root, resolving each link as the kernel would.
    void walk(const QString& path)
    {
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
        QString current = QStringLiteral("/");
        const auto join = [](const QString& folder, const QString& name) {
            return folder == u'/' ? u'/' + name : folder + u'/' + name;
        };
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString& name = parts[i];
            const bool last = i + 1 == parts.size();
            if (name == u'.') {
                continue;
            }
            if (name == QStringLiteral("..")) {
                current = folderOf(current); // `current` holds no link: its parent is the folder above
                continue;
            }
            const QString next = join(current, name);
            struct stat info
            {};
            if (::lstat(QFile::encodeName(next).constData(), &info) != 0) {
                if (last) {
                    file(current, name);
                } else {
                    entry(current, name); // the first sign of the rest of the way
                }
                return;
            }
            if (S_ISLNK(info.st_mode)) {
                last ? file(current, name) : entry(current, name);
                const std::optional<QString> target = settingsfile::linkText(next);
                if (!target || ++links > kMaxLinks) {
                    return;
                }
                QString rest = target->startsWith(u'/') ? *target : join(current, *target);
                for (qsizetype j = i + 1; j < parts.size(); ++j) {
                    rest += u'/' + parts[j];
                }
                walk(rest);
                return;
            }
            if (last) {
                file(current, name);
                return;
            }
            if (!S_ISDIR(info.st_mode)) {
                entry(current, name); // a file where a folder should be: its replacement by one counts
                return;
            }
            self(next);
            current = next;
        }
    }
};

} // namespace

void SettingsStore::watch()
{
    if (m_inotify < 0) {
        return;
    }
    WatchPlan plan;
    plan.walk(m_path);
    QHash<int, Watch> watches;
    for (auto it = plan.folders.cbegin(); it != plan.folders.cend(); ++it) {
        const int wd = ::inotify_add_watch(m_inotify, QFile::encodeName(it.key()).constData(), it->mask);
        if (wd < 0) {
            continue;
        }
        // Two paths to one folder (a link to a folder on the way) share its watch: their masks add up.
        if (const auto seen = watches.find(wd); seen != watches.end()) {
            ::inotify_add_watch(m_inotify, QFile::encodeName(it.key()).constData(), it->mask | IN_MASK_ADD);
            seen->fileNames.unite(it->fileNames);
            seen->pathNames.unite(it->pathNames);
            continue;
        }
        watches.insert(wd, Watch{it->fileNames, it->pathNames});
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
            const EventNeeds needs = noteEvent(*event);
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

SettingsStore::EventNeeds SettingsStore::noteEvent(const inotify_event& event)
{
    if ((event.mask & IN_IGNORED) != 0 && !m_watches.contains(event.wd)) {
        return {}; // a watch given up here
    }
    if ((event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW)) != 0) {
        // A folder on the way moved or went (or events were lost): the path may lead elsewhere now.
        return {.rewatch = true, .settled = true};
    }
    const auto watch = m_watches.constFind(event.wd);
    if (watch == m_watches.cend() || event.len == 0) {
        return {};
    }
    const QString name = QFile::decodeName(event.name);
    if (watch->pathNames.contains(name)) {
        return {.rewatch = true, .settled = true}; // a folder or a link on the way came, went or was replaced
    }
    if (!watch->fileNames.contains(name)) {
        return {};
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
