#include "support/MonitorHarness.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using Property = MemoryMonitor::Property;

TEST(History, PointCarriesTheCycleValues)
{
    MonitorHarness h;
    h.sources.memory = MemoryStats{1000, 100, 300, 200, 250, 150};
    h.sources.cpu = CPUTicks{0, 0};
    h.sources.gpu = {0.25, std::nullopt, std::nullopt};
    h.sources.thermal = ThermalState::serious;
    h.cycle();
    h.sources.cpu = CPUTicks{40, 100};
    h.cycle();

    const MetricSample& point = h.monitor.history().back();
    EXPECT_EQ(point.date, h.clock.wallNow());
    EXPECT_EQ(point.id(), point.date);
    EXPECT_DOUBLE_EQ(point.memory, 0.7);
    EXPECT_EQ(point.cpu, 0.4);
    EXPECT_EQ(point.gpu, 0.25);
    EXPECT_EQ(point.thermal, 0.75);
}

TEST(History, ThermalLevels)
{
    const std::pair<int, double> cases[] = {{0, 0.25}, {1, 0.5}, {2, 0.75}, {3, 1.0}, {7, 0.25}, {-1, 0.25}};
    for (const auto& [raw, level] : cases) {
        EXPECT_EQ(thermalLevel(static_cast<ThermalState>(raw)), level) << raw;
    }
}

TEST(History, SpacingOfPoints)
{
    MonitorHarness h;
    h.cycle();
    h.cycle(0.2);
    EXPECT_EQ(h.monitor.history().size(), 1u) << "0.2 s after the last point: nothing appended";
    EXPECT_EQ(h.count(Property::history), 0);
    h.cycle(0.1); // now 0.3 s after the point
    EXPECT_EQ(h.monitor.history().size(), 2u) << "exactly 0.3 s later appends";
}

TEST(History, WindowKeepsFiveMinutes)
{
    MonitorHarness h;
    h.cycle();
    const double first = h.monitor.history().front().date;
    // A point exactly 300 s older than the new one stays.
    h.clock.setWall(first + 300.0);
    h.cycle(0);
    EXPECT_EQ(h.monitor.history().size(), 2u);
    EXPECT_EQ(h.count(Property::history), 1);

    // A little later, the first point ages out: append and trim notify separately in one cycle.
    h.clock.setWall(first + 300.5);
    h.cycle(0);
    ASSERT_EQ(h.monitor.history().size(), 2u);
    EXPECT_EQ(h.monitor.history().front().date, first + 300.0);
    EXPECT_EQ(h.count(Property::history), 2);
}

TEST(History, SteadyCadenceHoldsAboutFourHundredThirtyPoints)
{
    MonitorHarness h;
    for (int i = 0; i < 1000; ++i) {
        h.cycle(0.7);
    }
    EXPECT_EQ(h.monitor.history().size(), 429u);
    EXPECT_LE(h.monitor.history().back().date - h.monitor.history().front().date, 300.0);
}

TEST(History, WallClockSetBack)
{
    MonitorHarness h;
    h.cycle();
    const double newest = h.monitor.history().back().date;
    h.clock.setWall(newest - 60.0);
    for (int i = 0; i < 5; ++i) {
        h.cycle(1.0);
    }
    EXPECT_EQ(h.monitor.history().size(), 1u) << "nothing appended while the clock is behind";

    h.clock.setWall(newest + 0.29);
    h.cycle(0);
    EXPECT_EQ(h.monitor.history().size(), 1u);
    h.clock.setWall(newest + 0.3);
    h.cycle(0);
    EXPECT_EQ(h.monitor.history().size(), 2u);
}

TEST(History, WallClockMovedForwardTenMinutesLeavesOnePoint)
{
    MonitorHarness h;
    for (int i = 0; i < 10; ++i) {
        h.cycle(1.0);
    }
    h.clock.setWall(h.clock.wallNow() + 600.0);
    h.cycle(0);
    ASSERT_EQ(h.monitor.history().size(), 1u);
    EXPECT_EQ(h.monitor.history().front().date, h.clock.wallNow());
}

TEST(History, TrimsEveryPointBeforeTheCutoffAfterClockJumps)
{
    MonitorHarness h;
    const double t0 = h.clock.wallNow();
    h.cycle(0); // point at t0
    h.clock.setWall(t0 + 200);
    h.cycle(0); // point at t0+200
    h.clock.setWall(t0 + 100);
    h.cycle(0); // set back: nothing appended
    h.clock.setWall(t0 + 250);
    h.cycle(0); // t0+250
    h.clock.setWall(t0 + 450);
    h.cycle(0); // cutoff t0+150: t0 goes, t0+200 and t0+250 stay
    std::vector<double> dates;
    for (const auto& p : h.monitor.history()) {
        dates.push_back(p.date - t0);
    }
    EXPECT_EQ(dates, (std::vector<double>{200, 250, 450}));
}

} // namespace
} // namespace corvane::test
