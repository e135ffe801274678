// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowActivation.h"

#include "X11Connection.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <xcb/xcb.h>

namespace corvane {

namespace {

void askWindowManager(xcb_connection_t* connection, xcb_window_t window)
{
    constexpr std::string_view name = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.data()), nullptr);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE && tree) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom->atom;
        event.data.data32[0] = 2; // source: a direct user action, as a pager's
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, tree->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    }
    std::free(atom);
    std::free(tree);
}

} // namespace

void bringToFront(QWidget* window, const QString& activationToken)
{
    window->raise();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && !activationToken.isEmpty()) {
        // Qt's Wayland plugin activates with the token in this variable, then clears it.
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    }
    window->activateWindow();
    if (xcb_connection_t* connection = x11Connection()) {
        askWindowManager(connection, static_cast<xcb_window_t>(window->winId()));
    }
}

} // namespace corvane
