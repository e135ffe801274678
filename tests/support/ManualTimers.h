// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ManualClock.h"
#include "model/SingleShotTimer.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::test {

// Any number of timers on one ManualClock: make() hands out timers, advanceBy() moves the clock forward and
// fires every timer that comes due on the way, earliest first, as an event loop would.
class ManualTimers
{
public:
    // Timers made here share this State through shared_ptr, so a timer that outlives the
    // ManualTimers object still has a clock and a list to work with.
    explicit ManualTimers(ManualClock& clock) : m_state(std::make_shared<State>(clock)) {}

    std::unique_ptr<SingleShotTimer> make() { return std::make_unique<Timer>(m_state); }

    void advanceBy(std::chrono::nanoseconds span)
    {
        const auto target = m_state->clock.monotonicNow() + span;
        // The due timer is searched afresh each round, because a callback may start, stop or
        // destroy timers and would invalidate any kept pointer.
        while (Timer* next = m_state->earliestDueBy(target)) {
            // A deadline already passed, as with a zero delay, fires without moving the clock
            // backwards.
            if (*next->deadline > m_state->clock.monotonicNow()) {
                m_state->clock.advance(*next->deadline - m_state->clock.monotonicNow());
            }
            // Cleared before the call, so a start() from inside the callback re-arms the timer
            // instead of being wiped afterwards; the callback is moved out because its timer may
            // be destroyed while it runs.
            next->deadline.reset();
            auto callback = std::move(next->callback);
            next->callback = nullptr;
            callback(); // may start timers, or destroy this one
        }
        // The clock ends at the target even when nothing fired; a callback that moved it further
        // is left as it is.
        if (target > m_state->clock.monotonicNow()) {
            m_state->clock.advance(target - m_state->clock.monotonicNow());
        }
    }
    void advanceBy(double seconds)
    {
        // For example 0.25 becomes 250'000'000 ns; duration_cast truncates any remainder.
        advanceBy(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
    }

    // How many timers wait now.
    [[nodiscard]] int pending() const
    {
        return static_cast<int>(std::count_if(m_state->timers.begin(), m_state->timers.end(),
                                              [](const Timer* timer) { return timer->deadline.has_value(); }));
    }

private:
    struct Timer;
    struct State
    {
        explicit State(ManualClock& c) : clock(c) {}
        ManualClock& clock;
        std::vector<Timer*> timers;

        // Strict < means that of equal deadlines, the timer earlier in the vector (made first)
        // fires first.
        Timer* earliestDueBy(std::chrono::nanoseconds target)
        {
            Timer* earliest = nullptr;
            for (Timer* timer : timers) {
                if (timer->deadline && *timer->deadline <= target &&
                    (!earliest || *timer->deadline < *earliest->deadline)) {
                    earliest = timer;
                }
            }
            return earliest;
        }
    };
    struct Timer final : SingleShotTimer
    {
        explicit Timer(std::shared_ptr<State> s) : state(std::move(s)) { state->timers.push_back(this); }
        // Leaving the list keeps earliestDueBy from touching a destroyed timer.
        ~Timer() override { std::erase(state->timers, this); }
        void start(std::chrono::milliseconds delay, std::function<void()> cb) override
        {
            // A new start replaces any pending deadline and callback.
            deadline = state->clock.monotonicNow() + delay;
            callback = std::move(cb);
        }
        void stop() override
        {
            deadline.reset();
            callback = nullptr;
        }
        std::shared_ptr<State> state;
        std::optional<std::chrono::nanoseconds> deadline;
        std::function<void()> callback;
    };

    std::shared_ptr<State> m_state;
};

} // namespace corvane::test
