#pragma once

#include <chrono>
#include <functional>

namespace corvane {

class SingleShotTimer;

// Runs a cycle repeatedly on the main thread: the first as soon as the event loop is free, each next one
// samplePeriod after the previous one ended. It never catches up, so scheduled cycles are never closer than that.
class SamplingScheduler
{
public:
    static constexpr std::chrono::milliseconds samplePeriod{700};

    SamplingScheduler(SingleShotTimer& timer, std::function<void()> cycle);
    // The timer may outlive us; its pending callback must not.
    ~SamplingScheduler();
    SamplingScheduler(const SamplingScheduler&) = delete;
    SamplingScheduler& operator=(const SamplingScheduler&) = delete;

    void start();

private:
    void runCycle();

    SingleShotTimer& m_timer;
    std::function<void()> m_cycle;
};

} // namespace corvane
