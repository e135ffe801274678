// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace corvane {

// Utilisation fractions (0.42 = 42 %) of the busiest accelerator, per figure. Absent: nobody reported it.
struct GPUBreakdown
{
    std::optional<double> device;
    std::optional<double> renderer;
    std::optional<double> tiler;

    bool operator==(const GPUBreakdown&) const = default;
};

// What one accelerator reports: whole percentages, each only where the accelerator has the figure.
struct AcceleratorReport
{
    std::optional<std::int64_t> device;
    std::optional<std::int64_t> renderer;
    std::optional<std::int64_t> tiler;

    bool operator==(const AcceleratorReport&) const = default;
};

// Each figure is the largest over the accelerators that report it, as a fraction. An accelerator's negative
// percentage counts as 0 once any accelerator reported that figure; a figure nobody reported stays absent.
GPUBreakdown combineAccelerators(std::span<const AcceleratorReport> reports);

} // namespace corvane
