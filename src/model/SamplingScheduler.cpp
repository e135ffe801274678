// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplingScheduler.h"

#include "Clock.h"
#include "SingleShotTimer.h"

namespace corvane {

SamplingScheduler::SamplingScheduler(SingleShotTimer& timer, const Clock& clock, std::function<void()> cycle)
    : m_timer(timer), m_clock(clock), m_cycle(std::move(cycle))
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
    m_deadline = m_clock.monotonicNow() + samplePeriod;
    m_timer.start(samplePeriod, [this] { wake(); });
}

void SamplingScheduler::wake()
{
    const auto early = m_deadline - m_clock.monotonicNow();
    if (early > std::chrono::nanoseconds{0}) {
        m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(early), [this] { wake(); });
        return;
    }
    runCycle();
}

} // namespace corvane
