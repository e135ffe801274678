// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/PlacementTriggers.h"
#include "model/Clock.h"
#include "model/SingleShotTimer.h"
#include "settings/Preferences.h"

#include <QObject>
#include <QPoint>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// Keeps the item at the left end of the panel (menuBarPosition "left"): whatever may have pushed it away leads to
// its re-creation, at least kPlacementInterval after the last placement and never while the popup is open (a
// request made then is served when it closes). It decides when; the item's owner re-creates it when asked.
class LeftEndUpkeep : public QObject
{
    Q_OBJECT

public:
    using TimerFactory = std::function<std::unique_ptr<SingleShotTimer>()>;
    // The size at which the panel draws the item's icon, where known: a panel band is at least that tall.
    using IconSize = std::function<std::optional<int>()>;

    // `clock`: the spacing of placements is measured on its monotonic time, so a wall clock set back or forward
    // neither delays nor hastens a placement. `makeTimer`: timers for the delays (precise ones: a delay may come
    // late, never short). `triggers`: what the desktop reports. The clock and the triggers must outlive this.
    LeftEndUpkeep(const Clock& clock, TimerFactory makeTimer, PlacementTriggers& triggers, IconSize iconSize = {},
                  QObject* parent = nullptr);
    ~LeftEndUpkeep() override;

    static constexpr std::chrono::milliseconds kPlacementInterval{3000}; // on the monotonic clock
    static constexpr std::chrono::milliseconds kRecreateDelay{100};
    static constexpr std::chrono::milliseconds kAfterOtherItem{1000};
    static constexpr std::chrono::milliseconds kAfterWaking{2000};
    static constexpr std::chrono::milliseconds kAfterScreenChange{1000};
    static constexpr std::chrono::milliseconds kAfterSuperRelease{500};
    // The least height of a screen's panel band, for panels that reserve no room of their own.
    static constexpr int kPanelThickness = 24;

    // The item was just created, in the `position` the settings hold.
    void itemPlaced(MenuBarPosition position);
    // The settings as they are after a change: the position, and whether the place stored for the item is another
    // than the left end (it was moved).
    void settingsChanged(MenuBarPosition position, bool movedAway);
    // The popup opened or closed.
    void setPopupOpen(bool open);
    // Re-creates the item now: off the panel at once, back kRecreateDelay later, under a fresh name. Nothing
    // while a re-creation is under way.
    void recreate();

    [[nodiscard]] std::optional<MenuBarPosition> placedPosition() const { return m_placedPosition; }
    [[nodiscard]] bool needsReposition() const { return m_needsReposition; }
    [[nodiscard]] bool isPopupOpen() const { return m_popupOpen; }

signals:
    // A re-creation, in two steps: take the item off the panel now…
    void removeItemRequested();
    // …and, a moment later, create it again (the panel puts a new item at its end).
    void createItemRequested();

private:
    void repositionIfNeeded();
    void requestReposition(std::chrono::milliseconds delay);
    void handleMouseUp(QPoint at, bool superHeld);
    // Runs `task` after `delay` on the main thread; several may wait at once. Gone with this object.
    void after(std::chrono::milliseconds delay, std::function<void()> task);

    const Clock& m_clock;
    TimerFactory m_makeTimer;
    IconSize m_iconSize;
    struct Task
    {
        std::unique_ptr<SingleShotTimer> timer;
        bool done = false;
    };
    std::vector<std::unique_ptr<Task>> m_tasks;
    bool m_itemShown = false; // false before the first placement and while a re-creation is under way
    std::optional<MenuBarPosition> m_placedPosition;
    std::optional<std::chrono::nanoseconds> m_lastPlacement; // monotonic; none: the distant past
    bool m_needsReposition = false;
    bool m_popupOpen = false;
};

} // namespace corvane
