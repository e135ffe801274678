// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>

namespace corvane {

// What may push the item away from its end of the panel, as the desktop reports it. The left-end upkeep decides what
// to do about each; a source the session lacks (no system bus, no XInput 2, Wayland) just never reports.
class PlacementTriggers : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // Another program's item appeared on the panel (it registered with the watcher).
    void otherItemRegistered();
    // The computer woke from sleep.
    void woke();
    // A screen came, went, or changed its size or the room panels leave on it.
    void screensChanged();
    // The left mouse button went up at `at` (global, device-independent pixels), with Super held or not.
    void leftButtonReleased(QPoint at, bool superHeld);
};

} // namespace corvane
