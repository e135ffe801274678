// SPDX-License-Identifier: GPL-3.0-or-later
#include "DetailTable.h"

#include "PopupStyle.h"
#include "TabularText.h"

#include <QPainter>
#include <cmath>

namespace corvane {

namespace {

// Sizes and paints label and value rows in two columns. setRows and setLocale both ask for a new
// layout and a repaint, since the column widths follow the texts and the font. sizeHint and
// paintEvent measure through the same columnWidth, so the value column ends where the requested
// width does.
constexpr double kColumnSpacing = 24;
constexpr double kRowSpacing = 6;

} // namespace

DetailTable::DetailTable(QWidget* parent) : QWidget(parent), m_text(popup::bodyFont(), TabularText::Keep::layouts)
{
    // Fixed both ways: the widget gets exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DetailTable::setRows(std::vector<Row> rows)
{
    m_rows = std::move(rows);
    // The size follows the texts: a new figure may be wider than the last.
    updateGeometry();
    update();
}

void DetailTable::setLocale(const Locale& locale)
{
    m_text = TabularText(popup::bodyFont(locale), TabularText::Keep::layouts);
    updateGeometry();
    update();
}

double DetailTable::columnWidth(bool values) const
{
    double widest = 0;
    for (const auto& row : m_rows) {
        // An empty table gives 0 for both columns.
        widest = std::max(widest, m_text.width(values ? row.second : row.first));
    }
    return widest;
}

QSize DetailTable::sizeHint() const
{
    const double line = std::ceil(m_text.metrics().height());
    const auto rows = static_cast<double>(m_rows.size());
    // Two rows of a 16 px line give 2 × 16 + 6 = 38; no rows give 0, not −6.
    const double height = rows == 0 ? 0 : rows * line + (rows - 1) * kRowSpacing;
    return {static_cast<int>(std::ceil(columnWidth(false) + kColumnSpacing + columnWidth(true))),
            static_cast<int>(std::ceil(height))};
}

QSize DetailTable::minimumSizeHint() const
{
    return sizeHint();
}

void DetailTable::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const TabularText& text = m_text;
    const double line = std::ceil(text.metrics().height());
    const double valueRight = columnWidth(false) + kColumnSpacing + columnWidth(true);
    double y = text.metrics().ascent();
    painter.setPen(popup::primaryText);
    for (const auto& [label, value] : m_rows) {
        text.draw(painter, {0, y}, label);
        // Right-aligned: each value starts its own width before the shared edge.
        text.draw(painter, {valueRight - text.width(value), y}, value);
        y += line + kRowSpacing;
    }
}

} // namespace corvane
