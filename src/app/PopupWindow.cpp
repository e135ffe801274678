// SPDX-License-Identifier: GPL-3.0-or-later
#include "PopupWindow.h"

#include "presentation/ContentView.h"
#include "presentation/PopupRoot.h"
#include "presentation/PopupStyle.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace corvane {

QPoint popupPosition(QPoint anchor, const QRect& available, QSize size)
{
    // In 64 bits: the point comes from any peer on the bus (Activate(x, y)), and the extremes of int must not
    // overflow on the way to being clamped.
    const auto clampAxis = [](qint64 wanted, qint64 low, qint64 high) {
        return static_cast<int>(high < low ? low : std::clamp(wanted, low, high));
    };
    const qint64 width = size.width();
    const qint64 height = size.height();
    const qint64 left = available.x();
    const qint64 top = available.y();
    const qint64 right = left + available.width();  // one past the last column
    const qint64 bottom = top + available.height(); // one past the last row
    const int x = clampAxis(qint64(anchor.x()) - width / 2, left, right - width);
    // Below the point when it fits (a top panel), else above it (a bottom panel).
    qint64 y = qint64(anchor.y()) + 1;
    if (y + height > bottom) {
        y = qint64(anchor.y()) - height;
    }
    return {x, clampAxis(y, top, bottom - height)};
}

PopupWindow::PopupWindow(PopupRoot* root, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_root(root), m_scroll(new QScrollArea(this)),
      m_settings(new MenuRow(this)), m_quit(new MenuRow(this))
{
    setWindowTitle(QStringLiteral("Corvane"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, popup::background);
    dark.setColor(QPalette::WindowText, popup::primaryText);
    dark.setColor(QPalette::Base, popup::background);
    setPalette(dark);
    setAutoFillBackground(true);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(root);
    m_scroll->setPalette(dark);

    auto* separator = new QWidget(this);
    separator->setFixedHeight(1);
    separator->setAutoFillBackground(true);
    QPalette line = separator->palette();
    line.setColor(QPalette::Window, popup::divider);
    separator->setPalette(line);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);
    layout->addWidget(m_scroll);
    layout->addWidget(separator);
    layout->addWidget(m_settings);
    layout->addWidget(m_quit);
}

void PopupWindow::popUp(std::optional<QPoint> at)
{
    const QPoint anchor = at.value_or(QCursor::pos());
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen) {
        screen = QGuiApplication::primaryScreen(); // a point on no screen at all (a confused host)
    }
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    // Fit the content, filled with the current figures; when it is taller than the screen (many cores), it
    // scrolls.
    m_root->content()->refresh();
    m_root->ensurePolished();
    // The views' new sizes reach the layouts only on a later turn of the loop: recompute them now.
    for (QWidget* widget : {static_cast<QWidget*>(m_root->content()), static_cast<QWidget*>(m_root)}) {
        if (widget->layout()) {
            widget->layout()->invalidate();
            widget->layout()->activate();
        }
    }
    const QSize content = m_root->sizeHint();
    const int chrome = m_settings->sizeHint().height() + m_quit->sizeHint().height() + 1 + 3 * 4 + 6;
    const int scrollHeight = std::min(content.height(), std::max(100, available.height() - chrome));
    const int scrollBar = scrollHeight < content.height() ? m_scroll->verticalScrollBar()->sizeHint().width() : 0;
    m_scroll->setFixedSize(content.width() + scrollBar, scrollHeight);
    // (Not adjustSize(), which would cap a window at two thirds of the screen.)
    layout()->activate();
    // A fixed size: on Wayland, where a popup with no parent window becomes a toplevel, tiling compositors
    // (sway) float a window whose least and greatest sizes agree, rather than tiling it over the screen.
    setFixedSize(sizeHint());
    move(popupPosition(anchor, available, size()));
    show();
    raise();
}

void PopupWindow::showEvent(QShowEvent* event)
{
    emit aboutToShow();
    QWidget::showEvent(event);
}

void PopupWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit hidden();
}

void PopupWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Down:
    case Qt::Key_Tab:
        (m_settings->hasFocus() ? static_cast<QWidget*>(m_quit) : m_settings)->setFocus();
        return;
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        (m_quit->hasFocus() ? static_cast<QWidget*>(m_settings) : m_quit)->setFocus();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PopupWindow::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint())) {
        emit closingByOutsideClick();
    }
    QWidget::mousePressEvent(event);
}

void PopupWindow::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), popup::background);
}

} // namespace corvane
