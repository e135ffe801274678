#include "PanelBand.h"

#include <QGuiApplication>
#include <QScreen>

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
        const QRect& frame = screen.geometry;
        const int gap = screen.available.top() - frame.top();
        const int band = gap <= thickness ? thickness : gap;
        // The frame's far edges are x + width and y + band, as the bounds are inclusive.
        if (frame.left() <= at.x() && at.x() <= frame.left() + frame.width() && frame.top() <= at.y() &&
            at.y() <= frame.top() + band) {
            return true;
        }
    }
    return false;
}

} // namespace corvane
