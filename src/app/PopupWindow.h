// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MenuRow.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

class QScrollArea;

namespace corvane {

class PopupRoot;

// Where a popup of `size` opens for a click at `anchor`: centred under (or, near the bottom, above) the point,
// and always wholly inside `available`, whatever the point. A popup larger than the area is pinned to its
// top-left corner.
QPoint popupPosition(QPoint anchor, const QRect& available, QSize size);

// The popup "menu": a frameless, always-dark popup window holding the popup content, a separator, and the
// Settings… and Quit rows. Showing it is the menu opening, hiding it the menu closing.
class PopupWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PopupWindow(PopupRoot* root, QWidget* parent = nullptr);

    [[nodiscard]] MenuRow* settingsRow() const { return m_settings; }
    [[nodiscard]] MenuRow* quitRow() const { return m_quit; }
    [[nodiscard]] PopupRoot* root() const { return m_root; }

    // Fits the window to its content (within the screen) and shows it at the click, or at the pointer.
    void popUp(std::optional<QPoint> at);

signals:
    void aboutToShow();
    void hidden();
    // A click outside the popup is closing it (it may have been a click on the panel item itself).
    void closingByOutsideClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PopupRoot* m_root;
    QScrollArea* m_scroll;
    MenuRow* m_settings;
    MenuRow* m_quit;
};

} // namespace corvane
