// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <optional>

namespace corvane {

// Whether an XEmbed system tray runs on the X display `display` (as in $DISPLAY): the owner of the selection
// _NET_SYSTEM_TRAY_S<screen> of its default screen, as the freedesktop System Tray protocol names it. None when
// there is no such display to ask (a Wayland session without XWayland, or no display at all). Opens a connection
// of its own: for a report, without a GUI application.
std::optional<bool> xembedTrayPresent(const QByteArray& display);

} // namespace corvane
