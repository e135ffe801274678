// SPDX-License-Identifier: GPL-3.0-or-later
#include "PopupWindow.h"

#include "desktop/LayerPopup.h"
#include "desktop/LayerShell.h"
#include "desktop/PlasmaPanels.h"
#include "desktop/WindowActivation.h"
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
#include <QWindow>
#include <QtMath>
#include <algorithm>

namespace corvane {

namespace {

// The output that is `screen`: by name (wl_output 4), else by position, else the only one; none when it can't be
// told (the compositor then chooses).
wl_output* outputOf(const QList<LayerOutput>& outputs, const QScreen& screen)
{
    for (const LayerOutput& candidate : outputs) {
        if (!candidate.name.isEmpty() && candidate.name == screen.name()) {
            return candidate.proxy;
        }
    }
    for (const LayerOutput& candidate : outputs) {
        if (candidate.position == screen.geometry().topLeft()) {
            return candidate.proxy;
        }
    }
    return outputs.size() == 1 ? outputs.front().proxy : nullptr;
}

} // namespace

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

QPoint panelEndAnchor(const QRect& screen, const QRect& available)
{
    const bool bottomPanel = available.top() == screen.top() && available.bottom() < screen.bottom();
    return {available.right(), bottomPanel ? available.bottom() + 1 : available.top() - 1};
}

PopupWindow::PopupWindow(PopupRoot* root, QWidget* parent, MenuClosing closing)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_closing(closing), m_root(root),
      m_scroll(new QScrollArea(this)), m_settings(new MenuRow(this)), m_quit(new MenuRow(this))
{
    if (m_closing == MenuClosing::byDeactivation) {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &PopupWindow::focusMoved);
        m_desktopCover = std::make_unique<DesktopCover>();
        connect(m_desktopCover.get(), &DesktopCover::clicked, this, &QWidget::close);
    }
    setWindowTitle(QStringLiteral("Corvane"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, popup::background);
    dark.setColor(QPalette::WindowText, popup::primaryText);
    dark.setColor(QPalette::Base, popup::background);
    setPalette(dark);
    setAutoFillBackground(true);

    m_scroll->setFrameShape(QFrame::NoFrame);
    // The rows alone take the keyboard: a focused scroll area would keep the arrows (the wheel still scrolls it).
    m_scroll->setFocusPolicy(Qt::NoFocus);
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

void PopupWindow::setLayerShell(LayerShell* shell, PlasmaPanels* plasmaPanels)
{
    delete m_layerPopup;
    m_layerPopup = nullptr;
    if (m_plasmaPanels) {
        disconnect(m_plasmaPanels, nullptr, this, nullptr);
    }
    m_plasmaPanels = shell ? plasmaPanels : nullptr;
    m_layerShell = shell;
    if (!shell) {
        return;
    }
    if (m_plasmaPanels) {
        connect(m_plasmaPanels, &PlasmaPanels::panelsChanged, this, &PopupWindow::placeAgainOnLayer);
    }
    m_layerPopup = new LayerPopup(*shell, this, this);
    connect(m_layerPopup, &LayerPopup::refused, this, &PopupWindow::layerRefused);
    connect(m_layerPopup, &LayerPopup::outsideClicked, this, [this] {
        emit closingByOutsideClick();
        close();
    });
    connect(m_layerPopup, &LayerPopup::closedByCompositor, this, &QWidget::close);
}

bool PopupWindow::opensOnLayer() const
{
    return m_layerPopup != nullptr && m_layerShell->usable() && !m_layerRefused;
}

void PopupWindow::fitContent(const QRect& available)
{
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
}

void PopupWindow::popUp(std::optional<QPoint> at, HostPoint meaning)
{
    if (opensOnLayer() && !QGuiApplication::screens().isEmpty()) {
        popUpOnLayer(at, meaning);
        return;
    }
    popUpAsWindow(meaning == HostPoint::screen ? at : std::nullopt);
}

void PopupWindow::popUpAsWindow(std::optional<QPoint> at)
{
    const bool grabs = m_closing == MenuClosing::byGrab;
    QPoint anchor;
    QScreen* screen = nullptr;
    if (at || grabs) {
        anchor = at.value_or(QCursor::pos());
        screen = QGuiApplication::screenAt(anchor);
    }
    if (!screen) {
        screen = QGuiApplication::primaryScreen(); // a point on no screen at all (a confused host)
    }
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (!at && !grabs) {
        // The pointer Qt reports is where it last left one of our windows.
        anchor = panelEndAnchor(screen ? screen->geometry() : available, available);
    }
    fitContent(available);
    // On XWayland a Qt::Popup is override-redirect, and the window manager never gives it the keyboard; an
    // ordinary window does get it, and is placed where asked. (On Wayland either becomes a plain toplevel.)
    setKind(grabs ? Qt::Popup : Qt::Window);
    move(popupPosition(anchor, available, size()));
    m_hadFocus = false;
    if (!grabs) {
        m_desktopCover->cover(screen);
        keepOffTaskbar(this);
        show();
        bringToFront(this); // opened from the panel, which has the focus
        return;
    }
    show();
    raise();
}

LayerRequest PopupWindow::layerRequest(QList<QScreen*>& screens) const
{
    LayerRequest request{m_hostPoint, m_hostMeaning, std::nullopt, {}, size(), !m_layerShell->isKWin()};
    screens = QGuiApplication::screens();
    screens.removeOne(QGuiApplication::primaryScreen());
    screens.prepend(QGuiApplication::primaryScreen());
    for (const QScreen* screen : std::as_const(screens)) {
        request.screens.append({screen->geometry(), screen->availableGeometry(), qCeil(screen->devicePixelRatio())});
    }
    if (m_plasmaPanels) {
        reservePanelRoom(request.screens, m_plasmaPanels->panels());
    }
    return request;
}

void PopupWindow::popUpOnLayer(std::optional<QPoint> at, HostPoint meaning)
{
    m_hostPoint = at;
    m_hostMeaning = meaning;
    QList<QScreen*> screens;
    LayerRequest request = layerRequest(screens);
    // Sized for the screen it will open on, then placed at that size.
    request.popup = QSize(1, 1);
    const qsizetype provisional = layerPlacement(request).screen;
    fitContent(request.screens[provisional].available);
    request.popup = size();
    const LayerPlacement placement = layerPlacement(request);
    const QScreen* screen = screens[placement.screen];
    wl_output* output = outputOf(m_layerShell->outputs(), *screen);

    // Not a Qt popup there: Qt closes its popups when its own windows lose the keyboard, as they do when the
    // layer surface (on a connection of its own) takes it. Never mapped as a window, it is a tool window to Qt.
    setKind(Qt::Tool);
    // Placed where it roughly shows, so that it belongs to that screen.
    move(screen->geometry().topLeft() + QPoint(placement.margins.left(), placement.margins.top()));
    show();
    m_layerPopup->open(placement, output, screen->geometry().size());
    if (m_plasmaPanels) {
        m_plasmaPanels->refresh(); // a panel may have moved since the last answer: placed again when it comes
    }
}

void PopupWindow::placeAgainOnLayer()
{
    if (!isVisible() || !m_layerPopup->isOpen()) {
        return;
    }
    QList<QScreen*> screens;
    const LayerPlacement placement = layerPlacement(layerRequest(screens));
    m_layerPopup->reposition(placement);
}

void PopupWindow::setKind(Qt::WindowType type)
{
    // A tool window is laid out and painted by Qt as a shown window, but mapped by the layer popup only.
    Qt::WindowFlags flags = type | Qt::FramelessWindowHint;
    if (type == Qt::Window) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    if (windowFlags() != flags) {
        setWindowFlags(flags); // (hidden here: nothing to show again)
    }
    setAttribute(Qt::WA_DontShowOnScreen, type == Qt::Tool);
}

void PopupWindow::focusMoved(QWindow* focused)
{
    if (focused == windowHandle()) {
        m_hadFocus = true; // (while it is being shown, too; never on a layer surface, which has its own keyboard)
    } else if (m_hadFocus && isVisible()) {
        close(); // whatever took the keyboard: the panel (a click on the item, too), another window, the desktop
    }
}

void PopupWindow::layerRefused()
{
    qWarning("corvane: the compositor did not show the popup on a layer surface; it opens as a window from now on");
    m_layerRefused = true;
    const bool wasShown = isVisible();
    hide();
    if (wasShown) {
        popUpAsWindow(m_hostMeaning == HostPoint::screen ? m_hostPoint : std::nullopt);
    }
}

void PopupWindow::showEvent(QShowEvent* event)
{
    emit aboutToShow();
    QWidget::showEvent(event);
}

void PopupWindow::hideEvent(QHideEvent* event)
{
    // Closed because something else took the keyboard: as a click outside.
    const bool lostFocus =
        m_closing == MenuClosing::byDeactivation && m_hadFocus && QGuiApplication::focusWindow() != windowHandle();
    m_hadFocus = false;
    if (m_desktopCover) {
        m_desktopCover->hide();
    }
    if (lostFocus) {
        emit closingByOutsideClick();
    }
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
        focusNextPrevChild(true);
        return;
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        focusNextPrevChild(false);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool PopupWindow::focusNextPrevChild(bool next)
{
    // Tab and Backtab (which Qt turns into this before keyPressEvent) move between the rows, as Down and Up do.
    // The rows' own focus, not the application's: on a layer surface the window is never Qt's active one.
    MenuRow* target =
        next ? (m_settings->isCurrent() ? m_quit : m_settings) : (m_quit->isCurrent() ? m_settings : m_quit);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    m_settings->update();
    m_quit->update();
    return true;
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
