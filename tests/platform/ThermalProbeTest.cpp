// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/ThermalProbe.h"

#include "support/OpenWatch.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace corvane::platform {
namespace {

using test::fixture;
using test::OpenWatch;
using test::TempTree;

TEST(ThermalProbe, LevelForATemperature)
{
    const ThermalLimits both{105000, 85000};
    struct Case
    {
        std::int64_t temperature;
        ThermalLimits limits;
        ThermalState expected;
    };
    const Case cases[] = {
        {74999, both, ThermalState::nominal},
        {75000, both, ThermalState::fair}, // 10 °C under the serious limit
        {84999, both, ThermalState::fair},
        {85000, both, ThermalState::serious},
        {99999, both, ThermalState::serious},
        {100000, both, ThermalState::critical}, // 5 °C under the critical limit
        {130000, both, ThermalState::critical},
        {-20000, both, ThermalState::nominal},
        {100000, {105000, std::nullopt}, ThermalState::critical},
        {99000, {105000, std::nullopt}, ThermalState::nominal}, // no serious limit, so no fair or serious
        {80000, {std::nullopt, 85000}, ThermalState::fair},
        {200000, {}, ThermalState::nominal}, // a sensor without limits says nothing on its own
    };
    for (const auto& c : cases) {
        EXPECT_EQ(levelFor(c.temperature, c.limits), c.expected) << c.temperature;
    }
}

TEST(ThermalProbe, ReadsFixtureMachines)
{
    struct Case
    {
        const char* machine;
        ThermalState expected;
    };
    const Case cases[] = {
        {"thermal/zone-fair", ThermalState::fair},         // 5 °C under its passive trip
        {"thermal/zone-serious", ThermalState::serious},   // over its passive trip
        {"thermal/zone-critical", ThermalState::critical}, // 3 °C under its critical trip
        {"thermal/hwmon-over-max", ThermalState::serious}, // a chip over its _max
        {"thermal/throttle", ThermalState::nominal},       // counters that have not risen
        {"thermal/no-sensors", ThermalState::nominal},     {"gpu/hybrid-laptop", ThermalState::nominal},
        {"does-not-exist", ThermalState::nominal},
    };
    for (const auto& c : cases) {
        ThermalProbe probe(fixture(c.machine));
        EXPECT_EQ(probe.read(), c.expected) << c.machine;
        EXPECT_EQ(probe.read(), c.expected) << c.machine;
    }
}

TEST(ThermalProbe, ARisingThrottleCounterIsSerious)
{
    TempTree tree;
    tree.copyFixture("thermal/throttle");
    ThermalProbe probe(tree.root().string());
    EXPECT_EQ(probe.read(), ThermalState::nominal);

    tree.write("sys/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count", "13\n");
    EXPECT_EQ(probe.read(), ThermalState::serious);
    EXPECT_EQ(probe.read(), ThermalState::nominal) << "only while the counter keeps rising";

    // cpu2 shares cpu0's core and cpu0's package: its counters are those same counters, read once via cpu0.
    tree.write("sys/devices/system/cpu/cpu0/thermal_throttle/package_throttle_count", "41\n");
    EXPECT_EQ(probe.read(), ThermalState::serious);

    // A rise across the periodic re-scan still counts.
    for (int i = 0; i < ThermalProbe::kReadsPerSensorScan - 4; ++i) {
        probe.read();
    }
    tree.write("sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", "20\n");
    EXPECT_EQ(probe.read(), ThermalState::serious); // this read re-scans

    // Counters that are reset or garbled give no reading, never a false alarm.
    tree.write("sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", "0\n");
    EXPECT_EQ(probe.read(), ThermalState::nominal);
    tree.write("sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", "lots\n");
    EXPECT_EQ(probe.read(), ThermalState::nominal);
}

TEST(ThermalProbe, BadReadingsCountForNothing)
{
    TempTree tree;
    tree.copyFixture("thermal/zone-critical");
    ThermalProbe probe(tree.root().string());
    ASSERT_EQ(probe.read(), ThermalState::critical);
    for (const char* value : {"", "\n", "hot\n", "102000abc\n", "102000\n\n", "1.02e5\n"}) {
        tree.write("sys/class/thermal/thermal_zone1/temp", value);
        EXPECT_EQ(probe.read(), ThermalState::nominal) << '"' << value << '"';
    }
    std::filesystem::remove(tree.root() / "sys/class/thermal/thermal_zone1/temp");
    EXPECT_EQ(probe.read(), ThermalState::nominal);
    std::filesystem::remove_all(tree.root() / "sys/class/thermal");
    EXPECT_EQ(probe.read(), ThermalState::nominal);
}

TEST(ThermalProbe, LimitsAreCachedAndRefreshedNowAndThen)
{
    TempTree tree;
    tree.copyFixture("thermal/zone-fair");
    ThermalProbe probe(tree.root().string());
    EXPECT_EQ(probe.read(), ThermalState::fair);

    // Limits are not read every cycle…
    tree.write("sys/class/thermal/thermal_zone1/trip_point_0_temp", "78000\n");
    EXPECT_EQ(probe.read(), ThermalState::fair);
    // …but the new one is in use after the next scan.
    ThermalState state = ThermalState::fair;
    for (int i = 0; i < ThermalProbe::kReadsPerSensorScan; ++i) {
        state = probe.read();
    }
    EXPECT_EQ(state, ThermalState::serious);

    // Limits of 0 are firmware's "unset", not a threshold every temperature passes.
    tree.write("sys/class/thermal/thermal_zone1/trip_point_0_temp", "0\n");
    tree.write("sys/class/thermal/thermal_zone1/trip_point_1_temp", "0\n");
    for (int i = 0; i < ThermalProbe::kReadsPerSensorScan; ++i) {
        state = probe.read();
    }
    EXPECT_EQ(state, ThermalState::nominal);
}

TEST(ThermalProbe, LeavesASleepingDevicesSensorAlone)
{
    TempTree tree;
    tree.copyFixture("gpu/hybrid-laptop");
    const std::string gpuTemp = "sys/class/hwmon/hwmon1/temp1_input";
    tree.write(gpuTemp, "99000\n"); // would be critical
    OpenWatch watch(tree.root() / gpuTemp);
    ASSERT_TRUE(watch.watching());

    ThermalProbe probe(tree.root().string());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(probe.read(), ThermalState::nominal);
    }
    EXPECT_FALSE(watch.opened());

    tree.write("sys/class/hwmon/hwmon1/device/power/runtime_status", "active\n");
    EXPECT_EQ(probe.read(), ThermalState::critical);
    EXPECT_TRUE(watch.opened());
}

} // namespace
} // namespace corvane::platform
