// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace corvane {

// Our private folder <runtimeDir>/corvane: created 0700 if need be, and taken only if it is a real folder (no
// symlink) that belongs to us and that no one else can enter.
//
// It is opened once and every file in it is made, written and removed through that descriptor, so that
// swapping the folder's name for a symlink later (possible when the runtime directory is shared or
// world-writable) can't send our writes or removals anywhere else.
class RuntimeFolder
{
public:
    // `runtimeDir` is $XDG_RUNTIME_DIR; empty, relative or unusable means no folder.
    explicit RuntimeFolder(const QString& runtimeDir);
    ~RuntimeFolder();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    [[nodiscard]] bool usable() const { return m_fd >= 0; }
    // Why the folder is not usable, naming the path and the cause; empty when it is.
    [[nodiscard]] const QString& problem() const { return m_problem; }
    // The folder's name, as others (a panel reading a path) reach it.
    [[nodiscard]] const QString& path() const { return m_path; }
    // A name of the folder that goes through our descriptor (/proc/self/fd/N), for code that only takes paths;
    // `path()` where /proc is missing.
    [[nodiscard]] QString descriptorPath() const;
    [[nodiscard]] int fd() const { return m_fd; }

    // Whether `path()` still leads to the folder we hold (same device and inode). A name handed to another
    // process is only worth giving while it does.
    [[nodiscard]] bool stillNamed() const;

    // Creates `name` (a plain file name) with `data`, refusing anything already there. False on any failure,
    // with nothing left behind.
    [[nodiscard]] bool create(const QString& name, const QByteArray& data) const;
    // Puts `data` into `name` at once: written to a temporary file, then renamed over `name` (renameat through
    // the descriptor), so that a reader sees the old content or the new, never a part of it. A symlink in
    // `name`'s place is replaced, not followed. False on any failure, with `name` as it was and the failure's
    // errno in `error` when given.
    [[nodiscard]] bool replace(const QString& name, const QByteArray& data, int* error = nullptr) const;
    // Opens `name` (made if need be, never through a symlink) and takes an exclusive flock on it without waiting:
    // the open descriptor, held until closed, or -1 with errno set (EWOULDBLOCK when another process holds it,
    // ELOOP for a symlink in its place) on failure. Others see
    // whether the holder lives by trying the lock themselves; the kernel drops it however the holder ends.
    [[nodiscard]] int lock(const QString& name) const;
    // Removes `name` where it can; what stays behind of ours is swept by the next instance.
    void remove(const QString& name) const;
    // Plain file names in the folder.
    [[nodiscard]] QStringList entries() const;

private:
    QString m_path;
    QString m_problem;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

} // namespace corvane
