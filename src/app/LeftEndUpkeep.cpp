// SPDX-License-Identifier: GPL-3.0-or-later
#include "LeftEndUpkeep.h"

#include "desktop/PanelBand.h"

#include <algorithm>
#include <utility>

namespace corvane {

LeftEndUpkeep::LeftEndUpkeep(const Clock& clock, TimerFactory makeTimer, PlacementTriggers& triggers, IconSize iconSize,
                             QObject* parent)
    : QObject(parent), m_clock(clock), m_makeTimer(std::move(makeTimer)), m_iconSize(std::move(iconSize))
{
    connect(&triggers, &PlacementTriggers::otherItemRegistered, this, [this] { requestReposition(kAfterOtherItem); });
    connect(&triggers, &PlacementTriggers::woke, this, [this] { requestReposition(kAfterWaking); });
    connect(&triggers, &PlacementTriggers::screensChanged, this, [this] { requestReposition(kAfterScreenChange); });
    connect(&triggers, &PlacementTriggers::leftButtonReleased, this, &LeftEndUpkeep::handleMouseUp);
}

LeftEndUpkeep::~LeftEndUpkeep() = default;

void LeftEndUpkeep::itemPlaced(MenuBarPosition position)
{
    m_itemShown = true;
    m_placedPosition = position;
    m_lastPlacement = m_clock.monotonicNow();
}

void LeftEndUpkeep::settingsChanged(MenuBarPosition position, bool movedAway)
{
    if (m_placedPosition != position) {
        // To custom: the item stays where it is, and a place the user gives it stays too.
        m_placedPosition = position;
        m_needsReposition = false;
        if (position == MenuBarPosition::left) {
            recreate();
        }
        return;
    }
    if (position == MenuBarPosition::left && movedAway) {
        m_needsReposition = true;
        repositionIfNeeded();
    }
}

void LeftEndUpkeep::setPopupOpen(bool open)
{
    m_popupOpen = open;
    if (!open) {
        QMetaObject::invokeMethod(
            this, [this] { repositionIfNeeded(); }, Qt::QueuedConnection);
    }
}

void LeftEndUpkeep::after(std::chrono::milliseconds delay, std::function<void()> task)
{
    // Timers whose task has run go now; one whose task is running (it may be what calls this) stays.
    std::erase_if(m_tasks, [](const std::unique_ptr<Task>& waiting) { return waiting->done; });
    auto waiting = std::make_unique<Task>();
    waiting->timer = m_makeTimer();
    Task* raw = waiting.get();
    m_tasks.push_back(std::move(waiting));
    raw->timer->start(delay, [raw, task = std::move(task)] {
        task();
        raw->done = true;
    });
}

void LeftEndUpkeep::recreate()
{
    if (!m_itemShown) {
        return;
    }
    // Off the panel now, back under a fresh name a moment later: the panel puts a new item at its end.
    m_itemShown = false;
    emit removeItemRequested();
    m_lastPlacement = m_clock.monotonicNow();
    after(kRecreateDelay, [this] { emit createItemRequested(); });
}

void LeftEndUpkeep::repositionIfNeeded()
{
    if (!m_needsReposition || !m_itemShown || m_popupOpen) {
        return; // nothing asked; a re-creation under way; or served when the popup closes
    }
    const auto remaining = m_lastPlacement ? kPlacementInterval - (m_clock.monotonicNow() - *m_lastPlacement)
                                           : std::chrono::nanoseconds{0};
    if (remaining <= std::chrono::nanoseconds{0}) {
        m_needsReposition = false;
        recreate();
        return;
    }
    after(std::chrono::ceil<std::chrono::milliseconds>(remaining), [this] { repositionIfNeeded(); });
}

void LeftEndUpkeep::requestReposition(std::chrono::milliseconds delay)
{
    after(delay, [this] {
        if (m_placedPosition == MenuBarPosition::left) {
            m_needsReposition = true;
            repositionIfNeeded();
        }
    });
}

void LeftEndUpkeep::handleMouseUp(QPoint at, bool superHeld)
{
    if (!superHeld) {
        return;
    }
    // Any Super-held click or drag that ends in a panel: the user may have moved an item there.
    const int thickness = std::max(kPanelThickness, m_iconSize ? m_iconSize().value_or(0) : 0);
    if (isInPanelBand(at, screenAreas(), thickness)) {
        requestReposition(kAfterSuperRelease);
    }
}

} // namespace corvane
