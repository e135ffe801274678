// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerShell.h"

#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

namespace corvane {

namespace {

// The highest versions whose events the listeners below handle.
constexpr std::uint32_t kLayerShellVersion = 4;
// Each version is bound at the lower of what the compositor offers and this cap. The result is
// stored, so version checks in render and setCursor look at the proxy's real version and not the
// advertised one.
constexpr std::uint32_t kCompositorVersion = 4; // damage_buffer
constexpr std::uint32_t kSeatVersion = 5;       // the pointer's frame and discrete axis events
constexpr std::uint32_t kOutputVersion = 4;     // the output's name
// Axis values arrive in surface pixels. A 15 px scroll times kAngleByDistance gives 120, one
// notch; 10 px down becomes -80.
constexpr int kWheelNotch = 120;                // QWheelEvent's angle delta for one notch
constexpr int kAngleByDistance = 8;             // a continuous scroll of 15 px counts as one notch

// evdev's BTN_LEFT, BTN_RIGHT and BTN_MIDDLE.
Qt::MouseButton qtButton(std::uint32_t button)
{
    // Only these three codes map to a Qt button. Any other button yields Qt::NoButton, which
    // pointerButton then drops.
    switch (button) {
    case 0x110:
        return Qt::LeftButton;
    case 0x111:
        return Qt::RightButton;
    case 0x112:
        return Qt::MiddleButton;
    default:
        return Qt::NoButton;
    }
}

} // namespace

// The static C callbacks that libwayland calls. Each one receives as `data` the LayerShell that
// registered it and turns it back with self().
struct LayerShell::Listeners
{
    static LayerShell* self(void* data) { return static_cast<LayerShell*>(data); }

    // Runs once for each global the registry announces, in the first roundtrip and whenever one
    // appears later. Each interface but wl_output is bound at most once: the null checks keep the
    // first one offered. Outputs are all bound, one entry each.
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version)
    {
        LayerShell* shell = self(data);
        const auto is = [interface](const wl_interface& known) { return std::strcmp(interface, known.name) == 0; };
        // Clamps to the version the listeners handle. A seat offered at 9 is bound at 5; one
        // offered at 3 is bound at 3, so no event the tables lack can arrive.
        const auto bind = [&](const wl_interface& known, std::uint32_t highest) {
            return wl_registry_bind(registry, name, &known, std::min(version, highest));
        };
        if (is(wl_compositor_interface) && !shell->m_compositor) {
            shell->m_compositorVersion = std::min(version, kCompositorVersion);
            shell->m_compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface, kCompositorVersion));
        } else if (is(wl_shm_interface) && !shell->m_shm) {
            shell->m_shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
        } else if (is(zwlr_layer_shell_v1_interface) && !shell->m_layerShell) {
            shell->m_layerShellVersion = std::min(version, kLayerShellVersion);
            shell->m_layerShell =
                static_cast<zwlr_layer_shell_v1*>(bind(zwlr_layer_shell_v1_interface, kLayerShellVersion));
        } else if (is(wp_viewporter_interface) && !shell->m_viewporter) {
            shell->m_viewporter = static_cast<wp_viewporter*>(bind(wp_viewporter_interface, 1));
        } else if (is(wl_subcompositor_interface) && !shell->m_subcompositor) {
            shell->m_subcompositor = static_cast<wl_subcompositor*>(bind(wl_subcompositor_interface, 1));
        } else if (is(wl_seat_interface) && !shell->m_seat) {
            shell->m_seatVersion = std::min(version, kSeatVersion);
            shell->m_seat = static_cast<wl_seat*>(bind(wl_seat_interface, kSeatVersion));
            // The listener is added right after binding, so the capabilities event, which comes in
            // the second roundtrip of bindGlobals, is caught.
            wl_seat_add_listener(shell->m_seat, &seatListener, shell);
        } else if (is(wl_output_interface)) {
            auto* output = static_cast<wl_output*>(bind(wl_output_interface, kOutputVersion));
            // The registry name is kept beside the proxy: globalRemove finds the output by it. The
            // other fields are filled in later by the output's events.
            shell->m_outputs.append({output, name, {}, {}, 1});
            wl_output_add_listener(output, &outputListener, shell);
        } else if (std::strcmp(interface, "org_kde_plasma_shell") == 0) {
            // Only the presence of this global is recorded, in m_kwin; it is never bound.
            shell->m_kwin = true;
        }
    }

    // Only outputs are looked for. A removed global of any other kind is ignored, and the loop
    // stops at the first match because registry names are unique.
    static void globalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name)
    {
        QList<LayerOutput>& outputs = self(data)->m_outputs;
        for (qsizetype i = 0; i < outputs.size(); ++i) {
            if (outputs[i].global == name) {
                releaseOutput(outputs[i].proxy);
                outputs.removeAt(i);
                return;
            }
        }
    }

    // Where the proxy's version has the release request, the compositor is told; otherwise only
    // the client-side proxy is freed.
    static void releaseOutput(wl_output* output)
    {
        if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(output);
        } else {
            wl_output_destroy(output);
        }
    }

    // A linear search of the output list. It gives null for a proxy the list no longer holds, and
    // each output callback then drops the event.
    static LayerOutput* outputOf(void* data, wl_output* proxy)
    {
        for (LayerOutput& output : self(data)->m_outputs) {
            if (output.proxy == proxy) {
                return &output;
            }
        }
        return nullptr;
    }

    // Only the x and y of the geometry event are used, as the output's position; its physical
    // size, make, model and transform are ignored.
    static void outputGeometry(void* data, wl_output* proxy, std::int32_t x, std::int32_t y, std::int32_t /*mmWidth*/,
                               std::int32_t /*mmHeight*/, std::int32_t /*subpixel*/, const char* /*make*/,
                               const char* /*model*/, std::int32_t /*transform*/)
    {
        if (LayerOutput* output = outputOf(data, proxy)) {
            output->position = QPoint(x, y);
        }
    }

    static void outputMode(void* /*data*/, wl_output* /*output*/, std::uint32_t /*flags*/, std::int32_t /*width*/,
                           std::int32_t /*height*/, std::int32_t /*refresh*/)
    {}

    static void outputDone(void* /*data*/, wl_output* /*output*/) {}

    // The factor is held to at least 1, so a zero or negative scale never reaches a buffer size or
    // a cursor theme size.
    static void outputScale(void* data, wl_output* proxy, std::int32_t factor)
    {
        if (LayerOutput* output = outputOf(data, proxy)) {
            output->scale = std::max(1, factor);
        }
    }

    static void outputName(void* data, wl_output* proxy, const char* name)
    {
        if (LayerOutput* output = outputOf(data, proxy)) {
            output->name = QString::fromUtf8(name);
        }
    }

    static void outputDescription(void* /*data*/, wl_output* /*output*/, const char* /*description*/) {}

    // This can come again whenever devices come and go. A proxy is taken when a capability appears
    // and released when it goes, so at most one pointer and one keyboard are ever held.
    static void seatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
    {
        LayerShell* shell = self(data);
        const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
        const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
        if (pointer && !shell->m_pointer) {
            shell->m_pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(shell->m_pointer, &pointerListener, shell);
        } else if (!pointer && shell->m_pointer) {
            releasePointer(shell);
        }
        if (keyboard && !shell->m_keyboard) {
            shell->m_keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(shell->m_keyboard, &keyboardListener, shell);
        } else if (!keyboard && shell->m_keyboard) {
            releaseKeyboard(shell);
        }
    }

    static void seatName(void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {}

    // Focus is cleared along with the proxy, so no later event is routed to a surface seen through
    // a released pointer.
    static void releasePointer(LayerShell* shell)
    {
        if (wl_pointer_get_version(shell->m_pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
            wl_pointer_release(shell->m_pointer);
        } else {
            wl_pointer_destroy(shell->m_pointer);
        }
        shell->m_pointer = nullptr;
        shell->m_pointerFocus = nullptr;
    }

    static void releaseKeyboard(LayerShell* shell)
    {
        if (wl_keyboard_get_version(shell->m_keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            wl_keyboard_release(shell->m_keyboard);
        } else {
            wl_keyboard_destroy(shell->m_keyboard);
        }
        shell->m_keyboard = nullptr;
        shell->m_keyboardFocus = nullptr;
    }

    // Focus and position are recorded for any surface. Only a routed surface gets a cursor, set
    // with this enter's serial, and a first motion at the entry point.
    static void pointerEnter(void* data, wl_pointer* /*pointer*/, std::uint32_t serial, wl_surface* surface,
                             wl_fixed_t x, wl_fixed_t y)
    {
        LayerShell* shell = self(data);
        shell->m_pointerFocus = surface;
        shell->m_pointerAt = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
        if (SurfaceInput* input = shell->routeOf(surface)) {
            shell->setCursor(serial, input->scale());
            input->pointerMoved(shell->m_pointerAt);
        }
    }

    // Focus is cleared only when the leave names the focused surface, so a late leave for another
    // surface doesn't drop a newer focus.
    static void pointerLeave(void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/, wl_surface* surface)
    {
        LayerShell* shell = self(data);
        if (shell->m_pointerFocus == surface) {
            shell->m_pointerFocus = nullptr;
        }
        if (SurfaceInput* input = shell->routeOf(surface)) {
            input->pointerLeft();
        }
    }

    static void pointerMotion(void* data, wl_pointer* /*pointer*/, std::uint32_t /*time*/, wl_fixed_t x, wl_fixed_t y)
    {
        LayerShell* shell = self(data);
        shell->m_pointerAt = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
        // Motion goes to the focused surface's route; with no route, only the position is kept.
        if (SurfaceInput* input = shell->routeOf(shell->m_pointerFocus)) {
            input->pointerMoved(shell->m_pointerAt);
        }
    }

    static void pointerButton(void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/, std::uint32_t /*time*/,
                              std::uint32_t button, std::uint32_t state)
    {
        LayerShell* shell = self(data);
        const Qt::MouseButton qt = qtButton(button);
        // Routed by the focus and not by any surface in the event: button events carry none.
        if (SurfaceInput* input = shell->routeOf(shell->m_pointerFocus); input && qt != Qt::NoButton) {
            input->pointerButton(qt, state == WL_POINTER_BUTTON_STATE_PRESSED);
        }
    }

    static void pointerAxis(void* data, wl_pointer* /*pointer*/, std::uint32_t /*time*/, std::uint32_t axis,
                            wl_fixed_t value)
    {
        LayerShell* shell = self(data);
        SurfaceInput* input = shell->routeOf(shell->m_pointerFocus);
        if (!input) {
            return;
        }
        // Down and right are positive on Wayland, up and left in Qt's angle deltas.
        auto delta = static_cast<int>(-wl_fixed_to_double(value) * kAngleByDistance);
        int& discrete =
            axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? shell->m_discreteVertical : shell->m_discreteHorizontal;
        if (discrete != 0) {
            delta = -discrete * kWheelNotch;
            discrete = 0;
        }
        input->pointerWheel(axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? QPoint(0, delta) : QPoint(delta, 0));
    }

    // Frame, source and stop events are ignored: each axis event is delivered on its own, not
    // gathered per frame.
    static void pointerFrame(void* /*data*/, wl_pointer* /*pointer*/) {}
    static void pointerAxisSource(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*source*/) {}
    static void pointerAxisStop(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*time*/, std::uint32_t /*axis*/)
    {}

    // Comes before the axis event of the same notch.
    static void pointerAxisDiscrete(void* data, wl_pointer* /*pointer*/, std::uint32_t axis, std::int32_t discrete)
    {
        // Stored until the next axis event on the same axis consumes it and resets it to 0.
        LayerShell* shell = self(data);
        (axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? shell->m_discreteVertical : shell->m_discreteHorizontal) = discrete;
    }

    // A no-op that fills its slot in the listener table.
    static void pointerAxisValue120(void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*axis*/,
                                    std::int32_t /*value*/)
    {}

    // The keymap descriptor belongs to the client once received: closing it here keeps each keymap
    // event from leaking a file descriptor.
    static void keyboardKeymap(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*format*/, std::int32_t fd,
                               std::uint32_t /*size*/)
    {
        // The keys a menu answers are physical ones (see qtKeyFromEvdev): no keymap needed.
        ::close(fd);
    }

    static void keyboardEnter(void* data, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, wl_surface* surface,
                              wl_array* /*keys*/)
    {
        // Only the focus is recorded. The keys already held at entry are not passed on, and the
        // route hears nothing until a key event.
        self(data)->m_keyboardFocus = surface;
    }

    static void keyboardLeave(void* data, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, wl_surface* surface)
    {
        // As with the pointer, focus is cleared only for the surface named. The route is told, so
        // it can drop any key state it holds.
        LayerShell* shell = self(data);
        if (shell->m_keyboardFocus == surface) {
            shell->m_keyboardFocus = nullptr;
        }
        if (SurfaceInput* input = shell->routeOf(surface)) {
            input->keyboardLeft();
        }
    }

    static void keyboardKey(void* data, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/, std::uint32_t /*time*/,
                            std::uint32_t key, std::uint32_t state)
    {
        LayerShell* shell = self(data);
        // The raw evdev code goes to the focused route with its pressed state. Repeat info is
        // ignored, so no repeats are made here.
        if (SurfaceInput* input = shell->routeOf(shell->m_keyboardFocus)) {
            input->keyboardKey(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
        }
    }

    static void keyboardModifiers(void* /*data*/, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/,
                                  std::uint32_t /*depressed*/, std::uint32_t /*latched*/, std::uint32_t /*locked*/,
                                  std::uint32_t /*group*/)
    {}

    static void keyboardRepeatInfo(void* /*data*/, wl_keyboard* /*keyboard*/, std::int32_t /*rate*/,
                                   std::int32_t /*delay*/)
    {}

    // The libwayland listener structs are positional: each initializer's order must follow the
    // member order of the protocol's listener struct.
    static constexpr wl_registry_listener registryListener{global, globalRemove};
    static constexpr wl_output_listener outputListener{outputGeometry, outputMode, outputDone,
                                                       outputScale,    outputName, outputDescription};
    static constexpr wl_seat_listener seatListener{seatCapabilities, seatName};
    static constexpr wl_pointer_listener pointerListener{
        pointerEnter, pointerLeave,      pointerMotion,   pointerButton,       pointerAxis,
        pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxisValue120};
    static constexpr wl_keyboard_listener keyboardListener{keyboardKeymap, keyboardEnter,     keyboardLeave,
                                                           keyboardKey,    keyboardModifiers, keyboardRepeatInfo};
};

// Opens a Wayland connection of its own, apart from Qt's. It gives null when Qt's platform isn't
// Wayland, on a big-endian machine, when no connection can be made, or when a required global is
// missing.
std::unique_ptr<LayerShell> LayerShell::connectToCompositor()
{
    // wl_shm's ARGB8888 is little-endian: Qt's ARGB32 only on a little-endian machine.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
        QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        return nullptr;
    }
    // A null name connects to the display named by WAYLAND_DISPLAY, as libwayland does by default.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        return nullptr;
    }
    // From here on, an early return destroys the shell, and its destructor frees whatever was
    // bound and disconnects.
    std::unique_ptr<LayerShell> shell(new LayerShell(display));
    if (!shell->bindGlobals()) {
        return nullptr;
    }
    return shell;
}

LayerShell::LayerShell(wl_display* display) : m_display(display) {}

bool LayerShell::bindGlobals()
{
    // The listener is installed before the first roundtrip, so no global announced in its reply is
    // missed.
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &Listeners::registryListener, this);
    // Once for the globals, once more for what the outputs and the seat then say of themselves. Both answer at
    // once; this runs when the program starts.
    if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0) {
        return false;
    }
    // The viewporter, the subcompositor and the outputs are optional: LayerPopup uses a
    // layer-surface cover when the first two are absent.
    if (!m_compositor || !m_shm || !m_layerShell || !m_seat) {
        return false;
    }
    // Events are read only when the socket is readable, through the Qt event loop; the notifier
    // exists only for a shell that bound everything it needs.
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LayerShell::readEvents);
    return true;
}

// Objects are freed before the globals they came from: the cursor surface and the input devices
// before the seat and the compositor, the registry last. The final flush sends these requests
// before the disconnect.
LayerShell::~LayerShell()
{
    delete m_notifier; // before its socket closes
    // After a failure too: nothing more is sent then, but the proxies are still ours to free.
    for (const auto& [scale, theme] : m_cursorThemes) {
        wl_cursor_theme_destroy(theme);
    }
    if (m_cursorSurface) {
        wl_surface_destroy(m_cursorSurface);
    }
    if (m_pointer) {
        Listeners::releasePointer(this);
    }
    if (m_keyboard) {
        Listeners::releaseKeyboard(this);
    }
    for (const LayerOutput& output : std::as_const(m_outputs)) {
        Listeners::releaseOutput(output.proxy);
    }
    if (m_seat) {
        if (wl_seat_get_version(m_seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(m_seat);
        } else {
            wl_seat_destroy(m_seat);
        }
    }
    if (m_viewporter) {
        wp_viewporter_destroy(m_viewporter);
    }
    if (m_subcompositor) {
        wl_subcompositor_destroy(m_subcompositor);
    }
    if (m_layerShell) {
        if (m_layerShellVersion >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
            zwlr_layer_shell_v1_destroy(m_layerShell);
        } else {
            // Without the destroy request, only the client-side proxy is freed; the compositor is
            // told nothing.
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_layerShell));
        }
    }
    if (m_shm) {
        wl_shm_destroy(m_shm);
    }
    if (m_compositor) {
        wl_compositor_destroy(m_compositor);
    }
    if (m_registry) {
        wl_registry_destroy(m_registry);
    }
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

// One input per surface; routing a surface again replaces its input. A surface must be forgotten
// before it is destroyed, as LayerPopup::destroySurface does.
void LayerShell::route(wl_surface* surface, SurfaceInput* input)
{
    m_routes[surface] = input;
}

// Clears any focus on the surface, so no later event is dispatched through a pointer to a
// destroyed surface.
void LayerShell::forget(wl_surface* surface)
{
    m_routes.erase(surface);
    if (m_pointerFocus == surface) {
        m_pointerFocus = nullptr;
    }
    if (m_keyboardFocus == surface) {
        m_keyboardFocus = nullptr;
    }
}

SurfaceInput* LayerShell::routeOf(wl_surface* surface) const
{
    // A null surface, such as no focus, gives null without a lookup.
    const auto found = surface ? m_routes.find(surface) : m_routes.end();
    return found == m_routes.end() ? nullptr : found->second;
}

void LayerShell::flush()
{
    // EAGAIN means the socket is full: the rest stays queued for the next flush. Any other error
    // fails the connection. Once failed, nothing more is sent.
    if (!m_failed && wl_display_flush(m_display) < 0 && errno != EAGAIN) {
        fail();
    }
}

void LayerShell::readEvents()
{
    if (m_failed) {
        return;
    }
    // The usual reading of a connection that no other thread reads: whatever is queued is dispatched first.
    while (wl_display_prepare_read(m_display) != 0) {
        if (wl_display_dispatch_pending(m_display) < 0) {
            fail();
            return;
        }
    }
    if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0) {
        fail();
        return;
    }
    // Sends the requests the handlers just made, such as acks, attaches and commits, without
    // waiting for another flush.
    flush();
}

// Acts once: m_failed makes later calls return, so connectionLost is emitted a single time. The
// notifier is disabled, so a hung-up socket doesn't keep calling readEvents.
void LayerShell::fail()
{
    if (m_failed) {
        return;
    }
    // With no error code recorded on the display, EPIPE is reported instead.
    const int error = wl_display_get_error(m_display);
    qWarning("corvane: the layer-shell connection to the compositor failed (%s); the popup opens as a window",
             std::strerror(error != 0 ? error : EPIPE));
    // Nothing can be sent any more (wayland-client drops requests on a failed connection); the proxies are freed
    // as usual, by their owners and the destructor.
    m_failed = true;
    m_notifier->setEnabled(false);
    m_routes.clear();
    m_pointerFocus = nullptr;
    m_keyboardFocus = nullptr;
    emit connectionLost();
}

// Themes are cached per scale. A failed load leaves a null entry, so the next call tries again.
// With XCURSOR_SIZE unset or 0, the size is 24, so at scale 2 a 48 px theme is loaded.
void LayerShell::setCursor(std::uint32_t serial, int scale)
{
    if (!m_pointer) {
        return;
    }
    wl_cursor_theme*& theme = m_cursorThemes[scale];
    if (!theme) {
        const char* name = std::getenv("XCURSOR_THEME");
        const int size = QByteArray(std::getenv("XCURSOR_SIZE")).toInt();
        constexpr int kDefaultSize = 24;
        theme = wl_cursor_theme_load(name, (size > 0 ? size : kDefaultSize) * scale, m_shm);
    }
    // Falls back to the name "default" when the theme has no "left_ptr".
    wl_cursor* cursor = theme ? wl_cursor_theme_get_cursor(theme, "left_ptr") : nullptr;
    if (!cursor) {
        cursor = theme ? wl_cursor_theme_get_cursor(theme, "default") : nullptr;
    }
    if (!cursor || cursor->image_count == 0) {
        return;
    }
    // Only the first image is used, so an animated cursor shows its first frame.
    wl_cursor_image* image = cursor->images[0];
    if (!m_cursorSurface) {
        m_cursorSurface = wl_compositor_create_surface(m_compositor);
    }
    // The hotspot is in buffer pixels and is divided into surface coordinates: a hotspot of 8 at
    // scale 2 becomes 4.
    wl_pointer_set_cursor(m_pointer, serial, m_cursorSurface, static_cast<std::int32_t>(image->hotspot_x) / scale,
                          static_cast<std::int32_t>(image->hotspot_y) / scale);
    wl_surface_attach(m_cursorSurface, wl_cursor_image_get_buffer(image), 0, 0);
    if (m_compositorVersion >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
        wl_surface_set_buffer_scale(m_cursorSurface, scale);
    }
    wl_surface_damage(m_cursorSurface, 0, 0, static_cast<std::int32_t>(image->width),
                      static_cast<std::int32_t>(image->height));
    wl_surface_commit(m_cursorSurface);
}

} // namespace corvane
