// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LayerPlacement.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

namespace corvane {

// The room one panel keeps: at which edge of which screen (its geometry), how deep.
struct PanelRoom
{
    QRect screen;
    Qt::Edge edge = Qt::BottomEdge;
    int thickness = 0;
};

// What the script below prints: a line a panel, "location thickness x y width height" (location top, bottom,
// left or right; the screen's geometry). Lines that say anything else are skipped.
[[nodiscard]] QList<PanelRoom> parsePlasmaPanels(const QString& text);

// The screens less the room those panels keep (at most half a screen each); panels on screens that aren't
// there count for nothing.
void reservePanelRoom(QList<LayerScreen>& screens, const QList<PanelRoom>& panels);

// Where Plasma's panels are and how thick, as Plasma's shell tells through its desktop scripting on the session
// bus (org.kde.plasmashell, evaluateScript): KWin lays layer surfaces over its panels, and Qt on Wayland knows
// nothing of the room panels keep. Asked without waiting; until an answer comes (or without Plasma), no panel
// is known.
class PlasmaPanels : public QObject
{
    Q_OBJECT

public:
    explicit PlasmaPanels(QDBusConnection bus, QObject* parent = nullptr);

    // Asks again (panels move, screens come and go); the answer replaces what was known.
    void refresh();
    [[nodiscard]] const QList<PanelRoom>& panels() const { return m_panels; }

signals:
    void panelsChanged();

private:
    QDBusConnection m_bus;
    QList<PanelRoom> m_panels;
};

} // namespace corvane
