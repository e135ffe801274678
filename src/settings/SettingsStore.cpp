#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace corvane {

namespace {

// Whether QSettings can read the file as INI. It reads almost anything, so binary and mis-encoded files are
// caught here; the one INI error it reports itself, a section line without its "]", is checked here too,
// because QSettings keeps reporting an error once it has seen one.
bool readableAsIni(const QByteArray& data)
{
    if (data.contains('\0')) {
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (utf8.hasError()) {
        return false;
    }
    const auto lines = QStringView(text).split(u'\n');
    for (const QStringView line : lines) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && !trimmed.contains(u']')) {
            return false;
        }
    }
    return true;
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath, QObject* parent)
    : QObject(parent), m_path(filePath), m_settings(filePath, QSettings::IniFormat)
{
    readFile();
    m_lastContents = contents();
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SettingsStore::fileEvent);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SettingsStore::fileEvent);
    watch();
}

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/corvane/corvane.conf");
}

void SettingsStore::readFile()
{
    // QSettings reads the file again when its size or time stamp changed.
    m_settings.sync();
    QFile file(m_path);
    m_unreadable = file.open(QIODevice::ReadOnly) && !readableAsIni(file.readAll());
}

std::optional<QString> SettingsStore::string(const QString& key) const
{
    if (m_unreadable) {
        return std::nullopt;
    }
    const QVariant value = m_settings.value(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<qint64> SettingsStore::integer(const QString& key) const
{
    if (m_unreadable) {
        return std::nullopt;
    }
    const QVariant value = m_settings.value(key);
    bool ok = false;
    qint64 number = 0;
    if (value.typeId() == QMetaType::QString) {
        number = value.toString().trimmed().toLongLong(&ok);
    } else if (value.canConvert<qint64>() && value.typeId() != QMetaType::QStringList) {
        number = value.toLongLong(&ok);
    }
    return ok ? std::optional(number) : std::nullopt;
}

void SettingsStore::setString(const QString& key, const QString& value)
{
    if (m_unreadable) {
        // The user changes a setting: the unreadable file gives way to one that holds it.
        m_settings.clear();
        m_unreadable = false;
    }
    m_settings.setValue(key, value);
    store();
}

void SettingsStore::setInteger(const QString& key, qint64 value)
{
    if (m_unreadable) {
        m_settings.clear();
        m_unreadable = false;
    }
    m_settings.setValue(key, value);
    store();
}

void SettingsStore::remove(const QString& key)
{
    if (m_unreadable) {
        // Nothing can be read, so there is nothing to remove: the file stays as it is.
        emit changed();
        return;
    }
    m_settings.remove(key);
    store();
}

void SettingsStore::store()
{
    // Create the folder on first use. If it or the file can't be written, QSettings keeps the values and
    // they last for this run.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_settings.sync();
    m_lastContents = contents();
    watch();
    emit changed();
}

QVariantMap SettingsStore::contents() const
{
    QVariantMap map;
    if (!m_unreadable) {
        const QStringList keys = m_settings.allKeys();
        for (const QString& key : keys) {
            map.insert(key, m_settings.value(key));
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
