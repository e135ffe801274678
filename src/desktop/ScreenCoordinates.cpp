// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenCoordinates.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace corvane {

QPoint logicalFromNative(QPoint native)
{
    // Hosts give X11's device pixels; Qt places windows in device-independent ones. A screen keeps its
    // top-left corner in both, and its size scales by its pixel ratio.
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        const QRect logical = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        const QRect device(logical.topLeft(), logical.size() * ratio);
        if (device.contains(native)) {
            const QPointF offset = QPointF(native - logical.topLeft()) / ratio;
            return logical.topLeft() + offset.toPoint();
        }
    }
    return native;
}

} // namespace corvane
