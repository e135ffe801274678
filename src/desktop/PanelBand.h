#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace corvane {

// A screen as the panel band test needs it.
struct ScreenArea
{
    QRect geometry;
    QRect available; // less what panels reserve
};

// Qt's screens, as areas.
[[nodiscard]] QList<ScreenArea> screenAreas();

// Whether `at` lies in the band at the top of some screen where a panel sits: the part of the screen above its
// available area, or `thickness` pixels, whichever is taller. Every bound is inclusive.
[[nodiscard]] bool isInPanelBand(QPoint at, const QList<ScreenArea>& screens, int thickness);

} // namespace corvane
