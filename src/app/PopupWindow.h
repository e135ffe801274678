// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MenuRow.h"
#include "desktop/LayerPlacement.h"
#include "desktop/MenuWindow.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <memory>
#include <optional>

class QScreen;
class QScrollArea;

namespace corvane {

class LayerPopup;
class LayerShell;
class PlasmaPanels;
class PopupRoot;

// Where a popup of `size` opens for a click at `anchor`: centred under (or, near the bottom, above) the point,
// and always wholly inside `available`, whatever the point. A popup larger than the area is pinned to its
// top-left corner.
QPoint popupPosition(QPoint anchor, const QRect& available, QSize size);

// Where a popup opens when no point is known and the pointer can't be read (a Wayland session, where the pointer
// is known only over the program's own windows): under a top panel at its right end, where GNOME's items sit,
// or above a bottom panel at its right end. `screen` and `available` are the screen's whole and free areas.
QPoint panelEndAnchor(const QRect& screen, const QRect& available);

// The popup "menu": a frameless, always-dark popup window holding the popup content, a separator, and the
// Settings… and Quit rows. Showing it is the menu opening, hiding it the menu closing. Opened as a window where
// the session allows no grab, it is a frameless window that takes the keyboard and closes when it loses it.
class PopupWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PopupWindow(PopupRoot* root, QWidget* parent = nullptr, MenuClosing closing = sessionMenuClosing());

    [[nodiscard]] MenuRow* settingsRow() const { return m_settings; }
    [[nodiscard]] MenuRow* quitRow() const { return m_quit; }
    [[nodiscard]] PopupRoot* root() const { return m_root; }

    // Opens on a layer surface through `shell` from now on (Wayland with layer-shell: KWin, wlroots compositors),
    // falling back to the window when the compositor refuses; none: always as a window (X11). On KWin,
    // `plasmaPanels` tells the room Plasma's panels keep (asked by the caller, so that the answer can be in before
    // the popup is made). Both must outlive the popup.
    void setLayerShell(LayerShell* shell, PlasmaPanels* plasmaPanels = nullptr);
    [[nodiscard]] bool opensOnLayer() const;

    // Fits the window to its content (within the screen) and shows it at the click, or at the pointer. `at` is
    // the host's point in logical pixels, or offsets inside the item, as `meaning` says.
    void popUp(std::optional<QPoint> at, HostPoint meaning = HostPoint::screen);

signals:
    void aboutToShow();
    void hidden();
    // A click outside the popup is closing it (it may have been a click on the panel item itself).
    void closingByOutsideClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Sizes the content for a screen with `available` room.
    void fitContent(const QRect& available);
    void popUpAsWindow(std::optional<QPoint> at);
    void popUpOnLayer(std::optional<QPoint> at, HostPoint meaning);
    // What the layer placement of the last opening depends on now; `screens` gets the screens it lists.
    [[nodiscard]] LayerRequest layerRequest(QList<QScreen*>& screens) const;
    // Plasma told of its panels anew while the popup is open: it moves to where they now say.
    void placeAgainOnLayer();
    void layerRefused();
    // A Qt popup mapped by Qt (Qt::Popup), a frameless window on top that closes when it loses the keyboard
    // (Qt::Window, where no grab is possible), or a window Qt never maps, shown on a layer surface (Qt::Tool).
    void setKind(Qt::WindowType type);
    void focusMoved(QWindow* focused);

    MenuClosing m_closing;
    bool m_hadFocus = false;                      // opened as a window, it has had the keyboard since
    std::unique_ptr<DesktopCover> m_desktopCover; // (byDeactivation only)
    PopupRoot* m_root;
    QScrollArea* m_scroll;
    MenuRow* m_settings;
    MenuRow* m_quit;
    LayerShell* m_layerShell = nullptr;
    LayerPopup* m_layerPopup = nullptr;
    PlasmaPanels* m_plasmaPanels = nullptr; // on KWin: the room Plasma's panels keep (not owned)
    bool m_layerRefused = false;            // once refused, the popup opens as a window for the rest of the run
    // The last opening on a layer: for placing it again, and for the window that may replace it.
    std::optional<QPoint> m_hostPoint;
    HostPoint m_hostMeaning = HostPoint::screen;
};

} // namespace corvane
