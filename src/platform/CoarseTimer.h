#pragma once

#include "model/SingleShotTimer.h"

#include <QTimer>

namespace corvane::platform {

// A single-shot QTimer of the coarse kind, so the system may batch our wake-up with others.
class CoarseTimer final : public SingleShotTimer
{
public:
    CoarseTimer();

    void start(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void stop() override;

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

} // namespace corvane::platform
