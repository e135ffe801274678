// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuWindow.h"

#include "X11Connection.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <array>
#include <cstdlib>
#include <string_view>
#include <xcb/xcb.h>

namespace corvane {

// Qt's platform name is checked as well as the session, so a platform that is neither xcb nor
// Wayland (for example "offscreen") stays on byGrab even inside a Wayland session.
MenuClosing sessionMenuClosing()
{
    const QString platform = QGuiApplication::platformName();
    // startsWith also matches Qt's Wayland platform variants, such as "wayland-egl".
    const bool onScreen = platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    return onScreen && waylandSession(QProcessEnvironment::systemEnvironment()) ? MenuClosing::byDeactivation
                                                                                : MenuClosing::byGrab;
}

void keepOffTaskbar(QWidget* window)
{
    // A null connection means Qt is not on X11, so there is nothing to mark.
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return;
    }
    const std::array<xcb_atom_t, 2> states{internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    const xcb_atom_t property = internAtom(connection, "_NET_WM_STATE");
    // If any atom failed to intern, nothing is written, rather than a state list with a none atom
    // in it.
    if (property == XCB_ATOM_NONE || states[0] == XCB_ATOM_NONE || states[1] == XCB_ATOM_NONE) {
        return;
    }
    // Set on the unmapped window; a window manager reads it when the window is mapped.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), property,
                        XCB_ATOM_ATOM, 32, static_cast<uint32_t>(states.size()), states.data());
    // xcb buffers requests, so the property has to reach the server before the window is mapped.
    xcb_flush(connection);
}

// The cover is shown without taking the keyboard. Taking it would deactivate an open menu that
// closes byDeactivation.
DesktopCover::DesktopCover() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Corvane desktop cover"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

bool DesktopCover::cover(QScreen* screen)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !screen) {
        return false;
    }
    // Uses the full geometry rather than the available area, so the cover also lies under the
    // panels' strips. Its desktop type keeps it beneath them.
    setGeometry(screen->geometry());
    // A desktop window: under all others, in no taskbar or window list, and focused by a click on it.
    const xcb_atom_t type = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = internAtom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    if (type == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE) {
        return false;
    }
    // The window type is written before show(), so the window manager finds it when the window is
    // mapped.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(winId()), type, XCB_ATOM_ATOM, 32,
                        1, &desktop);
    xcb_flush(connection);
    show();
    return true;
}

void DesktopCover::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Only presses are reported; the owner decides what a click on the bare desktop means.
    emit clicked();
}

} // namespace corvane
