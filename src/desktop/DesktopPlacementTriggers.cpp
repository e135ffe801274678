// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopPlacementTriggers.h"

#include "ScreenCoordinates.h"
#include "X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace corvane {

DesktopPlacementTriggers::DesktopPlacementTriggers(QDBusConnection session, QDBusConnection system,
                                                   QString ownItemPrefix, QObject* parent)
    : PlacementTriggers(parent), m_session(std::move(session)), m_system(std::move(system)),
      m_ownItemPrefix(std::move(ownItemPrefix))
{
    // Each bus source is subscribed only when its bus is connected. A missing bus just means that
    // trigger never fires.
    if (m_session.isConnected()) {
        m_session.connect(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                          QStringLiteral("org.kde.StatusNotifierWatcher"),
                          QStringLiteral("StatusNotifierItemRegistered"), this, SLOT(onItemRegistered(QString)));
    }
    if (m_system.isConnected()) {
        m_system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                         SLOT(onPrepareForSleep(bool)));
    }
    // The screen and pointer triggers need a QGuiApplication. Without one (qGuiApp null), only the
    // bus triggers are live.
    if (qGuiApp) {
        // A new screen has its geometry signals hooked up before screensChanged goes out, so its
        // later changes are reported too.
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watchScreen(screen);
            emit screensChanged();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { emit screensChanged(); });
        for (QScreen* screen : QGuiApplication::screens()) {
            watchScreen(screen);
        }
        // selectRawReleases sets m_xinputOpcode only when every step succeeds, so this branch
        // reads its outcome. Exactly one of the two filters is installed.
        selectRawReleases();
        if (m_xinputOpcode != 0) {
            QCoreApplication::instance()->installNativeEventFilter(this);
        } else {
            // Without global releases, at least those on our own windows.
            QCoreApplication::instance()->installEventFilter(this);
        }
    }
}

DesktopPlacementTriggers::~DesktopPlacementTriggers()
{
    // Guarded, because the application object may already be gone when this object is destroyed.
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void DesktopPlacementTriggers::watchScreen(QScreen* screen)
{
    // Both are watched because a panel that appears or moves changes the available area without
    // changing the geometry.
    connect(screen, &QScreen::geometryChanged, this, [this] { emit screensChanged(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { emit screensChanged(); });
}

void DesktopPlacementTriggers::onItemRegistered(const QString& service)
{
    // Our own items (a re-creation, a re-registration) never count, or the item would chase itself.
    const QString unique = m_session.baseService();
    // The unique-name test is skipped when it is empty, since every service starts with an empty
    // string. Example: with unique name ":1.42", a registration beginning ":1.42" is dropped.
    if (service.startsWith(m_ownItemPrefix) || (!unique.isEmpty() && service.startsWith(unique))) {
        return;
    }
    emit otherItemRegistered();
}

void DesktopPlacementTriggers::onPrepareForSleep(bool start)
{
    // logind sends true before suspending and false after resuming, and only the resume is
    // reported.
    if (!start) {
        emit woke();
    }
}

void DesktopPlacementTriggers::selectRawReleases()
{
    xcb_connection_t* connection = x11Connection();
    // No X11 connection (on Wayland, for one): nothing is selected and m_xinputOpcode stays 0.
    if (!connection) {
        return;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present) {
        return;
    }
    // Raw events need XInput 2; from 2.1 on they reach the root window even while another client grabs the
    // pointer, as a panel does while an item is dragged.
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr);
    // Version 2.2 is requested, and any server answer of 2.1 or later is accepted. A server
    // answering 2.0, or an error reply (null), stops here.
    const bool usable = version != nullptr &&
                        (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
    // xcb allocates replies with malloc. The reply is freed before the early return so both paths
    // release it.
    std::free(version);
    if (!usable) {
        return;
    }
    // The one-word mask must follow its header directly in memory, as xi_select_events reads it.
    // The header means all master devices, with a mask length of 1.
    struct
    {
        xcb_input_event_mask_t header;
        uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    // Every root window of the connection is selected, so releases are seen on each X screen.
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem; xcb_screen_next(&roots)) {
        xcb_input_xi_select_events(connection, roots.data->root, 1, &selection.header);
    }
    // Flushed so the selection reaches the server now, not at Qt's next flush.
    xcb_flush(connection);
    // Stored last, as the marker of success; nativeEventFilter matches incoming generic events
    // against this opcode.
    m_xinputOpcode = extension->major_opcode;
}

bool DesktopPlacementTriggers::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    // Only xcb events are inspected; any other native event type passes straight through.
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit, which marks events delivered through SendEvent, is masked off before checking
    // for the XGE wrapper that carries XInput events.
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) {
        return false;
    }
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    // Both the extension opcode and the event type must match, or an event from another extension
    // could be misread.
    if (generic->extension != m_xinputOpcode || generic->event_type != XCB_INPUT_RAW_BUTTON_RELEASE) {
        return false;
    }
    const auto* raw = reinterpret_cast<const xcb_input_raw_button_release_event_t*>(event);
    // detail is the button number, and 1 is the primary (left) button.
    if (raw->detail == 1) {
        reportPointer();
    }
    return false; // Qt's own handling goes on
}

void DesktopPlacementTriggers::reportPointer()
{
    // A raw event carries neither the position nor the modifiers: ask for both as they are now.
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return;
    }
    // Only the first screen's root is queried. The reply's root_x and root_y are relative to the
    // root the pointer is on.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    if (!pointer) {
        return;
    }
    // The native root position goes through logicalFromNative before being emitted.
    const QPoint at = logicalFromNative(QPoint(pointer->root_x, pointer->root_y));
    // The Mod4 bit of the current modifier state is taken as Super. The fallback path tests
    // Qt::MetaModifier for the same purpose.
    const bool super = (pointer->mask & XCB_MOD_MASK_4) != 0;
    // Freed only after both position and mask have been read from the reply.
    std::free(pointer);
    emit leftButtonReleased(at, super);
}

bool DesktopPlacementTriggers::eventFilter(QObject* watched, QEvent* event)
{
    // Only window-type objects count, keeping one report per release rather than one for each
    // object the event is passed on to.
    if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType()) {
        const auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() == Qt::LeftButton) {
            // globalPosition is already in Qt's logical coordinates, so it needs no conversion
            // here.
            emit leftButtonReleased(release->globalPosition().toPoint(),
                                    release->modifiers().testFlag(Qt::MetaModifier));
        }
    }
    // The event is never consumed, so Qt's normal delivery continues.
    return QObject::eventFilter(watched, event);
}

} // namespace corvane
