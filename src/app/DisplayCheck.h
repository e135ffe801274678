// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace corvane {

// How the check reaches the outside world; tests hand in their own.
struct DisplayProbes
{
    // Whether an X display opens: the name as in DISPLAY.
    std::function<bool(const QString& display)> x11Opens;
    // Whether the path is a listening socket's file (a Wayland compositor's).
    std::function<bool(const QString& path)> isSocket;
};

// The X11 connection attempt and the socket lookup as they happen on this machine. An X11 connection that opened
// is held until the probes are destroyed: keep them until the GUI application is built.
DisplayProbes systemDisplayProbes();

// Whether the platform Qt is about to start on can reach a display: Qt aborts the whole process when no platform
// plugin starts, so this is asked before the GUI application is built. The platform is the one Qt would pick from
// the command line (`-platform`), QT_QPA_PLATFORM, or its own default order (X11 when DISPLAY is set, Wayland when
// WAYLAND_DISPLAY is or the session is Wayland's). Platforms that need no display (offscreen, vnc...) pass.
// Empty when a display can be reached; otherwise what is missing, in a few words ("DISPLAY is not set").
std::optional<QString> missingDisplay(const QStringList& arguments, const QProcessEnvironment& environment,
                                      const DisplayProbes& probes);

// Whether the program should run on X11 (XWayland) where Qt would pick Wayland: on GNOME's Wayland session, where
// no protocol lets a Wayland window open at the panel item, nor keep it out of Alt-Tab and the overview, and
// XWayland does both. Only when the user named no platform (`-platform`, QT_QPA_PLATFORM) and DISPLAY is set;
// whether that display opens is the caller's to check.
[[nodiscard]] bool prefersXWayland(const QStringList& arguments, const QProcessEnvironment& environment);

} // namespace corvane
