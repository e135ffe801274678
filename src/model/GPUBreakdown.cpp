// SPDX-License-Identifier: GPL-3.0-or-later
#include "GPUBreakdown.h"

#include <algorithm>

namespace corvane {

namespace {

void takeLarger(std::optional<double>& field, const std::optional<std::int64_t>& percent)
{
    if (percent) {
        // An absent field compares as 0, so a lone negative report still gives a present 0.
        field = std::max(field.value_or(0.0), static_cast<double>(*percent) / 100.0);
    }
}

} // namespace

GPUBreakdown combineAccelerators(std::span<const AcceleratorReport> reports)
{
    GPUBreakdown breakdown;
    for (const auto& report : reports) {
        takeLarger(breakdown.device, report.device);
        takeLarger(breakdown.renderer, report.renderer);
        takeLarger(breakdown.tiler, report.tiler);
    }
    return breakdown;
}

} // namespace corvane
