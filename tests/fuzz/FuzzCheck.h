// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/CPUTicks.h"
#include "model/CpuLoad.h"
#include "model/GPUBreakdown.h"
#include "model/MemoryStats.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

// What every fuzz target checks besides crashes. A broken invariant stops the run with a trap, which libFuzzer
// reports as a finding and saves the input for.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);                     \
            __builtin_trap();                                                                                          \
        }                                                                                                              \
    } while (false)

namespace corvane::fuzz {

inline bool isFraction(double value)
{
    return !std::isnan(value) && value >= 0.0 && value <= 1.0;
}

inline void checkFraction(std::optional<double> value)
{
    FUZZ_CHECK(!value || isFraction(*value));
}

inline void checkGpu(const GPUBreakdown& gpu)
{
    checkFraction(gpu.device);
    checkFraction(gpu.renderer);
    checkFraction(gpu.tiler);
}

// The six figures add up to `total`, without wrapping round.
inline void checkMemory(const MemoryStats& stats)
{
    std::uint64_t sum = stats.free;
    for (const std::uint64_t part : {stats.active, stats.inactive, stats.wired, stats.compressed}) {
        FUZZ_CHECK(!__builtin_add_overflow(sum, part, &sum));
    }
    FUZZ_CHECK(sum == stats.total);
    FUZZ_CHECK(stats.usedMemory() <= stats.total);
}

// A parsed tick reading: busy time is part of the total.
inline void checkTicks(const CPUTicks& ticks)
{
    FUZZ_CHECK(ticks.busy <= ticks.total);
}

// The load the model would show for two successive readings.
inline void checkLoadBetween(const CPUTicks& previous, const CPUTicks& current)
{
    if (hasLoadBetween(previous, current)) {
        FUZZ_CHECK(isFraction(loadBetween(previous, current)));
    }
}

// A view that a parser returned points into the text it was given.
inline bool isInside(std::string_view part, std::string_view text)
{
    return part.empty() || (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

} // namespace corvane::fuzz
