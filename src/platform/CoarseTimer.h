// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "QtTimer.h"

namespace corvane::platform {

// A timer of the coarse kind, so the system may batch our wake-up with others. It may fire up to 5 % early or
// late: only for what keeps its own minimum spacing on a clock, such as the sampling cadence.
class CoarseTimer final : public QtTimer
{
public:
    CoarseTimer() : QtTimer(Qt::CoarseTimer) {}
};

} // namespace corvane::platform
