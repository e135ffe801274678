// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

namespace corvane {

// Who every window of the program is, for window lists, Alt-Tab and docks, which match a window to its desktop
// file: the desktop file's name (Wayland's app id), X11's WM_CLASS with that name as its class (Qt would write
// the program's name), and the program's icon (X11's _NET_WM_ICON). Made before the first window, kept while
// windows may appear.
class WindowIdentity : public QObject
{
    Q_OBJECT

public:
    explicit WindowIdentity(QObject* parent = nullptr);

    static inline const QString desktopFileName = QStringLiteral("org.corvane.Corvane");

    // The program's icon (data/icons/org.corvane.Corvane.svg, built in), at the sizes window lists use, each drawn
    // when a window asks for it.
    static QIcon programIcon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace corvane
