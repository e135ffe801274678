#include "StatusImage.h"

#include "LocaleFont.h"
#include "TabularText.h"
#include "model/MemoryMonitor.h"
#include "settings/Catalog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <array>
#include <cmath>

namespace corvane {

namespace {

struct Group
{
    QString label;
    double spacing; // label to value
    QString placeholder;
    QString value;
};

std::array<Group, 4> groupsOf(const MenuBarContent& content, const Locale& locale, const LabelMetrics& metrics)
{
    return {{
        {localizedString(QStringLiteral("使用中"), locale), metrics.usedSpacing, content.usedWidest, content.used},
        {localizedString(QStringLiteral("CPU"), locale), metrics.loadSpacing, QStringLiteral("88%"), content.cpu},
        {localizedString(QStringLiteral("GPU"), locale), metrics.loadSpacing, QStringLiteral("88%"), content.gpu},
        {localizedString(QStringLiteral("温度"), locale), metrics.thermalSpacing,
         localizedString(QStringLiteral("正常"), locale), localizedString(content.thermal, locale)},
    }};
}

} // namespace

double screenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 2.0;
}

MenuBarContent makeMenuBarContent(const MemoryMonitor& monitor, MenuBarSize size, const icu::Locale& numbers)
{
    MenuBarContent content;
    const QString total = formatWholeGigabytes(monitor.stats().total);
    content.used = formatCompactMemory(monitor.stats().usedMemory(), numbers) + usedSeparator + total;
    content.usedWidest = QStringLiteral("88.8GB") + usedSeparator + total;
    content.cpu = formatPercent(monitor.cpuUsage());
    const auto gpu = monitor.gpuUsage();
    content.gpu = gpu ? formatPercent(*gpu) : missingValueText;
    content.thermal = thermalLabelKey(monitor.thermalState());
    content.size = size;
    return content;
}

double halfPointRound(double value)
{
    return std::round(2.0 * value) / 2.0;
}

LabelMetrics labelMetrics(MenuBarSize size)
{
    const double fontSize = size == MenuBarSize::small ? 11 : size == MenuBarSize::large ? 15 : 13;
    const double scale = fontSize / 13.0;
    return {fontSize,
            halfPointRound(6 * scale),
            halfPointRound(1 * scale),
            halfPointRound(0 * scale),
            halfPointRound(2 * scale),
            halfPointRound(18 * scale)};
}

QFont labelFont(MenuBarSize size, const Locale& locale, const std::optional<QFont>& base)
{
    QFont font = fontForLocale(base.value_or(QGuiApplication::font()), locale);
    font.setPixelSize(static_cast<int>(labelMetrics(size).fontSize));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    // Grey antialiasing: colour fringes would break the one-colour mask.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

namespace {

double labelWidth(const MenuBarContent& content, const Locale& locale, const TabularText& text)
{
    const LabelMetrics metrics = labelMetrics(content.size);
    double width = 0;
    for (const auto& group : groupsOf(content, locale, metrics)) {
        width +=
            text.width(group.label) + group.spacing + std::max(text.width(group.placeholder), text.width(group.value));
    }
    return width + 3 * metrics.groupSpacing;
}

QImage renderLabel(const MemoryMonitor& monitor, const Locale& locale, MenuBarSize size, const LabelStyle& style,
                   const TabularText& text)
{
    const MenuBarContent content = makeMenuBarContent(monitor, size);
    const LabelMetrics metrics = labelMetrics(size);
    const double scale = style.scale.value_or(screenScale());
    const double width = labelWidth(content, locale, text);

    QImage image(static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(metrics.height * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return image;
    }
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(style.color);
    // One row, every text centred vertically in the label's height.
    const QFontMetricsF& fm = text.metrics();
    const double baseline = (metrics.height - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    double x = 0;
    for (const auto& group : groupsOf(content, locale, metrics)) {
        text.draw(painter, {x, baseline}, group.label);
        x += text.width(group.label) + group.spacing;
        // The placeholder holds the slot's room but is never drawn.
        text.draw(painter, {x, baseline}, group.value);
        x += std::max(text.width(group.placeholder), text.width(group.value)) + metrics.groupSpacing;
    }
    painter.end();
    // Antialiasing blends the one colour with transparency only; make sure no other colour remains.
    if (style.color.alpha() == 255) {
        const QRgb rgb = style.color.rgb();
        std::array<QRgb, 256> byAlpha{};
        for (int alpha = 0; alpha < 256; ++alpha) {
            byAlpha[alpha] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha));
        }
        const int width = image.width();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int i = 0; i < width; ++i) {
                line[i] = byAlpha[qAlpha(line[i])];
            }
        }
    }
    return image;
}

} // namespace

double statusLabelWidth(const MenuBarContent& content, const Locale& locale, const QFont& font)
{
    return labelWidth(content, locale, TabularText(font));
}

QImage renderStatusImage(const MemoryMonitor& monitor, const Locale& locale, MenuBarSize size, const LabelStyle& style)
{
    return renderLabel(monitor, locale, size, style, TabularText(labelFont(size, locale, style.font)));
}

QImage StatusLabelRenderer::render(const MemoryMonitor& monitor, const Locale& locale, MenuBarSize size,
                                   const LabelStyle& style)
{
    const QFont font = labelFont(size, locale, style.font);
    if (!m_text || m_text->font() != font) {
        m_text.emplace(font, TabularText::Keep::widths);
    }
    return renderLabel(monitor, locale, size, style, *m_text);
}

} // namespace corvane
