// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/StatusMeter.h"

#include <QColor>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// The meter as a panel shows it: drawn over the panel's colour.
QImage onPanel(const QImage& meter, QColor panel)
{
    QImage shown(meter.size(), QImage::Format_ARGB32);
    shown.fill(panel);
    QPainter painter(&shown);
    painter.drawImage(QRect(QPoint(0, 0), meter.size()), meter);
    return shown;
}

double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// WCAG's contrast ratio: 3 is what large text and graphics need to read.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel at the bottom of bar `bar` (0 memory … 3 thermal), and in the gap to its left.
struct Probe
{
    QRgb bar;
    QRgb gap;
    QRgb outside; // a corner, where the panel shows through the rounded tile
};
Probe probe(const QImage& shown, int bar)
{
    const int pixels = shown.width();
    const int y = pixels - 1 - std::max(1, static_cast<int>(std::lround(pixels / 16.0)));
    const int margin = std::max(1, static_cast<int>(std::lround(pixels / 16.0)));
    const int barWidth = std::max(1, (pixels - 5 * margin) / 4);
    const int left = (pixels - (4 * barWidth + 3 * margin) + 1) / 2;
    const int x = left + bar * (barWidth + margin);
    return {shown.pixel(x, y), shown.pixel(x - 1, y), shown.pixel(0, 0)};
}

TEST(StatusMeter, EverySizeAPanelAsksFor)
{
    const MeterLevels levels{0.5, 0.3, 0.1, 1};
    const std::vector<QImage> plain = renderStatusMeters(levels, 1.0);
    ASSERT_EQ(plain.size(), meterIconSizes.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].size(), QSize(meterIconSizes[i], meterIconSizes[i]));
    }
    // HiDPI: the sizes at the screen's scale too, each once, smallest first, the largest last.
    const std::vector<QImage> doubled = renderStatusMeters(levels, 2.0);
    std::vector<int> widths;
    for (const QImage& image : doubled) {
        widths.push_back(image.width());
    }
    EXPECT_EQ(widths, (std::vector<int>{16, 22, 24, 32, 44, 48, 64, 96, 128}));
    EXPECT_EQ(widths.back(), largestMeterPixels(2.0));
    EXPECT_EQ(renderStatusMeters(levels, 1.5).back().width(), 96);

    // Up to a largest size (at the scale), the smallest always.
    struct Case
    {
        double scale;
        int largest;
        std::vector<int> widths;
    };
    for (const Case& c : {Case{1.0, 32, {16, 22, 24, 32}}, Case{2.0, 32, {16, 22, 24, 32, 44, 48, 64}},
                          Case{1.0, 20, {16}}, Case{1.0, 8, {16}}}) {
        std::vector<int> drawn;
        for (const QImage& image : renderStatusMeters(levels, c.scale, c.largest)) {
            drawn.push_back(image.width());
        }
        EXPECT_EQ(drawn, c.widths) << c.scale << " " << c.largest;
    }
}

TEST(StatusMeter, ReadsOnALightPanelAndOnADarkOne)
{
    // Plasma's and MATE's panels are light, GNOME's top bar is dark; the meter must read at 16 px on each.
    const MeterLevels full{1.0, 1.0, 1.0, 3};
    for (const QColor panel :
         {QColor(Qt::white), QColor(0xef, 0xf0, 0xf1), QColor(0x2e, 0x34, 0x36), QColor(Qt::black)}) {
        for (const int size : {16, 22, 32}) {
            const QImage shown = onPanel(renderStatusMeter(full, size, 1.0), panel);
            for (int bar = 0; bar < 4; ++bar) {
                const Probe p = probe(shown, bar);
                EXPECT_GE(contrast(p.bar, p.gap), 3.0)
                    << "bar " << bar << " at " << size << " px on " << panel.name().toStdString();
            }
            // On a light panel the tile's edge shows where the icon is.
            if (luminance(panel.rgb()) > 0.5) {
                EXPECT_GE(contrast(shown.pixel(size / 2, 0), panel.rgb()), 3.0) << panel.name().toStdString();
            }
        }
    }
}

TEST(StatusMeter, BarsFollowTheReadingsAndHeatStandsOut)
{
    const int size = 32;
    const auto column = [&](const QImage& image, int bar) {
        // How many pixels of the bar's column differ from its empty track.
        const QImage empty = renderStatusMeter(MeterLevels{0, 0, 0.0, -1}, size, 1.0);
        const int margin = 2;
        const int barWidth = (size - 5 * margin) / 4;
        const int left = (size - (4 * barWidth + 3 * margin) + 1) / 2;
        const int x = left + bar * (barWidth + margin) + barWidth / 2;
        int lit = 0;
        for (int y = 0; y < size; ++y) {
            lit += image.pixel(x, y) != empty.pixel(x, y) ? 1 : 0;
        }
        return lit;
    };
    const int track = size - 4;
    const QImage half = renderStatusMeter(MeterLevels{0.5, 0.25, 1.0, 0}, size, 1.0);
    EXPECT_EQ(column(half, 0), track / 2) << "memory";
    EXPECT_EQ(column(half, 1), track / 4) << "CPU";
    EXPECT_EQ(column(half, 2), track) << "GPU";
    EXPECT_EQ(column(half, 3), track / 4) << "nominal is the first of four steps";

    // No GPU reading: an outline, its inside empty (the tile shows through), unlike a GPU at 0 %.
    const QImage noGpu = renderStatusMeter(MeterLevels{0.5, 0.25, std::nullopt, 0}, size, 1.0);
    const QImage idleGpu = renderStatusMeter(MeterLevels{0.5, 0.25, 0.0, 0}, size, 1.0);
    EXPECT_NE(noGpu, idleGpu);
    const int gpuX = (size - (4 * 5 + 3 * 2) + 1) / 2 + 2 * (5 + 2) + 2;
    EXPECT_EQ(noGpu.pixel(gpuX, size / 2), noGpu.pixel(0 + size / 2, 1)) << "inside the outline: the tile";

    // No thermal sensor: the thermal bar is that same outline, not a nominal stub.
    const QImage noSensor = renderStatusMeter(MeterLevels{0.5, 0.25, std::nullopt, std::nullopt}, size, 1.0);
    for (int y = 0; y < size; ++y) {
        EXPECT_EQ(noSensor.pixel(gpuX - 2, y), noSensor.pixel(gpuX - 2 + 5 + 2, y)) << y;
        EXPECT_EQ(noSensor.pixel(gpuX, y), noSensor.pixel(gpuX + 5 + 2, y)) << y;
    }
    EXPECT_NE(noSensor, renderStatusMeter(MeterLevels{0.5, 0.25, std::nullopt, 0}, size, 1.0));

    // The thermal bar: four steps, serious in another colour, critical in a third.
    const auto thermalColour = [&](int level) {
        return probe(onPanel(renderStatusMeter(MeterLevels{0, 0, 0.0, level}, size, 1.0), Qt::black), 3).bar;
    };
    EXPECT_EQ(thermalColour(0), thermalColour(1));
    EXPECT_NE(thermalColour(1), thermalColour(2));
    EXPECT_NE(thermalColour(2), thermalColour(3));
    EXPECT_NE(thermalColour(3), thermalColour(1));
}

TEST(StatusMeter, ItsShapeChangesOnlyWhenABarMovesAPixel)
{
    const int pixels = largestMeterPixels(1.0);
    const MeterLevels at20{0.5, 0.200, 0.1, 0};
    MeterLevels nudged = at20;
    nudged.cpu = 0.202;
    EXPECT_EQ(meterShape(at20, pixels), meterShape(nudged, pixels)) << "0.2 % is less than a pixel at 64 px";
    nudged.cpu = 0.22;
    EXPECT_NE(meterShape(at20, pixels), meterShape(nudged, pixels));
    // The same shape gives the same pixels.
    EXPECT_EQ(renderStatusMeter(at20, 64, 1.0), renderStatusMeter(MeterLevels{0.5, 0.201, 0.1, 0}, 64, 1.0));
    // A GPU appearing or going, and the thermal colour, are changes too.
    EXPECT_NE(meterShape(at20, pixels), meterShape(MeterLevels{0.5, 0.2, std::nullopt, 0}, pixels));
    EXPECT_NE(meterShape(MeterLevels{0, 0, 0.0, 2}, pixels), meterShape(MeterLevels{0, 0, 0.0, 3}, pixels));
    // So is a thermal sensor appearing or going.
    EXPECT_EQ(meterShape(MeterLevels{0, 0, std::nullopt, std::nullopt}, pixels).bars, (std::array{0, 0, -1, -1}));
    EXPECT_NE(meterShape(MeterLevels{0, 0, 0.0, std::nullopt}, pixels), meterShape(MeterLevels{0, 0, 0.0, 0}, pixels));
    // Out-of-range readings stay inside the track.
    const MeterShape wild = meterShape(MeterLevels{7.0, -3.0, 1e300, 99}, pixels);
    for (const int bar : wild.bars) {
        EXPECT_GE(bar, 0);
        EXPECT_LE(bar, pixels);
    }
}

} // namespace
} // namespace corvane
