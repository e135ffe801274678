// SPDX-License-Identifier: GPL-3.0-or-later
// The program's identity on its windows: the desktop file name and the icon, drawn from the built-in SVG.
// (WM_CLASS and _NET_WM_ICON on a real X server: the end-to-end tests, tests/e2e/.)
#include "desktop/WindowIdentity.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(WindowIdentity, TheIconIsTheProgramsDrawnAtTheSizesWindowListsUse)
{
    const QIcon icon = WindowIdentity::programIcon();
    ASSERT_FALSE(icon.isNull()) << "the built-in icon did not load";
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));

    // At 128 px, the file's own coordinates: a dark tile with rounded corners, and the four bars in their colours.
    const QImage image = icon.pixmap(128).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(128, 128));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "outside the rounded tile";
    const QColor tile = image.pixelColor(64, 14); // above the bars
    EXPECT_EQ(tile.alpha(), 255);
    EXPECT_LT(tile.lightness(), 70);
    struct Bar
    {
        int x;
        int y;
        QColor colour;
    };
    for (const Bar& bar : {Bar{29, 100, QColor(0x5c, 0xb3, 0xff)}, Bar{53, 100, QColor(0x5f, 0xe0, 0x8a)},
                           Bar{77, 100, QColor(0xc8, 0x9b, 0xff)}, Bar{101, 100, QColor(0xe6, 0xe6, 0xe6)}}) {
        EXPECT_EQ(image.pixelColor(bar.x, bar.y), bar.colour) << bar.x;
    }
    // The small sizes are drawn, not left empty.
    const QImage small = icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(small.pixel(8, 8)), 255);
}

TEST(WindowIdentity, EveryWindowGetsTheDesktopFileNameAndTheIcon)
{
    const QString nameBefore = QGuiApplication::desktopFileName();
    const QIcon iconBefore = QGuiApplication::windowIcon();
    {
        const WindowIdentity identity;
        EXPECT_EQ(QGuiApplication::desktopFileName(), "org.corvane.Corvane");
        QWidget window;
        window.show();
        const QIcon icon = window.windowIcon();
        EXPECT_EQ(icon.availableSizes(), WindowIdentity::programIcon().availableSizes());
        EXPECT_EQ(icon.pixmap(64).toImage(), WindowIdentity::programIcon().pixmap(64).toImage());
    }
    QGuiApplication::setDesktopFileName(nameBefore);
    QGuiApplication::setWindowIcon(iconBefore);
}

} // namespace
} // namespace corvane
