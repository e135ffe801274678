// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MonitorHarness.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using Property = MemoryMonitor::Property;

// Unsigned 64-bit, so 16 GiB does not overflow.
constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;

// Sample stats whose charted memory share is 9/16, as the first-cycle test checks.
MemoryStats someStats()
{
    return {16 * GiB, 4 * GiB, 6 * GiB, 3 * GiB, 2 * GiB, 1 * GiB};
}

// Construction alone leaves the sources untouched and every published value at its default.
TEST(MemoryMonitor, StartsEmptyAndConstructionRunsNoCycle)
{
    MonitorHarness h;
    EXPECT_EQ(h.sources.cycles, 0);
    EXPECT_EQ(h.monitor.stats(), MemoryStats{});
    EXPECT_EQ(h.monitor.cpuUsage(), 0.0);
    EXPECT_TRUE(h.monitor.coreUsage().empty());
    EXPECT_FALSE(h.monitor.gpuUsage());
    EXPECT_EQ(h.monitor.gpuBreakdown(), GPUBreakdown{});
    EXPECT_FALSE(h.monitor.thermalState()) << "nothing read yet";
    EXPECT_FALSE(h.monitor.hottestSensor());
    EXPECT_FALSE(h.monitor.isPopupVisible());
    EXPECT_TRUE(h.monitor.history().empty());
}

// A CPU load needs two readings. The first cycle therefore keeps the ticks but leaves cpuUsage at
// 0 and coreUsage empty, while memory is charted at once.
TEST(MemoryMonitor, FirstCycleStoresReadingsButNoCpuLoadYet)
{
    MonitorHarness h;
    h.sources.memory = someStats();
    h.sources.cpu = CPUTicks{100, 1000};
    h.sources.cores = std::vector<CPUTicks>{{50, 500}, {50, 500}};
    h.sources.gpu = {0.42, 0.3, std::nullopt};
    h.sources.thermal = ThermalState::fair;
    h.cycle();

    EXPECT_EQ(h.monitor.stats(), someStats());
    EXPECT_EQ(h.monitor.cpuUsage(), 0.0);
    EXPECT_TRUE(h.monitor.coreUsage().empty());
    EXPECT_EQ(h.monitor.gpuUsage(), 0.42);
    EXPECT_EQ(h.monitor.thermalState(), ThermalState::fair);
    // The ticks are still published, so the next cycle has a base to measure from.
    EXPECT_EQ(h.count(Property::previousTicks), 1);
    EXPECT_EQ(h.count(Property::previousCoreTicks), 1);
    ASSERT_EQ(h.monitor.history().size(), 1u);
    EXPECT_EQ(h.monitor.history()[0].cpu, 0.0);
    EXPECT_DOUBLE_EQ(h.monitor.history()[0].memory, 9.0 / 16.0) << "memory is real on the first point";

    // The aggregate gives 1 of 8, so 0.13. Core one goes from 50/500 to 51/508, 1 of 8; core two
    // goes from 50/500 to 58/508, 8 of 8. Hence 0.13 and 1.0.
    h.sources.cpu = CPUTicks{101, 1008};
    h.sources.cores = std::vector<CPUTicks>{{51, 508}, {58, 508}};
    h.cycle();
    EXPECT_EQ(h.monitor.cpuUsage(), 0.13);
    EXPECT_EQ(h.monitor.coreUsage(), (std::vector<double>{0.13, 1.0}));
}

// Both later cycles give 10 of 100, so the loads stay the same. The counts below cover the third
// cycle, in which only the replaced ticks and the new history point are announced.
TEST(MemoryMonitor, UnchangedReadingsPublishOnlyTheBookkeeping)
{
    MonitorHarness h;
    h.sources.memory = someStats();
    h.sources.cpu = CPUTicks{100, 1000};
    h.sources.cores = std::vector<CPUTicks>{{50, 500}};
    h.sources.gpu = {0.1, 0.1, std::nullopt};
    h.cycle();
    h.sources.cpu = CPUTicks{110, 1100};
    h.sources.cores = std::vector<CPUTicks>{{55, 550}};
    h.cycle();
    h.sources.cpu = CPUTicks{120, 1200}; // same 10 % load
    h.sources.cores = std::vector<CPUTicks>{{60, 600}};
    h.cycle();

    for (const auto p : {Property::stats, Property::cpuUsage, Property::coreUsage, Property::gpuUsage,
                         Property::gpuBreakdown, Property::thermalState, Property::hottestSensor}) {
        EXPECT_EQ(h.count(p), 0) << static_cast<int>(p);
    }
    EXPECT_EQ(h.count(Property::previousTicks), 1);
    EXPECT_EQ(h.count(Property::previousCoreTicks), 1);
    EXPECT_EQ(h.count(Property::history), 1);
}

// Stats are compared as a whole, so a change in inactive alone republishes them, although used
// memory stays the same.
TEST(MemoryMonitor, OnlyInactiveChangingIsStillANewReading)
{
    MonitorHarness h;
    h.sources.memory = someStats();
    h.cycle();
    auto changed = someStats();
    changed.inactive += 4096;
    h.sources.memory = changed;
    h.cycle();
    EXPECT_EQ(h.count(Property::stats), 1);
    EXPECT_EQ(h.monitor.stats().usedMemory(), someStats().usedMemory());
}

// In the second cycle, 50 of 100 busy gives 0.5, and the core's 30 of 100 gives 0.3.
TEST(MemoryMonitor, FailedReadingsKeepPreviousValues)
{
    MonitorHarness h;
    h.sources.memory = someStats();
    h.sources.cpu = CPUTicks{100, 1000};
    h.sources.cores = std::vector<CPUTicks>{{50, 500}};
    h.cycle();
    h.sources.cpu = CPUTicks{150, 1100};
    h.sources.cores = std::vector<CPUTicks>{{80, 600}};
    h.cycle();
    ASSERT_EQ(h.monitor.cpuUsage(), 0.5);

    // When every source fails, the published values and the stored ticks are kept, so neither tick
    // property is announced.
    h.sources.memory.reset();
    h.sources.cpu.reset();
    h.sources.cores.reset();
    h.cycle();
    EXPECT_EQ(h.monitor.stats(), someStats());
    EXPECT_EQ(h.monitor.cpuUsage(), 0.5);
    EXPECT_EQ(h.monitor.coreUsage(), std::vector<double>{0.3});
    EXPECT_EQ(h.count(Property::previousTicks), 0);
    EXPECT_EQ(h.count(Property::previousCoreTicks), 0);
    EXPECT_EQ(h.count(Property::history), 1) << "a point is still appended from the held values";

    // Per-core failing alone: the aggregate goes on.
    h.sources.cpu = CPUTicks{170, 1200};
    // The aggregate is measured from the last good reading, 150/1100 to 170/1200, which is 20 of
    // 100, so 0.2. The cores still fail, so 0.3 stays.
    h.cycle();
    EXPECT_EQ(h.monitor.cpuUsage(), 0.2);
    EXPECT_EQ(h.monitor.coreUsage(), std::vector<double>{0.3});
}

TEST(MemoryMonitor, MemoryFailingFromTheStartRecordsZero)
{
    MonitorHarness h;
    h.cycle();
    EXPECT_EQ(h.monitor.stats().usedMemory(), 0u);
    ASSERT_EQ(h.monitor.history().size(), 1u);
    EXPECT_EQ(h.monitor.history()[0].memory, 0.0);
}

// Successive (aggregate, per-core) readings and the loads they must leave behind.
struct CpuStep
{
    CPUTicks aggregate;
    std::vector<CPUTicks> cores;
    // cpuUsage and coreUsage are the values expected right after this step's cycle.
    double cpuUsage;
    std::vector<double> coreUsage;
};

struct CpuScenario
{
    const char* name;
    std::vector<CpuStep> steps;
};

// In the wrap scenario, busy rises by 0x20 and total by 0x40 across the 32-bit boundary, 32 of 64,
// so 0.5. At the next reading total falls to 0x20, so the aggregate holds 0.5 and the core shows
// 0. Then 0x10/0x20 to 0x20/0x40 gives 0.5 again.
TEST(MemoryMonitor, CpuLoadAcrossCounterOddities)
{
    // When busy falls from 200 to 150, the aggregate holds 1.0, and the following 25 of 100 gives
    // 0.25. When the core count differs from the previous reading, or the list becomes empty, the
    // old core loads are kept for that cycle and measuring goes on from the new list.
    const CpuScenario scenarios[] = {
        {"total unchanged: aggregate keeps its value, the core gets 0",
         {{{0, 100}, {{0, 100}}, 0.0, {}}, {{50, 200}, {{50, 200}}, 0.5, {0.5}}, {{50, 200}, {{50, 200}}, 0.5, {0.0}}}},
        {"counter wrap: one cycle held, then normal again from the wrapped reading",
         {{{0xFFFF'FF00, 0xFFFF'FFF0}, {{0xFFFF'FF00, 0xFFFF'FFF0}}, 0.0, {}},
          {{0xFFFF'FF20, 0x1'0000'0030}, {{0xFFFF'FF20, 0x1'0000'0030}}, 0.5, {0.5}},
          {{0x10, 0x20}, {{0x10, 0x20}}, 0.5, {0.0}},
          {{0x20, 0x40}, {{0x20, 0x40}}, 0.5, {0.5}}}},
        {"busy fell while total rose: aggregate held, core shows 0",
         {{{100, 1000}, {{100, 1000}}, 0.0, {}},
          {{200, 1100}, {{200, 1100}}, 1.0, {1.0}},
          {{150, 1200}, {{150, 1200}}, 1.0, {0.0}},
          {{175, 1300}, {{175, 1300}}, 0.25, {0.25}}}},
        {"CPU count changes from 2 to 1: old loads kept one cycle",
         {{{0, 0}, {{0, 0}, {0, 0}}, 0.0, {}},
          {{10, 100}, {{5, 50}, {5, 50}}, 0.1, {0.1, 0.1}},
          {{30, 200}, {{25, 150}}, 0.2, {0.1, 0.1}},
          {{40, 300}, {{35, 250}}, 0.1, {0.1}}}},
        {"no CPUs reported is an empty, valid reading",
         {{{0, 0}, {{0, 0}}, 0.0, {}},
          {{10, 100}, {{10, 100}}, 0.1, {0.1}},
          {{20, 200}, {}, 0.1, {0.1}},
          {{30, 300}, {}, 0.1, {}}}},
    };
    for (const auto& scenario : scenarios) {
        MonitorHarness h;
        int stepIndex = 0;
        for (const auto& step : scenario.steps) {
            h.sources.cpu = step.aggregate;
            h.sources.cores = step.cores;
            h.cycle();
            EXPECT_EQ(h.monitor.cpuUsage(), step.cpuUsage) << scenario.name << ", step " << stepIndex;
            EXPECT_EQ(h.monitor.coreUsage(), step.coreUsage) << scenario.name << ", step " << stepIndex;
            // Ticks are replaced and announced on every step, even on steps whose load was held.
            EXPECT_EQ(h.count(Property::previousTicks), 1) << scenario.name;
            ++stepIndex;
        }
    }
}

// gpuUsage follows the device figure of the breakdown, the first of its three.
TEST(MemoryMonitor, GpuFiguresFollowTheBreakdown)
{
    MonitorHarness h;
    h.sources.gpu = {0.3, 0.2, std::nullopt};
    h.cycle();
    EXPECT_EQ(h.monitor.gpuUsage(), 0.3);

    // Only a renderer figure: no device figure, so no GPU load.
    h.sources.gpu = {std::nullopt, 0.2, std::nullopt};
    h.cycle();
    EXPECT_FALSE(h.monitor.gpuUsage());
    // Going from 0.3 to absent announces gpuUsage once.
    EXPECT_EQ(h.count(Property::gpuUsage), 1);

    // The GPU goes away: both go absent in the same cycle, nothing stays stale.
    h.sources.gpu = {0.3, 0.2, std::nullopt};
    h.cycle();
    h.sources.gpu = {};
    // The breakdown and the usage both clear in this one cycle, each announced once.
    h.cycle();
    EXPECT_EQ(h.monitor.gpuBreakdown(), GPUBreakdown{});
    EXPECT_FALSE(h.monitor.gpuUsage());
    EXPECT_EQ(h.count(Property::gpuBreakdown), 1);
    EXPECT_EQ(h.count(Property::gpuUsage), 1);
}

// The state is kept as the raw value 7, while the chart maps it to 0.25, the level charted for
// nominal.
TEST(MemoryMonitor, ThermalStateIsStoredAsReported)
{
    MonitorHarness h;
    h.sources.thermal = static_cast<ThermalState>(7);
    h.cycle();
    EXPECT_EQ(static_cast<int>(h.monitor.thermalState().value()), 7);
    EXPECT_EQ(h.monitor.history().back().thermal, 0.25);
}

// thermalState and hottestSensor are announced independently. A change in the sensor's temperature
// or name announces only hottestSensor, and a change in state announces only thermalState.
TEST(MemoryMonitor, TheStateAndTheHottestSensorArePublishedApart)
{
    MonitorHarness h;
    // The temperature is in thousandths of a degree, as the step "a degree warmer", going from
    // 47000 to 48000, shows.
    const HottestSensor warm{47000, "coretemp Package id 0"};
    struct Step
    {
        const char* what;
        std::optional<ThermalState> state;
        std::optional<HottestSensor> hottest;
        int stateChanges;   // thermalState published this cycle
        int hottestChanges; // hottestSensor published this cycle
        std::optional<double> charted;
    };
    // The charted level follows the state alone: 0.25 for nominal, 0.75 for serious, and none when
    // no state is read.
    const Step steps[] = {
        {"no sensor at all", std::nullopt, std::nullopt, 0, 0, std::nullopt},
        {"a sensor appears", ThermalState::nominal, warm, 1, 1, 0.25},
        {"a degree warmer", ThermalState::nominal, HottestSensor{48000, warm.name}, 0, 1, 0.25},
        {"the same again", ThermalState::nominal, HottestSensor{48000, warm.name}, 0, 0, 0.25},
        {"another sensor at that temperature", ThermalState::nominal, HottestSensor{48000, "acpitz"}, 0, 1, 0.25},
        {"hot, same reading", ThermalState::serious, HottestSensor{48000, "acpitz"}, 1, 0, 0.75},
        {"unreadable this time", ThermalState::nominal, std::nullopt, 1, 1, 0.25},
        {"gone", std::nullopt, std::nullopt, 1, 0, std::nullopt},
    };
    for (const auto& step : steps) {
        h.sources.thermal = step.state;
        h.sources.hottest = step.hottest;
        h.cycle();
        EXPECT_EQ(h.monitor.thermalState(), step.state) << step.what;
        EXPECT_EQ(h.monitor.hottestSensor(), step.hottest) << step.what;
        EXPECT_EQ(h.count(Property::thermalState), step.stateChanges) << step.what;
        EXPECT_EQ(h.count(Property::hottestSensor), step.hottestChanges) << step.what;
        EXPECT_EQ(h.monitor.history().back().thermal, step.charted) << step.what;
    }
}

// Opening the popup samples once, nested inside the visibility change, so observers of didChange
// already see fresh values. A repeated call or a closing call samples nothing.
TEST(MemoryMonitor, OpeningThePopupRunsOneExtraCycleInsideTheChange)
{
    MonitorHarness h;
    std::vector<std::string> order;
    // Only the visibility property is recorded, so other properties announced by the cycle stay
    // out of the order.
    QObject::connect(&h.monitor, &MemoryMonitor::willChange, [&](int p) {
        if (p == static_cast<int>(Property::isPopupVisible)) {
            order.push_back("will");
        }
    });
    QObject::connect(&h.monitor, &MemoryMonitor::didChange, [&](int p) {
        if (p == static_cast<int>(Property::isPopupVisible)) {
            order.push_back("did");
        }
    });
    QObject::connect(&h.monitor, &MemoryMonitor::sampled, [&] { order.push_back("cycle"); });

    h.monitor.setPopupVisible(true);
    // Setting the same value again runs no cycle and sends no further signals.
    h.monitor.setPopupVisible(true);
    EXPECT_EQ(h.sources.cycles, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"will", "cycle", "did"}));
    EXPECT_TRUE(h.monitor.isPopupVisible());

    order.clear();
    h.monitor.setPopupVisible(false);
    EXPECT_EQ(h.sources.cycles, 1) << "closing never samples";
    EXPECT_EQ(order, (std::vector<std::string>{"will", "did"}));
}

} // namespace
} // namespace corvane::test
