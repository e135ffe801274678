// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace corvane {

// Raw values as the thermal source reports them. Values outside 0..3 are kept as they come.
enum class ThermalState : int
{
    nominal = 0,
    fair = 1,
    serious = 2,
    critical = 3,
};

// The hottest temperature read in a cycle, and the sensor it came from.
struct HottestSensor
{
    std::int64_t milliCelsius = 0;
    QString name; // as the kernel names the sensor: "coretemp Package id 0", "acpitz"

    bool operator==(const HottestSensor&) const = default;
};

// One cycle's thermal reading.
struct ThermalReading
{
    std::optional<ThermalState> state;    // absent: the machine has no sensor at all
    std::optional<HottestSensor> hottest; // absent: no temperature was read this cycle

    bool operator==(const ThermalReading&) const = default;
};

} // namespace corvane
