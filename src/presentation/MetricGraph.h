// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TabularText.h"
#include "model/MetricSample.h"
#include "settings/Locale.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// Every chart spans the last five minutes of its history.
inline constexpr double chartWindow = 300.0;

// The chart's one colour: gray without a value, then blue, green (from 0.25), yellow (0.5) and red (0.75).
QColor levelColor(std::optional<double> current);

// Where a sample sits on the time axis: its monotonic time in seconds. Its wall-clock date may jump back or
// forward with the system clock; the axis must not.
double chartTime(const MetricSample& sample);

// Start and end of the time axis, in chartTime: the 300 s up to the newest sample, or up to `now` with no samples.
std::pair<double, double> chartSpan(const std::vector<MetricSample>& history, double now);

using SampleValue = std::function<std::optional<double>(const MetricSample&)>;

// The plotted points in `plot`: x by chartTime across the span, y from 0 at the bottom to 1 at the top. Samples
// without a value are left out, so their neighbours join.
std::vector<QPointF> chartPoints(const std::vector<MetricSample>& history, const SampleValue& value,
                                 std::pair<double, double> span, const QRectF& plot);

// A smooth curve through the points that never overshoots them (monotone cubic, Fritsch–Carlson).
QPainterPath monotonePath(const std::vector<QPointF>& points);
// Steps: each value holds until the next point's time, then jumps.
QPainterPath steppedPath(const std::vector<QPointF>& points);

// A small history chart: a header with the title at the left and the current value at the right, and below it
// the plot, an area under a line in the chart's level colour.
class MetricGraph : public QWidget
{
    Q_OBJECT

public:
    struct Data
    {
        QString title; // already translated
        std::vector<MetricSample> history;
        std::optional<double> current;
        QString label;
        SampleValue value;
        bool stepped = false;
        double height = 40;
    };

    explicit MetricGraph(QWidget* parent = nullptr);

    void setData(Data data);
    // Fonts suited to the locale's script.
    void setLocale(const Locale& locale);
    [[nodiscard]] const Data& data() const { return m_data; }
    // Monotonic seconds, for the span of an empty history (which draws nothing). The steady clock by default.
    void setClock(std::function<double()> now);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QRectF plotRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int headerHeight() const;

    TabularText m_text;
    Data m_data;
    std::function<double()> m_now;
};

} // namespace corvane
