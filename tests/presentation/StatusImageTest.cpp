// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/StatusImage.h"

#include "model/Observation.h"
#include "presentation/TabularText.h"
#include "support/DigitSystems.h"
#include "support/MonitorHarness.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace corvane {
namespace {

using Property = MemoryMonitor::Property;
constexpr std::uint64_t GiB = 1ull << 30;

// A monitor whose readings the test sets: memory in use out of 16 GiB, CPU and GPU load, thermal state and the
// hottest sensor.
struct LabelMonitor
{
    test::MonitorHarness h;

    void set(std::uint64_t used, double cpu, std::optional<double> gpu, std::optional<ThermalState> thermal,
             std::optional<HottestSensor> hottest = std::nullopt)
    {
        // used = active here; the other figures make up the rest of the total.
        h.sources.memory = MemoryStats{16 * GiB, 16 * GiB - used, used, 0, 0, 0};
        // Two readings 1000 ticks apart, `cpu` of them busy.
        h.sources.cpu = CPUTicks{0, 0};
        h.sources.cores = std::vector<CPUTicks>{};
        h.sources.gpu = {gpu, std::nullopt, std::nullopt};
        h.sources.thermal = thermal;
        h.sources.hottest = std::move(hottest);
        h.cycle();
        h.sources.cpu = CPUTicks{static_cast<std::uint64_t>(cpu * 1000), 1000};
        h.cycle();
    }
};

const Locale ja = Locale::fromIdentifier("ja");
const Locale en = Locale::fromIdentifier("en");

double logicalWidth(const QImage& image)
{
    return image.width() / image.devicePixelRatio();
}

TEST(StatusImage, ContentFromTheMonitor)
{
    LabelMonitor m;
    m.set(13'250'000'000, 0.374, std::nullopt, ThermalState::serious);
    const MenuBarContent content = makeMenuBarContent(m.h.monitor, MenuBarSize::large, en, icu::Locale("en_US"));
    EXPECT_EQ(content.used, QString("12.3GB\u2009/\u200916GB"));
    EXPECT_EQ(content.usedWidest, QString("88.8GB\u2009/\u200916GB"));
    EXPECT_EQ(content.cpu, "37%");
    EXPECT_EQ(content.gpu, QString("\u2013")) << "no GPU reading";
    EXPECT_EQ(content.thermal, "高");
    EXPECT_EQ(content.meter.thermal, 2);
    EXPECT_EQ(content.temperature, "") << "no temperature read";
    EXPECT_EQ(content.size, MenuBarSize::large);

    // No sensor at all: "–" for the word and no thermal bar, as for a machine without a GPU.
    m.set(GiB, 0.1, std::nullopt, std::nullopt);
    const MenuBarContent bare = makeMenuBarContent(m.h.monitor, MenuBarSize::medium, en, icu::Locale("en_US"));
    EXPECT_EQ(bare.thermal, QString("\u2013"));
    EXPECT_EQ(bare.groups[3].value, QString("\u2013"));
    EXPECT_EQ(bare.groups[3].placeholder, "Normal") << "the slot keeps its room";
    EXPECT_FALSE(bare.meter.thermal);
    EXPECT_FALSE(bare.meter.gpu);

    m.set(900ull << 20, 0, 0.05, ThermalState::nominal);
    EXPECT_TRUE(
        makeMenuBarContent(m.h.monitor, MenuBarSize::medium, en, icu::Locale("en_US")).used.startsWith("900MB"));
    EXPECT_EQ(makeMenuBarContent(m.h.monitor, MenuBarSize::medium).gpu, "5%");
}

TEST(StatusImage, ReadsExactlyThePropertiesItShows)
{
    LabelMonitor m;
    m.set(GiB, 0.5, 0.1, ThermalState::fair);
    const auto tracked =
        withObservationTracking([&] { renderStatusImage(m.h.monitor, en, MenuBarSize::medium); }, nullptr, [] {});
    std::set<int> read;
    for (const auto& t : tracked) {
        read.insert(t.property);
    }
    EXPECT_EQ(read, (std::set<int>{static_cast<int>(Property::stats), static_cast<int>(Property::cpuUsage),
                                   static_cast<int>(Property::gpuUsage), static_cast<int>(Property::thermalState),
                                   static_cast<int>(Property::hottestSensor)}));
}

TEST(StatusImage, SizesHeightsAndScale)
{
    struct Case
    {
        MenuBarSize size;
        LabelMetrics metrics;
    };
    const Case cases[] = {
        {MenuBarSize::small, {11, 5, 1, 0, 1.5, 15}},
        {MenuBarSize::medium, {13, 6, 1, 0, 2, 18}},
        {MenuBarSize::large, {15, 7, 1, 0, 2.5, 21}},
    };
    LabelMonitor m;
    m.set(8 * GiB, 0.2, 0.3, ThermalState::nominal);
    for (const auto& c : cases) {
        const LabelMetrics metrics = labelMetrics(c.size);
        EXPECT_EQ(metrics.fontSize, c.metrics.fontSize);
        EXPECT_EQ(metrics.groupSpacing, c.metrics.groupSpacing);
        EXPECT_EQ(metrics.usedSpacing, c.metrics.usedSpacing);
        EXPECT_EQ(metrics.loadSpacing, 0) << "CPU and GPU touch their values";
        EXPECT_EQ(metrics.thermalSpacing, c.metrics.thermalSpacing);
        EXPECT_EQ(metrics.height, c.metrics.height);
        for (const double scale : {1.0, 1.5, 2.0, 3.0}) {
            const QImage image = renderStatusImage(m.h.monitor, en, c.size,
                                                   {.scale = scale, .color = Qt::black, .font = {}, .outline = {}});
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.devicePixelRatio(), scale);
            EXPECT_EQ(image.height(), static_cast<int>(std::ceil(c.metrics.height * scale)));
            EXPECT_GT(logicalWidth(image), 100);
        }
    }
    // Without a scale, the primary screen's.
    const QImage image = renderStatusImage(m.h.monitor, en, MenuBarSize::medium);
    EXPECT_EQ(image.devicePixelRatio(), QGuiApplication::primaryScreen()->devicePixelRatio());
}

TEST(StatusImage, TheRendererThatRemembersDrawsTheSameImages)
{
    // One renderer through changing readings, sizes, languages and scales, as the panel item uses it: each
    // image must equal a fresh rendering, so nothing it remembers leaks into a later label.
    struct Step
    {
        std::uint64_t used;
        double cpu;
        std::optional<double> gpu;
        MenuBarSize size;
        const char* language;
        double scale;
    };
    const Step steps[] = {
        {4 * GiB, 0.05, 0.1, MenuBarSize::medium, "en", 1.0},
        {4 * GiB, 0.07, 0.1, MenuBarSize::medium, "en", 1.0},
        {5 * GiB, 0.07, std::nullopt, MenuBarSize::medium, "en", 2.0},
        {5 * GiB, 0.99, 1.0, MenuBarSize::large, "en", 1.0},
        {5 * GiB, 0.99, 1.0, MenuBarSize::large, "ja", 1.0},
        {GiB / 3, 0.0, 0.0, MenuBarSize::small, "ar", 1.0},
        {GiB / 3, 0.0, 0.0, MenuBarSize::small, "en", 1.5},
        {4 * GiB, 0.05, 0.1, MenuBarSize::medium, "en", 1.0},
    };
    LabelMonitor m;
    StatusLabelRenderer renderer;
    for (const Step& step : steps) {
        m.set(step.used, step.cpu, step.gpu, ThermalState::fair);
        const Locale locale = Locale::fromIdentifier(step.language);
        const LabelStyle style{.scale = step.scale, .color = Qt::white, .font = {}, .outline = {}};
        EXPECT_EQ(renderer.render(makeMenuBarContent(m.h.monitor, step.size, locale), style),
                  renderStatusImage(m.h.monitor, locale, step.size, style))
            << step.language << ' ' << step.cpu << ' ' << step.scale;
    }
}

// The label as one line of text, for panels that draw text: the design's spacings in spaces, each value padded
// with FIGURE SPACEs to its placeholder, so the line keeps its length as the numbers change.
TEST(StatusLabelText, OneLineThatKeepsItsWidth)
{
    const QString thin = QStringLiteral("\u2009/\u2009");
    const QString fs = QStringLiteral("\u2007");
    const struct
    {
        std::uint64_t used;
        double cpu;
        std::optional<double> gpu;
        std::optional<ThermalState> thermal;
        MenuBarSize size;
        const char* language;
        QString expected;
    } cases[] = {
        {13'250'000'000, 0.374, std::nullopt, ThermalState::serious, MenuBarSize::medium, "en",
         "In use 12.3GB" + thin + "16GB  CPU37%  GPU\u2013" + fs + fs + "  Temperature High" + fs + fs},
        {900ull << 20, 0.05, 0.0, ThermalState::nominal, MenuBarSize::medium, "en",
         "In use 900MB" + thin + "16GB" + fs + "  CPU5%" + fs + "  GPU0%" + fs + "  Temperature Normal"},
        {5 * GiB, 1.0, 1.0, ThermalState::fair, MenuBarSize::large, "en",
         "In use 5.00GB" + thin + "16GB  CPU100%  GPU100%  Temperature Elevated"},
        {5 * GiB, 0.5, 0.25, ThermalState::fair, MenuBarSize::small, "ja",
         "使用中 5.00GB" + thin + "16GB  CPU50%  GPU25%  温度 やや高"},
        {5 * GiB, 0.5, 0.25, ThermalState::serious, MenuBarSize::small, "ja",
         "使用中 5.00GB" + thin + "16GB  CPU50%  GPU25%  温度 高" + fs},
        // No sensor: the dash, padded to the width of "Normal" like the GPU's.
        {5 * GiB, 0.5, std::nullopt, std::nullopt, MenuBarSize::medium, "en",
         "In use 5.00GB" + thin + "16GB  CPU50%  GPU\u2013" + fs + fs + "  Temperature \u2013" + fs + fs + fs + fs +
             fs},
    };
    LabelMonitor m;
    for (const auto& c : cases) {
        m.set(c.used, c.cpu, c.gpu, c.thermal);
        const Locale locale = Locale::fromIdentifier(c.language);
        const StatusLabelText text =
            statusLabelText(makeMenuBarContent(m.h.monitor, c.size, locale, icu::Locale("en_US")));
        EXPECT_EQ(text.label, c.expected) << text.label.toStdString();
        EXPECT_LE(text.label.size(), text.guide.size()) << "the guide is the widest the label gets";
    }

    // Every reading below 100 % gives a line of the same length; the guide stays as it is.
    std::set<qsizetype> lengths;
    std::set<QString> guides;
    for (const double load : {0.0, 0.05, 0.37, 0.994}) {
        for (const auto gpu : {std::optional<double>(), std::optional<double>(load)}) {
            m.set(static_cast<std::uint64_t>(load * 15 * GiB) + GiB / 2, load, gpu, ThermalState::nominal);
            const StatusLabelText text = statusLabelText(makeMenuBarContent(m.h.monitor, MenuBarSize::medium, en));
            lengths.insert(text.label.size());
            guides.insert(text.guide);
        }
    }
    EXPECT_EQ(lengths.size(), 1u);
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(*guides.begin(), "In use 88.8GB" + thin + "16GB  CPU100%  GPU100%  Temperature Elevated");
}

TEST(StatusLabelText, TheToolTipHoldsTheWholeLabelAndTheHottestSensor)
{
    const HottestSensor package{96500, "coretemp Package id 0"};
    const struct
    {
        std::optional<ThermalState> state;
        std::optional<HottestSensor> hottest;
        const char* language;
        const char* numbers;
        QString expected;
    } cases[] = {
        {ThermalState::critical, package, "de", "de_DE",
         "Belegt 12,3GB\u2009/\u200916GB \u00b7 CPU 37% \u00b7 GPU 5% \u00b7 Temperatur Kritisch 97 °C "
         "(coretemp Package id 0)"},
        {ThermalState::nominal, HottestSensor{41499, "acpitz"}, "en", "en_US",
         "In use 12.3GB\u2009/\u200916GB \u00b7 CPU 37% \u00b7 GPU 5% \u00b7 Temperature Normal 41°C (acpitz)"},
        {ThermalState::fair, HottestSensor{-500, "nvme Composite"}, "fr", "fr_FR",
         "Utilisée 12,3GB\u2009/\u200916GB \u00b7 CPU 37% \u00b7 GPU 5% \u00b7 Température Assez élevée -1\u202f°C "
         "(nvme Composite)"},
        // A sensor that gave nothing this time: the word alone.
        {ThermalState::critical, std::nullopt, "de", "de_DE",
         "Belegt 12,3GB\u2009/\u200916GB \u00b7 CPU 37% \u00b7 GPU 5% \u00b7 Temperatur Kritisch"},
        // No sensor at all: the dash, as for the GPU.
        {std::nullopt, std::nullopt, "en", "en_US",
         "In use 12.3GB\u2009/\u200916GB \u00b7 CPU 37% \u00b7 GPU 5% \u00b7 Temperature \u2013"},
        {ThermalState::nominal, HottestSensor{52000, "acpitz"}, "ja", "ar_EG",
         "使用中 ١٢٫٣GB\u2009/\u2009١٦GB \u00b7 CPU ٣٧% \u00b7 GPU ٥% \u00b7 温度 正常 ٥٢°م (acpitz)"},
    };
    LabelMonitor m;
    for (const auto& c : cases) {
        m.set(13'250'000'000, 0.374, 0.05, c.state, c.hottest);
        const MenuBarContent content = makeMenuBarContent(m.h.monitor, MenuBarSize::small,
                                                          Locale::fromIdentifier(c.language), icu::Locale(c.numbers));
        EXPECT_EQ(statusLabelToolTip(content), c.expected) << statusLabelToolTip(content).toStdString();
    }
}

// Every figure of the label, the room kept for it and its one-line forms in the digits of the regional format:
// never "١٫٧٥GB / 16GB CPU100%".
TEST(StatusImage, OneDigitSystemInTheWholeLabel)
{
    LabelMonitor m;
    // 1.75 GiB in use. (The sensor's name is the kernel's, digits and all: "x86_pkg_temp" is no number.)
    m.set(1'879'048'192, 1.0, 0.05, ThermalState::nominal, HottestSensor{52000, "acpitz"});
    const std::pair<const char*, char32_t> locales[] = {
        {"ar_EG", U'\u0660'}, {"fa_IR", U'\u06F0'}, {"bn_BD", U'\u09E6'}, {"my_MM", U'\u1040'}, {"en_US", U'0'}};
    for (const auto& [name, zero] : locales) {
        const MenuBarContent content = makeMenuBarContent(m.h.monitor, MenuBarSize::medium, en, icu::Locale(name));
        const StatusLabelText text = statusLabelText(content);
        const QString shown[] = {content.used,
                                 content.usedWidest,
                                 content.cpu,
                                 content.gpu,
                                 content.loadWidest,
                                 content.groups[1].placeholder,
                                 content.groups[2].placeholder,
                                 text.label,
                                 text.guide,
                                 statusLabelToolTip(content)};
        for (const QString& figure : shown) {
            EXPECT_EQ(test::digitSystems(figure), std::set<char32_t>{zero}) << name << ": " << figure.toStdString();
        }
        EXPECT_FALSE(renderStatusImage(content).isNull()) << name;
    }
    const MenuBarContent arabic = makeMenuBarContent(m.h.monitor, MenuBarSize::medium, en, icu::Locale("ar_EG"));
    EXPECT_EQ(arabic.used, QString("١٫٧٥GB\u2009/\u2009١٦GB"));
    EXPECT_EQ(arabic.cpu, "١٠٠%");
}

TEST(StatusImage, HalfPointRound)
{
    const std::pair<double, double> cases[] = {{0.0, 0.0},  {0.24, 0.0},  {0.25, 0.5},  {0.846, 1.0}, {1.25, 1.5},
                                               {1.73, 1.5}, {5.077, 5.0}, {6.923, 7.0}, {-0.25, -0.5}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(halfPointRound(value), expected) << value;
    }
}

TEST(StatusImage, SlotsKeepTheLabelSteady)
{
    LabelMonitor m;
    for (const auto size : allMenuBarSizes) {
        const LabelStyle style{.scale = 2.0, .color = Qt::black, .font = {}, .outline = {}};
        const auto widthWith = [&](double cpu, std::optional<double> gpu, std::optional<ThermalState> thermal,
                                   const Locale& locale) {
            m.set(4 * GiB, cpu, gpu, thermal);
            return logicalWidth(renderStatusImage(m.h.monitor, locale, size, style));
        };
        const double zero = widthWith(0.0, 0.0, ThermalState::nominal, ja);
        EXPECT_EQ(widthWith(0.88, 0.88, ThermalState::nominal, ja), zero) << "0% and 88% take the same room";
        EXPECT_EQ(widthWith(0.05, std::nullopt, ThermalState::nominal, ja), zero) << "\"–\" keeps the GPU slot";

        // 100% is one digit wider than its "88%" slot.
        const double digit = TabularText(labelFont(size, ja)).digitWidth();
        EXPECT_NEAR(widthWith(1.0, 0.0, ThermalState::nominal, ja) - zero, digit, 0.5 + 1e-9);

        // やや高 is wider than 正常, its slot's placeholder: the label grows.
        EXPECT_GT(widthWith(0.0, 0.0, ThermalState::fair, ja), zero + 1);
        // An unknown state shows "–", inside the 正常 slot.
        EXPECT_EQ(widthWith(0.0, 0.0, static_cast<ThermalState>(9), ja), zero);
        // So does no sensor at all.
        EXPECT_EQ(widthWith(0.0, 0.0, std::nullopt, ja), zero);
    }
}

TEST(StatusImage, OneColourWithAlphaOnly)
{
    LabelMonitor m;
    m.set(12 * GiB, 0.37, 0.05, ThermalState::critical);
    for (const QColor colour : {QColor(Qt::black), QColor(Qt::white), QColor(0x33, 0x99, 0xff)}) {
        const QImage image = renderStatusImage(m.h.monitor, ja, MenuBarSize::medium,
                                               {.scale = 2.0, .color = colour, .font = {}, .outline = {}});
        int opaque = 0;
        int transparent = 0;
        int other = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = qUnpremultiply(image.pixel(x, y));
                const int alpha = qAlpha(pixel);
                if (alpha == 0) {
                    ++transparent;
                    continue;
                }
                opaque += alpha == 255;
                // Within rounding of premultiplication, every drawn pixel is the one colour.
                if (std::abs(qRed(pixel) - colour.red()) > 2 + 255 / alpha ||
                    std::abs(qGreen(pixel) - colour.green()) > 2 + 255 / alpha ||
                    std::abs(qBlue(pixel) - colour.blue()) > 2 + 255 / alpha) {
                    ++other;
                }
            }
        }
        EXPECT_GT(opaque, 50) << "the texts are drawn";
        EXPECT_GT(transparent, opaque) << "the background stays transparent";
        EXPECT_EQ(other, 0) << colour.name().toStdString();
    }
}

// WCAG's relative luminance of an sRGB colour, and the contrast ratio of two.
double luminance(QRgb rgb)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// What a label image shows on a bar of one colour: the median luminance of the glyphs' cores (pixels the
// glyphs cover almost fully) and of what surrounds them (pixels no glyph touches, within the outline's width of
// one), as composed on the bar.
struct OnBar
{
    double core;
    double around;
};

OnBar composedOn(const QImage& image, const QImage& coverage, QRgb bar, int reach)
{
    std::vector<double> core;
    std::vector<double> around;
    const auto composed = [&](int x, int y) {
        const QRgb p = image.pixel(x, y); // premultiplied
        const int a = qAlpha(p);
        const auto over = [a](int top, int bottom) { return top + bottom * (255 - a) / 255; };
        return qRgb(over(qRed(p), qRed(bar)), over(qGreen(p), qGreen(bar)), over(qBlue(p), qBlue(bar)));
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int covered = qAlpha(coverage.pixel(x, y));
            if (covered >= 230) {
                core.push_back(luminance(composed(x, y)));
                continue;
            }
            if (covered > 0) {
                continue; // a glyph's soft edge
            }
            bool near = false;
            for (int j = std::max(0, y - reach); j <= std::min(image.height() - 1, y + reach) && !near; ++j) {
                for (int i = std::max(0, x - reach); i <= std::min(image.width() - 1, x + reach) && !near; ++i) {
                    near = qAlpha(coverage.pixel(i, j)) > 0;
                }
            }
            if (near) {
                around.push_back(luminance(composed(x, y)));
            }
        }
    }
    const auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    return {median(core), median(around)};
}

// The label image where the bar's colours are unknown (waybar's style sheet is the user's) must read on light
// and dark bars alike: measured on the image composed on each bar, the glyphs against what surrounds them, and
// the label against the bar (through the glyphs or their outline), each at least WCAG's 4.5:1 for text.
// A label in one colour fails on one kind of bar or the other.
TEST(StatusImage, TheOutlinedLabelReadsOnAnyBar)
{
    // waybar's default style: `#tray` #2980b9; its window rgba(43, 48, 59, 0.5), here over a black desktop.
    const std::pair<const char*, QRgb> bars[] = {
        {"black", qRgb(0, 0, 0)},
        {"#1b1b1b", qRgb(0x1b, 0x1b, 0x1b)},
        {"waybar #tray", qRgb(41, 128, 185)},
        {"waybar window", qRgb(22, 24, 30)},
        {"white", qRgb(255, 255, 255)},
    };
    struct Ink
    {
        const char* name;
        QColor color;
        std::optional<QColor> outline;
        bool readsEverywhere;
    };
    const Ink inks[] = {
        {"black (Qt's default palette)", Qt::black, std::nullopt, false},
        {"white", Qt::white, std::nullopt, false},
        {"white, black outline", Qt::white, QColor(Qt::black), true},
        {"black, white outline", Qt::black, QColor(Qt::white), true},
    };
    LabelMonitor m;
    m.set(12 * GiB, 0.37, 0.05, ThermalState::nominal);
    for (const Locale& locale : {en, ja}) {
        for (const double scale : {1.0, 2.0}) {
            const MenuBarContent content = makeMenuBarContent(m.h.monitor, MenuBarSize::medium, locale);
            const QImage coverage =
                renderStatusImage(content, {.scale = scale, .color = Qt::white, .font = {}, .outline = {}});
            for (const Ink& ink : inks) {
                const QImage image = renderStatusImage(
                    content, {.scale = scale, .color = ink.color, .font = {}, .outline = ink.outline});
                ASSERT_EQ(image.size(), coverage.size()) << "the outline keeps the label's size";
                std::string table;
                bool readsOnAll = true;
                for (const auto& [barName, bar] : bars) {
                    const OnBar on = composedOn(image, coverage, bar, outlineWidth(scale));
                    const double glyphs = contrast(on.core, on.around);
                    const double label =
                        std::max(contrast(on.core, luminance(bar)), contrast(on.around, luminance(bar)));
                    readsOnAll = readsOnAll && glyphs >= 4.5 && label >= 4.5;
                    table += std::string("  ") + barName + ": glyph/around " + std::to_string(glyphs).substr(0, 5) +
                             ", glyph/bar " + std::to_string(contrast(on.core, luminance(bar))).substr(0, 5) +
                             ", around/bar " + std::to_string(contrast(on.around, luminance(bar))).substr(0, 5) + "\n";
                }
                EXPECT_EQ(readsOnAll, ink.readsEverywhere) << ink.name << '\n' << table;
                if (qEnvironmentVariableIsSet("CORVANE_PRINT_CONTRAST")) {
                    std::printf("%s, %s, scale %g:\n%s", ink.name, qPrintable(locale.identifier()), scale,
                                table.c_str());
                }
            }
        }
    }
}

// The outline is a ring of about one device pixel: nothing is drawn farther from the glyphs.
TEST(StatusImage, TheOutlineHugsTheGlyphs)
{
    LabelMonitor m;
    m.set(3 * GiB, 1.0, std::nullopt, ThermalState::critical);
    for (const double scale : {1.0, 1.5, 2.0, 3.0}) {
        const MenuBarContent content = makeMenuBarContent(m.h.monitor, MenuBarSize::small, ja);
        const QImage coverage =
            renderStatusImage(content, {.scale = scale, .color = Qt::white, .font = {}, .outline = {}});
        const QImage image =
            renderStatusImage(content, {.scale = scale, .color = Qt::white, .font = {}, .outline = QColor(Qt::black)});
        const int reach = outlineWidth(scale);
        EXPECT_EQ(reach, scale < 3 ? 1 : 2);
        int ring = 0;
        int solidRing = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                int nearest = reach + 1; // Chebyshev distance to a covered pixel, up to reach + 1
                for (int j = std::max(0, y - reach); j <= std::min(image.height() - 1, y + reach); ++j) {
                    for (int i = std::max(0, x - reach); i <= std::min(image.width() - 1, x + reach); ++i) {
                        if (qAlpha(coverage.pixel(i, j)) > 0) {
                            nearest = std::min(nearest, std::max(std::abs(i - x), std::abs(j - y)));
                        }
                    }
                }
                const int alpha = qAlpha(image.pixel(x, y));
                if (nearest > reach) {
                    ASSERT_EQ(alpha, 0) << "at " << x << ',' << y << " scale " << scale;
                } else if (nearest > 0) {
                    ++ring;
                    solidRing += alpha == 255;
                    EXPECT_EQ(qRed(image.pixel(x, y)), 0) << "the ring is black";
                }
            }
        }
        // The ring follows coverage; where a glyph covers its neighbour fully, the ring is solid.
        EXPECT_GT(solidRing, ring / 3) << scale;
    }
}

TEST(StatusImage, TheInterfaceLanguageChangesTheWordsNotTheNumbers)
{
    LabelMonitor m;
    m.set(13'250'000'000, 0.37, 0.05, ThermalState::nominal);
    const icu::Locale german("de_DE");
    const MenuBarContent content = makeMenuBarContent(m.h.monitor, MenuBarSize::medium, ja, german);
    EXPECT_EQ(content.used, QString("12,3GB\u2009/\u200916GB")) << "the regional format writes the numbers";
    const QFont font = labelFont(MenuBarSize::medium);
    EXPECT_NE(statusLabelWidth(content, font),
              statusLabelWidth(
                  makeMenuBarContent(m.h.monitor, MenuBarSize::medium, Locale::fromIdentifier("de"), german), font));
    // Japanese texts get a font that has Japanese glyphs, not a mismatched fallback.
    // (Every CJK family has every CJK glyph, but draws some in its own region's forms: the variant matters.)
    const std::pair<const char*, const char*> variants[] = {
        {"ja", " JP"}, {"ko", " KR"}, {"zh-Hans", " SC"}, {"zh-Hant", " TC"}, {"zh-HK", " HK"}};
    for (const auto& [language, suffix] : variants) {
        const QFont font = labelFont(MenuBarSize::medium, Locale::fromIdentifier(language));
        EXPECT_TRUE(QFontInfo(font).family().endsWith(suffix))
            << language << ": " << QFontInfo(font).family().toStdString();
    }
    EXPECT_EQ(QFontInfo(labelFont(MenuBarSize::medium, Locale::fromIdentifier("de"))).family(),
              QFontInfo(labelFont(MenuBarSize::medium)).family());
}

} // namespace
} // namespace corvane
