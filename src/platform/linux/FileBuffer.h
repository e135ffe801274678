#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::platform {

// A reusable buffer for files that are read every cycle: these must cost little more than the kernel's own
// work, so reading does plain open/read/close into memory that is kept from one cycle to the next.
class FileBuffer
{
public:
    // Reads the whole file. False on any error, and the contents are then empty.
    bool read(const std::string& path);

    [[nodiscard]] std::string_view contents() const { return {m_data.get(), m_length}; }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_length = 0;
};

// `root` joined with an absolute path such as "/proc/stat"; root "/" gives the path itself.
std::string underRoot(const std::string& root, std::string_view absolutePath);

} // namespace corvane::platform
