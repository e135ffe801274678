// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Clock.h"

namespace corvane::platform {

class SystemClock final : public Clock
{
public:
    [[nodiscard]] double wallNow() const override;
    // CLOCK_BOOTTIME: unlike CLOCK_MONOTONIC it goes on counting while the machine is suspended.
    [[nodiscard]] std::chrono::nanoseconds monotonicNow() const override;
};

} // namespace corvane::platform
