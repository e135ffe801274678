// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintLabel.h"

#include "LabelFileNames.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace corvane {

namespace {

constexpr std::string_view kOption = "--print";

// Closes a descriptor when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

const char* fileFor(std::string_view format)
{
    if (format == "text") {
        return labelfile::text;
    }
    if (format == "genmon") {
        return labelfile::genmon;
    }
    if (format == "json") {
        return labelfile::json;
    }
    return nullptr;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Non-blocking: a FIFO in the file's place must not hold us up (and is refused by the caller).
int openLabel(int folder, const char* name)
{
    return ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

long long nowMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// The instance writes its files only while someone reads them; it was asked by our open of its lock, and renames
// the file into place from its event loop. Waits up to `waitMs` for that: the open file, or -1 with errno.
int awaitLabel(const char* runtimeDir, int folder, const char* name, int waitMs)
{
    // The watch goes by name, so it only wakes us: the file is opened through the folder's descriptor, as checked.
    std::array<char, PATH_MAX> path{};
    const int length = ::snprintf(path.data(), path.size(), "%s/corvane", runtimeDir);
    const Descriptor watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (length < 0 || static_cast<std::size_t>(length) >= path.size() || watch.get() < 0 ||
        ::inotify_add_watch(watch.get(), path.data(), IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW) < 0) {
        return openLabel(folder, name);
    }
    const long long deadline = nowMs() + waitMs;
    for (;;) {
        // Tried again after the watch began, and after every change in the folder.
        const int fd = openLabel(folder, name);
        const int why = errno;
        const long long left = deadline - nowMs();
        if (fd >= 0 || why != ENOENT || left <= 0) {
            errno = why;
            return fd;
        }
        pollfd wait{watch.get(), POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left)) > 0) {
            alignas(inotify_event) std::array<char, 4096> events{};
            while (::read(watch.get(), events.data(), events.size()) > 0) {
            }
        }
        errno = ENOENT;
    }
}

int noInstance(int err, const char* why)
{
    ::dprintf(err, "corvane: no running instance to print the label of: %s\n", why);
    return kPrintNoInstance;
}

} // namespace

bool asksToPrint(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == kOption || (word.starts_with(kOption) && word[kOption.size()] == '=')) {
            return true;
        }
    }
    return false;
}

int runPrint(int argc, char** argv)
{
    // --print, --print FORMAT or --print=FORMAT, and nothing else.
    const char* format = "text";
    const std::string_view first = argc > 1 ? argv[1] : "";
    bool alone = false;
    if (first == kOption) {
        alone = argc == 2 || argc == 3;
        if (argc == 3) {
            format = argv[2];
        }
    } else if (first.starts_with(kOption) && first.size() > kOption.size() && first[kOption.size()] == '=') {
        alone = argc == 2;
        format = argv[1] + kOption.size() + 1;
    }
    if (!alone) {
        ::dprintf(STDERR_FILENO, "corvane: --print takes a format only (text, genmon or json) and no other option\n");
        return kPrintUsage;
    }
    return printLabelFile(std::getenv("XDG_RUNTIME_DIR"), format, STDOUT_FILENO, STDERR_FILENO);
}

namespace {

// Our private folder, with the same checks as the instance makes before it writes there: a real folder of ours
// that no one else enters. The open descriptor, or -1 once the reason is said.
int openPrivateFolder(const char* runtimeDir, int err)
{
    const Descriptor parent(::open(runtimeDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0) {
        ::dprintf(err,
                  "corvane: no running instance to print the label of: the runtime folder %s can't be opened (%s)\n",
                  runtimeDir, std::strerror(errno));
        return -1;
    }
    const int folder = ::openat(parent.get(), "corvane", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        const int why = errno;
        if (why == ENOENT) {
            noInstance(err, "its runtime folder $XDG_RUNTIME_DIR/corvane is missing");
            return -1;
        }
        struct stat link
        {};
        const bool isLink =
            ::fstatat(parent.get(), "corvane", &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
        ::dprintf(err, "corvane: no running instance to print the label of: %s/corvane %s\n", runtimeDir,
                  isLink           ? "is a symbolic link, not a private folder of this user"
                  : why == ENOTDIR ? "is not a folder"
                                   : std::strerror(why));
        return -1;
    }
    struct stat info
    {};
    if (::fstat(folder, &info) != 0) {
        noInstance(err, "$XDG_RUNTIME_DIR/corvane can't be looked at");
    } else if (info.st_uid != ::geteuid()) {
        ::dprintf(err,
                  "corvane: no running instance to print the label of: %s/corvane belongs to user %u, not to this "
                  "user (%u)\n",
                  runtimeDir, static_cast<unsigned>(info.st_uid), static_cast<unsigned>(::geteuid()));
    } else if ((info.st_mode & 077) != 0) {
        ::dprintf(err,
                  "corvane: no running instance to print the label of: %s/corvane has mode %04o, so other users may "
                  "enter it; corvane uses it only at 0700 (chmod 700 %s/corvane)\n",
                  runtimeDir, static_cast<unsigned>(info.st_mode & 07777), runtimeDir);
    } else {
        return folder;
    }
    ::close(folder);
    return -1;
}

// Whether an instance holds the folder's lock; said on `err` when not.
bool instanceRuns(const char* runtimeDir, int folder, int err)
{
    // The writer holds the lock as long as it runs; a lock that can be had means the files are left-overs.
    const Descriptor lock(::openat(folder, labelfile::lock, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (lock.get() < 0 && errno != ENOENT) {
        ::dprintf(err, "corvane: no running instance to print the label of: %s/corvane/%s %s\n", runtimeDir,
                  labelfile::lock, errno == ELOOP ? "is a symbolic link, not corvane's lock" : std::strerror(errno));
        return false;
    }
    if (lock.get() < 0 || ::flock(lock.get(), LOCK_SH | LOCK_NB) == 0) {
        noInstance(err, "corvane is not running");
        return false;
    }
    return true;
}

// The running instance's label file `name`, waited for up to `waitMs`: the open descriptor, or -1 once the reason
// is said.
int openRunningLabel(const char* runtimeDir, int folder, const char* name, int waitMs, int err)
{
    int opened = openLabel(folder, name);
    if (opened < 0 && errno == ENOENT) {
        opened = awaitLabel(runtimeDir, folder, name, waitMs);
        if (opened < 0 && errno == ENOENT) {
            // The likeliest reason the instance could not write it, and one we can see from here.
            struct statvfs space
            {};
            if (::fstatvfs(folder, &space) == 0 && (space.f_bavail == 0 || space.f_favail == 0)) {
                ::dprintf(
                    err, "corvane: the running instance can't write its label: the file system of %s/corvane is full\n",
                    runtimeDir);
            } else {
                ::dprintf(err, "corvane: the running instance wrote no label within %d ms\n", waitMs);
            }
            return -1;
        }
    }
    if (opened < 0) {
        if (errno == ELOOP) {
            ::dprintf(err, "corvane: %s/corvane/%s is a symbolic link, not corvane's label; remove it\n", runtimeDir,
                      name);
        } else {
            ::dprintf(err, "corvane: %s/corvane/%s can't be opened (%s)\n", runtimeDir, name, std::strerror(errno));
        }
        return -1;
    }
    struct stat info
    {};
    if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::dprintf(err, "corvane: %s/corvane/%s is not a regular file, not corvane's label; remove it\n", runtimeDir,
                  name);
        ::close(opened);
        return -1;
    }
    return opened;
}

} // namespace

int printLabelFile(const char* runtimeDir, const char* format, int out, int err, int waitMs)
{
    const char* name = fileFor(format);
    if (name == nullptr) {
        ::dprintf(err, "corvane: unknown --print format '%s': text, genmon or json\n", format);
        return kPrintUsage;
    }
    if (runtimeDir == nullptr || runtimeDir[0] != '/') {
        return noInstance(err, "XDG_RUNTIME_DIR is not set to a folder");
    }
    const Descriptor folder(openPrivateFolder(runtimeDir, err));
    if (folder.get() < 0 || !instanceRuns(runtimeDir, folder.get(), err)) {
        return kPrintNoInstance;
    }
    const Descriptor file(openRunningLabel(runtimeDir, folder.get(), name, waitMs, err));
    if (file.get() < 0) {
        return kPrintNoInstance;
    }
    std::array<char, 8192> buffer{};
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return noInstance(err, "its label file can't be read");
        }
        if (got == 0) {
            return 0;
        }
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            return 1;
        }
    }
}

} // namespace corvane
