#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

namespace corvane {

// What may push the item away from its end of the panel, as the desktop reports it. The delegate decides what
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

// A screen as the panel band test needs it.
struct ScreenArea
{
    QRect geometry;
    QRect available; // less what panels reserve
};

// Whether `at` lies in the band at the top of some screen where a panel sits: the part of the screen above its
// available area, or `thickness` pixels, whichever is taller. Every bound is inclusive.
bool isInPanelBand(QPoint at, const QList<ScreenArea>& screens, int thickness);

} // namespace corvane
