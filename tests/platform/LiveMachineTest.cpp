// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/LinuxMetricSources.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace corvane::platform {
namespace {

// Two figures from free's Mem: line, in bytes because of -b.
struct FreeFigures
{
    std::uint64_t total = 0;
    std::uint64_t available = 0;
};

// `free -b`'s Mem: line: total used free shared buff/cache available.
std::optional<FreeFigures> runFree()
{
    // Any error output from free is discarded; if popen fails, the result is nullopt and the test
    // is skipped.
    FILE* pipe = ::popen("free -b 2>/dev/null", "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string output;
    char chunk[512];
    // The loop reads chunks until fread returns 0.
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) {
        output.append(chunk, n);
    }
    // If free exits with a non-zero status, for example because it is not installed, the result is
    // also nullopt.
    if (::pclose(pipe) != 0) {
        return std::nullopt;
    }
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("Mem:")) {
            // The code skips the four characters of "Mem:" and then needs all six numbers. Used,
            // free, shared and cache are read and discarded; a line that fails to parse falls
            // through to the next one.
            std::istringstream fields(line.substr(4));
            FreeFigures figures;
            std::uint64_t used = 0, free = 0, shared = 0, cache = 0;
            if (fields >> figures.total >> used >> free >> shared >> cache >> figures.available) {
                return figures;
            }
        }
    }
    return std::nullopt;
}

TEST(LiveMachine, UsedMemoryAgreesWithFree)
{
    LinuxMetricSources sources;
    // The two reads bracket free's run, so memory may change between them; the test passes if
    // either one lies within 16 MiB of free's figure.
    const auto before = sources.readMemoryStats();
    const auto free = runFree();
    const auto after = sources.readMemoryStats();
    if (!free) {
        GTEST_SKIP() << "free(1) is not available";
    }
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->total, free->total);

    // free's used figure is total minus available, the same way usedMemory comes out in
    // MemInfoTest.
    const std::uint64_t freeUsed = free->total - free->available;
    const auto drift = [freeUsed](const MemoryStats& stats) {
        const std::uint64_t used = stats.usedMemory();
        return used > freeUsed ? used - freeUsed : freeUsed - used;
    };
    constexpr std::uint64_t tolerance = 16ull * 1024 * 1024;
    EXPECT_LE(std::min(drift(*before), drift(*after)), tolerance)
        << "ours " << before->usedMemory() << " / " << after->usedMemory() << ", free " << freeUsed;
}

TEST(LiveMachine, ReadsThisMachinesCpus)
{
    LinuxMetricSources sources;
    sources.beginCycle();
    const auto cores = sources.readCoreTicks();
    const auto aggregate = sources.readCPUTicks();
    ASSERT_TRUE(cores && aggregate);
    EXPECT_GE(cores->size(), 1u);
    // On a live machine idle ticks count toward total, so total must exceed busy.
    EXPECT_GT(aggregate->total, aggregate->busy);
}

} // namespace
} // namespace corvane::platform
