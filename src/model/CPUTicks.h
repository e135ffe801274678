// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace corvane {

// One reading of cumulative CPU tick counters, for the whole machine or one logical CPU.
struct CPUTicks
{
    std::uint64_t busy = 0;
    std::uint64_t total = 0;

    bool operator==(const CPUTicks&) const = default;
};

} // namespace corvane
