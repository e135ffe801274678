// SPDX-License-Identifier: GPL-3.0-or-later
#include "XEmbedTray.h"

#include "X11Connection.h"

#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

namespace corvane {

// An empty name means there is no X display to ask, so the answer is unknown rather than false.
std::optional<bool> xembedTrayPresent(const QByteArray& display)
{
    if (display.isEmpty()) {
        return std::nullopt;
    }
    int screen = 0;
    // xcb_connect sets `screen` to the display's default screen, for example 1 for ":0.1", and
    // that number completes the selection name below.
    xcb_connection_t* connection = xcb_connect(display.constData(), &screen);
    // xcb_connect returns a connection object even when it fails, so it must still be
    // disconnected.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    // (Not created when unknown: then no tray has ever taken it.)
    const xcb_atom_t atom = internAtom(connection, name, true);
    bool owned = false;
    if (atom != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom), nullptr);
        // A null reply means the request failed. XCB_WINDOW_NONE means no client holds the
        // selection.
        owned = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
    }
    xcb_disconnect(connection);
    return owned;
}

} // namespace corvane
