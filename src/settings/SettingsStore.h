#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace corvane {

// The program's few settings: an INI file (~/.config/corvane/corvane.conf) read and written through QSettings.
//
// `changed` is emitted once after every write or removal made here, and also when the file is changed from
// outside (edited by hand, written by another instance): the file and its folder are watched, across atomic
// renames, and the file is read again before the signal.
//
// A file that can't be parsed (over 1 MiB, binary, not UTF-8, not INI, or not openable) reads as empty, so
// defaults apply, and is never written over: before the first write it is moved aside, once, to
// "<file>.unreadable-<date>", and a line on stderr names both files. A readable file keeps every key it has,
// ours or not. When the file can't be written (or the unreadable one can't be moved), changes stay in memory
// for the run.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit SettingsStore(const QString& filePath = defaultFilePath(), QObject* parent = nullptr);
    ~SettingsStore() override;

    // $XDG_CONFIG_HOME/corvane/corvane.conf, ~/.config/corvane/corvane.conf by default.
    static QString defaultFilePath();

    // Larger files are not read at all: a settings file is a few hundred bytes, and QSettings would hold a
    // huge one in memory, and parse it again at every outside change.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    [[nodiscard]] QString filePath() const { return m_path; }

    // The stored string; absent when the key is absent or holds something else (a list, say).
    [[nodiscard]] std::optional<QString> string(const QString& key) const;
    // The stored whole number; absent when the key is absent or its value is not a whole number.
    [[nodiscard]] std::optional<qint64> integer(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setInteger(const QString& key, qint64 value);
    void remove(const QString& key);

signals:
    void changed();

private:
    [[nodiscard]] QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    bool prepareWrite();
    bool moveAsideUnreadable();
    void store();
    void readFile();
    void watch();
    void fileEvent();
    [[nodiscard]] QVariantMap contents() const;

    QString m_path;
    // Made only once the file is known to be readable (or absent): QSettings parses the file as it is made.
    std::unique_ptr<QSettings> m_settings;
    QFileSystemWatcher m_watcher;
    bool m_unreadable = false; // the file on disk could not be parsed: its keys read as absent
    // Set when an unreadable file could not be moved aside: the values of this run, kept off the disk.
    std::optional<QVariantMap> m_detached;
    QVariantMap m_lastContents;
};

} // namespace corvane
