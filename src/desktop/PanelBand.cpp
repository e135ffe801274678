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
    return std::ranges::any_of(screens, [at, thickness](const ScreenArea& screen) {
        const QRect& frame = screen.geometry;
        const int gap = screen.available.top() - frame.top();
        const int band = gap <= thickness ? thickness : gap;
        // The frame's far edges are x + width and y + band, as the bounds are inclusive.
        return frame.left() <= at.x() && at.x() <= frame.left() + frame.width() && frame.top() <= at.y() &&
               at.y() <= frame.top() + band;
    });
}

} // namespace corvane
