// SPDX-License-Identifier: GPL-3.0-or-later
#include "CpuLoad.h"

#include <algorithm>
#include <cmath>

namespace corvane {

double loadBetween(const CPUTicks& previous, const CPUTicks& current)
{
    const auto dBusy = static_cast<double>(current.busy - previous.busy);
    const auto dTotal = static_cast<double>(current.total - previous.total);
    // Linux's idle and iowait counters can step back on some kernels, which makes busy grow faster
    // than total; a load above 100 % means nothing, so it is capped.
    const double load = std::min(dBusy / dTotal, 1.0);
    return std::round(load * 100.0) / 100.0; // std::round: halves away from zero
}

bool hasLoadBetween(const CPUTicks& previous, const CPUTicks& current)
{
    return current.total > previous.total && current.busy >= previous.busy;
}

} // namespace corvane
