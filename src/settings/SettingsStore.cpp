#include "SettingsStore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace corvane {

namespace {

// How QSettings reads one line: double quotes and backslash escapes count from the line's start, and an
// unquoted ";" starts a comment.
struct LineScan
{
    qsizetype equals = -1;    // the first unquoted "=", -1 if none
    qsizetype semicolon = -1; // the first unquoted ";", -1 if none
    bool runsOn = false;      // an unclosed quote or a final backslash: the next lines join this one
};

LineScan scanLine(QStringView line)
{
    LineScan scan;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\\') {
            if (i + 1 == line.size()) {
                scan.runsOn = true;
                return scan;
            }
            ++i; // an escaped character, whatever it is
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u';') {
            scan.semicolon = i;
            return scan; // the rest is a comment
        } else if (!quoted && c == u'=' && scan.equals < 0) {
            scan.equals = i;
        }
    }
    scan.runsOn = quoted;
    return scan;
}

// Whether QSettings reads every line of the file as the user wrote it, so that writing it back keeps every
// key. It reads almost anything, so this catches what it would misread or drop: binary and mis-encoded text,
// a section line without its "]", a line that is neither a comment, a section nor a key (dropped when the file
// is written), and lines that swallow the lines after them. "#" lines count as comments, which are lost when
// the file is written, as ";" ones are. QSettings' own error flag can't serve: it is set by harmless "#"
// comments and a byte-order mark too, and stays set once seen.
bool readableAsIni(const QByteArray& data)
{
    if (data.contains('\0')) {
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError()) {
        return false;
    }
    if (text.startsWith(QChar(0xfeff))) {
        text.remove(0, 1);
    }
    // QSettings ends a line at "\n", "\r\n" and a lone "\r" alike.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const auto lines = QStringView(text).split(u'\n');
    for (const QStringView line : lines) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';')) {
            continue;
        }
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.contains(u']')) {
                return false;
            }
            continue;
        }
        const LineScan scan = scanLine(trimmed);
        if (scan.runsOn) {
            return false;
        }
        // Not a comment to QSettings but a line without a key, dropped when it writes, as comments are.
        if (trimmed.startsWith(u'#')) {
            continue;
        }
        if (scan.equals < 0) {
            return false; // no key: QSettings drops the line (a ";" before any "=" makes it all a comment)
        }
    }
    return true;
}

enum class FileState
{
    absent,
    readable,
    unreadable,
};

// Looks at the file without letting QSettings near it: a file that is too large is not even read.
FileState inspect(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return FileState::absent;
    }
    // Only a regular file (or a link to one): opening a FIFO would block.
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        return FileState::unreadable;
    }
    if (file.size() > SettingsStore::kMaxFileSize) {
        return FileState::unreadable;
    }
    // Read one byte past the limit, in case the file grew since its size was taken.
    const QByteArray data = file.read(SettingsStore::kMaxFileSize + 1);
    return data.size() <= SettingsStore::kMaxFileSize && readableAsIni(data) ? FileState::readable
                                                                             : FileState::unreadable;
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath, QObject* parent) : QObject(parent), m_path(filePath)
{
    readFile();
    m_lastContents = contents();
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SettingsStore::fileEvent);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SettingsStore::fileEvent);
    watch();
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/corvane/corvane.conf");
}

void SettingsStore::readFile()
{
    const FileState state = inspect(m_path);
    m_unreadable = state == FileState::unreadable;
    if (m_unreadable) {
        return; // QSettings must not parse it, nor ever write over it
    }
    m_detached.reset(); // the file is fine again: it holds the truth
    if (m_settings) {
        // QSettings reads the file again when its size or time stamp changed.
        m_settings->sync();
    } else {
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    }
}

QVariant SettingsStore::value(const QString& key) const
{
    if (m_detached) {
        return m_detached->value(key);
    }
    if (m_unreadable || !m_settings) {
        return {};
    }
    return m_settings->value(key);
}

std::optional<QString> SettingsStore::string(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return stored.toString();
}

std::optional<qint64> SettingsStore::integer(const QString& key) const
{
    const QVariant stored = value(key);
    bool ok = false;
    qint64 number = 0;
    if (stored.typeId() == QMetaType::QString) {
        number = stored.toString().trimmed().toLongLong(&ok);
    } else if (stored.canConvert<qint64>() && stored.typeId() != QMetaType::QStringList) {
        number = stored.toLongLong(&ok);
    }
    return ok ? std::optional(number) : std::nullopt;
}

void SettingsStore::setString(const QString& key, const QString& value)
{
    setValue(key, value);
}

void SettingsStore::setInteger(const QString& key, qint64 value)
{
    setValue(key, value);
}

void SettingsStore::setValue(const QString& key, const QVariant& value)
{
    if (!prepareWrite()) {
        m_detached->insert(key, value);
        emit changed();
        return;
    }
    m_settings->setValue(key, value);
    store();
}

void SettingsStore::remove(const QString& key)
{
    if (m_detached) {
        m_detached->remove(key);
        emit changed();
        return;
    }
    if (!m_unreadable && inspect(m_path) == FileState::unreadable) {
        m_unreadable = true;
    }
    if (m_unreadable) {
        // Nothing can be read, so there is nothing to remove: the file stays as it is.
        emit changed();
        return;
    }
    if (m_settings) {
        m_settings->remove(key);
    }
    store();
}

bool SettingsStore::prepareWrite()
{
    if (m_detached) {
        return false;
    }
    // Look again: the file may have been changed since its last change was handled (and at start, the first
    // write follows the first reading at once). QSettings would read it its own way and write the result.
    if (!m_unreadable && inspect(m_path) == FileState::unreadable) {
        m_unreadable = true;
    }
    if (m_unreadable) {
        // The user's file is kept, whatever it holds: it goes aside before a new one is written in its place.
        if (!moveAsideUnreadable()) {
            m_detached.emplace();
            return false;
        }
        m_unreadable = false;
        m_settings.reset();
    }
    if (!m_settings) {
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        m_settings->clear(); // whatever QSettings remembers of the file we moved away
    }
    return true;
}

bool SettingsStore::moveAsideUnreadable()
{
    const QString base = m_path + QStringLiteral(".unreadable-") + QDate::currentDate().toString(Qt::ISODate);
    const QByteArray from = QFile::encodeName(m_path);
    int error = 0;
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + QStringLiteral("-%1").arg(attempt);
        const QByteArray to = QFile::encodeName(target);
        // Never over an earlier copy: a second bad file on the same day gets the next number.
        int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        error = result == 0 ? 0 : errno;
        if (error == EINVAL || error == ENOSYS) {
            // A file system without RENAME_NOREPLACE: look first, then rename.
            struct stat taken
            {};
            if (::lstat(to.constData(), &taken) == 0) {
                error = EEXIST;
            } else {
                result = ::rename(from.constData(), to.constData());
                error = result == 0 ? 0 : errno;
            }
        }
        if (error == 0) {
            std::fprintf(stderr, "corvane: the settings file %s could not be read; it is kept as %s\n",
                         qPrintable(m_path), qPrintable(target));
            return true;
        }
        if (error == ENOENT) {
            return true; // gone meanwhile: nothing left to lose
        }
        if (error != EEXIST) {
            break;
        }
    }
    std::fprintf(stderr,
                 "corvane: the settings file %s could not be read nor moved aside (%s); changes last for this "
                 "session\n",
                 qPrintable(m_path), std::strerror(error));
    return false;
}

void SettingsStore::store()
{
    // Create the folder on first use. If it or the file can't be written, QSettings keeps the values and
    // they last for this run.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (m_settings) {
        m_settings->sync();
    }
    m_lastContents = contents();
    watch();
    emit changed();
}

QVariantMap SettingsStore::contents() const
{
    if (m_detached) {
        return *m_detached;
    }
    QVariantMap map;
    if (!m_unreadable && m_settings) {
        const QStringList keys = m_settings->allKeys();
        for (const QString& key : keys) {
            map.insert(key, m_settings->value(key));
        }
    }
    return map;
}

void SettingsStore::watch()
{
    // Editors and QSettings itself replace the file by renaming a new one over it, which ends a watch on the
    // file: the folder is watched too, and the file is watched again whenever it exists.
    const QFileInfo file(m_path);
    QString folder = file.absolutePath();
    QStringList paths;
    if (file.exists()) {
        paths << file.absoluteFilePath();
    }
    // The nearest folder that exists: its change is the first sign of a settings file to come.
    while (!QFileInfo::exists(folder) && folder != QFileInfo(folder).absolutePath()) {
        folder = QFileInfo(folder).absolutePath();
    }
    paths << folder;
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString& path : paths) {
        if (!watched.contains(path) && QFileInfo::exists(path)) {
            m_watcher.addPath(path);
        }
    }
}

void SettingsStore::fileEvent()
{
    watch();
    readFile();
    const QVariantMap now = contents();
    // The store's own writes come back as file events as well; only a real difference is news.
    if (now != m_lastContents) {
        m_lastContents = now;
        emit changed();
    }
}

} // namespace corvane
