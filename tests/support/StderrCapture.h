// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace corvane::test {

// What the code under test prints on stderr meanwhile. Through a pipe, not a file: a test that limits the size
// of the files this process writes must still see the whole message.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe for stderr";
            return;
        }
        // Room for far more than any test prints, so that the writer never waits for the reader.
        ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
        m_read = ends[0];
        ::dup2(ends[1], 2);
        ::close(ends[1]);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        if (m_read >= 0) {
            ::close(m_read);
        }
    }
    std::string text()
    {
        std::fflush(stderr);
        char buffer[4096];
        ssize_t n = 0;
        while (m_read >= 0 && (n = ::read(m_read, buffer, sizeof buffer)) > 0) {
            m_text.append(buffer, static_cast<std::size_t>(n));
        }
        return m_text;
    }

private:
    int m_saved = -1;
    int m_read = -1;
    std::string m_text;
};

} // namespace corvane::test
