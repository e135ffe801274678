// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

// How the item shows the label, chosen for what its panel can draw.
enum class PanelRendering
{
    image, // the label as one wide image (waybar, newer GNOME AppIndicator extensions)
    text,  // the label as text beside a square meter icon (GNOME Shell, MATE, Ayatana indicator hosts)
    meter, // a square meter icon alone, the label in its tooltip (KDE Plasma, XFCE, LXQt, the XEmbed tray)
};

} // namespace corvane
