// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGuiApplication>
#include <xcb/xcb.h>

namespace corvane {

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
