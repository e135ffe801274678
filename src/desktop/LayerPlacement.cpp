// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerPlacement.h"

#include <algorithm>
#include <array>

namespace corvane {

namespace {

constexpr std::array<Qt::Edge, 4> kEdges{Qt::TopEdge, Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge};

bool isHorizontal(Qt::Edge edge)
{
    return edge == Qt::TopEdge || edge == Qt::BottomEdge;
}

// The room panels keep at `edge` of the screen.
int reservedRoom(const LayerScreen& screen, Qt::Edge edge)
{
    const QRect& all = screen.geometry;
    const QRect& free = screen.available;
    switch (edge) {
    case Qt::TopEdge:
        return std::max(0, free.top() - all.top());
    case Qt::BottomEdge:
        return std::max(0, all.bottom() - free.bottom());
    case Qt::LeftEdge:
        return std::max(0, free.left() - all.left());
    case Qt::RightEdge:
        return std::max(0, all.right() - free.right());
    }
    return 0;
}

// How many pixels of the screen, counted from `edge`, reach the point (1 for a point on the edge's own row).
qint64 depthFrom(const QRect& screen, QPoint at, Qt::Edge edge)
{
    switch (edge) {
    case Qt::TopEdge:
        return qint64(at.y()) - screen.top() + 1;
    case Qt::BottomEdge:
        return qint64(screen.bottom()) - at.y() + 1;
    case Qt::LeftEdge:
        return qint64(at.x()) - screen.left() + 1;
    case Qt::RightEdge:
        return qint64(screen.right()) - at.x() + 1;
    }
    return 0;
}

qsizetype screenAt(const QList<LayerScreen>& screens, QPoint at)
{
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].geometry.contains(at)) {
            return i;
        }
    }
    return -1;
}

Qt::Edge panelEdge(const LayerScreen& screen, QPoint at)
{
    const QRect& free = screen.available;
    for (const Qt::Edge edge : kEdges) {
        if (reservedRoom(screen, edge) == 0) {
            continue;
        }
        const bool inBand =
            (edge == Qt::TopEdge && at.y() < free.top()) || (edge == Qt::BottomEdge && at.y() > free.bottom()) ||
            (edge == Qt::LeftEdge && at.x() < free.left()) || (edge == Qt::RightEdge && at.x() > free.right());
        if (inBand) {
            return edge;
        }
    }
    const QRect& all = screen.geometry;
    const Qt::Edge vertical =
        depthFrom(all, at, Qt::TopEdge) <= depthFrom(all, at, Qt::BottomEdge) ? Qt::TopEdge : Qt::BottomEdge;
    const Qt::Edge sideways =
        depthFrom(all, at, Qt::LeftEdge) <= depthFrom(all, at, Qt::RightEdge) ? Qt::LeftEdge : Qt::RightEdge;
    const qint64 toVertical = depthFrom(all, at, vertical);
    if (toVertical <= kPanelDepthGuess || toVertical <= depthFrom(all, at, sideways)) {
        return vertical;
    }
    return sideways;
}

// The start of a span of `length` centred on `centre`, kept within [low, low + room) where it fits, else at low.
int centredWithin(qint64 centre, int length, int low, int room)
{
    const qint64 wanted = centre - length / 2;
    const qint64 highest = qint64(low) + room - length;
    return static_cast<int>(highest < low ? low : std::clamp(wanted, qint64(low), highest));
}

// The margin that keeps the popup off the panel at `edge`: none where the compositor keeps it clear, else the
// panel's room, else (a click at `at` on a panel of unknown depth) the click's depth into the screen. Never so
// much that the popup leaves the screen.
int panelMargin(const LayerRequest& request, const LayerScreen& screen, Qt::Edge edge, std::optional<QPoint> at)
{
    if (request.compositorKeepsClear) {
        return 0;
    }
    qint64 margin = reservedRoom(screen, edge);
    if (margin == 0 && at) {
        margin = depthFrom(screen.geometry, *at, edge);
    }
    const int across = isHorizontal(edge) ? screen.geometry.height() - request.popup.height()
                                          : screen.geometry.width() - request.popup.width();
    return static_cast<int>(std::clamp(margin, qint64(0), qint64(std::max(0, across))));
}

void setMargin(QMargins& margins, Qt::Edge edge, int value)
{
    switch (edge) {
    case Qt::TopEdge:
        margins.setTop(value);
        break;
    case Qt::BottomEdge:
        margins.setBottom(value);
        break;
    case Qt::LeftEdge:
        margins.setLeft(value);
        break;
    case Qt::RightEdge:
        margins.setRight(value);
        break;
    }
}

LayerPlacement atPoint(const LayerRequest& request, qsizetype index, QPoint at)
{
    const LayerScreen& screen = request.screens[index];
    const Qt::Edge edge = panelEdge(screen, at);
    LayerPlacement placement{index, {}, {}, std::max(1, screen.scale)};
    setMargin(placement.margins, edge, panelMargin(request, screen, edge, at));
    // Along the panel, margins count from the usable area's edge where the compositor keeps clear of panels,
    // else from the output's.
    const QRect& free = screen.available;
    const QPoint origin = request.compositorKeepsClear ? free.topLeft() : screen.geometry.topLeft();
    if (isHorizontal(edge)) {
        placement.anchors = edge | Qt::LeftEdge;
        placement.margins.setLeft(centredWithin(at.x(), request.popup.width(), free.left(), free.width()) - origin.x());
    } else {
        placement.anchors = edge | Qt::TopEdge;
        placement.margins.setTop(centredWithin(at.y(), request.popup.height(), free.top(), free.height()) - origin.y());
    }
    return placement;
}

// At the end of `edge` where trays sit: the right end of a horizontal panel, the bottom of a side one.
LayerPlacement atPanelEnd(const LayerRequest& request, qsizetype index, Qt::Edge edge)
{
    const LayerScreen& screen = request.screens[index];
    LayerPlacement placement{index, {}, {}, std::max(1, screen.scale)};
    const Qt::Edge end = isHorizontal(edge) ? Qt::RightEdge : Qt::BottomEdge;
    placement.anchors = edge | end;
    setMargin(placement.margins, edge, panelMargin(request, screen, edge, std::nullopt));
    setMargin(placement.margins, end, panelMargin(request, screen, end, std::nullopt));
    return placement;
}

} // namespace

LayerPlacement layerPlacement(const LayerRequest& request)
{
    if (request.screens.isEmpty()) {
        return {-1, Qt::TopEdge | Qt::RightEdge, {}, 1};
    }
    if (request.meaning == HostPoint::insideItem) {
        const qsizetype pointed = request.pointer ? screenAt(request.screens, *request.pointer) : -1;
        return atPanelEnd(request, std::max<qsizetype>(pointed, 0), Qt::TopEdge);
    }
    // (0, 0) is what hosts send when they have no point.
    for (const std::optional<QPoint>& candidate : {request.click, request.pointer}) {
        if (candidate && *candidate != QPoint(0, 0)) {
            const qsizetype index = screenAt(request.screens, *candidate);
            if (index >= 0) {
                return atPoint(request, index, *candidate);
            }
        }
    }
    const LayerScreen& primary = request.screens.front();
    Qt::Edge edge = Qt::TopEdge;
    for (const Qt::Edge candidate : kEdges) {
        if (reservedRoom(primary, candidate) > reservedRoom(primary, edge)) {
            edge = candidate;
        }
    }
    return atPanelEnd(request, 0, edge);
}

} // namespace corvane
