// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MonitorHarness.h"

#include <gtest/gtest.h>
#include <memory>

namespace corvane::test {
namespace {

using Property = MemoryMonitor::Property;

// Pairs the monitor's address with the property's enum value as an int, which is the form a scope
// records, so expected lists can be compared with ==.
TrackedProperty tracked(const MemoryMonitor& monitor, Property property)
{
    return {&monitor, static_cast<int>(property)};
}

TEST(Observation, ScopeRecordsEachPropertyReadOnce)
{
    MonitorHarness h;
    ObservationScope scope;
    (void)h.monitor.stats();
    (void)h.monitor.cpuUsage();
    (void)h.monitor.stats();
    // stats is read twice but listed once, and before cpuUsage: a scope keeps each property at its
    // first read and drops repeated reads.
    EXPECT_EQ(scope.accessed(), (std::vector<TrackedProperty>{tracked(h.monitor, Property::stats),
                                                              tracked(h.monitor, Property::cpuUsage)}));
}

// The history read happens before any scope exists, so no list holds it. The inner scope's
// gpuUsage read is listed by the inner scope only.
TEST(Observation, ReadsOutsideAScopeAreNotRecordedAndScopesNest)
{
    MonitorHarness h;
    (void)h.monitor.history();
    ObservationScope outer;
    (void)h.monitor.stats();
    {
        ObservationScope inner;
        (void)h.monitor.gpuUsage();
        EXPECT_EQ(inner.accessed(), std::vector<TrackedProperty>{tracked(h.monitor, Property::gpuUsage)});
    }
    (void)h.monitor.thermalState();
    // The outer list skips gpuUsage: a read inside the inner scope is not also credited to the
    // enclosing one.
    EXPECT_EQ(outer.accessed(), (std::vector<TrackedProperty>{tracked(h.monitor, Property::stats),
                                                              tracked(h.monitor, Property::thermalState)}));
}

TEST(Observation, OneShotFiresOnceOnTheFirstChangeOfATrackedProperty)
{
    MonitorHarness h;
    QObject context;
    int calls = 0;
    // Runs the first lambda inside tracking, returns what it read (cpuUsage alone here), and arms
    // the callback for as long as context lives.
    const auto read = withObservationTracking([&] { (void)h.monitor.cpuUsage(); }, &context, [&] { ++calls; });
    EXPECT_EQ(read.size(), 1u);

    // Changing memory changes stats, which the tracked lambda never read.
    h.sources.memory = MemoryStats{100, 50, 10, 10, 10, 10};
    h.cycle();
    EXPECT_EQ(calls, 0) << "stats changed, but only cpuUsage was read";

    // Two cycles with different tick counts change cpuUsage. By the second one the callback has
    // run exactly once.
    h.sources.cpu = CPUTicks{0, 0};
    h.cycle();
    h.sources.cpu = CPUTicks{10, 100};
    h.cycle();
    EXPECT_EQ(calls, 1);
    // A further change of cpuUsage finds nothing armed: the callback went with the first
    // notification.
    h.sources.cpu = CPUTicks{100, 200};
    h.cycle();
    EXPECT_EQ(calls, 1) << "one-shot";
}

TEST(Observation, OneShotFiresBeforeTheValueIsStored)
{
    MonitorHarness h;
    QObject context;
    double seen = -1;
    // The callback reads stats itself. The value it sees shows whether the new sample is stored
    // yet.
    withObservationTracking([&] { (void)h.monitor.stats(); }, &context,
                            [&] { seen = static_cast<double>(h.monitor.stats().total); });
    h.sources.memory = MemoryStats{100, 50, 10, 10, 10, 10};
    h.cycle();
    // total is still 0 and not 100: at notification time the old value is in place.
    EXPECT_EQ(seen, 0.0);
}

TEST(Observation, DestroyedContextDropsTheCallback)
{
    MonitorHarness h;
    int calls = 0;
    auto context = std::make_unique<QObject>();
    withObservationTracking([&] { (void)h.monitor.stats(); }, context.get(), [&] { ++calls; });
    // The context goes before any change happens. The armed callback is dropped with it.
    context.reset();
    h.sources.memory = MemoryStats{100, 50, 10, 10, 10, 10};
    h.cycle();
    EXPECT_EQ(calls, 0);
}

TEST(Observation, RearmingInsideTheCallbackGivesOneCallPerArm)
{
    MonitorHarness h;
    QObject context;
    int calls = 0;
    // Each call re-arms from inside its own callback, so after each notification exactly one
    // tracking is armed again.
    std::function<void()> arm = [&] {
        withObservationTracking([&] { (void)h.monitor.history(); }, &context,
                                [&] {
                                    ++calls;
                                    arm();
                                });
    };
    arm();
    for (int i = 0; i < 5; ++i) {
        h.cycle(); // each cycle appends one point: one notification
    }
    // Five cycles, five history points, five calls: the re-arm made during a notification does not
    // fire for that same change.
    EXPECT_EQ(calls, 5);
}

} // namespace
} // namespace corvane::test
