#pragma once

#include <optional>

namespace corvane {

// Utilisation fractions (0.42 = 42 %) of the busiest accelerator, per figure. Absent: nobody reported it.
struct GPUBreakdown
{
    std::optional<double> device;
    std::optional<double> renderer;
    std::optional<double> tiler;

    bool operator==(const GPUBreakdown&) const = default;
};

} // namespace corvane
