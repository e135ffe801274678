// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileBuffer.h"
#include "model/ThermalState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

// A sensor's thresholds in millidegrees Celsius, as the kernel states them.
struct ThermalLimits
{
    std::optional<std::int64_t> critical; // critical or hot trip point, or hwmon _crit
    std::optional<std::int64_t> serious;  // passive trip point (where the kernel starts cooling), or hwmon _max

    bool operator==(const ThermalLimits&) const = default;
};

// critical from 5 °C under the critical limit, serious from the serious limit, fair from 10 °C under it.
ThermalState levelFor(std::int64_t milliCelsius, const ThermalLimits& limits);

// The thermal state from the kernel's sensors under <root>: thermal zones with their trip points, hwmon
// temperatures with their limits, and the CPUs' thermal-throttle counters. The highest level of any sensor
// wins; a sensor that gives no reading this time counts as nominal, and no sensor at all gives no state.
// The hottest temperature read comes with the state, named as the kernel names its sensor: a zone by its
// `type` ("x86_pkg_temp"), an hwmon temperature by its chip's `name` and its own `_label`
// ("coretemp Package id 0").
class ThermalProbe
{
public:
    explicit ThermalProbe(std::string root = "/");

    ThermalReading read();

    // Trip points, limits and the set of sensors rarely change: they are read again only every this many
    // reads (about 40 s).
    static constexpr int kReadsPerSensorScan = 60;

    // For `corvane --diagnose`: each sensor with its temperature now and its limits, and the throttle counters.
    // Lists them afresh; not for the sample cycle.
    struct SensorDescription
    {
        std::string path;
        QString name;
        std::optional<std::int64_t> milliCelsius; // absent: unreadable, or its device asleep
        ThermalLimits limits;
        bool asleep = false;
    };
    struct Description
    {
        std::vector<SensorDescription> sensors;
        std::vector<std::string> throttleCounters;
    };
    Description describe();

private:
    struct Sensor
    {
        PolledFile temperature;
        ThermalLimits limits;
        int chip = -1; // index into m_chips when the sensor's device can sleep
        QString name;  // read at the scan: a copy per cycle shares it
    };
    // A device with runtime power management (a discrete GPU, say) whose sensors are read only while it is
    // awake, as reading them would wake it.
    struct Chip
    {
        PolledFile runtimeStatus;
        bool asleep = false;
    };
    struct ThrottleCounter
    {
        std::string path;
        PolledFile file;
        std::optional<std::int64_t> last;
    };

    void discover();
    void discoverZones();
    void discoverHwmon();
    void discoverThrottleCounters();
    std::optional<std::int64_t> readInteger(const std::string& path);
    // The first line of a small text file, or `fallback` when it can't be read or is empty.
    QString readName(const std::string& path, const std::string& fallback);

    std::string m_root;
    std::vector<Sensor> m_sensors;
    std::vector<Chip> m_chips;
    std::vector<ThrottleCounter> m_throttle;
    int m_readsUntilScan = 0;
    FileBuffer m_buffer;
};

} // namespace corvane::platform
