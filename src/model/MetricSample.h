#pragma once

#include "ThermalState.h"

#include <optional>

namespace corvane {

// One point of the five-minute history. `date` (wall-clock seconds since the epoch) is its identity.
struct MetricSample
{
    double date = 0;
    double memory = 0;
    double cpu = 0;
    std::optional<double> gpu;
    double thermal = 0;

    [[nodiscard]] double id() const { return date; }

    bool operator==(const MetricSample&) const = default;
};

// The thermal state on the 0..1 scale of the charts; unknown states chart as nominal.
double thermalLevel(ThermalState state);

} // namespace corvane
