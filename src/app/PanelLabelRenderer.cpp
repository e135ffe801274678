// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelLabelRenderer.h"

#include "panel/PanelHost.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace corvane {

LabelInk labelInk(const QString& desktop, const QString& host, ColorScheme scheme, const QColor& paletteText)
{
    const auto on = [&desktop](QStringView name) { return desktop.contains(name, Qt::CaseInsensitive); };
    if (!drawsInUnknownColours(host)) {
        // GNOME's and Ubuntu's top bars are dark whatever the theme; Plasma's panels follow the palette.
        if (on(u"GNOME") || on(u"Unity") || on(u"ubuntu")) {
            return {Qt::white, std::nullopt};
        }
        if (on(u"KDE")) {
            QColor text = paletteText;
            text.setAlpha(255);
            return {text, std::nullopt};
        }
    }
    // The bar's colours are unknown: a light preference likely comes with a light bar, so the text takes the
    // dark side there; the outline keeps it readable on a bar of the other kind.
    if (scheme == ColorScheme::light) {
        return {Qt::black, QColor(Qt::white)};
    }
    return {Qt::white, QColor(Qt::black)};
}

LabelInk labelInk(const QString& host, ColorScheme scheme)
{
    return labelInk(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), host, scheme,
                    QGuiApplication::palette().color(QPalette::WindowText));
}

std::optional<PanelLabel> PanelLabelRenderer::update(const MenuBarContent& content, PanelRendering rendering,
                                                     const LabelInk& ink, double scale, std::optional<int> iconSize,
                                                     std::optional<int> largestIconSize)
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
                                        ink.color.name(QColor::HexArgb),
                                        ink.outline ? ink.outline->name(QColor::HexArgb) : QString(),
                                        QString::number(scale)}
                                .join(u'\x1f');
        if (renderingChanged || key != m_imageKey) {
            m_imageKey = key;
            // The panel picks the size it needs: the label at 1× and at the screen's scale.
            const auto style = [&ink](double at) {
                return LabelStyle{.scale = at, .color = ink.color, .font = {}, .outline = ink.outline};
            };
            label.images.push_back(m_labelRenderer.render(content, style(1.0)));
            if (scale > 1.0) {
                label.images.push_back(m_labelRenderer.render(content, style(scale)));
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
        const auto key = std::tuple(meterShape(content.meter, pixels), scale, largestIconSize);
        if (renderingChanged || key != m_meterKey) {
            m_meterKey = key;
            label.images = renderStatusMeters(content.meter, scale, largestIconSize);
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
