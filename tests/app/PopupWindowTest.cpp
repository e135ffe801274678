// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PopupWindow.h"

#include <climits>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(PopupWindow, StaysOnScreenWhateverThePoint)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize popup(320, 600);
    struct Case
    {
        QPoint anchor;
        QPoint expected;
    };
    const Case cases[] = {
        {{600, 15}, {440, 16}},      // a top panel: centred below the point
        {{600, 790}, {440, 190}},    // a bottom panel: above it
        {{5, 15}, {0, 16}},          // near the left edge
        {{1279, 15}, {960, 16}},     // near the right edge
        {{99999, -99999}, {960, 0}}, // absurd coordinates from a confused host
        {{-99999, 99999}, {0, 200}},
        // The extremes of int, which any peer can send in Activate(x, y): no overflow on the way.
        {{INT_MIN, INT_MAX}, {0, 200}},
        {{INT_MAX, INT_MIN}, {960, 0}},
        {{INT_MAX, INT_MAX}, {960, 200}},
        {{INT_MIN, INT_MIN}, {0, 0}},
    };
    for (const auto& c : cases) {
        const QPoint at = popupPosition(c.anchor, screen, popup);
        EXPECT_EQ(at, c.expected) << c.anchor.x() << ',' << c.anchor.y();
        EXPECT_TRUE(screen.contains(QRect(at, popup))) << c.anchor.x() << ',' << c.anchor.y();
    }
    // Larger than the screen: pinned to its top-left corner.
    EXPECT_EQ(popupPosition({600, 15}, QRect(0, 30, 1280, 500), QSize(320, 900)), QPoint(440, 30));
    // A screen at the far end of the coordinate space, and a huge popup.
    // (QRect itself computes x + width in int, so the screen ends a pixel short of INT_MAX.)
    EXPECT_EQ(popupPosition({INT_MAX, INT_MAX}, QRect(INT_MAX - 1280, INT_MAX - 800, 1280, 800), popup),
              QPoint(INT_MAX - 320, INT_MAX - 600));
    EXPECT_EQ(popupPosition({INT_MIN, INT_MIN}, QRect(0, 0, 1280, 800), QSize(INT_MAX, INT_MAX)), QPoint(0, 0));
}

} // namespace
} // namespace corvane
