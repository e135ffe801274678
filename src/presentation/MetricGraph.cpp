// SPDX-License-Identifier: GPL-3.0-or-later
#include "MetricGraph.h"

#include "PopupStyle.h"
#include "TabularText.h"

#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace corvane {

QColor levelColor(std::optional<double> current)
{
    if (!current) {
        return {0x8e, 0x8e, 0x93}; // gray
    }
    if (*current < 0.25) {
        return {0x0a, 0x84, 0xff}; // blue
    }
    if (*current < 0.5) {
        return {0x30, 0xd1, 0x58}; // green
    }
    if (*current < 0.75) {
        return {0xff, 0xd6, 0x0a}; // yellow
    }
    return {0xff, 0x45, 0x3a}; // red
}

double chartTime(const MetricSample& sample)
{
    return std::chrono::duration<double>(sample.monotonic).count();
}

std::pair<double, double> chartSpan(const std::vector<MetricSample>& history, double now)
{
    const double end = history.empty() ? now : chartTime(history.back());
    return {end - chartWindow, end};
}

std::vector<QPointF> chartPoints(const std::vector<MetricSample>& history, const SampleValue& value,
                                 std::pair<double, double> span, const QRectF& plot)
{
    std::vector<QPointF> points;
    points.reserve(history.size());
    const double duration = span.second - span.first;
    for (const auto& sample : history) {
        const auto v = value(sample);
        if (!v) {
            continue;
        }
        const double x = plot.left() + (chartTime(sample) - span.first) / duration * plot.width();
        points.emplace_back(x, plot.bottom() - *v * plot.height());
    }
    return points;
}

namespace {

constexpr double kCurveMinimumSpan = 2.0;
constexpr double kLineWidth = 1.5;

// The outline of a line of `width` through the points, as one polygon: the points pushed out along their
// normals on one side, then back along the other. Filling it costs a fraction of QPainter's general stroker,
// which matters for five minutes of samples drawn at every refresh.
QPolygonF lineBand(const std::vector<QPointF>& points, double width)
{
    const std::size_t n = points.size();
    QPolygonF band(static_cast<qsizetype>(2 * n));
    const auto unitNormal = [](QPointF from, QPointF to) {
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        return length > 0 ? QPointF(-d.y() / length, d.x() / length) : QPointF(0, -1);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF before = unitNormal(points[i == 0 ? 0 : i - 1], points[i == 0 ? 1 : i]);
        const QPointF after = unitNormal(points[i + 1 < n ? i : i - 1], points[i + 1 < n ? i + 1 : i]);
        QPointF normal = before + after;
        const double length = std::hypot(normal.x(), normal.y());
        normal = length > 1e-9 ? normal / length : before;
        // Miter length at the joint, limited so that spikes stay short.
        const double cosHalf = std::max(0.5, normal.x() * before.x() + normal.y() * before.y());
        const QPointF offset = normal * (width / 2 / cosHalf);
        band[static_cast<qsizetype>(i)] = points[i] + offset;
        band[static_cast<qsizetype>(2 * n - 1 - i)] = points[i] - offset;
    }
    return band;
}

} // namespace

QPainterPath monotonePath(const std::vector<QPointF>& points)
{
    QPainterPath path;
    const std::size_t n = points.size();
    if (n == 0) {
        return path;
    }
    path.moveTo(points[0]);
    if (n == 1) {
        return path;
    }
    // Secant slopes, then tangents limited so that no segment leaves the range of its two ends.
    std::vector<double> secant(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double dx = points[i + 1].x() - points[i].x();
        secant[i] = dx > 0 ? (points[i + 1].y() - points[i].y()) / dx : 0.0;
    }
    std::vector<double> tangent(n);
    tangent[0] = secant[0];
    tangent[n - 1] = secant[n - 2];
    for (std::size_t i = 1; i + 1 < n; ++i) {
        tangent[i] = secant[i - 1] * secant[i] <= 0 ? 0.0 : (secant[i - 1] + secant[i]) / 2;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (secant[i] == 0) {
            tangent[i] = tangent[i + 1] = 0;
            continue;
        }
        const double a = tangent[i] / secant[i];
        const double b = tangent[i + 1] / secant[i];
        const double h = a * a + b * b;
        if (h > 9) {
            const double t = 3 / std::sqrt(h);
            tangent[i] = t * a * secant[i];
            tangent[i + 1] = t * b * secant[i];
        }
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double dx = (points[i + 1].x() - points[i].x()) / 3;
        // Points closer than a couple of pixels: the curve between them is its chord on screen, and a line
        // costs a fraction of a curve to draw (five minutes of samples are under a pixel apart).
        if (3 * dx < kCurveMinimumSpan) {
            path.lineTo(points[i + 1]);
            continue;
        }
        path.cubicTo(QPointF(points[i].x() + dx, points[i].y() + tangent[i] * dx),
                     QPointF(points[i + 1].x() - dx, points[i + 1].y() - tangent[i + 1] * dx), points[i + 1]);
    }
    return path;
}

QPainterPath steppedPath(const std::vector<QPointF>& points)
{
    QPainterPath path;
    if (points.empty()) {
        return path;
    }
    path.moveTo(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
        path.lineTo(points[i].x(), points[i - 1].y());
        path.lineTo(points[i]);
    }
    return path;
}

MetricGraph::MetricGraph(QWidget* parent)
    : QWidget(parent), m_text(popup::captionFont(), TabularText::Keep::layouts),
      m_now([] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); })
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MetricGraph::setData(Data data)
{
    m_data = std::move(data);
    updateGeometry();
    update();
}

void MetricGraph::setLocale(const Locale& locale)
{
    m_text = TabularText(popup::captionFont(locale), TabularText::Keep::layouts);
    updateGeometry();
    update();
}

void MetricGraph::setClock(std::function<double()> now)
{
    m_now = std::move(now);
}

int MetricGraph::headerHeight() const
{
    return static_cast<int>(std::ceil(m_text.metrics().height()));
}

QSize MetricGraph::sizeHint() const
{
    return {popup::width - 2 * popup::inset, headerHeight() + 4 + static_cast<int>(std::ceil(m_data.height))};
}

QSize MetricGraph::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

QRectF MetricGraph::plotRect() const
{
    return {0, static_cast<double>(headerHeight() + 4), static_cast<double>(width()), m_data.height};
}

void MetricGraph::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Header: the title, dimmed, at the left; the value at the right.
    const TabularText& text = m_text;
    const double baseline = (headerHeight() - text.metrics().height()) / 2 + text.metrics().ascent();
    painter.setPen(popup::secondaryText);
    painter.setFont(text.font());
    const double labelWidth = text.width(m_data.label);
    const QString title =
        text.metrics().elidedText(m_data.title, Qt::ElideRight, std::max(0.0, width() - labelWidth - 8));
    painter.drawText(QPointF(0, baseline), title);
    painter.setPen(popup::primaryText);
    text.draw(painter, {width() - labelWidth, baseline}, m_data.label);

    // Plot: the rounded background, then the area and the line, clipped to the plot's rectangle (a rectangle
    // clips at a fraction of the cost of the rounded shape).
    const QRectF plot = plotRect();
    QPainterPath background;
    background.addRoundedRect(plot, 6, 6);
    painter.fillPath(background, popup::plotBackground);
    if (!m_data.value) {
        return;
    }
    const auto span = chartSpan(m_data.history, m_now());
    const auto points = chartPoints(m_data.history, m_data.value, span, plot);
    if (points.empty()) {
        return;
    }
    painter.setClipPath(background);
    const QPainterPath line = m_data.stepped ? steppedPath(points) : monotonePath(points);
    QPainterPath area = line;
    area.lineTo(points.back().x(), plot.bottom());
    area.lineTo(points.front().x(), plot.bottom());
    area.closeSubpath();

    const QColor colour = levelColor(m_data.current);
    QColor area25 = colour;
    area25.setAlphaF(0.25F);
    painter.fillPath(area, area25);

    // The line's outline, filled: the same segments as the area's edge (curves flattened), at a fraction of
    // the cost of QPainter's general stroker, which matters for five minutes of samples at every refresh.
    const QList<QPolygonF> flattened = line.toSubpathPolygons();
    if (!flattened.isEmpty() && flattened.front().size() >= 2) {
        const QPolygonF& polyline = flattened.front();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(lineBand(std::vector<QPointF>(polyline.begin(), polyline.end()), kLineWidth),
                            Qt::WindingFill);
    }
}

} // namespace corvane
