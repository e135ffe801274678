// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace corvane {

// Time as the monitor needs it. Injected so that tests move time by hand.
class Clock
{
public:
    virtual ~Clock() = default;
    // Wall-clock time in seconds since the Unix epoch; it may jump when the user sets the clock.
    [[nodiscard]] virtual double wallNow() const = 0;
    // Monotonic time that keeps counting while the machine sleeps.
    [[nodiscard]] virtual std::chrono::nanoseconds monotonicNow() const = 0;
};

} // namespace corvane
