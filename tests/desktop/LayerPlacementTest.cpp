// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/LayerPlacement.h"

#include <climits>
#include <gtest/gtest.h>
#include <ostream>
#include <span>

namespace corvane {

// gtest finds this PrintTo by argument lookup in namespace corvane and uses it to print a failed
// placement. The anchors are printed as hex flags and the margins in top, right, bottom, left
// order.
static void PrintTo(const LayerPlacement& placement, std::ostream* out)
{
    const QMargins& m = placement.margins;
    *out << "screen " << placement.screen << ", anchors 0x" << std::hex << int(placement.anchors) << std::dec
         << ", margins t" << m.top() << " r" << m.right() << " b" << m.bottom() << " l" << m.left() << ", scale "
         << placement.bufferScale;
}

// EXPECT_EQ relies on this to compare placements; a placement is equal only when screen, anchors,
// margins and buffer scale all match.
static bool operator==(const LayerPlacement& a, const LayerPlacement& b)
{
    return a.screen == b.screen && a.anchors == b.anchors && a.margins == b.margins && a.bufferScale == b.bufferScale;
}

namespace {

constexpr Qt::Edges topLeft = Qt::TopEdge | Qt::LeftEdge;
constexpr Qt::Edges topRight = Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges bottomLeft = Qt::BottomEdge | Qt::LeftEdge;
constexpr Qt::Edges bottomRight = Qt::BottomEdge | Qt::RightEdge;
// Edges are OR-ed flags, so leftTop has the same value as topLeft. Each name lists the panel's
// edge first to match the case it is used in.
constexpr Qt::Edges leftTop = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges rightTop = Qt::RightEdge | Qt::TopEdge;

const QRect hd(0, 0, 1920, 1080);
const QSize popupSize(300, 400);

// QMargins takes left, top, right, bottom. So {0, 44, 0, 0} is a 44-pixel top panel, and the free
// area is the geometry with that strip removed.
LayerScreen screenWith(QRect geometry, QMargins panels, int scale = 1)
{
    return {geometry, geometry.marginsRemoved(panels), scale};
}

struct Case
{
    const char* what;
    QList<LayerScreen> screens;
    std::optional<QPoint> click;
    bool keepsClear;
    LayerPlacement expected;
};

void check(std::span<const Case> cases, HostPoint meaning = HostPoint::screen,
           std::optional<QPoint> pointer = std::nullopt)
{
    for (const Case& c : cases) {
        // meaning and pointer are shared by every case in one call of check; only the click,
        // screens and keepsClear vary per case.
        const LayerRequest request{c.click, meaning, pointer, c.screens, popupSize, c.keepsClear};
        EXPECT_EQ(layerPlacement(request), c.expected) << c.what;
    }
}

} // namespace

TEST(LayerPlacement, OnEachPanelEdgeAtTheClick)
{
    // KWin: the compositor lays the popup over Plasma's panel, so the margin steps over the panel's room.
    const Case cases[] = {
        {"top panel", {screenWith(hd, {0, 44, 0, 0})}, QPoint(1000, 20), false, {0, topLeft, {850, 44, 0, 0}, 1}},
        {"bottom panel",
         {screenWith(hd, {0, 0, 0, 44})},
         QPoint(1000, 1060),
         false,
         {0, bottomLeft, {850, 0, 0, 44}, 1}},
        {"left panel", {screenWith(hd, {48, 0, 0, 0})}, QPoint(20, 500), false, {0, leftTop, {48, 300, 0, 0}, 1}},
        {"right panel", {screenWith(hd, {0, 0, 48, 0})}, QPoint(1900, 500), false, {0, rightTop, {0, 300, 48, 0}, 1}},
        // sway: the compositor keeps a layer surface clear of waybar's room by itself; margins count from there.
        {"top bar, compositor keeps clear",
         {screenWith(hd, {0, 30, 0, 0})},
         QPoint(1000, 10),
         true,
         {0, topLeft, {850, 0, 0, 0}, 1}},
        {"bottom bar, compositor keeps clear",
         {screenWith(hd, {0, 0, 0, 30})},
         QPoint(1000, 1070),
         true,
         {0, bottomLeft, {850, 0, 0, 0}, 1}},
        {"left panel and compositor keeps clear: the top margin counts from the free area",
         {screenWith(hd, {48, 30, 0, 0})},
         QPoint(20, 500),
         true,
         {0, leftTop, {0, 270, 0, 0}, 1}},
        // Nothing says how deep the panel is: the popup at least clears the click.
        {"bottom panel of unknown depth",
         {screenWith(hd, {})},
         QPoint(1000, 1058),
         false,
         {0, bottomLeft, {850, 0, 0, 22}, 1}},
        {"top panel of unknown depth", {screenWith(hd, {})}, QPoint(1000, 21), false, {0, topLeft, {850, 22, 0, 0}, 1}},
        {"side panel of unknown depth, far from top and bottom",
         {screenWith(hd, {})},
         QPoint(15, 540),
         false,
         {0, leftTop, {16, 340, 0, 0}, 1}},
    };
    // The popup is centred on the click along the panel: x 1000 gives 1000 − 300/2 = 850. Along a
    // side panel, y 500 gives 500 − 400/2 = 300. With the compositor keeping clear, margins count
    // from the free area: 300 − 30 = 270 and no left margin. With an unknown depth the margin
    // clears the click pixel: y 21 gives 22, y 1058 gives 1080 − 1058 = 22, and x 15 gives 16.
    check(cases);
}

TEST(LayerPlacement, ClicksNearEachCornerStayOnTheScreen)
{
    const LayerScreen top = screenWith(hd, {0, 44, 0, 0});
    const LayerScreen bottom = screenWith(hd, {0, 0, 0, 44});
    const LayerScreen bare = screenWith(hd, {});
    const Case cases[] = {
        {"top left", {top}, QPoint(3, 3), false, {0, topLeft, {0, 44, 0, 0}, 1}},
        {"top right", {top}, QPoint(1917, 3), false, {0, topLeft, {1620, 44, 0, 0}, 1}},
        {"bottom left", {bottom}, QPoint(3, 1077), false, {0, bottomLeft, {0, 0, 0, 44}, 1}},
        {"bottom right", {bottom}, QPoint(1917, 1077), false, {0, bottomLeft, {1620, 0, 0, 44}, 1}},
        // With no room known, a corner click is taken for a horizontal panel's, though a side edge is nearer.
        {"bare top right", {bare}, QPoint(1917, 20), false, {0, topLeft, {1620, 21, 0, 0}, 1}},
        {"bare bottom right", {bare}, QPoint(1917, 1060), false, {0, bottomLeft, {1620, 0, 0, 20}, 1}},
        {"bare bottom left", {bare}, QPoint(2, 1075), false, {0, bottomLeft, {0, 0, 0, 5}, 1}},
        // The last pixel of the screen is still on it.
        {"the far corner itself", {bottom}, QPoint(1919, 1079), false, {0, bottomLeft, {1620, 0, 0, 44}, 1}},
    };
    // Centring is clamped to the screen. x 3 gives 3 − 150, held at 0, and x 1917 gives at most
    // 1920 − 300 = 1620. Without a known panel, the bare bottom-left click (2, 1075) gives a
    // bottom margin of 1080 − 1075 = 5, not a side anchor.
    check(cases);
}

TEST(LayerPlacement, TwoScreensAndScales)
{
    // A 2× screen (2560×1440 pixels, 1280×720 logical) left of a 1× one; the points are logical.
    const LayerScreen hidpi = screenWith(QRect(0, 0, 1280, 720), {0, 0, 0, 40}, 2);
    const LayerScreen plain = screenWith(QRect(1280, 0, 1920, 1080), {0, 30, 0, 0}, 1);
    const Case cases[] = {
        {"on the 2× screen", {hidpi, plain}, QPoint(640, 700), false, {0, bottomLeft, {490, 0, 0, 40}, 2}},
        {"on the 1× screen: margins count from its own corner",
         {hidpi, plain},
         QPoint(2000, 10),
         false,
         {1, topLeft, {570, 30, 0, 0}, 1}},
        {"the 1× screen, right end", {hidpi, plain}, QPoint(3190, 10), false, {1, topLeft, {1620, 30, 0, 0}, 1}},
        {"the first pixel of the second screen",
         {hidpi, plain},
         QPoint(1280, 5),
         false,
         {1, topLeft, {0, 30, 0, 0}, 1}},
        {"scale 2, compositor keeps clear", {hidpi}, QPoint(1270, 710), true, {0, bottomLeft, {980, 0, 0, 0}, 2}},
        {"a popup wider than the screen is pinned to its start",
         {screenWith(QRect(0, 0, 200, 600), {0, 20, 0, 0})},
         QPoint(100, 10),
         false,
         {0, topLeft, {0, 20, 0, 0}, 1}},
    };
    // Margins are logical and count from the chosen screen's own origin. x 2000 gives 2000 − 1280
    // − 150 = 570, and x 3190 would give 1760 but is held at 1620. On the 2× screen, x 1270 is
    // held at 1280 − 300 = 980, and a 200-wide screen pins a 300-wide popup at 0.
    check(cases);
}

TEST(LayerPlacement, NoUsablePointOpensAtThePointerElseAtThePanelsEnd)
{
    const LayerScreen bottom = screenWith(hd, {0, 0, 0, 44});
    const LayerScreen second = screenWith(QRect(1920, 0, 1280, 1024), {});
    const Case noPointer[] = {
        {"no point", {bottom}, std::nullopt, false, {0, bottomRight, {0, 0, 0, 44}, 1}},
        {"(0, 0)", {bottom}, QPoint(0, 0), false, {0, bottomRight, {0, 0, 0, 44}, 1}},
        {"left of every screen", {bottom, second}, QPoint(-5, 500), false, {0, bottomRight, {0, 0, 0, 44}, 1}},
        {"below every screen", {bottom, second}, QPoint(2000, 1500), false, {0, bottomRight, {0, 0, 0, 44}, 1}},
        {"the int extremes", {bottom}, QPoint(INT_MIN, INT_MAX), false, {0, bottomRight, {0, 0, 0, 44}, 1}},
        {"no room known: the top's right end", {second}, std::nullopt, false, {0, topRight, {}, 1}},
        {"a left panel: its bottom end",
         {screenWith(hd, {48, 0, 0, 0})},
         std::nullopt,
         false,
         {0, Qt::LeftEdge | Qt::BottomEdge, {48, 0, 0, 0}, 1}},
        {"compositor keeps clear", {bottom}, std::nullopt, true, {0, bottomRight, {}, 1}},
    };
    // With no usable point (none, (0, 0), off every screen), the popup anchors at the end of the
    // panel's edge: bottom right, keeping the panel's 44 unless the compositor keeps clear. With
    // no room known it uses the top's right end, and for a left panel the bottom end with its 48.
    check(noPointer);

    // The pointer on the second screen, near its top: the popup opens there instead.
    const Case withPointer[] = {
        {"no point", {bottom, second}, std::nullopt, false, {1, topLeft, {490, 11, 0, 0}, 1}},
        {"(0, 0)", {bottom, second}, QPoint(0, 0), false, {1, topLeft, {490, 11, 0, 0}, 1}},
        {"off every screen", {bottom, second}, QPoint(99999, 5), false, {1, topLeft, {490, 11, 0, 0}, 1}},
        {"a usable click wins over the pointer",
         {bottom, second},
         QPoint(500, 1070),
         false,
         {0, bottomLeft, {350, 0, 0, 44}, 1}},
    };
    // The pointer at (2560, 10) puts the popup on screen 1: 2560 − 1920 − 150 = 490, and the top
    // margin is 11 because the depth is unknown there. A click that lands on a screen still takes
    // precedence.
    check(withPointer, HostPoint::screen, QPoint(2560, 10));

    // With an empty list of screens there is nothing to place on, and screen comes back as −1.
    EXPECT_EQ(layerPlacement({QPoint(10, 10), HostPoint::screen, std::nullopt, {}, popupSize, true}).screen, -1)
        << "no screen at all";
}

TEST(LayerPlacement, WaybarOffsetsOpenUnderTheBarAtTheTraysEnd)
{
    // waybar's Activate(170, 15): offsets inside the item, which could be anywhere on the bar.
    const LayerScreen one = screenWith(hd, {}, 1);
    const LayerScreen two = screenWith(QRect(1920, 0, 1280, 720), {}, 2);
    const Case cases[] = {
        {"offsets", {one, two}, QPoint(170, 15), true, {0, topRight, {}, 1}},
        {"no point", {one, two}, std::nullopt, true, {0, topRight, {}, 1}},
        {"offsets that look like a point on the second screen",
         {one, two},
         QPoint(2000, 15),
         true,
         {0, topRight, {}, 1}},
    };
    // With HostPoint::insideItem the point is an offset inside the tray item and never picks a
    // screen. Every case opens at screen 0's top right with no margins, even (2000, 15), which
    // would be on screen 1 as a screen point.
    check(cases, HostPoint::insideItem);
    // On the screen with the pointer, at its scale.
    const Case pointed[] = {
        {"pointer on the 2× screen", {one, two}, QPoint(170, 15), true, {1, topRight, {}, 2}},
    };
    // A pointer at x 2500 lies on the second screen, so the popup goes to screen 1 and takes that
    // screen's scale of 2.
    check(pointed, HostPoint::insideItem, QPoint(2500, 10));
}

} // namespace corvane
