#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace corvane {

// The program's few settings: an INI file (~/.config/corvane/corvane.conf) read and written through QSettings.
//
// `changed` is emitted once after every write or removal made here, and also when the file is changed from
// outside (edited by hand, written by another instance): the file and its folder are watched, across atomic
// renames, and the file is read again before the signal.
//
// A file that can't be parsed (binary, not UTF-8, not INI) reads as empty, so defaults apply, and is left as
// it is until a setting is changed here. When the file can't be written, changes stay in memory for the run.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit SettingsStore(const QString& filePath = defaultFilePath(), QObject* parent = nullptr);

    // $XDG_CONFIG_HOME/corvane/corvane.conf, ~/.config/corvane/corvane.conf by default.
    static QString defaultFilePath();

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
    void store();
    void readFile();
    void watch();
    void fileEvent();
    [[nodiscard]] QVariantMap contents() const;

    QString m_path;
    QSettings m_settings;
    QFileSystemWatcher m_watcher;
    bool m_unreadable = false; // the file on disk could not be parsed: its keys read as absent
    QVariantMap m_lastContents;
};

} // namespace corvane
