// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemClock.h"

#include <ctime>

namespace corvane::platform {

// Seconds since the Unix epoch, with the fraction of a second after the point.
double SystemClock::wallNow() const
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::chrono::nanoseconds SystemClock::monotonicNow() const
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // Whole seconds and the nanosecond remainder add up to one nanosecond count since boot.
    return std::chrono::seconds{ts.tv_sec} + std::chrono::nanoseconds{ts.tv_nsec};
}

} // namespace corvane::platform
