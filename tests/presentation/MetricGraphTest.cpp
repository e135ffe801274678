// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/MetricGraph.h"

#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// One sample a second from `first` (whole seconds), dated and timed alike.
std::vector<MetricSample> samples(double first, const std::vector<std::optional<double>>& gpu)
{
    std::vector<MetricSample> history;
    for (std::size_t i = 0; i < gpu.size(); ++i) {
        MetricSample s;
        s.date = first + static_cast<double>(i);
        s.monotonic = std::chrono::seconds(static_cast<std::int64_t>(first) + static_cast<std::int64_t>(i));
        s.cpu = gpu[i].value_or(0);
        s.gpu = gpu[i];
        history.push_back(s);
    }
    return history;
}

const SampleValue cpuOf = [](const MetricSample& s) { return std::optional(s.cpu); };
const SampleValue gpuOf = [](const MetricSample& s) { return s.gpu; };

TEST(MetricGraph, LevelColourThresholds)
{
    const QColor gray = levelColor(std::nullopt);
    const QColor blue = levelColor(0.0);
    const QColor green = levelColor(0.25);
    const QColor yellow = levelColor(0.5);
    const QColor red = levelColor(0.75);
    EXPECT_EQ(std::set<QRgb>({gray.rgb(), blue.rgb(), green.rgb(), yellow.rgb(), red.rgb()}).size(), 5u);
    const std::pair<double, QColor> cases[] = {
        {0.2499, blue}, {0.25, green}, {0.4999, green}, {0.5, yellow}, {0.7499, yellow},
        {0.75, red},    {1.0, red},    {1.7, red},      {-0.1, blue},
    };
    for (const auto& [current, colour] : cases) {
        EXPECT_EQ(levelColor(current), colour) << current;
    }
}

TEST(MetricGraph, TheWindowEndsAtTheNewestSample)
{
    const double now = 1'765'000'000;
    // The newest sample is two minutes old: the window ends there, not at the clock.
    const auto history = samples(now - 120 - 9, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0});
    EXPECT_EQ(chartSpan(history, now), std::make_pair(now - 120 - chartWindow, now - 120));
    const QRectF plot(0, 0, 300, 40);
    const auto points = chartPoints(history, cpuOf, chartSpan(history, now), plot);
    ASSERT_EQ(points.size(), 10u);
    EXPECT_DOUBLE_EQ(points.back().x(), plot.right());
    EXPECT_DOUBLE_EQ(points.back().y(), plot.top()) << "1.0 at the top";
    EXPECT_DOUBLE_EQ(points.front().x(), plot.right() - 9);
    EXPECT_DOUBLE_EQ(points.front().y(), plot.bottom() - 4);

    // An empty history: the 300 s before now, and nothing to draw.
    EXPECT_EQ(chartSpan({}, now), std::make_pair(now - chartWindow, now));
    EXPECT_TRUE(chartPoints({}, cpuOf, chartSpan({}, now), plot).empty());
}

TEST(MetricGraph, TheAxisFollowsTheMonotonicClockWhenTheWallClockJumps)
{
    const struct
    {
        const char* name;
        double jump; // seconds, from the sixth sample on
    } cases[] = {{"set back 1 h", -3600}, {"forward 1 day", 86400}, {"set back 1 s", -1}};
    const QRectF plot(0, 0, 300, 40);
    for (const auto& c : cases) {
        auto history = samples(100, std::vector<std::optional<double>>(10, 0.5));
        for (std::size_t i = 5; i < history.size(); ++i) {
            history[i].date += c.jump;
        }
        const auto span = chartSpan(history, 0);
        EXPECT_EQ(span, std::make_pair(109.0 - chartWindow, 109.0)) << c.name;
        const auto points = chartPoints(history, cpuOf, span, plot);
        ASSERT_EQ(points.size(), 10u) << c.name;
        EXPECT_DOUBLE_EQ(points.back().x(), plot.right()) << c.name;
        for (std::size_t i = 1; i < points.size(); ++i) {
            EXPECT_DOUBLE_EQ(points[i].x() - points[i - 1].x(), 1.0) << c.name << ": one second, one pixel, at " << i;
        }
    }
}

TEST(MetricGraph, SamplesWithoutAValueAreSkipped)
{
    const auto history = samples(1000, {0.5, std::nullopt, std::nullopt, 0.7, std::nullopt});
    const auto points = chartPoints(history, gpuOf, chartSpan(history, 0), QRectF(0, 0, 300, 40));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[1].x() - points[0].x(), 3.0) << "the neighbours are joined";
}

// Samples a path's curve at many points.
std::vector<QPointF> along(const QPainterPath& path)
{
    std::vector<QPointF> at;
    for (int i = 0; i <= 2000; ++i) {
        at.push_back(path.pointAtPercent(i / 2000.0));
    }
    return at;
}

TEST(MetricGraph, TheCurveNeverOvershoots)
{
    // A jump followed by a plateau, and a peak: an ordinary cubic spline bulges past 1 and below 0 here.
    const std::vector<QPointF> points{{0, 40}, {10, 40}, {20, 0}, {30, 0}, {40, 0}, {50, 30}, {60, 10}, {70, 10}};
    const QPainterPath path = monotonePath(points);
    for (const QPointF& p : along(path)) {
        EXPECT_GE(p.y(), -1e-9);
        EXPECT_LE(p.y(), 40 + 1e-9);
    }
    // Between two points the curve stays within their values, and the flat parts stay flat.
    for (const QPointF& p : along(path)) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            if (p.x() > points[i].x() + 1e-6 && p.x() < points[i + 1].x() - 1e-6) {
                EXPECT_GE(p.y(), std::min(points[i].y(), points[i + 1].y()) - 1e-6) << p.x();
                EXPECT_LE(p.y(), std::max(points[i].y(), points[i + 1].y()) + 1e-6) << p.x();
            }
        }
    }
    // And it is a curve, not the chords: flat at both ends of the jump from 40 to 0.
    const auto at = along(path);
    const auto near12 = std::min_element(
        at.begin(), at.end(), [](QPointF a, QPointF b) { return std::abs(a.x() - 12) < std::abs(b.x() - 12); });
    EXPECT_GT(near12->y(), 32 + 2) << "the chord would be at 32";
    EXPECT_TRUE(monotonePath({}).isEmpty());
    EXPECT_EQ(monotonePath({{5, 5}}).currentPosition(), QPointF(5, 5));
}

TEST(MetricGraph, StepsHoldUntilTheNextSample)
{
    // nominal (0.25) then serious (0.75) from the third sample: flat at 0.25, then a jump at that sample.
    const std::vector<QPointF> points{{0, 30}, {10, 30}, {20, 10}, {30, 10}};
    const QPainterPath path = steppedPath(points);
    const std::vector<QPointF> expected{{0, 30}, {10, 30}, {20, 30}, {20, 10}, {30, 10}};
    ASSERT_EQ(path.elementCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < path.elementCount(); ++i) {
        EXPECT_EQ(QPointF(path.elementAt(i)), expected[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(MetricGraph, DrawsInItsLevelColour)
{
    MetricGraph graph;
    graph.setClock([] { return 2000.0; });
    graph.resize(288, graph.sizeHint().height());
    const auto history = samples(1700, std::vector<std::optional<double>>(300, 0.9));
    graph.setData({"CPU", history, 0.9, "90%", cpuOf, false, 40});
    QImage image(graph.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    graph.render(&image);
    // Inside the area, near the bottom of the plot: red, faint.
    const QRectF plot = graph.plotRect();
    const QColor inside = image.pixelColor(static_cast<int>(plot.center().x()), static_cast<int>(plot.bottom() - 3));
    EXPECT_GT(inside.red(), inside.green());
    EXPECT_GT(inside.red(), inside.blue());

    // An empty history draws the background only.
    graph.setData({"CPU", {}, std::nullopt, "–", cpuOf, false, 40});
    image.fill(Qt::black);
    graph.render(&image);
    const QColor empty = image.pixelColor(static_cast<int>(plot.center().x()), static_cast<int>(plot.bottom() - 3));
    EXPECT_EQ(empty.red(), empty.blue()) << "gray background, no marks";
}

} // namespace
} // namespace corvane
