// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IniDocument.h"
#include "SettingsFile.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <optional>

class QSocketNotifier;
struct inotify_event;

namespace corvane {

// The program's few settings: an INI file (~/.config/corvane/corvane.conf) in QSettings' dialect, read and
// written here so that nothing anyone else wrote into it is lost.
//
// - A write is read, modify, write: the file is read as it is now, only the keys changed here are changed,
//   every other line is kept, and the result replaces the file by an atomic rename, only if the file did not
//   change meanwhile. A link is written through to its target, a link to nothing too.
// - An outside change is read once its writer has closed the file or renamed a new one into place (inotify on
//   the folder). While some process holds the file open for writing, its content is not taken as the truth
//   and nothing is written; changes made here wait, and an outside edit of a key wins over one made here
//   that is still waiting.
// - `changed` is emitted once after every write or removal made here, and after an outside change that
//   changed a value.
// - A file that can't be parsed (over 1 MiB, binary, not UTF-8, lines QSettings would read otherwise, not a
//   regular file) reads as empty, so defaults apply, and is never written over: before the first write it is
//   moved aside to "<file>.unreadable-<date>", and a line on stderr names both files.
// - A write that fails leaves the old file whole and keeps the change for the session; one line on stderr per
//   cause, and `saveProblem()` says why until a save succeeds. With no file path at all (no home folder),
//   every change lasts for the session.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit SettingsStore(QString filePath = defaultFilePath(), QObject* parent = nullptr);
    ~SettingsStore() override;

    // $XDG_CONFIG_HOME/corvane/corvane.conf, ~/.config/corvane/corvane.conf by default; empty when there is
    // no home folder to put it in.
    static QString defaultFilePath();

    // Larger files are not read at all: a settings file is a few hundred bytes.
    static constexpr qint64 kMaxFileSize = qint64{1024} * 1024;

    [[nodiscard]] QString filePath() const { return m_path; }

    // The stored string; absent when the key is absent or holds something else (a list, say).
    [[nodiscard]] std::optional<QString> string(const QString& key) const;
    // The stored whole number; absent when the key is absent or its value is not a whole number.
    [[nodiscard]] std::optional<qint64> integer(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setInteger(const QString& key, qint64 value);
    void remove(const QString& key);

    // Why changes made here are not on disk (the system's words), or empty when every change is saved.
    [[nodiscard]] QString saveProblem() const { return m_problem; }

signals:
    void changed();
    void saveProblemChanged();

private:
    struct Change
    {
        QString key;
        std::optional<QString> text; // absent: removed
        bool integer = false;
    };

    void change(Change change);
    void reload();
    void save();
    // The file at `target` can't be read: it goes aside for a new one, which is worth making only for a value to
    // keep. False when nothing is to be written (no such value, or the file could not be moved aside).
    bool setAsideUnreadable(const QString& target);
    [[nodiscard]] bool busy();
    void setProblem(const QString& problem, int error);
    void recompute();
    void watch();
    void inotifyEvents();
    // What an event in a watched folder asks for: watching again (a folder or a link came or went), reading the
    // file again (written and closed, replaced or removed). Notes a writer that holds the file open.
    struct EventNeeds
    {
        bool rewatch = false;
        bool settled = false;
    };
    EventNeeds noteEvent(const inotify_event& event, const QString& target);
    void retryLater();
    [[nodiscard]] QMap<QString, IniValue> fileValues() const;

    QString m_path;
    settingsfile::Contents m_disk;
    std::optional<IniDocument> m_document; // m_disk parsed, when it could be
    QList<Change> m_pending;               // made here, not yet on disk
    QMap<QString, IniValue> m_values;      // what reads give: the file with the pending changes on top
    bool m_writerActive = false;           // the file was modified in place and not yet closed
    bool m_detached = false;               // an unreadable file could not be moved aside: nothing is written
    QString m_problem;
    QSet<int> m_reportedErrors;

    int m_inotify = -1;
    QSocketNotifier* m_notifier = nullptr;
    QHash<int, QString> m_watches; // watch descriptor → folder
    QTimer m_retry;
    int m_nextRetryMs = 0; // the next wait of m_retry
};

} // namespace corvane
