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
// - A file that can't be parsed (too large, binary, not UTF-8, lines QSettings would read otherwise) reads as
//   empty, so defaults apply, and is never written over: before the first write it is moved aside to
//   "<file>.unreadable-<date>", and a line on stderr names both files.
// - Anything else in the file's place (a device, a FIFO, a socket, a folder, or a link to one: the dotfiles
//   trick "corvane.conf -> /dev/null") is never opened, moved nor replaced: settings then last for the session,
//   and one line on stderr and `saveProblem()` say why.
// - The folders on the way to the file are followed: a folder moved, deleted or replaced, or a link on the way
//   re-pointed, and the file found at the path now is read, and later edits of it too.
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
    // Says once why a device, FIFO, folder... in the file's place is left alone, or takes it back when it went.
    void noteNotAFile();
    void watch();
    void inotifyEvents();
    // What an event in a watched folder asks for: watching again (a folder or a link came or went), reading the
    // file again (written and closed, replaced or removed). Notes a writer that holds the file open.
    struct EventNeeds
    {
        bool rewatch = false;
        bool settled = false;
    };
    EventNeeds noteEvent(const inotify_event& event);
    void retryLater();

    QString m_path;
    // What was last read of the file: enough to tell a change, without keeping a large file's bytes.
    struct Seen
    {
        settingsfile::Contents::State state = settingsfile::Contents::State::absent;
        qsizetype size = 0;
        size_t digest = 0;

        static Seen of(const settingsfile::Contents& contents);
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    Seen m_disk;
    std::optional<IniValues> m_fileValues; // the file's values, when it could be read
    QList<Change> m_pending;               // made here, not yet on disk
    IniValues m_values;                    // what reads give: the file with the pending changes on top
    bool m_writerActive = false;           // the file was modified in place and not yet closed
    bool m_detached = false;               // an unreadable file could not be moved aside: nothing is written
    QString m_notAFileProblem;             // what stands in the file's place, while it isn't a file
    QString m_problem;
    QSet<int> m_reportedErrors;

    int m_inotify = -1;
    QSocketNotifier* m_notifier = nullptr;
    // A watched folder, and the names in it whose coming and going matter: the settings file's (or its link
    // target's), and those of the folders and links on the way to it. Without either, only the folder's own
    // move or deletion counts.
    struct Watch
    {
        QSet<QString> fileNames;
        QSet<QString> pathNames;
    };
    QHash<int, Watch> m_watches; // by watch descriptor
    QTimer m_retry;
    int m_nextRetryMs = 0; // the next wait of m_retry
};

} // namespace corvane
