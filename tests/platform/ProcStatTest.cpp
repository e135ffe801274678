// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/ProcStat.h"

#include <gtest/gtest.h>

namespace corvane::platform {
namespace {

// Non-CPU lines that follow the cpu lines in a real file; the "cut short" case shows that ending
// mid-line without them fails.
constexpr std::string_view kRest = "intr 1 0 0\nctxt 2\nbtime 3\n";

// Nullopt in aggregate or cores means that part of the parse must fail.
struct StatCase
{
    const char* name;
    std::string text;
    std::optional<CPUTicks> aggregate;
    std::optional<std::vector<CPUTicks>> cores;
};

std::string withRest(std::string_view cpuLines)
{
    return std::string(cpuLines) + std::string(kRest);
}

TEST(ProcStat, ParsesTheCpuLines)
{
    // In the first case busy = 10+1+5+2+3+4 = 25 and total = 25+100+7 = 132. Per-CPU lines are
    // kept in file order, not indexed by their number. An aggregate failure does not spoil the
    // cores, nor the other way round. In the overflow cases, busy 2^63 + 2^63 reaches 2^64, and
    // total max + 1 wraps.
    const StatCase cases[] = {
        // busy = user + nice + system + irq + softirq + steal; total = busy + idle + iowait.
        {"ten fields; guest is inside user and is not added again",
         withRest("cpu  10 1 5 100 7 2 3 4 6 1\ncpu0 10 1 5 100 7 2 3 4 6 1\n"), CPUTicks{25, 132},
         std::vector<CPUTicks>{{25, 132}}},
        {"old kernel with four fields", withRest("cpu  10 1 5 100\ncpu0 10 1 5 100\n"), CPUTicks{16, 116},
         std::vector<CPUTicks>{{16, 116}}},
        {"extra future fields are ignored", withRest("cpu  1 1 1 1 1 1 1 1 1 1 9 9\ncpu0 1 1 1 1 1 1 1 1 1 1 9\n"),
         CPUTicks{6, 8}, std::vector<CPUTicks>{{6, 8}}},
        {"CPUs in file order, with a gap where one is offline", withRest("cpu  3 0 0 9\ncpu0 1 0 0 3\ncpu2 2 0 0 6\n"),
         CPUTicks{3, 12}, std::vector<CPUTicks>{{1, 4}, {2, 8}}},
        {"no per-CPU lines is a valid empty list", withRest("cpu  3 0 0 9\n"), CPUTicks{3, 12},
         std::vector<CPUTicks>{}},
        {"tabs and double spaces", withRest("cpu\t1  2 3\t4\ncpu0 1 2 3 4\n"), CPUTicks{6, 10},
         std::vector<CPUTicks>{{6, 10}}},
        {"largest 64-bit values", withRest("cpu  0 0 0 18446744073709551615\ncpu0 0 0 0 18446744073709551615\n"),
         CPUTicks{0, 18446744073709551615ull}, std::vector<CPUTicks>{{0, 18446744073709551615ull}}},
        {"aggregate with too few fields; cores fine", withRest("cpu  1 2 3\ncpu0 1 2 3 4\n"), std::nullopt,
         std::vector<CPUTicks>{{6, 10}}},
        {"one core with too few fields spoils the per-CPU reading only",
         withRest("cpu  1 2 3 4\ncpu0 1 2 3 4\ncpu1 1 2\n"), CPUTicks{6, 10}, std::nullopt},
        {"trailing garbage in a field", withRest("cpu  1 2 3 4x\ncpu0 1 2 3 4\n"), std::nullopt,
         std::vector<CPUTicks>{{6, 10}}},
        {"garbage in an unused guest field", withRest("cpu  1 2 3 4 5 6 7 8 9x 10\ncpu0 1 2 3 4\n"), std::nullopt,
         std::vector<CPUTicks>{{6, 10}}},
        {"overflow in an unused guest field",
         withRest("cpu  1 2 3 4\ncpu0 1 2 3 4 5 6 7 8 99999999999999999999999 0\n"), CPUTicks{6, 10}, std::nullopt},
        {"junk after the last field", withRest("cpu  1 2 3 4 5 6 7 8 9 10 garbage\ncpu0 1 2 3 4\n"), std::nullopt,
         std::vector<CPUTicks>{{6, 10}}},
        {"negative number", withRest("cpu  1 2 3 4\ncpu0 -1 2 3 4\n"), CPUTicks{6, 10}, std::nullopt},
        {"a field too large for 64 bits", withRest("cpu  1 2 3 4\ncpu0 18446744073709551616 2 3 4\n"), CPUTicks{6, 10},
         std::nullopt},
        {"busy sum overflows", withRest("cpu  9223372036854775808 0 9223372036854775808 4\ncpu0 1 2 3 4\n"),
         std::nullopt, std::vector<CPUTicks>{{6, 10}}},
        {"total sum overflows", withRest("cpu  1 0 0 18446744073709551615\ncpu0 1 2 3 4\n"), std::nullopt,
         std::vector<CPUTicks>{{6, 10}}},
        {"a cpu label without a number", withRest("cpu  1 2 3 4\ncpuX 1 2 3 4\n"), CPUTicks{6, 10}, std::nullopt},
        {"empty", "", std::nullopt, std::nullopt},
        {"does not start with cpu lines", withRest("hello\ncpu  1 2 3 4\ncpu0 1 2 3 4\n"), std::nullopt, std::nullopt},
        {"cut short among the cpu lines", "cpu  1 2 3 4\ncpu0 1 2 3 4\ncpu1 1 2 3 4", std::nullopt, std::nullopt},
        {"binary noise", std::string("\x7f\x45\x4c\x46\x02\x01\x00\x00cpu", 11), std::nullopt, std::nullopt},
    };
    // One vector is shared by every case, and it is compared only when coresValid, so a failing
    // case's leftovers are never checked.
    std::vector<CPUTicks> cores;
    for (const auto& c : cases) {
        const ProcStatReading reading = parseProcStat(c.text, cores);
        EXPECT_EQ(reading.aggregate, c.aggregate) << c.name;
        EXPECT_EQ(reading.coresValid, c.cores.has_value()) << c.name;
        if (c.cores && reading.coresValid) {
            EXPECT_EQ(cores, *c.cores) << c.name;
        }
    }
}

TEST(ProcStat, ReusesTheCoreBuffer)
{
    std::vector<CPUTicks> cores;
    const std::string text = withRest("cpu  1 2 3 4\ncpu0 1 2 3 4\ncpu1 1 2 3 4\n");
    // The second parse of the same two-core text keeps the same allocation, so the vector is
    // refilled rather than reallocated.
    parseProcStat(text, cores);
    const auto* data = cores.data();
    parseProcStat(text, cores);
    EXPECT_EQ(cores.data(), data);
    EXPECT_EQ(cores.size(), 2u);
}

} // namespace
} // namespace corvane::platform
