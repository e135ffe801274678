// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtTimer.h"

namespace corvane::platform {

QtTimer::QtTimer(Qt::TimerType type)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(type);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The callback may start the timer again, which replaces m_callback; run a copy.
        const auto callback = std::move(m_callback);
        m_callback = nullptr;
        if (callback) {
            callback();
        }
    });
}

void QtTimer::start(std::chrono::milliseconds delay, std::function<void()> callback)
{
    m_callback = std::move(callback);
    m_timer.start(delay);
}

void QtTimer::stop()
{
    m_timer.stop();
    m_callback = nullptr;
}

} // namespace corvane::platform
