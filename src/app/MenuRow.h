// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

namespace corvane {

// One row of the popup that behaves like a menu item: highlighted under the pointer or with the keyboard,
// triggered by a click, Enter or Return.
class MenuRow : public QWidget
{
    Q_OBJECT

public:
    explicit MenuRow(QWidget* parent = nullptr);
    void setText(const QString& text);
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;
    // Whether the keyboard is on this row: its window's focus, whether or not Qt counts that window as active.
    [[nodiscard]] bool isCurrent() const { return window()->focusWidget() == this; }

signals:
    void triggered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_text;
    bool m_hovered = false;
};

} // namespace corvane
