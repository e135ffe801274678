// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Clock.h"

namespace corvane::test {

// A clock that moves only when the test says so. Wall and monotonic time move together unless the
// test sets the wall clock on its own.
class ManualClock final : public Clock
{
public:
    [[nodiscard]] double wallNow() const override { return m_wall; }
    [[nodiscard]] std::chrono::nanoseconds monotonicNow() const override { return m_monotonic; }

    void advance(std::chrono::nanoseconds by)
    {
        m_monotonic += by;
        m_wall += std::chrono::duration<double>(by).count();
    }
    void setWall(double seconds) { m_wall = seconds; }

private:
    double m_wall = 1'765'000'000.0;
    std::chrono::nanoseconds m_monotonic{0};
};

} // namespace corvane::test
