// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusMeter.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>

namespace corvane {

namespace {

// Light bars on a dark tile: the tile gives contrast on a light panel, the bars on a dark one.
const QColor kTile(0x1c, 0x1c, 0x1c, 235);
const QColor kTrack(255, 255, 255, 60);
const QColor kMemory(0x5c, 0xb3, 0xff);
const QColor kCpu(0x5f, 0xe0, 0x8a);
const QColor kGpu(0xc8, 0x9b, 0xff);
const std::array<QColor, 3> kThermal{QColor(0xe6, 0xe6, 0xe6), QColor(0xff, 0xa5, 0x3d), QColor(0xff, 0x4d, 0x4d)};
const QColor kAbsent(255, 255, 255, 130);

struct Geometry
{
    int margin;   // around the bars, inside the tile
    int gap;      // between bars
    int barWidth; // each of the four
    int left;     // x of the first bar
    int track;    // height a full bar takes
};

Geometry geometryFor(int pixels)
{
    Geometry g{};
    g.margin = std::max(1, static_cast<int>(std::lround(pixels / 16.0)));
    g.gap = g.margin;
    g.barWidth = std::max(1, (pixels - 2 * g.margin - 3 * g.gap) / 4);
    const int used = 4 * g.barWidth + 3 * g.gap;
    g.left = (pixels - used + 1) / 2;
    g.track = std::max(1, pixels - 2 * g.margin);
    return g;
}

int barHeight(double fraction, int track)
{
    return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * track));
}

} // namespace

MeterShape meterShape(const MeterLevels& levels, int pixels)
{
    const int track = geometryFor(pixels).track;
    MeterShape shape;
    shape.bars[0] = barHeight(levels.memory, track);
    shape.bars[1] = barHeight(levels.cpu, track);
    shape.bars[2] = levels.gpu ? barHeight(*levels.gpu, track) : -1;
    // Four steps, so nominal still shows a stub: an empty bar would read as "no reading". Without sensors, the
    // outline of an absent reading, as for the GPU.
    const int thermal = levels.thermal.value_or(0);
    shape.bars[3] = !levels.thermal ? -1 : thermal < 0 ? 0 : barHeight((thermal + 1) / 4.0, track);
    shape.thermalTone = thermal >= 3 ? 2 : thermal == 2 ? 1 : 0;
    return shape;
}

namespace {

// The empty tile of one size, drawn once: its antialiased corners are the costly part of a meter (Qt's
// rasterizer hands large antialiased fills to its thread pool), and they never change.
const QImage& tileOf(int pixels)
{
    static std::map<int, QImage> tiles;
    auto& tile = tiles[pixels];
    if (tile.isNull()) {
        tile = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kTile);
        const double radius = pixels / 8.0;
        painter.drawRoundedRect(QRectF(0, 0, pixels, pixels), radius, radius);
    }
    return tile;
}

} // namespace

QImage renderStatusMeter(const MeterLevels& levels, int size, double scale)
{
    const int pixels = std::max(1, static_cast<int>(std::lround(size * scale)));
    QImage image = tileOf(pixels).copy();
    image.setDevicePixelRatio(scale);
    const Geometry g = geometryFor(pixels);
    const MeterShape shape = meterShape(levels, pixels);

    QPainter painter(&image);
    // Device pixels throughout: bars land on whole pixels at every scale.
    painter.scale(1.0 / scale, 1.0 / scale);
    painter.setPen(Qt::NoPen);

    const std::array<QColor, 4> colours{kMemory, kCpu, kGpu, kThermal[static_cast<std::size_t>(shape.thermalTone)]};
    const int bottom = g.margin + g.track;
    for (std::size_t i = 0; i < 4; ++i) {
        const int x = g.left + static_cast<int>(i) * (g.barWidth + g.gap);
        if (shape.bars[i] < 0) {
            // No reading: an empty outline where the bar would stand.
            if (g.barWidth >= 3) {
                painter.setPen(QPen(kAbsent, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(QRectF(x + 0.5, g.margin + 0.5, g.barWidth - 1, g.track - 1));
                painter.setPen(Qt::NoPen);
            } else {
                for (int y = g.margin; y < bottom; y += 2) {
                    painter.fillRect(QRect(x, y, g.barWidth, 1), kAbsent);
                }
            }
            continue;
        }
        painter.fillRect(QRect(x, g.margin, g.barWidth, g.track), kTrack);
        painter.fillRect(QRect(x, bottom - shape.bars[i], g.barWidth, shape.bars[i]), colours[i]);
    }
    return image;
}

std::vector<QImage> renderStatusMeters(const MeterLevels& levels, double scale, std::optional<int> largest)
{
    const long limit = largest ? std::lround(*largest * std::max(1.0, scale)) : LONG_MAX;
    std::set<int> drawn;
    std::vector<std::pair<int, QImage>> bySize;
    for (const double factor : {1.0, scale}) {
        for (const int size : meterIconSizes) {
            const int pixels = static_cast<int>(std::lround(size * factor));
            if ((pixels <= limit || size == meterIconSizes.front()) && drawn.insert(pixels).second) {
                bySize.emplace_back(pixels, renderStatusMeter(levels, size, factor));
            }
        }
    }
    std::sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QImage> images;
    images.reserve(bySize.size());
    for (auto& [pixels, image] : bySize) {
        images.push_back(std::move(image));
    }
    return images;
}

int largestMeterPixels(double scale)
{
    return static_cast<int>(std::lround(meterIconSizes.back() * std::max(1.0, scale)));
}

} // namespace corvane
