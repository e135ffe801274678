// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace corvane {

// A screen as a layer surface is placed on it, in the compositor's logical pixels (Qt's on Wayland).
struct LayerScreen
{
    QRect geometry;
    QRect available; // less the room panels keep, where that is known (else the same as geometry)
    int scale = 1;   // the output's integer scale
};

// What the host's click point means.
enum class HostPoint
{
    screen,     // a point on the screen, in logical pixels (KDE Plasma, and X11-style hosts)
    insideItem, // offsets inside the tray item: its place on the screen is unknown (waybar)
};

// Everything the placement of the popup's layer surface depends on.
struct LayerRequest
{
    std::optional<QPoint> click; // as the host gave it; none when it gave none
    HostPoint meaning = HostPoint::screen;
    std::optional<QPoint> pointer; // where the pointer is, where known (logical pixels)
    QList<LayerScreen> screens;    // the first one is the primary screen
    QSize popup;                   // logical pixels
    // Whether the compositor keeps a layer surface with no exclusive zone clear of the panels' room by itself:
    // wlroots compositors do for bars that are layer surfaces (waybar); KWin lays it over Plasma's panels, so
    // the margin must step over the panel.
    bool compositorKeepsClear = true;
};

// Where it goes: on which screen (an index into the request's screens), stuck to which edges, how far from
// them, and the scale of its buffer.
struct LayerPlacement
{
    qsizetype screen = 0;
    Qt::Edges anchors;
    QMargins margins;
    int bufferScale = 1;
};

// How deep a panel is taken to be where nothing says: a click within this many pixels of the top or bottom edge
// is on a horizontal panel, even when a side edge is nearer (a tray in a corner).
inline constexpr int kPanelDepthGuess = 64;

// The popup opens on the panel's edge at the click: the panel's edge is the edge whose reserved room holds the
// click, else the nearest edge (top and bottom first, within kPanelDepthGuess). It is centred on the click's x
// (or y, on a side panel) and kept on the screen, clear of the panel: through the margin where the compositor
// doesn't keep it clear, by the panel's room where that is known, else by the click's depth into the screen.
// With no usable point (none, (0, 0), or a point on no screen), it opens at the pointer where known, else at
// the panel's end (the right end of the edge with the most reserved room, or of the top). A point inside the
// item (waybar) says nothing of the item's place: the popup then opens under the top edge at its right end,
// where waybar's default configuration keeps the tray, on the pointer's screen or the primary one.
[[nodiscard]] LayerPlacement layerPlacement(const LayerRequest& request);

} // namespace corvane
