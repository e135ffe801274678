// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/ColorSchemePortal.h"
#include "panel/PanelLabel.h"
#include "presentation/StatusImage.h"
#include "presentation/StatusMeter.h"

#include <QColor>
#include <optional>
#include <tuple>

namespace corvane {

// The colours the label image is drawn in: the panel's text colour where the panel's colours are known, else
// text with an outline of the opposite lightness, which reads on a light bar and on a dark one.
struct LabelInk
{
    QColor color;
    std::optional<QColor> outline;
};

// For a session on `desktop` (XDG_CURRENT_DESKTOP), a panel run by `host`, the desktop's light or dark
// preference, and the palette's text colour.
[[nodiscard]] LabelInk labelInk(const QString& desktop, const QString& host, ColorScheme scheme,
                                const QColor& paletteText);
// The same for this session.
[[nodiscard]] LabelInk labelInk(const QString& host, ColorScheme scheme);

// Turns the label's content into what the panel item shows, in the rendering its panel draws best, and draws
// only what changed: the label image when its texts (or colour, or scale) change, the meter when a bar moves
// by a pixel at the largest size drawn, the text when the text changes.
class PanelLabelRenderer
{
public:
    // The item's new label, or nothing when it would show the same as before. `iconSize`: the size the panel
    // draws the meter at, where known; a bar moving by a pixel at that size (at `scale`), or else at the
    // largest size drawn, redraws the meter. `largestIconSize`: the largest meter worth drawing for that panel.
    std::optional<PanelLabel> update(const MenuBarContent& content, PanelRendering rendering, const LabelInk& ink,
                                     double scale, std::optional<int> iconSize = std::nullopt,
                                     std::optional<int> largestIconSize = std::nullopt);
    // Draw everything anew at the next update (a new item has nothing to show yet).
    void invalidate() { m_shown.reset(); }

private:
    std::optional<PanelLabel> m_shown;
    QString m_imageKey; // what the label image shows: texts, size, language, colours, scale
    std::optional<std::tuple<MeterShape, double, std::optional<int>>> m_meterKey;
    StatusLabelRenderer m_labelRenderer;
};

} // namespace corvane
