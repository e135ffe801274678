// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LayerPlacement.h"
#include "LayerShell.h"
#include "WidgetInput.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <array>
#include <cstddef>
#include <memory>

class QWidget;
struct wl_buffer;
struct wl_subsurface;
struct wl_surface;
struct wp_viewport;
struct zwlr_layer_surface_v1;

namespace corvane {

// Shows a top-level widget as a menu on a layer surface: above every window, stuck to the panel's edge at the
// place given, with the keyboard, and with no taskbar entry. The widget itself stays in Qt, shown but never
// mapped (Qt::WA_DontShowOnScreen), so Qt lays it out and paints it as usual: each repaint is drawn into
// shared memory for the compositor, and the seat's input on the surface is passed to the widget's children.
// Beneath it a transparent cover spreads over the whole output, panels included, and a click there is a click
// outside the menu: a subsurface of the popup placed below it (so that it stacks with the popup, above every
// panel and window, whatever layers those are in), or where the compositor can't stretch a buffer (no
// viewporter), a layer surface of its own on the top layer.
class LayerPopup : public QObject
{
    Q_OBJECT

public:
    // The shell must outlive the popup.
    LayerPopup(LayerShell& shell, QWidget* widget, QObject* parent = nullptr);
    ~LayerPopup() override;
    LayerPopup(const LayerPopup&) = delete;
    LayerPopup& operator=(const LayerPopup&) = delete;
    LayerPopup(LayerPopup&&) = delete;
    LayerPopup& operator=(LayerPopup&&) = delete;

    // Puts the widget (shown, at its final size) on `output` (none: the compositor's choice) as placed; the
    // output is `outputSize` large (logical pixels). Hiding the widget takes the surfaces down.
    void open(const LayerPlacement& placement, wl_output* output, QSize outputSize);
    void close();
    // Moves the open popup (anchors and margins) on its output.
    void reposition(const LayerPlacement& placement);
    [[nodiscard]] bool isOpen() const { return m_popup.surface != nullptr; }
    // Whether the compositor has shown it (its first configure came).
    [[nodiscard]] bool isShown() const { return m_popup.configured; }

signals:
    // The compositor closed the surface before showing it, never answered, or the connection failed on the way:
    // nothing is shown.
    void refused();
    // A click beside the popup, anywhere else on its output.
    void outsideClicked();
    // The compositor took the shown popup away (its output went, say), or the connection failed.
    void closedByCompositor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Surface
    {
        wl_surface* surface = nullptr;
        zwlr_layer_surface_v1* layer = nullptr;
        wp_viewport* viewport = nullptr;
        wl_subsurface* subsurface = nullptr;
        QSize size; // as configured, logical
        bool configured = false;
    };
    struct Buffer;
    class PopupInput;
    class ShieldInput;
    struct Listeners;
    friend struct Listeners;

    void configure(zwlr_layer_surface_v1* layer, std::uint32_t serial, QSize size);
    void closedByCompositorSide(zwlr_layer_surface_v1* layer);
    void connectionLost();
    void scheduleRender();
    void render();
    void coverWithShield();
    void openLayerShield(wl_output* output);
    void putShieldBelow();
    Buffer* freeBuffer(QSize pixels);
    void released(wl_buffer* buffer);
    void destroySurface(Surface& surface);
    // The surfaces and buffers freed, the widget told nothing.
    void takeDown();

    LayerShell& m_shell;
    QPointer<QWidget> m_widget;
    WidgetInput m_input;
    std::unique_ptr<PopupInput> m_popupInput;
    std::unique_ptr<ShieldInput> m_shieldInput;
    Surface m_popup;
    Surface m_shield;
    int m_scale = 1;
    QSize m_requested; // logical size asked of the compositor
    QSize m_outputSize;
    std::array<std::unique_ptr<Buffer>, 2> m_buffers; // the popup's, one drawn while the other is shown
    std::unique_ptr<Buffer> m_shieldBuffer;
    bool m_renderPending = false;
    QTimer m_renderTimer;
    QTimer m_answerTimer; // how long the compositor may take to answer the first commit
};

} // namespace corvane
