// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QScreen;

namespace corvane {

// How a window that acts as a menu closes when the user turns to something else.
enum class MenuClosing
{
    // Qt::Popup's pointer and keyboard grab: a click anywhere outside reaches the menu first (X11 sessions).
    byGrab,
    // The menu takes the keyboard and closes when the keyboard goes elsewhere: another window, X11 or Wayland, or
    // a panel's menu that takes it. On a Wayland session no client can grab, and from XWayland a grab covers only
    // X11 windows. (A click that moves no keyboard focus, such as one on an empty stretch of GNOME's top bar,
    // leaves the menu open; on the bare desktop, see DesktopCover.)
    byDeactivation,
};

// What this session allows a menu opened as a window (not on a layer surface): byGrab on X11 (and off screen),
// byDeactivation on a Wayland session, whether Qt runs on its Wayland platform or on XWayland.
[[nodiscard]] MenuClosing sessionMenuClosing();

// X11 only, before each show: keeps the window out of taskbars, pagers, Alt-Tab and GNOME's overview
// (_NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER, which Qt keeps when it maps the window).
void keepOffTaskbar(QWidget* window);

// X11 only: a clear window over the whole of a screen, stacked with the desktop under every other window, while a
// menu is open. A click on the bare desktop, which otherwise moves no keyboard focus (GNOME on Wayland has no
// desktop window of its own), lands on it and takes the keyboard from the menu.
class DesktopCover : public QWidget
{
    Q_OBJECT

public:
    DesktopCover();

    // Shows it over `screen`; false where there is no X11 (nothing to do).
    bool cover(QScreen* screen);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace corvane
