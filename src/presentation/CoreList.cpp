// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoreList.h"

#include "Formatting.h"
#include "PopupStyle.h"
#include "TabularText.h"
#include "settings/Catalog.h"

#include <QPainter>
#include <cmath>

namespace corvane {

namespace {

// Paints the per-core loads as a two-column grid. setUsage and setLocale store the loads or the
// caption font and number pattern, ask for a new layout when the height can change, and schedule a
// repaint. paintEvent walks the loads, takes each core's rectangle from cellRect, and fills it
// through numberText and percentText, using the number locale it reads once for the whole paint.
constexpr double kColumnSpacing = 12;
constexpr double kRowSpacing = 6;
constexpr double kCellSpacing = 4;

} // namespace

CoreList::CoreList(QWidget* parent) : QWidget(parent), m_text(popup::captionFont(), TabularText::Keep::layouts)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CoreList::setUsage(std::vector<double> usage)
{
    // Height depends only on the row count: 7 and 8 cores both give 4 rows, so that change only
    // repaints.
    const bool rowsChanged = (usage.size() + 1) / 2 != (m_usage.size() + 1) / 2;
    m_usage = std::move(usage);
    if (rowsChanged) {
        updateGeometry();
    }
    update();
}

void CoreList::setLocale(const Locale& locale)
{
    m_numberFormat = localizedString(QStringLiteral("%lld"), locale);
    m_text = TabularText(popup::captionFont(locale), TabularText::Keep::layouts);
    updateGeometry();
    update();
}

QString CoreList::numberText(std::size_t index, const icu::Locale& numbers) const
{
    // Index 0 is written as core 1.
    return QString(m_numberFormat)
        .replace(QStringLiteral("%lld"), formatWholeNumber(static_cast<long long>(index) + 1, numbers));
}

QString CoreList::percentText(std::size_t index, const icu::Locale& numbers) const
{
    // Empty past the last load.
    return index < m_usage.size() ? formatPercent(m_usage[index], numbers) : QString();
}

double CoreList::lineHeight() const
{
    return std::ceil(m_text.metrics().height());
}

QRectF CoreList::cellRect(std::size_t index) const
{
    // Two columns share the width left after the spacing, each at least 10 px: 200 px gives cells
    // of 94 px, with the second at x = 106.
    const double cellWidth = std::max(10.0, (width() - kColumnSpacing) / 2);
    // Two cells a row.
    const std::size_t rowIndex = index / 2;
    const auto row = static_cast<double>(rowIndex);
    const auto column = static_cast<double>(index % 2);
    return {column * (cellWidth + kColumnSpacing), row * (lineHeight() + kRowSpacing), cellWidth, lineHeight()};
}

QSize CoreList::sizeHint() const
{
    const int rows = rowCount();
    // Three rows of a 15 px line give 3 × 15 + 2 × 6 = 57; no rows give 0.
    const double height = rows == 0 ? 0 : rows * lineHeight() + (rows - 1) * kRowSpacing;
    return {2 * 10 + static_cast<int>(kColumnSpacing), static_cast<int>(std::ceil(height))};
}

QSize CoreList::minimumSizeHint() const
{
    return sizeHint();
}

void CoreList::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const TabularText& text = m_text;
    const double ascent = text.metrics().ascent();
    const icu::Locale numbers = systemNumberLocale();
    for (std::size_t i = 0; i < m_usage.size(); ++i) {
        const QRectF cell = cellRect(i);
        const QString number = numberText(i, numbers);
        const QString percent = percentText(i, numbers);
        painter.setPen(popup::secondaryText);
        text.draw(painter, {cell.left(), cell.top() + ascent}, number);
        painter.setPen(popup::primaryText);
        const double percentWidth = text.width(percent);
        // The load sits at the cell's right edge, but never closer than 4 px to the core number.
        const double x = std::max(cell.left() + text.width(number) + kCellSpacing, cell.right() - percentWidth);
        text.draw(painter, {x, cell.top() + ascent}, percent);
    }
}

} // namespace corvane
