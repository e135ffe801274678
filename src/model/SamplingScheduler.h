// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace corvane {

class Clock;
class SingleShotTimer;

// Runs a cycle repeatedly on the main thread: the first as soon as the event loop is free, each next one
// samplePeriod after the previous one ended on the monotonic clock. It never catches up, so scheduled cycles are
// never closer than that. The timer may be a coarse one that wakes a little early: the rest is waited out, at the
// cost of a second wake-up, so the program gives it a precise one.
class SamplingScheduler
{
public:
    static constexpr std::chrono::milliseconds samplePeriod{700};

    // The timer and clock must outlive the scheduler.
    SamplingScheduler(SingleShotTimer& timer, const Clock& clock, std::function<void()> cycle);
    // The timer may outlive us; its pending callback must not.
    ~SamplingScheduler();
    SamplingScheduler(const SamplingScheduler&) = delete;
    SamplingScheduler& operator=(const SamplingScheduler&) = delete;

    void start();

private:
    void runCycle();
    void wake();

    SingleShotTimer& m_timer;
    const Clock& m_clock;
    std::function<void()> m_cycle;
    std::chrono::nanoseconds m_deadline{0};
};

} // namespace corvane
