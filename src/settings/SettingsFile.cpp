// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::settingsfile {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

int syncFolder(const QString& folder)
{
    Descriptor dir{::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) {
        return errno;
    }
    return ::fsync(dir.fd) == 0 || errno == EINVAL ? 0 : errno;
}

} // namespace

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.first(slash);
}

Contents read(const QString& path, qint64 maxSize)
{
    struct stat info
    {};
    if (::stat(encoded(path).constData(), &info) != 0) {
        return {errno == ENOENT || errno == ENOTDIR ? Contents::State::absent : Contents::State::unreadable, {}};
    }
    // Only a regular file: opening a FIFO would wait for a writer, and opening a device may act on it.
    if (!S_ISREG(info.st_mode)) {
        return {Contents::State::notAFile, {}};
    }
    if (info.st_size > maxSize) {
        return {Contents::State::unreadable, {}};
    }
    Descriptor file{::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        return {errno == ENOENT || errno == ENOTDIR ? Contents::State::absent : Contents::State::unreadable, {}};
    }
    // Replaced between the look and the opening.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return {Contents::State::notAFile, {}};
    }
    // Room for the size just taken and a byte more, growing (up to one byte past the limit) if the file grew since:
    // a buffer of the whole limit on every read would raise glibc's mmap threshold, and the heap would then keep
    // a megabyte it no longer uses.
    QByteArray bytes(std::min<qint64>(info.st_size, maxSize) + 1, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxSize) {
                break;
            }
            bytes.resize(std::min(total * 2, maxSize + 1));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + total, static_cast<size_t>(bytes.size() - total));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return {Contents::State::unreadable, {}};
        }
        if (n == 0) {
            break;
        }
        total += n;
    }
    if (total > maxSize) {
        return {Contents::State::unreadable, {}};
    }
    bytes.truncate(total);
    return {Contents::State::readable, bytes};
}

QString nodeKind(const QString& path)
{
    struct stat info
    {};
    if (::stat(encoded(path).constData(), &info) != 0 || S_ISREG(info.st_mode)) {
        return {};
    }
    if (S_ISDIR(info.st_mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISCHR(info.st_mode)) {
        return QStringLiteral("a character device");
    }
    if (S_ISBLK(info.st_mode)) {
        return QStringLiteral("a block device");
    }
    if (S_ISFIFO(info.st_mode)) {
        return QStringLiteral("a FIFO");
    }
    if (S_ISSOCK(info.st_mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("not a regular file");
}

std::optional<QString> linkText(const QString& path)
{
    std::array<char, PATH_MAX> buffer{};
    const ssize_t n = ::readlink(encoded(path).constData(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) == buffer.size()) {
        return std::nullopt;
    }
    return QFile::decodeName(QByteArray(buffer.data(), n));
}

QString resolvedTarget(const QString& path)
{
    QString current = path;
    for (int hop = 0; hop < 40; ++hop) {
        const std::optional<QString> target = linkText(current);
        if (!target) {
            return current; // not a link (or one we can't follow): writes go here
        }
        current = target->startsWith(u'/') ? *target : folderOf(current) + u'/' + *target;
    }
    return current;
}

WriterState writers(const QString& path)
{
    struct stat seen
    {};
    if (::stat(encoded(path).constData(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
        return WriterState::none; // not opened: opening a device may act on it
    }
    Descriptor file{::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        return errno == ENOENT ? WriterState::none : WriterState::unknown;
    }
    struct stat info
    {};
    if (::fstat(file.fd, &info) != 0) {
        return WriterState::unknown;
    }
    if (!S_ISREG(info.st_mode)) {
        return WriterState::none; // nothing that can be half written
    }
    // Should a writer open the file while we hold the lease, the kernel sends SIGIO, whose default is to end
    // the process: ignored for that moment (an ignored signal is dropped, not kept pending).
    struct sigaction ignore
    {};
    struct sigaction previous
    {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGIO, &ignore, &previous);
    WriterState state = WriterState::none;
    if (::fcntl(file.fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(file.fd, F_SETLEASE, F_UNLCK);
    } else {
        state = errno == EAGAIN ? WriterState::writing : WriterState::unknown;
    }
    ::sigaction(SIGIO, &previous, nullptr);
    return state;
}

Written writeBeside(const QString& target, const QByteArray& bytes)
{
    const QString folder = folderOf(target);
    QByteArray name = encoded(folder + QStringLiteral("/.") + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    Descriptor file{::mkostemp(name.data(), O_CLOEXEC)};
    if (file.fd < 0) {
        return {{}, errno};
    }
    const QString temporary = QFile::decodeName(name);
    const auto fail = [&](int error) {
        ::unlink(name.constData());
        return Written{{}, error};
    };
    struct stat existing
    {};
    if (::stat(encoded(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(file.fd, existing.st_mode & 07777);
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fail(errno);
        }
        done += n;
    }
    // On disk before it takes the name, so that a crash leaves the old file or the new one, never an empty one.
    if (::fsync(file.fd) != 0) {
        return fail(errno);
    }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) {
        return fail(errno);
    }
    return {temporary, 0};
}

int replace(const QString& temporaryPath, const QString& target)
{
    if (::rename(encoded(temporaryPath).constData(), encoded(target).constData()) != 0) {
        const int error = errno;
        ::unlink(encoded(temporaryPath).constData());
        return error;
    }
    return syncFolder(folderOf(target));
}

std::optional<QString> moveAside(const QString& path, int& error)
{
    const QString base = path + QStringLiteral(".unreadable-") + QDate::currentDate().toString(Qt::ISODate);
    const QByteArray from = encoded(path);
    error = 0;
    struct stat info
    {};
    if (::lstat(from.constData(), &info) != 0) {
        error = errno;
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = EPERM;
        return std::nullopt;
    }
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + QStringLiteral("-%1").arg(attempt);
        const QByteArray to = encoded(target);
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
            return target;
        }
        if (error != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

int makeFolders(const QString& folder)
{
    struct stat info
    {};
    if (::stat(encoded(folder).constData(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    if (errno != ENOENT) {
        return errno;
    }
    if (const QString parent = folderOf(folder); parent != folder) {
        if (const int error = makeFolders(parent); error != 0) {
            return error;
        }
    }
    return ::mkdir(encoded(folder).constData(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

} // namespace corvane::settingsfile
