// SPDX-License-Identifier: GPL-3.0-or-later
#include "MetricSample.h"

namespace corvane {

double thermalLevel(ThermalState state)
{
    switch (state) {
    case ThermalState::nominal:
        return 0.25;
    case ThermalState::fair:
        return 0.5;
    case ThermalState::serious:
        return 0.75;
    case ThermalState::critical:
        return 1.0;
    }
    // This is reached only for a value outside the four named states, such as a cast integer.
    return 0.25;
}

} // namespace corvane
