// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ManualClock.h"
#include "model/SingleShotTimer.h"

#include <optional>

namespace corvane::test {

// A timer driven by a ManualClock: advanceBy() moves the clock forward and fires the callback when its
// deadline is reached, as often as it is re-armed within that span.
class ManualTimer final : public SingleShotTimer
{
public:
    explicit ManualTimer(ManualClock& clock) : m_clock(clock) {}

    void start(std::chrono::milliseconds delay, std::function<void()> callback) override
    {
        m_deadline = m_clock.monotonicNow() + delay;
        m_callback = std::move(callback);
        ++m_starts;
    }
    void stop() override
    {
        m_deadline.reset();
        m_callback = nullptr;
    }

    [[nodiscard]] bool isPending() const { return m_deadline.has_value(); }
    [[nodiscard]] std::optional<std::chrono::nanoseconds> deadline() const { return m_deadline; }
    [[nodiscard]] int starts() const { return m_starts; }

    void advanceBy(std::chrono::nanoseconds span)
    {
        const auto target = m_clock.monotonicNow() + span;
        while (m_deadline && *m_deadline <= target) {
            if (*m_deadline > m_clock.monotonicNow()) {
                m_clock.advance(*m_deadline - m_clock.monotonicNow());
            }
            m_deadline.reset();
            auto callback = std::move(m_callback);
            m_callback = nullptr;
            callback(); // may re-arm, possibly after moving the clock itself
        }
        if (target > m_clock.monotonicNow()) {
            m_clock.advance(target - m_clock.monotonicNow());
        }
    }

    // Fires a callback that is due now (a zero delay), as an event loop would when it next runs.
    void runDue() { advanceBy(std::chrono::nanoseconds{0}); }

private:
    ManualClock& m_clock;
    std::optional<std::chrono::nanoseconds> m_deadline;
    std::function<void()> m_callback;
    int m_starts = 0;
};

} // namespace corvane::test
