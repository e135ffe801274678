// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Building the monitor schedules its first cycle at monotonic time zero. It runs only when the
    // timer does.
    EXPECT_EQ(*h.timer.deadline(), 0ns);
    h.timer.runDue();
    EXPECT_EQ(h.sources.cycles, 1);
}

TEST(SamplingScheduler, NextDeadlineCountsFromTheEndOfTheCycle)
{
    MonitorHarness h;
    std::vector<std::chrono::nanoseconds> starts;
    // Each cycle moves the clock on 100 ms while it runs. A spacing of 800 ms therefore means the
    // next deadline is set 700 ms after the cycle's end, not after its start.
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
    // Showing the popup runs a cycle at once, at 300 ms, without rescheduling. The timer still
    // fires at 700 ms and 1400 ms, so by 1700 ms there are 1 + 1 + 2 = 4 cycles.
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
    // Setting the wall clock back by 3600 leaves the monotonic deadline as it was. The second
    // cycle still comes 700 ms after the first.
    h.clock.setWall(h.clock.wallNow() - 3600);
    EXPECT_EQ(*h.timer.deadline(), deadline);
    h.timer.advanceBy(700ms);
    EXPECT_EQ(h.sources.cycles, 2);
}

// A coarse timer: it may wake up to 5 % before the deadline, except for short delays (20 ms and under), which
// are kept to the millisecond, as Qt's coarse timers do.
class EarlyTimer final : public SingleShotTimer
{
public:
    explicit EarlyTimer(ManualClock& clock) : inner(clock) {}
    void start(std::chrono::milliseconds delay, std::function<void()> callback) override
    {
        // A 700 ms delay wakes at 665 ms. Asked for the remaining 35 ms, it gives 33 ms, and the
        // last 2 ms is kept exact, so waking can still land on the deadline.
        inner.start(delay > 20ms ? delay * 95 / 100 : delay, std::move(callback));
    }
    void stop() override { inner.stop(); }
    ManualTimer inner;
};

TEST(SamplingScheduler, AnEarlyWakeUpWaitsOutTheRestOfThePeriod)
{
    ManualClock clock;
    EarlyTimer timer(clock);
    FakeMetricSources sources;
    std::vector<std::chrono::nanoseconds> starts;
    sources.duringCycle = [&] { starts.push_back(clock.monotonicNow()); };
    MemoryMonitor monitor(sources, clock, timer);
    timer.inner.advanceBy(5s);
    // Despite every early wake-up, starts stay 700 ms apart: 0 to 4.9 s makes eight.
    ASSERT_EQ(starts.size(), 8u); // 0, 0.7, ... 4.9
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i] - starts[i - 1], 700ms) << i;
    }
}

// Leaving the scope destroys the monitor, which stops the pending timer, so two more seconds run
// no further cycle.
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
