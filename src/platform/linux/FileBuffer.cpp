#include "FileBuffer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace corvane::platform {

bool FileBuffer::read(const std::string& path)
{
    m_length = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (m_capacity == 0) {
        m_capacity = 4096;
        m_data = std::make_unique_for_overwrite<char[]>(m_capacity);
    }
    bool ok = true;
    for (;;) {
        if (m_length == m_capacity) {
            auto bigger = std::make_unique_for_overwrite<char[]>(m_capacity * 2);
            std::memcpy(bigger.get(), m_data.get(), m_length);
            m_data = std::move(bigger);
            m_capacity *= 2;
        }
        const ssize_t n = ::read(fd, m_data.get() + m_length, m_capacity - m_length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        m_length += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok) {
        m_length = 0;
    }
    return ok;
}

std::string underRoot(const std::string& root, std::string_view absolutePath)
{
    std::string path = root;
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    path += absolutePath;
    return path;
}

} // namespace corvane::platform
