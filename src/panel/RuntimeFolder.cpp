// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// Only a single component inside the folder passes: empty, ".", "..", any slash and any NUL are
// refused, so an openat relative to the folder's descriptor can't climb out or reach into a
// subfolder ("../x" and "a/b" both fail).
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

// Writes all of `data` to `fd`, then closes it: whether both went well.
bool writeAndClose(int fd, const QByteArray& data)
{
    // write may take fewer bytes than asked, so the loop advances by what it wrote until nothing
    // is left.
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes, or an error other than EINTR, ends the loop with bytes left, which makes the
        // result false.
        if (written <= 0) {
            break;
        }
        at += written;
        left -= written;
    }
    // close is evaluated first and so runs even after a failed write; the descriptor is never left
    // open.
    return ::close(fd) == 0 && left == 0;
}

} // namespace

// Every failure sets m_problem and returns with m_fd still -1, which is what usable() reports.
RuntimeFolder::RuntimeFolder(const QString& runtimeDir)
{
    if (runtimeDir.isEmpty() || !QDir::isAbsolutePath(runtimeDir)) {
        m_problem = QStringLiteral("$XDG_RUNTIME_DIR is not set to a folder");
        return;
    }
    const QString path = QDir(runtimeDir).filePath(QStringLiteral("corvane"));
    const auto failed = [this](const QString& what, int error) {
        m_problem = QStringLiteral("%1 (%2)").arg(what, QString::fromLocal8Bit(std::strerror(error)));
    };
    const QByteArray parentName = QFile::encodeName(runtimeDir);
    // mkdirat and openat below work relative to this descriptor, so both act on the same directory
    // even if runtimeDir's name is changed in between.
    const int parent = ::open(parentName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        failed(QStringLiteral("%1 can't be opened").arg(runtimeDir), errno);
        return;
    }
    // An existing entry is accepted here only to be checked below; it may be a file or a symlink.
    if (::mkdirat(parent, "corvane", 0700) != 0 && errno != EEXIST) {
        failed(QStringLiteral("%1 can't be made").arg(path), errno);
        ::close(parent);
        return;
    }
    // O_NOFOLLOW: a symlink planted in the folder's place is refused, not followed.
    const int fd = ::openat(parent, "corvane", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved at once, because fstatat and close below may overwrite errno.
    const int openError = errno;
    struct stat link
    {};
    // The link test only picks the message: AT_SYMLINK_NOFOLLOW looks at the entry itself, which
    // O_NOFOLLOW refused.
    const bool isLink =
        fd < 0 && ::fstatat(parent, "corvane", &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
    ::close(parent);
    if (fd < 0) {
        if (isLink) {
            m_problem = QStringLiteral("%1 is a symbolic link, not a folder of this user's own").arg(path);
        } else if (openError == ENOTDIR) {
            m_problem = QStringLiteral("%1 is not a folder").arg(path);
        } else {
            failed(QStringLiteral("%1 can't be opened").arg(path), openError);
        }
        return;
    }
    struct stat info
    {};
    // The checks use the opened descriptor, not the name, so the folder that is checked is the one
    // that is kept.
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
        m_problem = QStringLiteral("%1 can't be looked at").arg(path);
    } else if (info.st_uid != ::geteuid()) {
        m_problem =
            QStringLiteral("%1 belongs to user %2, not to this user (%3)").arg(path).arg(info.st_uid).arg(::geteuid());
    } else if ((info.st_mode & 077) != 0) {
        m_problem =
            QStringLiteral("%1 has mode %2, so other users may enter it; it is used only at 0700 (chmod 700 %1)")
                .arg(path, QStringLiteral("%1").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')));
    }
    if (!m_problem.isEmpty()) {
        ::close(fd);
        return;
    }
    // Device and inode identify this folder for stillNamed().
    m_fd = fd;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_path = path;
}

RuntimeFolder::~RuntimeFolder()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

QString RuntimeFolder::descriptorPath() const
{
    if (m_fd < 0) {
        return {};
    }
    const QString viaDescriptor = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    // Without /proc (some containers), the name is what there is.
    return QFileInfo(viaDescriptor).isDir() ? viaDescriptor : m_path;
}

// stat follows the name, symlinks included, and compares the result with the identity taken at
// opening; false when unusable, when the name is gone or when it leads to another object.
bool RuntimeFolder::stillNamed() const
{
    struct stat info
    {};
    return m_fd >= 0 && ::stat(QFile::encodeName(m_path).constData(), &info) == 0 && info.st_dev == m_device &&
           info.st_ino == m_inode;
}

bool RuntimeFolder::create(const QString& name, const QByteArray& data) const
{
    if (m_fd < 0 || !isPlainName(name)) {
        return false;
    }
    const QByteArray native = QFile::encodeName(name);
    // O_CREAT with O_EXCL refuses any existing entry, a dangling symlink included; the file is
    // made with mode 0600.
    const int fd = ::openat(m_fd, native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // The partly written file is removed by name through the folder's descriptor.
    if (!writeAndClose(fd, data)) {
        ::unlinkat(m_fd, native.constData(), 0);
        return false;
    }
    return true;
}

bool RuntimeFolder::replace(const QString& name, const QByteArray& data, int* error) const
{
    // Stores the errno only where a pointer was given, and always yields false.
    const auto fail = [error](int why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (m_fd < 0 || !isPlainName(name)) {
        // EBADF stands for both an unusable folder and a refused name.
        return fail(EBADF);
    }
    // A hidden name of our own process: no reader takes it for the file, and no other writer uses it.
    const QByteArray temporary = QFile::encodeName(QStringLiteral(".%1.%2~").arg(name).arg(::getpid()));
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(m_fd, temporary.constData(), flags, 0600);
    // Only one retry: a second EEXIST falls through to the failure below.
    if (fd < 0 && errno == EEXIST) {
        // Left by a process of the same number that was killed meanwhile (unlinkat removes a link, never its target).
        ::unlinkat(m_fd, temporary.constData(), 0);
        fd = ::openat(m_fd, temporary.constData(), flags, 0600);
    }
    if (fd < 0) {
        return fail(errno);
    }
    // Cleared so that a failure that sets no errno, such as write returning zero, is reported as
    // EIO.
    errno = 0;
    if (!writeAndClose(fd, data) ||
        ::renameat(m_fd, temporary.constData(), m_fd, QFile::encodeName(name).constData()) != 0) {
        // The temporary file goes; `name` is untouched, because the rename either failed or never
        // ran.
        const int why = errno != 0 ? errno : EIO;
        ::unlinkat(m_fd, temporary.constData(), 0);
        return fail(why);
    }
    return true;
}

int RuntimeFolder::lock(const QString& name) const
{
    if (m_fd < 0 || !isPlainName(name)) {
        return -1;
    }
    // No O_EXCL: an existing lock file is reused, so every instance locks the same file.
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return -1;
    }
    // LOCK_NB returns at once instead of waiting for the holder to let go.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        errno = why; // for the caller's message
        return -1;
    }
    // The caller owns this descriptor; closing it releases the lock.
    return fd;
}

void RuntimeFolder::remove(const QString& name) const
{
    // Failures and refused names are ignored without a report.
    if (m_fd >= 0 && isPlainName(name)) {
        ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0);
    }
}

QStringList RuntimeFolder::entries() const
{
    QStringList names;
    if (m_fd < 0) {
        return names;
    }
    // fdopendir takes the descriptor it is given: it reads a copy of ours, from the start.
    const int copy = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!dir) {
        if (copy >= 0) {
            ::close(copy);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        // DT_UNKNOWN is kept because some filesystems report no type, so such entries may be of
        // any kind; entries reported as links or folders are skipped.
        if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
            const QString name = QFile::decodeName(entry->d_name);
            if (isPlainName(name)) {
                names << name;
            }
        }
    }
    ::closedir(dir);
    return names;
}

} // namespace corvane
