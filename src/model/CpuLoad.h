// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CPUTicks.h"

namespace corvane {

// Load between two readings as a fraction in whole percent (0.13 = 13 %).
// The caller makes sure that current.total > previous.total.
double loadBetween(const CPUTicks& previous, const CPUTicks& current);

// Whether two successive readings define a load: total grew and busy did not fall.
// Busy falls while total rises when a counter went backwards (hotplug, a kernel counter reset).
bool hasLoadBetween(const CPUTicks& previous, const CPUTicks& current);

} // namespace corvane
