// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace corvane {

// A key as Qt names it, with the text it types.
struct QtKey
{
    int key = 0; // 0: a key the popup has no use for
    QString text;
};

// The Qt key for a Linux input key code (evdev, as wl_keyboard reports it), for the keys a menu answers:
// Esc, Tab (Backtab with Shift), Return and keypad Enter, Space, the arrows, Home, End, Page Up and Down.
// The codes name physical keys, the same on every layout for these, so no keymap is needed.
[[nodiscard]] QtKey qtKeyFromEvdev(std::uint32_t code, bool shift);

// Which modifier an evdev key code is (Shift, Control, Alt, Super), or none.
[[nodiscard]] Qt::KeyboardModifier modifierFromEvdev(std::uint32_t code);

// Delivers pointer and keyboard input that reaches the program outside Qt (on a surface Qt doesn't know) to a
// top-level widget's children as Qt's own input would: Enter and Leave (and hover) as the pointer crosses
// widgets, presses and moves to the widget under the pointer, which keeps them until every button is up, wheel
// turns there, and keys to the window's focus widget (the window need not be Qt's active one). Each event goes through
// QApplication, so it propagates to parents and gives focus on a click as usual. Points are in the window's
// coordinates.
class WidgetInput
{
public:
    explicit WidgetInput(QWidget* window) : m_window(window) {}

    void pointerMoved(QPointF at);
    void pointerLeft();
    void button(Qt::MouseButton button, bool pressed);
    // In eighths of a degree, as QWheelEvent's angleDelta (120 per notch).
    void wheel(QPoint angleDelta);
    void key(std::uint32_t evdevCode, bool pressed);
    // The keyboard went elsewhere: modifiers held are released.
    void keyboardLeft() { m_modifiers = Qt::NoModifier; }

    [[nodiscard]] QWidget* widgetUnderPointer() const { return m_under; }

private:
    [[nodiscard]] QPointF globalFrom(QPointF at) const;
    void setUnder(QWidget* widget);
    void sendMouse(QEvent::Type type, Qt::MouseButton button);
    static void giveFocus(QWidget* clicked);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_under;
    QPointer<QWidget> m_grabber; // the widget a press went to, while buttons are held
    QPointF m_at;
    bool m_inside = false;
    Qt::MouseButtons m_buttons;
    Qt::KeyboardModifiers m_modifiers;
};

} // namespace corvane
