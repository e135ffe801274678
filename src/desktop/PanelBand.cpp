// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelBand.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace corvane {

QList<ScreenArea> screenAreas()
{
    QList<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    }
    return screens;
}

bool isInPanelBand(QPoint at, const QList<ScreenArea>& screens, int thickness)
{
    for (const ScreenArea& screen : screens) {
        // Edges, not pixels: the far ones are x + width and y + height.
        const QRect& frame = screen.geometry;
        const int left = frame.x();
        const int top = frame.y();
        const int right = frame.x() + frame.width();
        const int bottom = frame.y() + frame.height();
        if (at.x() < left || at.x() > right || at.y() < top || at.y() > bottom) {
            continue;
        }
        // The room panels reserve at each edge; none where the available area is empty or strays outside.
        const QRect& available = screen.available;
        const bool known = !available.isEmpty() && frame.contains(available);
        const auto reserved = [&](int strip) { return known ? std::max(0, strip) : 0; };
        const int atTop = reserved(available.y() - top);
        const int atBottom = reserved(bottom - (available.y() + available.height()));
        const int atLeft = reserved(available.x() - left);
        const int atRight = reserved(right - (available.x() + available.width()));
        // A panel thinner than the thickness still takes that much; with none reserved, a panel that reserves
        // no room is looked for at the top, where most desktops put one.
        const auto depth = [&](int strip) { return strip > 0 ? std::max(strip, thickness) : 0; };
        const bool noneReserved = atTop == 0 && atBottom == 0 && atLeft == 0 && atRight == 0;
        const int bandTop = noneReserved ? thickness : depth(atTop);
        if ((bandTop > 0 && at.y() <= top + bandTop) || (atBottom > 0 && at.y() >= bottom - depth(atBottom)) ||
            (atLeft > 0 && at.x() <= left + depth(atLeft)) || (atRight > 0 && at.x() >= right - depth(atRight))) {
            return true;
        }
    }
    return false;
}

} // namespace corvane
