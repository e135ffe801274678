// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowActivation.h"

#include "ApplicationInterface.h"
#include "X11Connection.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <xcb/xcb.h>

namespace corvane {

namespace {

void askWindowManager(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t atom = internAtom(connection, "_NET_ACTIVE_WINDOW", true);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (atom != XCB_ATOM_NONE && tree) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom;
        event.data.data32[0] = 2; // source: a direct user action, as a pager's
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, tree->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    }
    std::free(tree);
}

// A startup notification message, as the protocol sends it: to the root window, in pieces of 20 bytes (the
// first typed _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO) up to and with its final NUL; `sender`, a
// window of ours, tells listeners which pieces belong together.
void broadcastStartupMessage(xcb_connection_t* connection, xcb_window_t sender, const QByteArray& message)
{
    const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN", true);
    const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO", true);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, sender), nullptr);
    // (Atoms nobody has made: no launcher listens.)
    if (begin != XCB_ATOM_NONE && more != XCB_ATOM_NONE && tree) {
        const QByteArray text = message + '\0';
        constexpr qsizetype piece = 20;
        for (qsizetype sent = 0; sent < text.size(); sent += piece) {
            xcb_client_message_event_t event;
            std::memset(&event, 0, sizeof event);
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 8;
            event.window = sender;
            event.type = sent == 0 ? begin : more;
            std::memcpy(event.data.data8, text.constData() + sent,
                        static_cast<size_t>(std::min(piece, text.size() - sent)));
            xcb_send_event(connection, 0, tree->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char*>(&event));
        }
        xcb_flush(connection);
    }
    std::free(tree);
}

} // namespace

QByteArray startupRemoveMessage(const QString& startupId)
{
    QByteArray message = "remove: ID=\"";
    for (const char c : startupId.toUtf8()) {
        if (c == '"' || c == '\\') {
            message += '\\';
        }
        message += c;
    }
    return message + '"';
}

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

void answerLaunch(QWidget* window, const LaunchContext& launch)
{
    bringToFront(window, launch.waylandToken());
    xcb_connection_t* connection = x11Connection();
    if (connection && !launch.startupId.isEmpty()) {
        broadcastStartupMessage(connection, static_cast<xcb_window_t>(window->winId()),
                                startupRemoveMessage(launch.startupId));
    }
}

} // namespace corvane
