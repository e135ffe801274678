// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace corvane {

// Runs a callback once on the main thread after a delay. Starting it again replaces the pending callback.
class SingleShotTimer
{
public:
    virtual ~SingleShotTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
    // Drops the pending callback, if any.
    virtual void stop() = 0;
};

} // namespace corvane
