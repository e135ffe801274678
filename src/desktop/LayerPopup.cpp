// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerPopup.h"

#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QEvent>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace corvane {

namespace {

// How long the compositor may take to answer a new surface before the popup opens as a window instead.
constexpr std::chrono::milliseconds kAnswerTime{1000};

constexpr std::uint32_t kPixelBytes = 4; // ARGB8888

std::uint32_t anchorBits(Qt::Edges edges)
{
    std::uint32_t bits = 0;
    bits |= edges.testFlag(Qt::TopEdge) ? ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP : 0;
    bits |= edges.testFlag(Qt::BottomEdge) ? ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM : 0;
    bits |= edges.testFlag(Qt::LeftEdge) ? ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT : 0;
    bits |= edges.testFlag(Qt::RightEdge) ? ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT : 0;
    return bits;
}

} // namespace

// One wl_shm buffer in its own memfd (shared memory with no file on disk), mapped for drawing.
struct LayerPopup::Buffer
{
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    Buffer(Buffer&&) = delete;
    Buffer& operator=(Buffer&&) = delete;

    ~Buffer()
    {
        if (buffer) {
            wl_buffer_destroy(buffer);
        }
        if (data != MAP_FAILED) {
            munmap(data, size);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // A buffer of `pixels` through `shm`, or none where memory can't be had.
    static std::unique_ptr<Buffer> create(wl_shm* shm, QSize pixels, void* listenerData)
    {
        auto made = std::make_unique<Buffer>();
        made->pixels = pixels;
        const auto stride = static_cast<std::size_t>(pixels.width()) * kPixelBytes;
        made->size = stride * static_cast<std::size_t>(pixels.height());
        made->fd = memfd_create("corvane-popup", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (made->fd < 0 || ftruncate(made->fd, static_cast<off_t>(made->size)) < 0) {
            return nullptr;
        }
        // The compositor maps it too: it must not be able to shrink under us.
        fcntl(made->fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
        made->data = mmap(nullptr, made->size, PROT_READ | PROT_WRITE, MAP_SHARED, made->fd, 0);
        if (made->data == MAP_FAILED) {
            return nullptr;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, made->fd, static_cast<std::int32_t>(made->size));
        made->buffer = wl_shm_pool_create_buffer(pool, 0, pixels.width(), pixels.height(),
                                                 static_cast<std::int32_t>(stride), WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool); // the buffer keeps what it needs of the pool
        wl_buffer_add_listener(made->buffer, &listener, listenerData);
        return made;
    }

    [[nodiscard]] QImage image() const
    {
        // wl_shm's ARGB8888 is Qt's ARGB32 on a little-endian machine (LayerShell refuses others).
        return {static_cast<uchar*>(data), pixels.width(), pixels.height(),
                static_cast<qsizetype>(pixels.width()) * kPixelBytes, QImage::Format_ARGB32_Premultiplied};
    }

    static const wl_buffer_listener listener;

    int fd = -1;
    void* data = MAP_FAILED;
    std::size_t size = 0;
    wl_buffer* buffer = nullptr;
    QSize pixels;
    bool busy = false; // the compositor holds it
};

// The popup's own surface: its input goes to the widget.
class LayerPopup::PopupInput : public SurfaceInput
{
public:
    explicit PopupInput(LayerPopup& popup) : m_popup(popup) {}
    void pointerMoved(QPointF at) override { m_popup.m_input.pointerMoved(at); }
    void pointerLeft() override { m_popup.m_input.pointerLeft(); }
    void pointerButton(Qt::MouseButton button, bool pressed) override { m_popup.m_input.button(button, pressed); }
    void pointerWheel(QPoint angleDelta) override { m_popup.m_input.wheel(angleDelta); }
    void keyboardKey(std::uint32_t evdevCode, bool pressed) override { m_popup.m_input.key(evdevCode, pressed); }
    void keyboardLeft() override { m_popup.m_input.keyboardLeft(); }
    [[nodiscard]] int scale() const override { return m_popup.m_scale; }

private:
    LayerPopup& m_popup;
};

// The transparent cover beneath it: a press there is a click outside the menu.
class LayerPopup::ShieldInput : public SurfaceInput
{
public:
    explicit ShieldInput(LayerPopup& popup) : m_popup(popup) {}
    void pointerMoved(QPointF /*at*/) override {}
    void pointerLeft() override {}
    void pointerButton(Qt::MouseButton /*button*/, bool pressed) override
    {
        if (pressed) {
            // Later, on the event loop: the signal's receivers take the surfaces down, and this is called from
            // within their dispatch.
            QMetaObject::invokeMethod(&m_popup, &LayerPopup::outsideClicked, Qt::QueuedConnection);
        }
    }
    void pointerWheel(QPoint /*angleDelta*/) override {}
    // The keyboard is the popup's (it alone asks for it); nothing to do here.
    void keyboardKey(std::uint32_t /*evdevCode*/, bool /*pressed*/) override {}
    void keyboardLeft() override {}
    [[nodiscard]] int scale() const override { return m_popup.m_scale; }

private:
    LayerPopup& m_popup;
};

struct LayerPopup::Listeners
{
    static void configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                          std::uint32_t height)
    {
        static_cast<LayerPopup*>(data)->configure(layer, serial,
                                                  QSize(static_cast<int>(width), static_cast<int>(height)));
    }

    static void closed(void* data, zwlr_layer_surface_v1* layer)
    {
        static_cast<LayerPopup*>(data)->closedByCompositorSide(layer);
    }

    static void release(void* data, wl_buffer* buffer) { static_cast<LayerPopup*>(data)->released(buffer); }

    static constexpr zwlr_layer_surface_v1_listener layerListener{configure, closed};
};

const wl_buffer_listener LayerPopup::Buffer::listener{LayerPopup::Listeners::release};

LayerPopup::LayerPopup(LayerShell& shell, QWidget* widget, QObject* parent)
    : QObject(parent), m_shell(shell), m_widget(widget), m_input(widget),
      m_popupInput(std::make_unique<PopupInput>(*this)), m_shieldInput(std::make_unique<ShieldInput>(*this))
{
    // Repaints come in bursts (a refresh updates many views): drawn once, when the burst is over.
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(0);
    connect(&m_renderTimer, &QTimer::timeout, this, &LayerPopup::render);
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(kAnswerTime);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] {
        if (isOpen() && !m_popup.configured) {
            close();
            emit refused();
        }
    });
    connect(&m_shell, &LayerShell::connectionLost, this, &LayerPopup::connectionLost);
    widget->installEventFilter(this);
}

LayerPopup::~LayerPopup()
{
    // (The widget may be on its way out too: its children get no more events.)
    takeDown();
}

void LayerPopup::open(const LayerPlacement& placement, wl_output* output, QSize outputSize)
{
    close();
    if (!m_widget || !m_shell.usable()) {
        emit refused();
        return;
    }
    m_scale = placement.bufferScale;
    m_requested = m_widget->size();
    m_outputSize = outputSize;
    if (!m_shell.subcompositor() || !m_shell.viewporter()) {
        openLayerShield(output);
    }

    m_popup.surface = wl_compositor_create_surface(m_shell.compositor());
    m_popup.layer = zwlr_layer_shell_v1_get_layer_surface(m_shell.layerShell(), m_popup.surface, output,
                                                          ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "corvane-popup");
    zwlr_layer_surface_v1_add_listener(m_popup.layer, &Listeners::layerListener, this);
    zwlr_layer_surface_v1_set_size(m_popup.layer, static_cast<std::uint32_t>(m_requested.width()),
                                   static_cast<std::uint32_t>(m_requested.height()));
    zwlr_layer_surface_v1_set_anchor(m_popup.layer, anchorBits(placement.anchors));
    const QMargins& margins = placement.margins;
    zwlr_layer_surface_v1_set_margin(m_popup.layer, margins.top(), margins.right(), margins.bottom(), margins.left());
    // 0: kept clear of the panels' room where the compositor keeps such a room (wlroots).
    zwlr_layer_surface_v1_set_exclusive_zone(m_popup.layer, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_popup.layer,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    wl_surface_commit(m_popup.surface);
    m_shell.route(m_popup.surface, m_popupInput.get());
    m_shell.flush();
    m_answerTimer.start();
}

void LayerPopup::reposition(const LayerPlacement& placement)
{
    if (!m_popup.layer || !m_shell.usable()) {
        return;
    }
    zwlr_layer_surface_v1_set_anchor(m_popup.layer, anchorBits(placement.anchors));
    const QMargins& margins = placement.margins;
    zwlr_layer_surface_v1_set_margin(m_popup.layer, margins.top(), margins.right(), margins.bottom(), margins.left());
    wl_surface_commit(m_popup.surface);
    m_shell.flush();
}

void LayerPopup::openLayerShield(wl_output* output)
{
    // A layer below the popup's; exclusive zone -1 spreads it over the panels too (those in lower layers).
    m_shield.surface = wl_compositor_create_surface(m_shell.compositor());
    m_shield.layer = zwlr_layer_shell_v1_get_layer_surface(m_shell.layerShell(), m_shield.surface, output,
                                                           ZWLR_LAYER_SHELL_V1_LAYER_TOP, "corvane-popup-cover");
    zwlr_layer_surface_v1_add_listener(m_shield.layer, &Listeners::layerListener, this);
    zwlr_layer_surface_v1_set_anchor(m_shield.layer,
                                     anchorBits(Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge));
    zwlr_layer_surface_v1_set_size(m_shield.layer, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(m_shield.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_shield.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    if (m_shell.viewporter()) {
        m_shield.viewport = wp_viewporter_get_viewport(m_shell.viewporter(), m_shield.surface);
    }
    wl_surface_commit(m_shield.surface);
    m_shell.route(m_shield.surface, m_shieldInput.get());
}

void LayerPopup::putShieldBelow()
{
    // Wherever the compositor put the popup on the output, a cover from one output's size up and left of it to
    // two beyond it spans the whole output. Its state takes effect with the popup's next commit (a subsurface is
    // synchronised with its parent), which maps both.
    if (m_outputSize.isEmpty()) {
        return;
    }
    m_shieldBuffer = Buffer::create(m_shell.shm(), QSize(1, 1), this);
    if (!m_shieldBuffer) {
        return;
    }
    m_shield.surface = wl_compositor_create_surface(m_shell.compositor());
    m_shield.subsurface = wl_subcompositor_get_subsurface(m_shell.subcompositor(), m_shield.surface, m_popup.surface);
    wl_subsurface_set_position(m_shield.subsurface, -m_outputSize.width(), -m_outputSize.height());
    wl_subsurface_place_below(m_shield.subsurface, m_popup.surface);
    m_shield.viewport = wp_viewporter_get_viewport(m_shell.viewporter(), m_shield.surface);
    m_shield.size = m_outputSize * 3;
    wp_viewport_set_destination(m_shield.viewport, m_shield.size.width(), m_shield.size.height());
    wl_surface_attach(m_shield.surface, m_shieldBuffer->buffer, 0, 0);
    wl_surface_damage(m_shield.surface, 0, 0, m_shield.size.width(), m_shield.size.height());
    wl_surface_commit(m_shield.surface);
    m_shell.route(m_shield.surface, m_shieldInput.get());
}

void LayerPopup::close()
{
    if (m_input.widgetUnderPointer()) {
        m_input.pointerLeft();
    }
    takeDown();
}

void LayerPopup::takeDown()
{
    m_answerTimer.stop();
    m_renderTimer.stop();
    m_renderPending = false;
    destroySurface(m_popup);
    destroySurface(m_shield);
    // Buffers the compositor still holds are freed all the same: it keeps its own mapping.
    for (std::unique_ptr<Buffer>& buffer : m_buffers) {
        buffer.reset();
    }
    m_shieldBuffer.reset();
    m_shell.flush();
}

void LayerPopup::destroySurface(Surface& surface)
{
    if (surface.surface) {
        m_shell.forget(surface.surface);
    }
    if (surface.viewport) {
        wp_viewport_destroy(surface.viewport);
    }
    if (surface.subsurface) {
        wl_subsurface_destroy(surface.subsurface);
    }
    if (surface.layer) {
        zwlr_layer_surface_v1_destroy(surface.layer);
    }
    if (surface.surface) {
        wl_surface_destroy(surface.surface);
    }
    surface = Surface{};
}

void LayerPopup::configure(zwlr_layer_surface_v1* layer, std::uint32_t serial, QSize size)
{
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    if (layer == m_shield.layer) {
        const bool changed = !m_shield.configured || size != m_shield.size;
        m_shield.size = size;
        m_shield.configured = true;
        if (changed) {
            coverWithShield();
        }
        return;
    }
    if (layer != m_popup.layer) {
        return;
    }
    // The size asked for, unless the compositor chose one (an output smaller than the popup). Compositors
    // configure again as they rearrange (sway, several times on opening): drawn anew only for a new size.
    const QSize configured = size.isEmpty() ? m_requested : size;
    const bool first = !m_popup.configured;
    const bool resized = configured != m_popup.size;
    m_popup.size = configured;
    m_popup.configured = true;
    m_answerTimer.stop();
    if (first && !m_shield.surface) {
        putShieldBelow();
    }
    if (first || resized) {
        render();
    }
}

void LayerPopup::coverWithShield()
{
    const QSize size = m_shield.size;
    if (size.isEmpty()) {
        return;
    }
    // One transparent pixel stretched over the output where the compositor can stretch it, else a whole
    // transparent buffer (memfd pages that are never written).
    const QSize pixels = m_shield.viewport ? QSize(1, 1) : size;
    if (!m_shieldBuffer || m_shieldBuffer->pixels != pixels) {
        m_shieldBuffer = Buffer::create(m_shell.shm(), pixels, this);
    }
    if (!m_shieldBuffer) {
        return;
    }
    if (m_shield.viewport) {
        wp_viewport_set_destination(m_shield.viewport, size.width(), size.height());
    }
    wl_surface_attach(m_shield.surface, m_shieldBuffer->buffer, 0, 0);
    wl_surface_damage(m_shield.surface, 0, 0, size.width(), size.height());
    wl_surface_commit(m_shield.surface);
    m_shell.flush();
}

void LayerPopup::closedByCompositorSide(zwlr_layer_surface_v1* layer)
{
    if (layer != m_popup.layer && layer != m_shield.layer) {
        return;
    }
    const bool shown = m_popup.configured;
    // Later: the receivers hide the widget, which takes the surfaces down, and this runs within their dispatch.
    QMetaObject::invokeMethod(
        this,
        [this, shown] {
            close();
            if (shown) {
                emit closedByCompositor();
            } else {
                emit refused();
            }
        },
        Qt::QueuedConnection);
}

void LayerPopup::connectionLost()
{
    if (!isOpen()) {
        return;
    }
    const bool shown = m_popup.configured;
    close();
    if (shown) {
        emit closedByCompositor();
    } else {
        emit refused();
    }
}

bool LayerPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            scheduleRender();
            break;
        case QEvent::Hide:
            close();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void LayerPopup::scheduleRender()
{
    if (m_popup.configured && !m_renderTimer.isActive()) {
        m_renderTimer.start();
    }
}

LayerPopup::Buffer* LayerPopup::freeBuffer(QSize pixels)
{
    for (std::unique_ptr<Buffer>& buffer : m_buffers) {
        if (buffer && !buffer->busy && buffer->pixels != pixels) {
            buffer.reset();
        }
        if (!buffer) {
            buffer = Buffer::create(m_shell.shm(), pixels, this);
        }
        if (buffer && !buffer->busy) {
            return buffer.get();
        }
    }
    return nullptr;
}

void LayerPopup::render()
{
    if (!m_widget || !m_popup.configured || !m_shell.usable()) {
        return;
    }
    const QSize logical = m_widget->size();
    if (logical != m_requested) {
        // The content grew or shrank while open: ask for the new size; the next configure draws it.
        m_requested = logical;
        zwlr_layer_surface_v1_set_size(m_popup.layer, static_cast<std::uint32_t>(logical.width()),
                                       static_cast<std::uint32_t>(logical.height()));
        wl_surface_commit(m_popup.surface);
        m_shell.flush();
        return;
    }
    const QSize pixels = logical * m_scale;
    Buffer* buffer = freeBuffer(pixels);
    if (!buffer) {
        m_renderPending = true; // both are on screen: draw when one comes back
        return;
    }
    m_renderPending = false;
    QImage image = buffer->image();
    image.setDevicePixelRatio(m_scale);
    image.fill(Qt::transparent);
    m_widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);

    wl_surface_attach(m_popup.surface, buffer->buffer, 0, 0);
    if (m_shell.compositorVersion() >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
        wl_surface_set_buffer_scale(m_popup.surface, m_scale);
    }
    if (m_shell.compositorVersion() >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(m_popup.surface, 0, 0, pixels.width(), pixels.height());
    } else {
        wl_surface_damage(m_popup.surface, 0, 0, logical.width(), logical.height());
    }
    wl_surface_commit(m_popup.surface);
    buffer->busy = true;
    m_shell.flush();
}

void LayerPopup::released(wl_buffer* buffer)
{
    for (const std::unique_ptr<Buffer>& held : m_buffers) {
        if (held && held->buffer == buffer) {
            held->busy = false;
        }
    }
    if (m_renderPending) {
        scheduleRender();
    }
}

} // namespace corvane
