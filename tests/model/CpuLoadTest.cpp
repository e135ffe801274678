// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CpuLoad.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// One pair of successive readings and the load expected between them. As the case names show, the
// first tick field counts busy ticks and the second counts the total.
struct LoadCase
{
    const char* name;
    CPUTicks previous;
    CPUTicks current;
    double expected;
};

TEST(CpuLoad, LoadBetweenRoundsToWholePercent)
{
    // Loads come from the differences between readings. One busy tick of eight total is 0.125,
    // stored as 0.13. The 64-bit case differs by 0x32 and 0x64, so 50 of 100 gives 0.5 however
    // large the counters are. 50 busy over 10 total is capped at 1.0.
    const LoadCase cases[] = {
        {"one busy tick of eight rounds 12.5 % up", {100, 1000}, {101, 1008}, 0.13},
        {"all busy", {100, 1000}, {200, 1100}, 1.0},
        {"none busy", {100, 1000}, {100, 1100}, 0.0},
        {"a third", {0, 0}, {1, 3}, 0.33},
        {"two thirds", {0, 0}, {2, 3}, 0.67},
        {"large 64-bit counters",
         {0xFFFF'FFFF'0000'0000, 0xFFFF'FFFF'0000'0000},
         {0xFFFF'FFFF'0000'0032, 0xFFFF'FFFF'0000'0064},
         0.5},
        // Idle stepping back makes busy outgrow total; the load is capped.
        {"busy outgrew total", {100, 1000}, {150, 1010}, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(loadBetween(c.previous, c.current), c.expected) << c.name;
    }
}

// A load exists only when total grows; busy may stay the same or rise, but not fall.
TEST(CpuLoad, LoadIsDefinedOnlyWhenTotalGrowsAndBusyDoesNotFall)
{
    EXPECT_TRUE(hasLoadBetween({10, 100}, {10, 101}));
    EXPECT_FALSE(hasLoadBetween({10, 100}, {11, 100})) << "total unchanged";
    EXPECT_FALSE(hasLoadBetween({10, 100}, {10, 99})) << "total fell";
    EXPECT_FALSE(hasLoadBetween({10, 100}, {9, 120})) << "busy fell while total rose";
}

} // namespace
} // namespace corvane
