// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the settings store does to its file on disk, with the system's own calls, so that it can tell a busy
// file, a link and each reason for a failure apart.
namespace corvane::settingsfile {

struct Contents
{
    enum class State
    {
        absent,     // no file (a link to nothing counts as none)
        readable,   // a regular file within the size limit, read whole
        unreadable, // a regular file too large or not openable, or an entry that can't be looked at
        notAFile,   // a device, FIFO, socket or folder, or a link to one: never opened, moved or replaced
    };
    State state = State::absent;
    QByteArray bytes;

    friend bool operator==(const Contents&, const Contents&) = default;
};

// The folder an absolute path is in ("/" for a file at the root).
QString folderOf(const QString& path);

// Reads at most `maxSize` bytes; a larger file is unreadable and is not read at all.
Contents read(const QString& path, qint64 maxSize);

// What stands at `path`, following links, in words for a message ("a character device", "a FIFO"...); empty
// for a regular file or nothing.
QString nodeKind(const QString& path);

// What the symbolic link `path` holds, as written; nothing when it is no link (or one too long to follow).
std::optional<QString> linkText(const QString& path);

// Where writes to `path` land: the final target when it is a symbolic link (a link to nothing too), else the
// path itself.
QString resolvedTarget(const QString& path);

enum class WriterState
{
    none,    // nobody has the file open for writing
    writing, // somebody does: its content may be half written
    unknown, // the system can't tell (a file of another user, a file system without leases)
};

// Whether some process holds the file open for writing, from a read lease, which the kernel grants only when
// nobody does. The lease is given back at once.
WriterState writers(const QString& path);

// Writes `bytes` into a new file beside `target`, with the target's permissions (0600 for a new file), and
// flushes it to disk. Returns the new file's path, or the errno of the failure.
struct Written
{
    QString temporaryPath;
    int error = 0;
};
Written writeBeside(const QString& target, const QByteArray& bytes);

// Renames the written file over the target and flushes the folder. Returns 0 or the errno.
int replace(const QString& temporaryPath, const QString& target);

// Moves the file aside to "<path>.unreadable-<date>[-n]", never over an earlier one. Returns the new name,
// or nothing with `error` set (ENOENT when the file went away meanwhile, EPERM when something other than a
// regular file stands there: a device node or a FIFO is the system's or another program's, never ours to move).
std::optional<QString> moveAside(const QString& path, int& error);

// Creates the folder and the folders above it. Returns 0 or the errno.
int makeFolders(const QString& folder);

} // namespace corvane::settingsfile
