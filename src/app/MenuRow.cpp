// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuRow.h"

#include "presentation/PopupStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace corvane {

MenuRow::MenuRow(QWidget* parent) : QWidget(parent)
{
    // StrongFocus lets both Tab and a click put the keyboard on the row. isCurrent() then reads
    // that focus for the highlight, and keyPressEvent only receives keys while the row has it.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setFont(popup::bodyFont());
}

void MenuRow::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

QSize MenuRow::sizeHint() const
{
    // The width is the popup's fixed width, and the height is the font's line height plus 8
    // pixels. For example, a 16-pixel line gives a 24-pixel row.
    return {popup::width, QFontMetrics(font()).height() + 8};
}

void MenuRow::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered || isCurrent()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x0a, 0x84, 0xff));
        // The highlight is inset 6 pixels on each side, with a 5-pixel corner radius, and spans
        // the row's full height.
        painter.drawRoundedRect(QRectF(rect()).adjusted(6, 0, -6, 0), 5, 5);
    }
    painter.setPen(m_hovered || isCurrent() ? QColor(Qt::white) : popup::primaryText);
    painter.drawText(rect().adjusted(popup::inset, 0, -popup::inset, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

void MenuRow::enterEvent(QEnterEvent* /*event*/)
{
    m_hovered = true;
    update();
}

void MenuRow::leaveEvent(QEvent* /*event*/)
{
    m_hovered = false;
    update();
}

void MenuRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Like a menu: the left button, released over the row (dragging off it cancels).
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit triggered();
    }
}

void MenuRow::keyPressEvent(QKeyEvent* event)
{
    // Space triggers the row as well as Enter and Return. Every other key goes to QWidget's own
    // handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit triggered();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuRow::focusInEvent(QFocusEvent* /*event*/)
{
    // Gaining or losing focus changes isCurrent(), so the row repaints to move the highlight.
    update();
}

void MenuRow::focusOutEvent(QFocusEvent* /*event*/)
{
    update();
}

} // namespace corvane
