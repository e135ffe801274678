// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPointF>
#include <QStaticText>
#include <QString>
#include <optional>

class QPainter;

namespace corvane {

// Text whose digits all take the same width, whatever the font: each digit is drawn centred in a cell as wide
// as the font's widest digit, so figures don't shift as they change. Other characters keep their own widths.
// Keep one per font: it remembers the texts it has laid out.
class TabularText
{
public:
    // What to remember of the texts seen, for a TabularText that is used again and again.
    enum class Keep
    {
        nothing,
        widths,  // their widths; they are still laid out at every drawing
        layouts, // their layouts: for a TabularText that lives as long as its widget
    };
    explicit TabularText(const QFont& font, Keep keep = Keep::nothing);

    [[nodiscard]] qreal width(const QString& text) const;
    // Draws `text` with its left end at x and its baseline at y.
    void draw(QPainter& painter, QPointF baseline, const QString& text) const;

    [[nodiscard]] const QFont& font() const { return m_font; }
    [[nodiscard]] const QFontMetricsF& metrics() const { return m_metrics; }
    [[nodiscard]] qreal digitWidth() const { return m_digitWidth; }

private:
    // Texts laid out once and drawn many times: core numbers, percentages, table labels. Kept small. Absent
    // for a text that needs a fallback font, whose own baseline a static layout would not line up.
    const QStaticText* laidOut(const QString& text) const;
    qreal measure(const QString& text) const;

    QFont m_font;
    mutable QHash<QString, std::optional<QStaticText>> m_laidOut;
    mutable QHash<QString, qreal> m_widths;
    QFontMetricsF m_metrics;
    qreal m_digitWidth = 0;
    // The font's own digits are all equally wide (most UI fonts): text is measured and drawn in one piece.
    bool m_tabularFont = true;
    Keep m_keep = Keep::nothing;
};

} // namespace corvane
