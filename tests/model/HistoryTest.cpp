// SPDX-License-Identifier: GPL-3.0-or-later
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
    EXPECT_EQ(point.monotonic, h.clock.monotonicNow());
    EXPECT_EQ(point.id(), point.date);
    EXPECT_DOUBLE_EQ(point.memory, 0.7);
    EXPECT_EQ(point.cpu, 0.4);
    EXPECT_EQ(point.gpu, 0.25);
    EXPECT_EQ(point.thermal, 0.75);

    // A machine without sensors charts no thermal level, as one without a GPU charts no GPU load.
    h.sources.thermal = std::nullopt;
    h.sources.gpu = {};
    h.cycle();
    EXPECT_FALSE(h.monitor.history().back().thermal);
    EXPECT_FALSE(h.monitor.history().back().gpu);
}

TEST(History, ThermalLevels)
{
    const std::pair<int, double> cases[] = {{0, 0.25}, {1, 0.5}, {2, 0.75}, {3, 1.0}, {7, 0.25}, {-1, 0.25}};
    for (const auto& [raw, level] : cases) {
        EXPECT_EQ(thermalLevel(static_cast<ThermalState>(raw)), level) << raw;
    }
}

// Wall-clock jumps of the kinds that happen: faketime or an NTP step back, the clock put forward a day.
struct WallJump
{
    const char* name;
    double by; // seconds
};
const WallJump wallJumps[] = {{"steady", 0}, {"back 1 h", -3600}, {"forward 1 day", 86400}, {"back 1 min", -60}};

TEST(History, SpacingOfPointsIsMonotonic)
{
    for (const auto& [name, by] : wallJumps) {
        MonitorHarness h;
        h.cycle();
        h.clock.setWall(h.clock.wallNow() + by);
        h.cycle(0.2);
        EXPECT_EQ(h.monitor.history().size(), 1u) << name << ": 0.2 s after the last point, nothing appended";
        EXPECT_EQ(h.count(Property::history), 0) << name;
        h.cycle(0.1); // now 0.3 s after the point
        EXPECT_EQ(h.monitor.history().size(), 2u) << name << ": exactly 0.3 s later appends";
        EXPECT_EQ(h.monitor.history().back().date, h.clock.wallNow()) << name << ": dated by the wall clock";
    }
}

TEST(History, WindowKeepsFiveMinutes)
{
    for (const auto& [name, by] : wallJumps) {
        MonitorHarness h;
        h.cycle();
        const auto first = h.monitor.history().front().monotonic;
        h.clock.setWall(h.clock.wallNow() + by);
        // A point exactly 300 s older than the new one stays.
        h.cycle(300.0);
        EXPECT_EQ(h.monitor.history().size(), 2u) << name;
        EXPECT_EQ(h.count(Property::history), 1) << name;

        // A little later, the first point ages out: append and trim notify separately in one cycle.
        h.cycle(0.5);
        ASSERT_EQ(h.monitor.history().size(), 2u) << name;
        EXPECT_EQ(h.monitor.history().front().monotonic, first + std::chrono::seconds(300)) << name;
        EXPECT_EQ(h.count(Property::history), 2) << name;
    }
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

// After the wall clock jumps, every cycle still appends, the points stay in the order they were taken, and they
// age out five minutes after they were taken, however far the clock jumped.
TEST(History, KeepsMovingAfterWallClockJumps)
{
    struct Case
    {
        const char* name;
        std::vector<double> jumps; // seconds, one after each of the first cycles
    };
    const Case cases[] = {
        {"set back 1 h", {-3600}},
        {"forward 1 day, then back", {86400, -86400}},
        {"set back 1 min", {-60}},
        {"forward 10 min", {600}},
    };
    for (const Case& c : cases) {
        MonitorHarness h;
        for (int i = 0; i < 10; ++i) {
            h.cycle(1.0);
        }
        for (const double jump : c.jumps) {
            h.clock.setWall(h.clock.wallNow() + jump);
            h.cycle(1.0);
            EXPECT_EQ(h.count(Property::history), 1) << c.name << ": the next sample appends";
            EXPECT_EQ(h.monitor.history().back().date, h.clock.wallNow()) << c.name;
        }
        const std::size_t afterJumps = 10 + c.jumps.size();
        EXPECT_EQ(h.monitor.history().size(), afterJumps) << c.name << ": no earlier point dropped";

        for (int i = 0; i < 5; ++i) {
            h.cycle(1.0);
        }
        ASSERT_EQ(h.monitor.history().size(), afterJumps + 5) << c.name << ": keeps moving";
        const auto& history = h.monitor.history();
        for (std::size_t i = 1; i < history.size(); ++i) {
            EXPECT_EQ(history[i].monotonic - history[i - 1].monotonic, std::chrono::seconds(1)) << c.name << i;
        }

        // The first point was taken at 1 s: 300 s after that it stays, a moment later it goes.
        h.clock.advance(std::chrono::seconds(1 + 300) - h.clock.monotonicNow() - std::chrono::milliseconds(500));
        h.cycle(0.5);
        EXPECT_EQ(h.monitor.history().front().monotonic, std::chrono::seconds(1)) << c.name;
        h.cycle(0.5);
        EXPECT_EQ(h.monitor.history().front().monotonic, std::chrono::seconds(2)) << c.name;
    }
}

TEST(History, TrimsByMonotonicAgeWhateverTheDates)
{
    MonitorHarness h;
    const double t0 = h.clock.wallNow();
    h.cycle(0); // 0 s, dated t0
    h.clock.setWall(t0 + 5000);
    h.cycle(200); // 200 s, dated far ahead
    h.clock.setWall(t0 - 5000);
    h.cycle(50);  // 250 s, dated far behind
    h.cycle(200); // 450 s: the cutoff is at 150 s, so the first point goes, whatever its date
    std::vector<double> dates;
    for (const auto& p : h.monitor.history()) {
        dates.push_back(p.date - t0);
    }
    EXPECT_EQ(dates, (std::vector<double>{5200, -4950, -4750}));
}

} // namespace
} // namespace corvane::test
