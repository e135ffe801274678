// SPDX-License-Identifier: GPL-3.0-or-later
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

// Whether `at` lies in a panel band of some screen: along each edge where panels reserve room (the screen less its
// available area, so a panel at the top, bottom, left or right), that strip, or `thickness` pixels deep where it
// is thinner; on a screen where nothing is reserved, the `thickness` pixels at its top. Screens and point are in
// the same (device-independent) pixels. Every bound is inclusive: a band is the closed rectangle between the
// screen's edge and the band's inner edge, the screen's far edges being x + width and y + height.
[[nodiscard]] bool isInPanelBand(QPoint at, const QList<ScreenArea>& screens, int thickness);

} // namespace corvane
