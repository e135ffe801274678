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

HottestSensor hottest(std::int64_t milliCelsius, const char* name)
{
    return {milliCelsius, QString::fromUtf8(name)};
}

TEST(ThermalProbe, ReadsFixtureMachines)
{
    struct Case
    {
        const char* machine;
        ThermalReading expected;
    };
    const Case cases[] = {
        // Zones only: named by their type.
        {"thermal/zone-fair", {ThermalState::fair, hottest(80000, "x86_pkg_temp")}}, // 5 °C under its passive trip
        {"thermal/zone-serious", {ThermalState::serious, hottest(87000, "x86_pkg_temp")}},   // over its passive trip
        {"thermal/zone-critical", {ThermalState::critical, hottest(102000, "cpu-thermal")}}, // 3 °C under critical
        // hwmon only: the chip's name and the temperature's label.
        {"thermal/hwmon-over-max", {ThermalState::serious, hottest(90000, "coretemp Package id 0")}},
        // Counters that have not risen, beside a zone.
        {"thermal/throttle", {ThermalState::nominal, hottest(40000, "acpitz")}},
        // Zones and chips together: the NVMe drive is the hottest of all.
        {"thermal/zones-and-hwmon", {ThermalState::nominal, hottest(61850, "nvme Composite")}},
        // The discrete GPU sleeps: its sensor is not read, the CPU's is (a chip without labels: its name alone).
        {"gpu/hybrid-laptop", {ThermalState::nominal, hottest(45000, "coretemp")}},
        // Nothing that measures: no state at all, not a "nominal" nobody read.
        {"thermal/no-sensors", {}}, // an hwmon chip with a voltage only
        {"vm-2cpu", {}},            // cooling devices and CPU topology, no zone, chip or counter
        {"does-not-exist", {}},
    };
    for (const auto& c : cases) {
        ThermalProbe probe(fixture(c.machine));
        for (int i = 0; i < 2; ++i) {
            const ThermalReading reading = probe.read();
            EXPECT_EQ(reading.state, c.expected.state) << c.machine;
            EXPECT_EQ(reading.hottest, c.expected.hottest)
                << c.machine << ": " << (reading.hottest ? reading.hottest->name.toStdString() : "none");
        }
    }
}

TEST(ThermalProbe, TheHottestAcrossZonesAndChips)
{
    struct Case
    {
        const char* file;
        const char* value;
        HottestSensor expected;
    };
    const Case cases[] = {
        {"sys/class/thermal/thermal_zone1/temp", "70000\n", hottest(70000, "x86_pkg_temp")},
        {"sys/class/hwmon/hwmon1/temp3_input", "64000\n", hottest(64000, "coretemp Core 1")},
        {"sys/class/hwmon/hwmon3/temp2_input", "66000\n", hottest(66000, "nct6775 temp2")}, // unlabelled: its file
        {"sys/class/hwmon/hwmon0/temp1_input", "-5000\n", hottest(61850, "nvme Composite")},
        // A tie: the sensor found first (zones, then chips in order) keeps it.
        {"sys/class/hwmon/hwmon1/temp1_input", "61850\n", hottest(61850, "coretemp Package id 0")},
        {"sys/class/thermal/thermal_zone0/temp", "61850\n", hottest(61850, "acpitz")},
        // A sensor that gives nothing this time is passed over, not taken as 0.
        {"sys/class/hwmon/hwmon2/temp1_input", "", hottest(58000, "x86_pkg_temp")},
    };
    for (const auto& c : cases) {
        TempTree tree;
        tree.copyFixture("thermal/zones-and-hwmon");
        tree.write(c.file, c.value);
        ThermalProbe probe(tree.root().string());
        EXPECT_EQ(probe.read().hottest, c.expected) << c.file << " = " << c.value;
    }
}

TEST(ThermalProbe, NamesAreReadAtTheScanOnly)
{
    TempTree tree;
    tree.copyFixture("thermal/hwmon-over-max");
    ThermalProbe probe(tree.root().string());
    ASSERT_EQ(probe.read().hottest, hottest(90000, "coretemp Package id 0"));

    // The names' files are not read in the cycle…
    tree.write("sys/class/hwmon/hwmon1/temp1_label", "Package id 1\n");
    OpenWatch label(tree.root() / "sys/class/hwmon/hwmon1/temp1_label");
    OpenWatch name(tree.root() / "sys/class/hwmon/hwmon1/name");
    ASSERT_TRUE(label.watching() && name.watching());
    for (int i = 0; i < ThermalProbe::kReadsPerSensorScan - 1; ++i) {
        EXPECT_EQ(probe.read().hottest, hottest(90000, "coretemp Package id 0"));
    }
    EXPECT_FALSE(label.opened());
    EXPECT_FALSE(name.opened());
    // …but at the next scan, with the limits.
    EXPECT_EQ(probe.read().hottest, hottest(90000, "coretemp Package id 1"));
    EXPECT_TRUE(label.opened());
}

TEST(ThermalProbe, ThrottleCountersAloneGiveAStateWithoutATemperature)
{
    TempTree tree;
    tree.copyFixture("thermal/throttle");
    std::filesystem::remove_all(tree.root() / "sys/class/thermal");
    ThermalProbe probe(tree.root().string());
    EXPECT_EQ(probe.read(), (ThermalReading{ThermalState::nominal, std::nullopt}));
    tree.write("sys/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count", "13\n");
    EXPECT_EQ(probe.read(), (ThermalReading{ThermalState::serious, std::nullopt}));
}

TEST(ThermalProbe, SensorsThatComeAndGo)
{
    TempTree tree;
    tree.copyFixture("vm-2cpu");
    ThermalProbe probe(tree.root().string());
    EXPECT_EQ(probe.read(), ThermalReading{});

    // A zone appears (a module loaded): found at the next scan.
    tree.write("sys/class/thermal/thermal_zone0/type", "acpitz\n");
    tree.write("sys/class/thermal/thermal_zone0/temp", "27800\n");
    ThermalReading reading;
    for (int i = 0; i < ThermalProbe::kReadsPerSensorScan; ++i) {
        reading = probe.read();
    }
    EXPECT_EQ(reading, (ThermalReading{ThermalState::nominal, hottest(27800, "acpitz")}));

    // A sensor there but unreadable this time: still a machine with a sensor, so nominal, with no temperature.
    tree.write("sys/class/thermal/thermal_zone0/temp", "");
    EXPECT_EQ(probe.read(), (ThermalReading{ThermalState::nominal, std::nullopt}));

    // Gone: no state again after the next scan.
    std::filesystem::remove_all(tree.root() / "sys/class/thermal/thermal_zone0");
    for (int i = 0; i < ThermalProbe::kReadsPerSensorScan; ++i) {
        reading = probe.read();
    }
    EXPECT_EQ(reading, ThermalReading{});
}

TEST(ThermalProbe, ARisingThrottleCounterIsSerious)
{
    TempTree tree;
    tree.copyFixture("thermal/throttle");
    ThermalProbe probe(tree.root().string());
    EXPECT_EQ(probe.read().state, ThermalState::nominal);

    tree.write("sys/devices/system/cpu/cpu1/thermal_throttle/core_throttle_count", "13\n");
    EXPECT_EQ(probe.read().state, ThermalState::serious);
    EXPECT_EQ(probe.read().state, ThermalState::nominal) << "only while the counter keeps rising";

    // cpu2 shares cpu0's core and cpu0's package: its counters are those same counters, read once via cpu0.
    tree.write("sys/devices/system/cpu/cpu0/thermal_throttle/package_throttle_count", "41\n");
    EXPECT_EQ(probe.read().state, ThermalState::serious);

    // A rise across the periodic re-scan still counts.
    for (int i = 0; i < ThermalProbe::kReadsPerSensorScan - 4; ++i) {
        probe.read();
    }
    tree.write("sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", "20\n");
    EXPECT_EQ(probe.read().state, ThermalState::serious); // this read re-scans

    // Counters that are reset or garbled give no reading, never a false alarm.
    tree.write("sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", "0\n");
    EXPECT_EQ(probe.read().state, ThermalState::nominal);
    tree.write("sys/devices/system/cpu/cpu0/thermal_throttle/core_throttle_count", "lots\n");
    EXPECT_EQ(probe.read().state, ThermalState::nominal);
}

TEST(ThermalProbe, BadReadingsCountForNothing)
{
    TempTree tree;
    tree.copyFixture("thermal/zone-critical");
    ThermalProbe probe(tree.root().string());
    ASSERT_EQ(probe.read().state, ThermalState::critical);
    for (const char* value : {"", "\n", "hot\n", "102000abc\n", "102000\n\n", "1.02e5\n"}) {
        tree.write("sys/class/thermal/thermal_zone1/temp", value);
        EXPECT_EQ(probe.read().state, ThermalState::nominal) << '"' << value << '"';
    }
    std::filesystem::remove(tree.root() / "sys/class/thermal/thermal_zone1/temp");
    EXPECT_EQ(probe.read().state, ThermalState::nominal);
    std::filesystem::remove_all(tree.root() / "sys/class/thermal");
    EXPECT_EQ(probe.read().state, ThermalState::nominal);
}

TEST(ThermalProbe, LimitsAreCachedAndRefreshedNowAndThen)
{
    TempTree tree;
    tree.copyFixture("thermal/zone-fair");
    ThermalProbe probe(tree.root().string());
    EXPECT_EQ(probe.read().state, ThermalState::fair);

    // Limits are not read every cycle…
    tree.write("sys/class/thermal/thermal_zone1/trip_point_0_temp", "78000\n");
    EXPECT_EQ(probe.read().state, ThermalState::fair);
    // …but the new one is in use after the next scan.
    std::optional<ThermalState> state;
    for (int i = 0; i < ThermalProbe::kReadsPerSensorScan; ++i) {
        state = probe.read().state;
    }
    EXPECT_EQ(state, ThermalState::serious);

    // Limits of 0 are firmware's "unset", not a threshold every temperature passes.
    tree.write("sys/class/thermal/thermal_zone1/trip_point_0_temp", "0\n");
    tree.write("sys/class/thermal/thermal_zone1/trip_point_1_temp", "0\n");
    for (int i = 0; i < ThermalProbe::kReadsPerSensorScan; ++i) {
        state = probe.read().state;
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
        EXPECT_EQ(probe.read(), (ThermalReading{ThermalState::nominal, hottest(45000, "coretemp")}));
    }
    EXPECT_FALSE(watch.opened());

    tree.write("sys/class/hwmon/hwmon1/device/power/runtime_status", "active\n");
    EXPECT_EQ(probe.read(), (ThermalReading{ThermalState::critical, hottest(99000, "amdgpu")}));
    EXPECT_TRUE(watch.opened());

    // Asleep again, and the only sensor left: the machine still has one, so nominal, but no temperature.
    tree.write("sys/class/hwmon/hwmon1/device/power/runtime_status", "suspended\n");
    std::filesystem::remove_all(tree.root() / "sys/class/hwmon/hwmon0");
    ThermalReading reading;
    for (int i = 0; i < ThermalProbe::kReadsPerSensorScan; ++i) {
        reading = probe.read();
    }
    EXPECT_EQ(reading, (ThermalReading{ThermalState::nominal, std::nullopt}));
}

} // namespace
} // namespace corvane::platform
