// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SingleShotTimer.h"

namespace corvane::bench {

// Benchmarks drive the sample cycles by hand: the scheduler's timer never fires.
class IdleTimer final : public SingleShotTimer
{
public:
    void start(std::chrono::milliseconds, std::function<void()>) override {}
    void stop() override {}
};

} // namespace corvane::bench
