// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::platform {

// Memory for the text of files read every cycle, kept from one cycle to the next.
class FileBuffer
{
public:
    // Reads everything from offset 0 of `fd`. False on a read error; the contents are then empty.
    // A read that doesn't fill the buffer is taken as the end, which holds for regular files and for kernel
    // files produced in one piece (/proc/stat, /proc/meminfo, sysfs attributes) but not for every /proc file.
    bool fill(int fd);

    [[nodiscard]] std::string_view contents() const { return {m_data.get(), m_length}; }

private:
    // Not a std::vector: it would zero the memory that every read overwrites.
    std::unique_ptr<char[]> m_data; // NOLINT(modernize-avoid-c-arrays)
    std::size_t m_capacity = 0;
    std::size_t m_length = 0;
};

// A file the monitor reads every cycle. procfs and sysfs produce their text afresh on every read from offset 0,
// so for them the descriptor is kept and read again with pread: opening and closing costs more than the read
// itself. Any other file (a test fixture, which may be replaced between reads) is opened for each read.
class PolledFile
{
public:
    explicit PolledFile(std::string path);
    ~PolledFile();
    PolledFile(PolledFile&& other) noexcept;
    PolledFile& operator=(PolledFile&& other) noexcept;
    PolledFile(const PolledFile&) = delete;
    PolledFile& operator=(const PolledFile&) = delete;

    // False when the file can't be opened or read (missing, no permission, device gone); the next call tries
    // to open it again.
    bool read(FileBuffer& buffer);
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    void close();

    std::string m_path;
    int m_fd = -1;
};

// `root` joined with an absolute path such as "/proc/stat"; root "/" gives the path itself.
std::string underRoot(const std::string& root, std::string_view absolutePath);

} // namespace corvane::platform
