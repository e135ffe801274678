// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QWheelEvent>

namespace corvane {

namespace {

// Linux input key codes (linux/input-event-codes.h), as wl_keyboard reports them.
enum EvdevKey : std::uint32_t
{
    keyEsc = 1,
    keyTab = 15,
    keyEnter = 28,
    keyLeftCtrl = 29,
    keyLeftShift = 42,
    keyRightShift = 54,
    keyLeftAlt = 56,
    keySpace = 57,
    keyKeypadEnter = 96,
    keyRightCtrl = 97,
    keyRightAlt = 100,
    keyHome = 102,
    keyUp = 103,
    keyPageUp = 104,
    keyLeft = 105,
    keyRight = 106,
    keyEnd = 107,
    keyDown = 108,
    keyPageDown = 109,
    keyLeftMeta = 125,
    keyRightMeta = 126,
};

// `ancestor` is `widget` or one of its parents.
bool contains(const QWidget* ancestor, const QWidget* widget)
{
    return ancestor != nullptr && widget != nullptr && (ancestor == widget || ancestor->isAncestorOf(widget));
}

} // namespace

QtKey qtKeyFromEvdev(std::uint32_t code, bool shift)
{
    switch (code) {
    case keyEsc:
        return {Qt::Key_Escape, QStringLiteral("\x1b")};
    case keyTab:
        return shift ? QtKey{Qt::Key_Backtab, {}} : QtKey{Qt::Key_Tab, QStringLiteral("\t")};
    case keyEnter:
        return {Qt::Key_Return, QStringLiteral("\r")};
    case keyKeypadEnter:
        return {Qt::Key_Enter, QStringLiteral("\r")};
    case keySpace:
        return {Qt::Key_Space, QStringLiteral(" ")};
    case keyUp:
        return {Qt::Key_Up, {}};
    case keyDown:
        return {Qt::Key_Down, {}};
    case keyLeft:
        return {Qt::Key_Left, {}};
    case keyRight:
        return {Qt::Key_Right, {}};
    case keyHome:
        return {Qt::Key_Home, {}};
    case keyEnd:
        return {Qt::Key_End, {}};
    case keyPageUp:
        return {Qt::Key_PageUp, {}};
    case keyPageDown:
        return {Qt::Key_PageDown, {}};
    default:
        return {};
    }
}

Qt::KeyboardModifier modifierFromEvdev(std::uint32_t code)
{
    switch (code) {
    case keyLeftShift:
    case keyRightShift:
        return Qt::ShiftModifier;
    case keyLeftCtrl:
    case keyRightCtrl:
        return Qt::ControlModifier;
    case keyLeftAlt:
    case keyRightAlt:
        return Qt::AltModifier;
    case keyLeftMeta:
    case keyRightMeta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

QPointF WidgetInput::globalFrom(QPointF at) const
{
    return m_window ? m_window->mapToGlobal(at) : at;
}

void WidgetInput::setUnder(QWidget* widget)
{
    if (widget == m_under) {
        return;
    }
    QList<QPointer<QWidget>> leaving;
    for (QWidget* w = m_under; w && !contains(w, widget); w = w->isWindow() ? nullptr : w->parentWidget()) {
        leaving.append(w);
    }
    QList<QPointer<QWidget>> entering;
    for (QWidget* w = widget; w && !contains(w, m_under); w = w->isWindow() ? nullptr : w->parentWidget()) {
        entering.prepend(w);
    }
    m_under = widget;
    // Innermost first on the way out, outermost first on the way in, as Qt does. A widget may go away meanwhile.
    for (const QPointer<QWidget>& w : std::as_const(leaving)) {
        if (w) {
            w->setAttribute(Qt::WA_UnderMouse, false);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(w, &leave);
        }
        if (w && w->testAttribute(Qt::WA_Hover)) {
            const QPointF local = w->mapFrom(m_window, m_at);
            QHoverEvent hover(QEvent::HoverLeave, local, globalFrom(m_at), local, m_modifiers);
            QApplication::sendEvent(w, &hover);
        }
    }
    for (const QPointer<QWidget>& w : std::as_const(entering)) {
        if (!w) {
            continue;
        }
        const QPointF local = w->mapFrom(m_window, m_at);
        w->setAttribute(Qt::WA_UnderMouse, true);
        QEnterEvent enter(local, m_at, globalFrom(m_at));
        QApplication::sendEvent(w, &enter);
        if (w && w->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hover(QEvent::HoverEnter, local, globalFrom(m_at), QPointF(-1, -1), m_modifiers);
            QApplication::sendEvent(w, &hover);
        }
    }
}

void WidgetInput::pointerMoved(QPointF at)
{
    if (!m_window) {
        return;
    }
    m_at = at;
    m_inside = true;
    if (!m_grabber) {
        QWidget* child = m_window->childAt(at.toPoint());
        setUnder(child ? child : m_window.data());
    }
    sendMouse(QEvent::MouseMove, Qt::NoButton);
}

void WidgetInput::pointerLeft()
{
    m_inside = false;
    if (!m_grabber) {
        setUnder(nullptr);
    }
}

void WidgetInput::button(Qt::MouseButton button, bool pressed)
{
    if (!m_window) {
        return;
    }
    if (pressed) {
        if (!m_grabber) {
            m_grabber = m_under ? m_under.data() : m_window.data();
        }
        m_buttons |= button;
        giveFocus(m_grabber);
        sendMouse(QEvent::MouseButtonPress, button);
        return;
    }
    if (!m_buttons.testFlag(button)) {
        return; // pressed before the pointer came here
    }
    m_buttons &= ~Qt::MouseButtons(button);
    sendMouse(QEvent::MouseButtonRelease, button);
    if (m_buttons == Qt::NoButton) {
        m_grabber = nullptr;
        // What is under the pointer now gets its Enter (a drag may have ended elsewhere, or outside).
        if (m_inside && m_window) {
            QWidget* child = m_window->childAt(m_at.toPoint());
            setUnder(child ? child : m_window.data());
        } else {
            setUnder(nullptr);
        }
    }
}

void WidgetInput::sendMouse(QEvent::Type type, Qt::MouseButton button)
{
    QWidget* target = m_grabber ? m_grabber.data() : m_under.data();
    if (!target) {
        return;
    }
    const QPointF local = target->mapFrom(m_window, m_at);
    QMouseEvent event(type, local, m_at, globalFrom(m_at), button, m_buttons, m_modifiers);
    QApplication::sendEvent(target, &event);
}

void WidgetInput::giveFocus(QWidget* clicked)
{
    // What Qt does for a click from the windowing system (but not for one sent by a program): the nearest
    // widget that takes the focus on a click gets it.
    for (QWidget* w = clicked; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
    }
}

void WidgetInput::wheel(QPoint angleDelta)
{
    // Qt hands a wheel turn sent by a program to its receiver only: up to the first widget that takes it here,
    // as Qt does for the windowing system's.
    QPointer<QWidget> target = m_grabber ? m_grabber.data() : m_under.data();
    while (target && m_window) {
        const QPointF local = target->mapFrom(m_window, m_at);
        QWheelEvent event(local, globalFrom(m_at), QPoint(), angleDelta, m_buttons, m_modifiers, Qt::NoScrollPhase,
                          false);
        event.ignore();
        QApplication::sendEvent(target, &event);
        if (event.isAccepted() || !target || target->isWindow()) {
            return;
        }
        target = target->parentWidget();
    }
}

void WidgetInput::key(std::uint32_t evdevCode, bool pressed)
{
    if (const Qt::KeyboardModifier modifier = modifierFromEvdev(evdevCode); modifier != Qt::NoModifier) {
        m_modifiers.setFlag(modifier, pressed);
        return;
    }
    const QtKey key = qtKeyFromEvdev(evdevCode, m_modifiers.testFlag(Qt::ShiftModifier));
    if (key.key == 0 || !m_window) {
        return;
    }
    // The window's own focus: Qt's active window may be another (or none) while this one has the keyboard.
    QWidget* focus = m_window->focusWidget();
    QWidget* target = focus ? focus : m_window.data();
    QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, key.key, m_modifiers, key.text);
    QApplication::sendEvent(target, &event);
}

} // namespace corvane
