// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "QtTimer.h"

namespace corvane::platform {

// A timer of the precise kind: it never fires before its delay on the monotonic clock. For delays that must not
// come short, such as the pauses before and between placements of the panel item.
class PreciseTimer final : public QtTimer
{
public:
    PreciseTimer() : QtTimer(Qt::PreciseTimer) {}
};

} // namespace corvane::platform
