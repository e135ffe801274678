// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusImage.h"

#include "LocaleFont.h"
#include "TabularText.h"
#include "model/MemoryMonitor.h"
#include "settings/Catalog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane {

namespace {

struct Group
{
    const LabelGroupText& text;
    double spacing; // caption to value
};

std::array<Group, 4> groupsOf(const MenuBarContent& content, const LabelMetrics& metrics)
{
    return {{
        {content.groups[0], metrics.usedSpacing},
        {content.groups[1], metrics.loadSpacing},
        {content.groups[2], metrics.loadSpacing},
        {content.groups[3], metrics.thermalSpacing},
    }};
}

std::optional<int> meterThermalStep(std::optional<ThermalState> state)
{
    if (!state) {
        return std::nullopt;
    }
    const int raw = static_cast<int>(*state);
    return raw >= 0 && raw <= 3 ? raw : -1;
}

} // namespace

double screenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 2.0;
}

MenuBarContent makeMenuBarContent(const MemoryMonitor& monitor, MenuBarSize size, const Locale& locale,
                                  const icu::Locale& numbers)
{
    MenuBarContent content;
    const MemoryStats stats = monitor.stats();
    // Every figure, the placeholders too, in the digits of one numbering system.
    const QString total = formatWholeGigabytes(stats.total, numbers);
    content.used = formatCompactMemory(stats.usedMemory(), numbers) + usedSeparator + total;
    constexpr std::uint64_t widestUsed = 95'348'147'815; // 88.8 GiB: "88.8GB"
    content.usedWidest = formatCompactMemory(widestUsed, numbers) + usedSeparator + total;
    const double cpu = monitor.cpuUsage();
    content.cpu = formatPercent(cpu, numbers);
    const auto gpu = monitor.gpuUsage();
    content.gpu = gpu ? formatPercent(*gpu, numbers) : missingValueText;
    content.loadWidest = formatPercent(1.0, numbers);
    const auto thermal = monitor.thermalState();
    content.thermal = thermalLabelKey(thermal);
    if (const auto& hottest = monitor.hottestSensor()) {
        content.temperature = formatTemperature(hottest->milliCelsius, numbers);
        content.sensor = hottest->name;
    }
    content.size = size;

    content.locale = locale;
    const auto word = [&](const QString& key) { return localizedString(key, locale); };
    content.groups = {{
        {word(QStringLiteral("使用中")), content.usedWidest, content.used},
        {word(QStringLiteral("CPU")), formatPercent(0.88, numbers), content.cpu},
        {word(QStringLiteral("GPU")), formatPercent(0.88, numbers), content.gpu},
        {word(QStringLiteral("温度")), word(QStringLiteral("正常")), word(content.thermal)},
    }};
    const auto fraction = [](double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; };
    content.meter.memory =
        stats.total > 0 ? fraction(static_cast<double>(stats.usedMemory()) / static_cast<double>(stats.total)) : 0;
    content.meter.cpu = fraction(cpu);
    if (gpu) {
        content.meter.gpu = fraction(*gpu);
    }
    content.meter.thermal = meterThermalStep(thermal);
    return content;
}

int outlineWidth(double scale)
{
    return std::max(1, static_cast<int>(std::lround(scale / 2)));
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

double labelWidth(const MenuBarContent& content, const TabularText& text)
{
    const LabelMetrics metrics = labelMetrics(content.size);
    double width = 0;
    for (const auto& group : groupsOf(content, metrics)) {
        width += text.width(group.text.caption) + group.spacing +
                 std::max(text.width(group.text.placeholder), text.width(group.text.value));
    }
    return width + 3 * metrics.groupSpacing;
}

// Redraws the glyphs drawn in `image` (their coverage is its alpha) in `ink`, over a ring in `ring` that reaches
// `width` pixels beyond them: the most coverage within that square neighbourhood, strengthened, so the ring is
// solid wherever a glyph is more than faintly there.
void outlineGlyphs(QImage& image, const QColor& ink, const QColor& ring, int width)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            coverage[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(qAlpha(line[x]));
        }
    }
    // The neighbourhood's maximum, across then down.
    std::vector<std::uint8_t> across(coverage.size());
    for (int y = 0; y < h; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            std::uint8_t most = 0;
            for (int i = std::max(0, x - width); i <= std::min(w - 1, x + width); ++i) {
                most = std::max(most, coverage[row + i]);
            }
            across[row + x] = most;
        }
    }
    // In whole numbers: this runs over every pixel at every redraw.
    constexpr int ringBoost = 3;
    const QRgb inkRgb = ink.rgb();
    const QRgb ringRgb = ring.rgb();
    const int inkAlpha = ink.alpha();
    const int ringAlpha = ring.alpha();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int most = 0;
            for (int j = std::max(0, y - width); j <= std::min(h - 1, y + width); ++j) {
                most = std::max(most, int{across[static_cast<std::size_t>(j) * w + x]});
            }
            if (most == 0) {
                line[x] = 0;
                continue;
            }
            // The glyph over its ring, premultiplied. A glyph's soft edge still gets a solid ring beside it: a
            // faint ring is what fails on a bar of the ink's own lightness.
            const int glyph = coverage[static_cast<std::size_t>(y) * w + x] * inkAlpha / 255;
            const int under = std::min(255, ringBoost * most) * ringAlpha / 255 * (255 - glyph) / 255;
            const auto channel = [glyph, under](int fromInk, int fromRing) {
                return (fromInk * glyph + fromRing * under + 127) / 255;
            };
            line[x] = qRgba(channel(qRed(inkRgb), qRed(ringRgb)), channel(qGreen(inkRgb), qGreen(ringRgb)),
                            channel(qBlue(inkRgb), qBlue(ringRgb)), glyph + under);
        }
    }
}

QImage renderLabel(const MenuBarContent& content, const LabelStyle& style, const TabularText& text)
{
    const LabelMetrics metrics = labelMetrics(content.size);
    const double scale = style.scale.value_or(screenScale());
    const double width = labelWidth(content, text);

    QImage image(static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(metrics.height * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return image;
    }
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // (Outlined, the glyphs are drawn as coverage first and coloured after.)
    painter.setPen(style.outline ? QColor(Qt::white) : style.color);
    // One row, every text centred vertically in the label's height.
    const QFontMetricsF& fm = text.metrics();
    const double baseline = (metrics.height - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    double x = 0;
    for (const auto& group : groupsOf(content, metrics)) {
        text.draw(painter, {x, baseline}, group.text.caption);
        x += text.width(group.text.caption) + group.spacing;
        // The placeholder holds the slot's room but is never drawn.
        text.draw(painter, {x, baseline}, group.text.value);
        x += std::max(text.width(group.text.placeholder), text.width(group.text.value)) + metrics.groupSpacing;
    }
    painter.end();
    if (style.outline) {
        outlineGlyphs(image, style.color, *style.outline, outlineWidth(scale));
        return image;
    }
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

double statusLabelWidth(const MenuBarContent& content, const QFont& font)
{
    return labelWidth(content, TabularText(font));
}

QImage renderStatusImage(const MenuBarContent& content, const LabelStyle& style)
{
    return renderLabel(content, style, TabularText(labelFont(content.size, content.locale, style.font)));
}

QImage renderStatusImage(const MemoryMonitor& monitor, const Locale& locale, MenuBarSize size, const LabelStyle& style)
{
    return renderStatusImage(makeMenuBarContent(monitor, size, locale), style);
}

QImage StatusLabelRenderer::render(const MenuBarContent& content, const LabelStyle& style)
{
    const QFont font = labelFont(content.size, content.locale, style.font);
    if (!m_text || m_text->font() != font) {
        m_text.emplace(font, TabularText::Keep::widths);
    }
    return renderLabel(content, style, *m_text);
}

namespace {

// A spacing of the label in whole spaces: a space is about 0.28 em in UI fonts. Any spacing there is becomes at
// least one space, since the host's font may have no side bearings to stand in for it.
QString spacesFor(double spacing, double fontSize)
{
    if (spacing <= 0) {
        return {};
    }
    const auto count = std::max<qsizetype>(1, std::lround(spacing / (0.28 * fontSize)));
    return {count, u' '};
}

// Padded with FIGURE SPACEs (as wide as a digit) to the length of its placeholder.
QString padded(const QString& value, const QString& placeholder)
{
    return value.size() >= placeholder.size() ? value : value + QString(placeholder.size() - value.size(), u'\u2007');
}

QString joined(const MenuBarContent& content, const std::array<QString, 4>& values)
{
    const LabelMetrics metrics = labelMetrics(content.size);
    const auto groups = groupsOf(content, metrics);
    const QString between = spacesFor(metrics.groupSpacing, metrics.fontSize);
    QString line;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) {
            line += between;
        }
        line += groups[i].text.caption + spacesFor(groups[i].spacing, metrics.fontSize) + values[i];
    }
    return line;
}

} // namespace

StatusLabelText statusLabelText(const MenuBarContent& content)
{
    // The longest thermal word of this language: only the guide needs it, so it isn't part of every content.
    QString thermalWidest;
    for (const ThermalState state :
         {ThermalState::nominal, ThermalState::fair, ThermalState::serious, ThermalState::critical}) {
        const QString text = localizedString(thermalLabelKey(state), content.locale);
        if (text.size() > thermalWidest.size()) {
            thermalWidest = text;
        }
    }
    const auto& g = content.groups;
    const auto widest = [](const QString& a, const QString& b) { return a.size() >= b.size() ? a : b; };
    return {
        joined(content, {padded(g[0].value, g[0].placeholder), padded(g[1].value, g[1].placeholder),
                         padded(g[2].value, g[2].placeholder), padded(g[3].value, g[3].placeholder)}),
        joined(content, {widest(g[0].placeholder, g[0].value), content.loadWidest, content.loadWidest,
                         widest(widest(g[3].placeholder, thermalWidest), g[3].value)}),
    };
}

QString hottestSensorText(const QString& temperature, const QString& sensor)
{
    if (temperature.isEmpty()) {
        return {};
    }
    return sensor.isEmpty() ? temperature : temperature + QStringLiteral(" (") + sensor + u')';
}

QString statusLabelToolTip(const MenuBarContent& content)
{
    QStringList groups;
    for (const auto& group : content.groups) {
        groups << group.caption + u' ' + group.value;
    }
    if (const QString hottest = hottestSensorText(content.temperature, content.sensor); !hottest.isEmpty()) {
        groups.back() += u' ' + hottest;
    }
    return groups.join(QStringLiteral(" \u00b7 "));
}

} // namespace corvane
