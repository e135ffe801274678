// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelStatusBar.h"

#include "PanelStatusItem.h"

#include <QDBusConnection>
#include <QSystemTrayIcon>

namespace corvane {

PanelStatusBar::PanelStatusBar(const Clock& clock, TimerFactory makeTimer)
    : m_clock(clock), m_makeTimer(std::move(makeTimer))
{}

std::unique_ptr<StatusItem> PanelStatusBar::createStatusItem()
{
    // The pre-increment gives the first item serial 1 and each later item a new one. A re-created
    // item therefore gets a service name unlike the one before it.
    return std::make_unique<PanelStatusItem>(QDBusConnection::sessionBus(), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                             ++m_serial, m_clock, m_makeTimer());
}

bool PanelStatusBar::anyHostPossible()
{
    return QDBusConnection::sessionBus().isConnected() || QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace corvane
