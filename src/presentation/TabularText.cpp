// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabularText.h"

#include <QPainter>
#include <algorithm>

namespace corvane {

namespace {

// Walks `text` as runs of non-digits and single digits (of any script), as they are measured and drawn.
template <class Run, class Digit> void forEachPiece(const QString& text, Run&& run, Digit&& digit)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isDigit()) {
            if (i > start) {
                run(QStringView(text).mid(start, i - start));
            }
            digit(text[i]);
            start = i + 1;
        }
    }
    if (start < text.size()) {
        run(QStringView(text).mid(start));
    }
}

} // namespace

TabularText::TabularText(const QFont& font, Keep keep) : m_font(font), m_metrics(font), m_keep(keep)
{
    qreal narrowest = 1e9;
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        const qreal advance = m_metrics.horizontalAdvance(QChar(d));
        m_digitWidth = std::max(m_digitWidth, advance);
        narrowest = std::min(narrowest, advance);
    }
    m_tabularFont = m_digitWidth - narrowest < 0.01;
}

namespace {

// Whether every digit of the text is an ASCII one, which the tabular-font check covers.
bool asciiDigitsOnly(const QString& text)
{
    return std::ranges::none_of(text, [](QChar c) { return c.isDigit() && (c < u'0' || c > u'9'); });
}

// Whether the text holds right-to-left script, Arabic digits or a bidi control: such text is measured and drawn
// as one string, as its formatter returned it, so the bidi algorithm orders it (drawn piece by piece, left to
// right, "٢٣٫٥ غيغابايت" would come out with its number and unit swapped and its space lost).
bool needsBidi(const QString& text)
{
    return std::ranges::any_of(text, [](QChar c) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
        }
    });
}

} // namespace

const QStaticText* TabularText::laidOut(const QString& text) const
{
    auto found = m_laidOut.find(text);
    if (found == m_laidOut.end()) {
        if (m_laidOut.size() > 512) {
            m_laidOut.clear(); // figures that keep changing (byte counts) must not pile up
        }
        std::optional<QStaticText> staticText;
        // Whether the font itself has every glyph: without merging, fallback fonts don't count.
        QFont own = m_font;
        own.setStyleStrategy(QFont::StyleStrategy(own.styleStrategy() | QFont::NoFontMerging));
        const QFontMetricsF ownMetrics(own);
        if (std::ranges::all_of(text, [&](QChar c) { return ownMetrics.inFont(c); })) {
            staticText.emplace(text);
            staticText->setTextFormat(Qt::PlainText);
            staticText->setPerformanceHint(QStaticText::AggressiveCaching);
            staticText->prepare(QTransform(), m_font);
        }
        found = m_laidOut.insert(text, staticText);
    }
    return found->has_value() ? &**found : nullptr;
}

qreal TabularText::width(const QString& text) const
{
    if (m_keep != Keep::widths) {
        return measure(text);
    }
    auto found = m_widths.constFind(text);
    if (found == m_widths.constEnd()) {
        if (m_widths.size() > 512) {
            m_widths.clear(); // figures that keep changing must not pile up
        }
        found = m_widths.insert(text, measure(text));
    }
    return *found;
}

qreal TabularText::measure(const QString& text) const
{
    if (m_tabularFont && asciiDigitsOnly(text)) {
        const QStaticText* layout = m_keep == Keep::layouts ? laidOut(text) : nullptr;
        return layout ? layout->size().width() : m_metrics.horizontalAdvance(text);
    }
    if (needsBidi(text)) {
        return m_metrics.horizontalAdvance(text);
    }
    qreal total = 0;
    forEachPiece(
        text, [&](QStringView run) { total += m_metrics.horizontalAdvance(run.toString()); },
        [&](QChar c) { total += std::max(m_digitWidth, m_metrics.horizontalAdvance(c)); });
    return total;
}

void TabularText::draw(QPainter& painter, QPointF baseline, const QString& text) const
{
    painter.setFont(m_font);
    if (m_tabularFont && asciiDigitsOnly(text)) {
        if (const QStaticText* layout = m_keep == Keep::layouts ? laidOut(text) : nullptr) {
            painter.drawStaticText(QPointF(baseline.x(), baseline.y() - m_metrics.ascent()), *layout);
        } else {
            painter.drawText(baseline, text);
        }
        return;
    }
    if (needsBidi(text)) {
        painter.drawText(baseline, text);
        return;
    }
    qreal x = baseline.x();
    forEachPiece(
        text,
        [&](QStringView run) {
            const QString piece = run.toString();
            painter.drawText(QPointF(x, baseline.y()), piece);
            x += m_metrics.horizontalAdvance(piece);
        },
        [&](QChar c) {
            const qreal advance = m_metrics.horizontalAdvance(c);
            const qreal cell = std::max(m_digitWidth, advance);
            painter.drawText(QPointF(x + (cell - advance) / 2, baseline.y()), QString(c));
            x += cell;
        });
}

} // namespace corvane
