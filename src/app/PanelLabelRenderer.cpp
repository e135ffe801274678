// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelLabelRenderer.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace corvane {

QColor labelColor()
{
    // GNOME's and Ubuntu's top bars are dark whatever the theme; elsewhere the panel follows the palette.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(u"GNOME", Qt::CaseInsensitive) || desktop.contains(u"Unity", Qt::CaseInsensitive) ||
        desktop.contains(u"ubuntu", Qt::CaseInsensitive)) {
        return Qt::white;
    }
    QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    text.setAlpha(255);
    return text;
}

std::optional<PanelLabel> PanelLabelRenderer::update(const MenuBarContent& content, PanelRendering rendering,
                                                     const QColor& colour, double scale, std::optional<int> iconSize)
{
    PanelLabel label;
    label.rendering = rendering;
    label.toolTip = statusLabelToolTip(content);
    const bool renderingChanged = !m_shown || m_shown->rendering != rendering;
    if (rendering == PanelRendering::image) {
        // Most readings change digits the label doesn't show (1.2 % and 1.4 % are both "1%"). The temperature is
        // in the tooltip only: a degree more redraws nothing, it only gives a new tooltip.
        const QString key = QStringList{content.used,
                                        content.cpu,
                                        content.gpu,
                                        content.thermal,
                                        rawValue(content.size),
                                        content.locale.identifier(),
                                        colour.name(QColor::HexArgb),
                                        QString::number(scale)}
                                .join(u'\x1f');
        if (renderingChanged || key != m_imageKey) {
            m_imageKey = key;
            // The panel picks the size it needs: the label at 1× and at the screen's scale.
            label.images.push_back(m_labelRenderer.render(content, {.scale = 1.0, .color = colour, .font = {}}));
            if (scale > 1.0) {
                label.images.push_back(m_labelRenderer.render(content, {.scale = scale, .color = colour, .font = {}}));
            }
        } else {
            label.images = m_shown->images;
        }
    } else {
        if (rendering == PanelRendering::text) {
            const StatusLabelText text = statusLabelText(content);
            label.text = text.label;
            label.guide = text.guide;
        }
        const int pixels =
            iconSize ? static_cast<int>(std::lround(*iconSize * std::max(1.0, scale))) : largestMeterPixels(scale);
        const auto key = std::pair(meterShape(content.meter, pixels), scale);
        if (renderingChanged || key != m_meterKey) {
            m_meterKey = key;
            label.images = renderStatusMeters(content.meter, scale);
        } else {
            label.images = m_shown->images;
        }
    }
    if (!renderingChanged && label.toolTip == m_shown->toolTip && label.text == m_shown->text &&
        label.guide == m_shown->guide && label.images.size() == m_shown->images.size() &&
        std::equal(label.images.begin(), label.images.end(), m_shown->images.begin(),
                   [](const QImage& a, const QImage& b) { return a.cacheKey() == b.cacheKey(); })) {
        return std::nullopt;
    }
    m_shown = label;
    return label;
}

} // namespace corvane
