// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/MemInfo.h"

#include <gtest/gtest.h>

namespace corvane::platform {
namespace {

constexpr std::uint64_t KiB = 1024;

TEST(MemInfo, ParsesTheLinesItUses)
{
    // The HugePages_Total line has no unit and is still accepted.
    const auto info = parseMemInfo("MemTotal:       1000 kB\n"
                                   "MemFree:         200 kB\n"
                                   "MemAvailable:    600 kB\n"
                                   "Zswap:            10 kB\n"
                                   "Zswapped:         40 kB\n"
                                   "Unevictable:       1 kB\n"
                                   "SUnreclaim:        2 kB\n"
                                   "KernelStack:       3 kB\n"
                                   "PageTables:        4 kB\n"
                                   "SecPageTables:     5 kB\n"
                                   "Percpu:            6 kB\n"
                                   "HugePages_Total:   0\n"
                                   "Hugepagesize:   2048 kB");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->memTotal, 1000 * KiB);
    EXPECT_EQ(info->memFree, 200 * KiB);
    EXPECT_EQ(info->memAvailable, 600 * KiB);
    EXPECT_EQ(info->zswap, 10 * KiB) << "the pool, not Zswapped";
    // 1 + 2 + 3 + 4 + 5 + 6 kB = 21 kB across these six counters.
    EXPECT_EQ(info->unevictable + info->sUnreclaim + info->kernelStack + info->pageTables + info->secPageTables +
                  info->percpu,
              21 * KiB);
}

TEST(MemInfo, RejectsMalformedFiles)
{
    // In every case parseMemInfo must return nothing. "A size that overflows" is 2^54 + 1 kB,
    // which is just past 2^64 bytes once multiplied by 1024.
    const std::pair<const char*, const char*> cases[] = {
        {"empty", ""},
        {"no MemTotal", "MemFree: 200 kB\nMemAvailable: 600 kB\n"},
        {"no MemFree", "MemTotal: 1000 kB\nMemAvailable: 600 kB\n"},
        {"MemTotal of 0", "MemTotal: 0 kB\nMemFree: 0 kB\n"},
        {"more free than installed", "MemTotal: 1000 kB\nMemFree: 2000 kB\n"},
        {"a value without a number", "MemTotal: 1000 kB\nMemFree:\n"},
        {"an unexpected unit", "MemTotal: 1000 MB\nMemFree: 200 kB\n"},
        {"trailing garbage", "MemTotal: 1000 kB extra\nMemFree: 200 kB\n"},
        {"a line cut short", "MemTotal: 1000 kB\nMemFree: 200 kB\nMemAvailable:    60"},
        {"a size that overflows in bytes", "MemTotal: 18014398509481985 kB\nMemFree: 200 kB\n"},
        {"a number too long for 64 bits", "MemTotal: 99999999999999999999 kB\nMemFree: 200 kB\n"},
        {"a garbled line we use", "MemTotal: 1000 kB\nMemFree: 200 kB\nPercpu: 1O kB\n"},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_FALSE(parseMemInfo(text)) << name;
    }
}

TEST(MemInfo, ToleratesLinesItDoesNotUse)
{
    // Unknown keys, blank lines, unit-less unused lines and a last line with no newline are all
    // accepted; the unit rule applies only to lines the parser uses.
    EXPECT_TRUE(parseMemInfo("MemTotal: 1000 kB\nMemFree: 200 kB\nSomethingNew: what ever\n\nHugePages_Free: 0"));
}

// The zram field is the compressed byte count passed to memoryStatsFrom next to the parsed info.
struct MappingCase
{
    const char* name;
    MemInfo info;
    std::uint64_t zram;
    MemoryStats expected;
};

TEST(MemInfo, MapsOntoTheSixFigures)
{
    // Wired is the sum of the counters after zswap, capped at used; compressed is zswap plus zram,
    // also capped; active is what is left of used. For example, the zswap case has used 1000 - 600
    // = 400, wired 50, compressed 30 + 20 = 50 and active 300. In "compressed larger than used",
    // compressed takes all 100 of used and leaves wired 0.
    const MappingCase cases[] = {
        {"plain",
         {1000 * KiB, 200 * KiB, 600 * KiB, 0, 10 * KiB, 20 * KiB, 5 * KiB, 5 * KiB, 0, 10 * KiB},
         0,
         // used 400: wired 50, compressed 0, active 350; inactive 600 - 200.
         {1000 * KiB, 200 * KiB, 350 * KiB, 400 * KiB, 50 * KiB, 0}},
        {"zswap and zram are compressed memory",
         {1000 * KiB, 200 * KiB, 600 * KiB, 30 * KiB, 50 * KiB},
         20 * KiB,
         {1000 * KiB, 200 * KiB, 300 * KiB, 400 * KiB, 50 * KiB, 50 * KiB}},
        {"no MemAvailable: free memory is all that is available",
         {1000 * KiB, 200 * KiB, std::nullopt},
         0,
         {1000 * KiB, 200 * KiB, 800 * KiB, 0, 0, 0}},
        {"MemAvailable 0 is ignored", {1000 * KiB, 200 * KiB, 0}, 0, {1000 * KiB, 200 * KiB, 800 * KiB, 0, 0, 0}},
        {"MemAvailable above MemTotal is ignored",
         {1000 * KiB, 200 * KiB, 5000 * KiB},
         0,
         {1000 * KiB, 200 * KiB, 800 * KiB, 0, 0, 0}},
        {"counters larger than what is used are capped",
         {1000 * KiB, 800 * KiB, 900 * KiB, 0, 300 * KiB},
         0,
         {1000 * KiB, 800 * KiB, 0, 100 * KiB, 100 * KiB, 0}},
        {"compressed larger than used",
         {1000 * KiB, 800 * KiB, 900 * KiB, 0, 30 * KiB},
         500 * KiB,
         {1000 * KiB, 800 * KiB, 0, 100 * KiB, 0, 100 * KiB}},
        {"MemAvailable below MemFree: reserved free pages count as used",
         {1000 * KiB, 300 * KiB, 250 * KiB},
         0,
         {1000 * KiB, 250 * KiB, 750 * KiB, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const MemoryStats stats = memoryStatsFrom(c.info, c.zram);
        EXPECT_EQ(stats, c.expected) << c.name;
        // This repeats the rule for available: MemAvailable counts only when it is non-zero and no
        // greater than MemTotal; otherwise MemFree is used.
        const std::uint64_t available =
            c.info.memAvailable && *c.info.memAvailable > 0 && *c.info.memAvailable <= c.info.memTotal
                ? *c.info.memAvailable
                : c.info.memFree;
        EXPECT_EQ(stats.usedMemory(), c.info.memTotal - available) << c.name;
        // Free, inactive and used together must always equal total.
        EXPECT_EQ(stats.free + stats.inactive + stats.usedMemory(), stats.total) << c.name << ": adds up";
    }
}

TEST(MemInfo, ZramMemUsedIsTheThirdField)
{
    // mm_stat's third whitespace-separated field is the value returned.
    EXPECT_EQ(parseZramMemUsed("4294967296 1073741824 1136656384 0 1140850688 12345 0 2048 0\n"), 1136656384u);
    EXPECT_EQ(parseZramMemUsed("       0        0        0        0        0        0        0"), 0u);
    // This is rejected even with five numbers, because the third one comes after a line break.
    EXPECT_FALSE(parseZramMemUsed("1 2\n3 4 5"));
    EXPECT_FALSE(parseZramMemUsed("1 2 x"));
    EXPECT_FALSE(parseZramMemUsed(""));
}

} // namespace
} // namespace corvane::platform
