// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>

struct wl_buffer;
struct wl_compositor;
struct wl_cursor_theme;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_subcompositor;
struct wl_surface;
struct wp_viewporter;
struct zwlr_layer_shell_v1;

class QSocketNotifier;

namespace corvane {

// What a surface of ours is told of the seat's pointer and keyboard. Points are surface-local, in logical pixels.
class SurfaceInput
{
public:
    SurfaceInput() = default;
    SurfaceInput(const SurfaceInput&) = delete;
    SurfaceInput& operator=(const SurfaceInput&) = delete;
    virtual ~SurfaceInput() = default;

    virtual void pointerMoved(QPointF at) = 0;
    virtual void pointerLeft() = 0;
    virtual void pointerButton(Qt::MouseButton button, bool pressed) = 0;
    virtual void pointerWheel(QPoint angleDelta) = 0;
    virtual void keyboardKey(std::uint32_t evdevCode, bool pressed) = 0;
    virtual void keyboardLeft() = 0;
    // The scale of the output the surface is on, for a sharp cursor.
    [[nodiscard]] virtual int scale() const = 0;

protected:
    SurfaceInput(SurfaceInput&&) = default;
    SurfaceInput& operator=(SurfaceInput&&) = default;
};

// One output as the compositor describes it.
struct LayerOutput
{
    wl_output* proxy = nullptr;
    std::uint32_t global = 0;
    QString name;    // wl_output 4's name ("DP-1"), as Qt names its screens; empty before version 4
    QPoint position; // in the compositor's logical space
    int scale = 1;
};

// Our own connection to the Wayland compositor, for surfaces that Qt's windows can't be: layer surfaces
// (zwlr_layer_shell_v1, offered by KWin and the wlroots compositors). Qt 6.4 gives no public access to its own
// connection; a second one costs a socket, and a protocol error on it (a compositor refusing our surface) ends
// this connection, not the program's windows. Its events are read and dispatched on the main thread, from the
// event loop.
class LayerShell : public QObject
{
    Q_OBJECT

public:
    // A connection when Qt runs on Wayland and the compositor offers layer-shell, a compositor, shared memory and
    // a seat; else none.
    static std::unique_ptr<LayerShell> connectToCompositor();
    ~LayerShell() override;
    LayerShell(const LayerShell&) = delete;
    LayerShell& operator=(const LayerShell&) = delete;
    LayerShell(LayerShell&&) = delete;
    LayerShell& operator=(LayerShell&&) = delete;

    // False once the connection has failed (a protocol error, or the compositor went away): nothing more can be
    // shown through it.
    [[nodiscard]] bool usable() const { return !m_failed; }
    // Whether the compositor is KWin, which lays layer surfaces over Plasma's panels rather than beside them.
    [[nodiscard]] bool isKWin() const { return m_kwin; }
    [[nodiscard]] std::uint32_t layerShellVersion() const { return m_layerShellVersion; }

    [[nodiscard]] wl_compositor* compositor() const { return m_compositor; }
    [[nodiscard]] std::uint32_t compositorVersion() const { return m_compositorVersion; }
    [[nodiscard]] wl_shm* shm() const { return m_shm; }
    [[nodiscard]] zwlr_layer_shell_v1* layerShell() const { return m_layerShell; }
    [[nodiscard]] wp_viewporter* viewporter() const { return m_viewporter; }
    [[nodiscard]] wl_subcompositor* subcompositor() const { return m_subcompositor; }
    [[nodiscard]] const QList<LayerOutput>& outputs() const { return m_outputs; }

    // Input on `surface` goes to `input` until forgotten.
    void route(wl_surface* surface, SurfaceInput* input);
    void forget(wl_surface* surface);

    // Sends what was asked; call after each batch of requests.
    void flush();

signals:
    // The connection failed: surfaces shown through it are gone.
    void connectionLost();

private:
    explicit LayerShell(wl_display* display);
    bool bindGlobals();
    void readEvents();
    void fail();
    void setCursor(std::uint32_t serial, int scale);
    [[nodiscard]] SurfaceInput* routeOf(wl_surface* surface) const;

    // The listeners, as wayland-client calls them.
    struct Listeners;
    friend struct Listeners;

    wl_display* m_display;
    bool m_failed = false;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    std::uint32_t m_compositorVersion = 0;
    wl_shm* m_shm = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    std::uint32_t m_layerShellVersion = 0;
    wp_viewporter* m_viewporter = nullptr;
    wl_subcompositor* m_subcompositor = nullptr;
    wl_seat* m_seat = nullptr;
    std::uint32_t m_seatVersion = 0;
    wl_pointer* m_pointer = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    bool m_kwin = false;
    QList<LayerOutput> m_outputs;
    QSocketNotifier* m_notifier = nullptr;
    std::map<wl_surface*, SurfaceInput*> m_routes;
    wl_surface* m_pointerFocus = nullptr;
    wl_surface* m_keyboardFocus = nullptr;
    QPointF m_pointerAt;
    int m_discreteVertical = 0; // wheel notches of the current pointer frame
    int m_discreteHorizontal = 0;
    // The arrow shown over our surfaces, from the user's cursor theme, loaded per scale.
    std::map<int, wl_cursor_theme*> m_cursorThemes;
    wl_surface* m_cursorSurface = nullptr;
};

} // namespace corvane
