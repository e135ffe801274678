// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace corvane {

// Brings a shown top-level window to the front with the keyboard focus, as far as the windowing system lets a
// program do so when the click that asked for it went to the panel, not to the program.
// - X11: asks the window manager with _NET_ACTIVE_WINDOW as a direct user action (source 2), which window
//   managers with focus-stealing prevention (xfwm4, Mutter, KWin) honour where Qt's own request, stamped with
//   the time of the program's last X event, may be refused.
// - Wayland: with `activationToken` (xdg-activation, handed over by the panel) where there is one, otherwise
//   Qt's own request.
void bringToFront(QWidget* window, const QString& activationToken = {});

struct LaunchContext;

// Brings `window`, shown in answer to a launch (a second start), to the front with what the launcher handed
// over, and ends the launcher's X11 startup notification, as the program that answers a launch must: otherwise
// the launcher keeps showing a busy pointer until it gives up.
void answerLaunch(QWidget* window, const LaunchContext& launch);

// The startup notification message that ends the launch `startupId` (the value quoted, as the protocol allows
// any text there).
QByteArray startupRemoveMessage(const QString& startupId);

} // namespace corvane
