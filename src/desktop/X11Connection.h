// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <cstdlib>
#include <string_view>
#include <xcb/xcb.h>

namespace corvane {

// Whether the session is a Wayland one (Qt may still run on XWayland there): a Wayland display is named, or
// the login says so.
inline bool waylandSession(const QProcessEnvironment& environment)
{
    return environment.contains(QStringLiteral("WAYLAND_DISPLAY")) ||
           environment.contains(QStringLiteral("WAYLAND_SOCKET")) ||
           environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
}

// The atom of `name`; with `onlyIfKnown`, none when the server doesn't know it yet (it is not created).
inline xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name, bool onlyIfKnown = false)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, onlyIfKnown ? 1 : 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The X11 connection Qt uses, on the xcb platform only: the offscreen platform answers to the X11 interface
// too, without a connection. Null elsewhere (Wayland, offscreen).
inline xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace corvane
