// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SingleShotTimer.h"

#include <QTimer>

namespace corvane::platform {

// A single-shot QTimer of the given kind. Use CoarseTimer or PreciseTimer.
class QtTimer : public SingleShotTimer
{
public:
    void start(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void stop() override;

    [[nodiscard]] Qt::TimerType timerType() const { return m_timer.timerType(); }

protected:
    explicit QtTimer(Qt::TimerType type);

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

} // namespace corvane::platform
