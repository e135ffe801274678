// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PopupWindow.h"

#include "presentation/PopupRoot.h"
#include "settings/SettingsStore.h"
#include "support/Eventually.h"
#include "support/MonitorHarness.h"
#include "support/TempTree.h"

#include <QGuiApplication>
#include <QWindow>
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

TEST(PopupWindow, WithoutAPointItOpensAtThePanelsEnd)
{
    struct Case
    {
        QRect screen;
        QRect available;
        QPoint expected; // for a 320x600 popup
    };
    const Case cases[] = {
        {{0, 0, 1280, 800}, {0, 32, 1280, 768}, {960, 32}},          // GNOME's top bar: under it, at its right end
        {{0, 0, 1280, 800}, {0, 0, 1280, 756}, {960, 156}},          // a bottom panel: above it
        {{0, 0, 1280, 800}, {0, 0, 1280, 800}, {960, 0}},            // no panel at all: the top right corner
        {{1280, 0, 1920, 1080}, {1280, 27, 1920, 1053}, {2880, 27}}, // the second of two screens
        {{0, 0, 1280, 800}, {48, 0, 1232, 800}, {960, 0}},           // a left panel: the top right corner
    };
    for (const Case& c : cases) {
        const QPoint at = popupPosition(panelEndAnchor(c.screen, c.available), c.available, QSize(320, 600));
        EXPECT_EQ(at, c.expected) << c.available.x() << ',' << c.available.y() << ' ' << c.available.width() << 'x'
                                  << c.available.height();
    }
}

// Where no grab reaches every window (a Wayland session, XWayland included), the popup takes the keyboard and
// closes when anything else takes it: another window, the panel, the desktop.
TEST(PopupWindow, ClosesOnLosingTheKeyboardWhereNoGrabIs)
{
    test::MonitorHarness h;
    test::TempTree tree;
    SettingsStore settings{QString::fromStdString((tree.root() / "corvane.conf").string())};
    PopupWindow popup(new PopupRoot(h.monitor, settings), nullptr, MenuClosing::byDeactivation);
    int outside = 0;
    int hidden = 0;
    QObject::connect(&popup, &PopupWindow::closingByOutsideClick, [&] { ++outside; });
    QObject::connect(&popup, &PopupWindow::hidden, [&] { ++hidden; });
    QWidget other;
    other.setGeometry(0, 0, 200, 100);

    popup.popUp(QPoint(600, 15));
    ASSERT_TRUE(test::eventually([&] { return QGuiApplication::focusWindow() == popup.windowHandle(); }))
        << "the popup takes the keyboard when it opens";
    EXPECT_FALSE((popup.windowFlags() & Qt::WindowType_Mask) == Qt::Popup)
        << "not an override-redirect window on XWayland, which the window manager would never focus";
    other.show();
    other.activateWindow();
    ASSERT_TRUE(test::eventually([&] { return !popup.isVisible(); })) << "another window took the keyboard";
    EXPECT_EQ(outside, 1) << "as a click outside: a click on the item just now means close, not open again";
    EXPECT_EQ(hidden, 1);

    // Opened again while the other window keeps the keyboard for a moment: the popup is not closed before it
    // ever had the keyboard, and closes once it has had it and lost it.
    popup.popUp(std::nullopt);
    EXPECT_TRUE(popup.isVisible());
    ASSERT_TRUE(test::eventually([&] { return QGuiApplication::focusWindow() == popup.windowHandle(); }));
    EXPECT_EQ(popup.pos(), QPoint(popup.screen()->availableGeometry().right() + 1 - popup.width(),
                                  popup.screen()->availableGeometry().top()))
        << "no point: at the panel's end, not at the pointer Qt last saw";
    other.activateWindow();
    ASSERT_TRUE(test::eventually([&] { return !popup.isVisible(); }));
    EXPECT_EQ(outside, 2);
}

TEST(PopupWindow, AGrabbingPopupIgnoresTheKeyboardsMoves)
{
    test::MonitorHarness h;
    test::TempTree tree;
    SettingsStore settings{QString::fromStdString((tree.root() / "corvane.conf").string())};
    PopupWindow popup(new PopupRoot(h.monitor, settings), nullptr, MenuClosing::byGrab);
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::Popup)) << "X11 keeps Qt's popup with its grab";
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(test::eventually([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }));
    popup.popUp(QPoint(600, 15));
    ASSERT_TRUE(popup.isVisible());
    other.activateWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(popup.isVisible()) << "its grab closes it, not the focus";
    popup.close();
}

} // namespace
} // namespace corvane
