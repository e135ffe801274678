// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StatusBar.h"
#include "model/Clock.h"
#include "model/SingleShotTimer.h"

#include <functional>
#include <memory>

namespace corvane {

// Creates PanelStatusItems; each gets a service name of its own, as a re-created item must.
class PanelStatusBar final : public StatusBar
{
public:
    using TimerFactory = std::function<std::unique_ptr<SingleShotTimer>()>;

    // Every item paces its tooltips with `clock` (which must outlive them) and a timer from `makeTimer`.
    PanelStatusBar(const Clock& clock, TimerFactory makeTimer);
    std::unique_ptr<StatusItem> createStatusItem() override;

    // Whether any panel item can be shown at all in this session: a session bus, or an XEmbed tray.
    static bool anyHostPossible();

private:
    const Clock& m_clock;
    TimerFactory m_makeTimer;
    int m_serial = 0;
};

} // namespace corvane
