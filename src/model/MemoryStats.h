// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace corvane {

// Physical memory use in bytes. On Linux the six figures add up to `total`.
struct MemoryStats
{
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    std::uint64_t active = 0;
    std::uint64_t inactive = 0;
    std::uint64_t wired = 0;
    std::uint64_t compressed = 0;

    // Memory in use, the same figure everywhere it is shown.
    [[nodiscard]] std::uint64_t usedMemory() const { return active + wired + compressed; }

    bool operator==(const MemoryStats&) const = default;
};

} // namespace corvane
