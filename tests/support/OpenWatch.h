// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>

namespace corvane::test {

// Tells whether a file was opened by anyone since the watch began, through inotify's IN_OPEN event.
class OpenWatch
{
public:
    explicit OpenWatch(const std::filesystem::path& file) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_ok = m_fd >= 0 && ::inotify_add_watch(m_fd, file.c_str(), IN_OPEN) >= 0;
    }
    ~OpenWatch()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    [[nodiscard]] bool watching() const { return m_ok; }

    // True when at least one open happened since the last call.
    bool opened()
    {
        alignas(inotify_event) char events[4096];
        bool any = false;
        while (::read(m_fd, events, sizeof events) > 0) {
            any = true;
        }
        return any;
    }

private:
    int m_fd;
    bool m_ok = false;
};

} // namespace corvane::test
