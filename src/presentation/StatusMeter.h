// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StatusImage.h"

#include <QImage>
#include <array>
#include <optional>
#include <vector>

namespace corvane {

// The label as a square icon of four bars, for panels that draw an item only as one icon: memory in use, CPU,
// GPU (an empty outline without a GPU reading) and the thermal level in four steps (an outline without sensors).
// The bars stand on a dark tile of their own, so they read on a light panel and on a dark one alike; a serious
// thermal level turns its bar orange, a critical one red.

// The sizes, in logical pixels, that panels ask an icon for.
inline constexpr std::array<int, 6> meterIconSizes{16, 22, 24, 32, 48, 64};

// What a meter of `pixels` device pixels shows: the height of each bar in pixels, and the thermal bar's colour.
// Two levels with the same shape give the same image.
struct MeterShape
{
    std::array<int, 4> bars{}; // memory, CPU, GPU, thermal (-1: absent)
    int thermalTone = 0;       // 0 plain, 1 serious, 2 critical
    bool operator==(const MeterShape&) const = default;
};
MeterShape meterShape(const MeterLevels& levels, int pixels);

// One meter icon: `size` logical pixels square, at `scale` device pixels per logical pixel.
QImage renderStatusMeter(const MeterLevels& levels, int size, double scale);

// The meter at every size of meterIconSizes, at 1× and at `scale`, smallest first (each device size once); only
// those up to `largest` logical pixels (at `scale`) where it is given, and always the smallest.
std::vector<QImage> renderStatusMeters(const MeterLevels& levels, double scale,
                                       std::optional<int> largest = std::nullopt);

// The largest device size renderStatusMeters draws: a bar moving by a pixel there is the least change a
// panel can show.
int largestMeterPixels(double scale);

} // namespace corvane
