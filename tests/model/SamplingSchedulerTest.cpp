#include "support/MonitorHarness.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

TEST(SamplingScheduler, FirstCycleRunsAsSoonAsTheLoopIsFree)
{
    MonitorHarness h;
    EXPECT_EQ(h.sources.cycles, 0);
    ASSERT_TRUE(h.timer.isPending());
    EXPECT_EQ(*h.timer.deadline(), 0ns);
    h.timer.runDue();
    EXPECT_EQ(h.sources.cycles, 1);
}

TEST(SamplingScheduler, NextDeadlineCountsFromTheEndOfTheCycle)
{
    MonitorHarness h;
    std::vector<std::chrono::nanoseconds> starts;
    h.sources.duringCycle = [&] {
        starts.push_back(h.clock.monotonicNow());
        h.clock.advance(100ms); // a slow cycle
    };
    h.timer.advanceBy(5s);
    ASSERT_GE(starts.size(), 2u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i] - starts[i - 1], 800ms);
    }
    EXPECT_EQ(starts.size(), 7u); // 0, 0.8, ... 4.8
}

TEST(SamplingScheduler, PopupAddsOneCycleWithoutChangingTheCadence)
{
    MonitorHarness h;
    h.timer.runDue();
    h.timer.advanceBy(300ms);
    h.monitor.setPopupVisible(true);
    EXPECT_EQ(h.sources.cycles, 2);
    EXPECT_EQ(*h.timer.deadline(), 700ms) << "the pending deadline is untouched";
    h.timer.advanceBy(1400ms);
    EXPECT_EQ(h.sources.cycles, 4);
}

TEST(SamplingScheduler, WallClockChangesDoNotMoveTheDeadline)
{
    MonitorHarness h;
    h.timer.runDue();
    const auto deadline = *h.timer.deadline();
    h.clock.setWall(h.clock.wallNow() - 3600);
    EXPECT_EQ(*h.timer.deadline(), deadline);
    h.timer.advanceBy(700ms);
    EXPECT_EQ(h.sources.cycles, 2);
}

TEST(SamplingScheduler, DestroyingTheMonitorCancelsThePendingCycle)
{
    ManualClock clock;
    ManualTimer timer(clock);
    FakeMetricSources sources;
    {
        MemoryMonitor monitor(sources, clock, timer);
        timer.runDue();
    }
    EXPECT_FALSE(timer.isPending());
    timer.advanceBy(2s);
    EXPECT_EQ(sources.cycles, 1);
}

} // namespace
} // namespace corvane::test
