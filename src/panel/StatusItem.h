// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PanelLabel.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

// The program's item on the panel: it shows the label image and reports clicks. Whatever the desktop hosts it
// with (a StatusNotifierItem, an XApp status icon or an XEmbed tray icon) is hidden behind this.
class StatusItem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The label, as the rendering it names.
    virtual void setLabel(const PanelLabel& label) = 0;
    // The rendering the panel that hosts the item now draws best, as far as the item can tell.
    [[nodiscard]] virtual PanelRendering hostRendering() const { return PanelRendering::meter; }
    // The size, in logical pixels, at which that panel draws a square icon, where the item knows it.
    [[nodiscard]] virtual std::optional<int> hostIconSize() const { return std::nullopt; }
    // The program the panel that hosts the item runs as ("waybar", "plasmashell"…), where the item knows it.
    [[nodiscard]] virtual QString hostProgram() const { return {}; }
    // Whether the points of activated() and menuRequested() are in logical pixels already (the XApp applets
    // divide by their scale) rather than in the host's device pixels.
    [[nodiscard]] virtual bool givesLogicalPoints() const { return false; }
    // The popup's entries (Settings…, Quit), as titled now: published for automation and accessibility tools.
    virtual void setEntryTitles(const QStringList& titles) { (void)titles; }

signals:
    // A click: where the host says it happened (global coordinates), or nowhere in particular.
    void activated(std::optional<QPoint> at);
    // hostRendering() changed: another panel took over, or the item fell back to the tray.
    void hostRenderingChanged();
    // Entry `index` of the titles given to setEntryTitles was chosen from a menu the panel shows.
    void entryTriggered(int index);
    // The panel shows the item's menu (a click on the item, where the panel answers a click so).
    void menuShown();
    // The panel asks the program to show the item's menu itself, at a point as activated() gives them: the XApp
    // applets draw no menu for an item.
    void menuRequested(std::optional<QPoint> at);
    // The panel handed over a token for bringing a window to the front (xdg-activation, on Wayland), just
    // before the click it belongs to.
    void activationTokenProvided(const QString& token);
};

} // namespace corvane
