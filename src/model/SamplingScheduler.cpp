#include "SamplingScheduler.h"

#include "SingleShotTimer.h"

namespace corvane {

SamplingScheduler::SamplingScheduler(SingleShotTimer& timer, std::function<void()> cycle)
    : m_timer(timer), m_cycle(std::move(cycle))
{}

SamplingScheduler::~SamplingScheduler()
{
    m_timer.stop();
}

void SamplingScheduler::start()
{
    m_timer.start(std::chrono::milliseconds{0}, [this] { runCycle(); });
}

void SamplingScheduler::runCycle()
{
    m_cycle();
    // The deadline counts from the end of the cycle, so a slow cycle delays the next one instead of
    // making cycles pile up.
    m_timer.start(samplePeriod, [this] { runCycle(); });
}

} // namespace corvane
