// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileBuffer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace corvane::platform {

bool FileBuffer::fill(int fd)
{
    m_length = 0;
    // The first fill allocates 4096 bytes; later fills reuse whatever size earlier files grew it
    // to.
    if (m_capacity == 0) {
        m_capacity = 4096;
        m_data = std::make_unique_for_overwrite<char[]>(m_capacity); // NOLINT(modernize-avoid-c-arrays)
    }
    for (;;) {
        // pread at the current length leaves the descriptor's offset untouched, so a kept
        // descriptor reads from 0 again next time.
        const ssize_t n = ::pread(fd, m_data.get() + m_length, m_capacity - m_length, static_cast<off_t>(m_length));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_length = 0;
            return false;
        }
        m_length += static_cast<std::size_t>(n);
        // A read that doesn't fill the buffer has reached the end: regular files and the kernel's text files
        // hand over all they have. This spares the extra read that would only return 0.
        if (m_length < m_capacity) {
            return true;
        }
        // A full buffer may mean more remains: double it, keep the bytes read so far and read on;
        // a 5000-byte file fills 4096, grows to 8192, then reads 904 and stops.
        auto bigger = std::make_unique_for_overwrite<char[]>(m_capacity * 2); // NOLINT(modernize-avoid-c-arrays)
        std::memcpy(bigger.get(), m_data.get(), m_length);
        m_data = std::move(bigger);
        m_capacity *= 2;
    }
}

PolledFile::PolledFile(std::string path) : m_path(std::move(path)) {}

PolledFile::~PolledFile()
{
    close();
}

PolledFile::PolledFile(PolledFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1))
{}

// Closes this object's own descriptor before taking the other's; the moved-from object holds -1
// and closes nothing.
PolledFile& PolledFile::operator=(PolledFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void PolledFile::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool PolledFile::read(FileBuffer& buffer)
{
    // A descriptor still open here was kept from an earlier read, so it is on procfs or sysfs.
    bool keep = m_fd >= 0;
    if (!keep) {
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            return false;
        }
        struct statfs fs
        {};
        // A failed fstatfs counts as another filesystem, so the file is closed after this read.
        keep = ::fstatfs(m_fd, &fs) == 0 && (fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC);
    }
    const bool ok = buffer.fill(m_fd);
    // A failed read closes even a kept descriptor, so the next call opens the path afresh.
    if (!ok || !keep) {
        close();
    }
    return ok;
}

std::string underRoot(const std::string& root, std::string_view absolutePath)
{
    std::string path = root;
    // Trailing slashes go first, so "/" becomes empty and "/tmp/root/" gives "/tmp/root/proc/stat"
    // without a double slash.
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    path += absolutePath;
    return path;
}

} // namespace corvane::platform
