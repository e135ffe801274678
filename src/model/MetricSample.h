// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ThermalState.h"

#include <chrono>
#include <optional>

namespace corvane {

// One point of the five-minute history. `date` (wall-clock seconds since the epoch) is its identity and what
// is shown; `monotonic` (the clock's monotonic reading) spaces, trims and places the points, so that a wall clock
// set back or forward neither stalls nor empties the history.
struct MetricSample
{
    double date = 0;
    double memory = 0;
    double cpu = 0;
    std::optional<double> gpu;
    std::optional<double> thermal; // absent on a machine without thermal sensors
    std::chrono::nanoseconds monotonic{0};

    [[nodiscard]] double id() const { return date; }

    bool operator==(const MetricSample&) const = default;
};

// The thermal state on the 0..1 scale of the charts; unknown states chart as nominal.
double thermalLevel(ThermalState state);

} // namespace corvane
