// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelStatusItem.h"

#include "PanelHost.h"
#include "PanelMenu.h"
#include "PopupAdaptor.h"
#include "SniAdaptor.h"
#include "XAppAdaptors.h"

#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <algorithm>
#include <unistd.h>
#include <utility>

namespace corvane {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");
// The XApp applets' monitors: Cinnamon's names itself org.x.StatusIconMonitor.cinnamon_0.
const QString kMonitorPrefix = QStringLiteral("org.x.StatusIconMonitor.");

} // namespace

PanelStatusItem::PanelStatusItem(QDBusConnection bus, const QString& runtimeDir, int serial, const Clock& clock,
                                 std::unique_ptr<SingleShotTimer> toolTipTimer, QString root,
                                 BusCallers::UserLookup callerUser)
    : m_bus(std::move(bus)), m_callers(m_bus, ::getuid(), std::move(callerUser)),
      m_service(QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(serial)), m_files(runtimeDir),
      m_clock(clock), m_toolTipTimer(std::move(toolTipTimer)),
      // One more element after org.x.StatusIcon, which the monitors require; one that starts with a letter.
      m_xappService(QStringLiteral("org.x.StatusIcon.corvane_%1_%2").arg(::getpid()).arg(serial))
{
    m_host = new PanelHost(m_bus, std::move(root), this);
    connect(m_host, &PanelHost::renderingChanged, this, &StatusItem::hostRenderingChanged);
    registerSniTypes();
    registerDBusMenuTypes();
    registerXAppTypes();
    m_menu = new PanelMenu(this);
    connect(m_menu, &PanelMenu::showRequested, this, [this] { emit activated(std::nullopt); });
    connect(m_menu, &PanelMenu::entryTriggered, this, &StatusItem::entryTriggered);
    connect(m_menu, &PanelMenu::shown, this, &StatusItem::menuShown);
    if (m_bus.isConnected()) {
        m_adaptor = new SniAdaptor(this);
        new PopupAdaptor(this);
        new DBusMenuAdaptor(m_menu, m_callers);
        m_onBus = m_bus.registerService(m_service) &&
                  m_bus.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors) &&
                  m_bus.registerObject(kMenuPath, m_menu, QDBusConnection::ExportAdaptors);
        m_watcher = new QDBusServiceWatcher(kWatcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        m_bus.connect(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierItemUnregistered"),
                      this, SLOT(itemUnregistered(QString)));
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) { watcherChanged(owner); });

        auto* manager = new QObject(this);
        new XAppManagerAdaptor(manager, this);
        auto* icon = new XAppIconObject(this);
        m_xappAdaptor = new XAppIconAdaptor(icon, this);
        m_xappObjects =
            m_bus.registerObject(QString::fromLatin1(kXAppManagerPath), manager, QDBusConnection::ExportAdaptors) &&
            m_bus.registerObject(QString::fromLatin1(kXAppIconPath), icon, QDBusConnection::ExportAdaptors);
        // Any name's changes, sorted out here: the monitors' names are known only by their start.
        m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                      SLOT(nameOwnerChanged(QString, QString, QString)));
        if (m_onBus && m_xappObjects) {
            const QDBusReply<QStringList> names = m_bus.interface()->registeredServiceNames();
            for (const QString& name : names.value()) {
                if (name.startsWith(kMonitorPrefix)) {
                    m_monitors << name;
                }
            }
        }
    }
    if (!m_monitors.isEmpty()) {
        chooseProtocol();
        return;
    }
    const bool watcherThere = m_onBus && m_bus.interface()->isServiceRegistered(kWatcherService).value();
    watcherChanged(watcherThere ? QStringLiteral("present") : QString());
}

void PanelStatusItem::nameOwnerChanged(const QString& name, const QString& /*oldOwner*/, const QString& owner)
{
    if (!name.startsWith(kMonitorPrefix)) {
        return;
    }
    m_monitors.removeAll(name);
    if (!owner.isEmpty() && m_onBus && m_xappObjects) {
        m_monitors << name;
    }
    chooseProtocol();
}

void PanelStatusItem::chooseProtocol()
{
    const bool wanted = !m_monitors.isEmpty();
    if (m_xapp) {
        if (wanted) {
            m_host->identifyXApp(m_monitors.constFirst()); // another applet may have taken over
            return;
        }
        // The applet went (removed from the panel, or the panel restarts): the StatusNotifierItem again, with
        // the watcher if there is one (xapp-sn-watcher may outlive the applet), else the tray.
        m_bus.unregisterService(m_xappService);
        m_xapp = false;
        m_onBus = m_bus.registerService(m_service);
        const bool watcherThere = m_onBus && m_bus.interface()->isServiceRegistered(kWatcherService).value();
        watcherChanged(watcherThere ? QStringLiteral("present") : QString());
        return;
    }
    if (!wanted) {
        return;
    }
    // Leaving the watcher: it drops an item whose name goes (there is no call to unregister).
    updateXAppIcon();
    m_bus.unregisterService(m_service);
    m_registered = false;
    m_xapp = m_bus.registerService(m_xappService);
    if (!m_xapp) {
        m_monitors.clear(); // no XApp icon this time: stay with what works
        m_onBus = m_bus.registerService(m_service);
        const bool watcherThere = m_onBus && m_bus.interface()->isServiceRegistered(kWatcherService).value();
        watcherChanged(watcherThere ? QStringLiteral("present") : QString());
        return;
    }
    useTrayIcon(false);
    m_host->identifyXApp(m_monitors.constFirst());
}

PanelStatusItem::~PanelStatusItem()
{
    if (m_xapp) {
        m_bus.unregisterService(m_xappService);
    }
    if (m_xappObjects) {
        m_bus.unregisterObject(QString::fromLatin1(kXAppIconPath));
        m_bus.unregisterObject(QString::fromLatin1(kXAppManagerPath));
    }
    if (m_onBus) {
        m_bus.unregisterObject(kMenuPath);
        m_bus.unregisterObject(kItemPath);
        m_bus.unregisterService(m_service);
    }
}

void PanelStatusItem::watcherChanged(const QString& owner)
{
    if (m_xapp) {
        return; // the watcher is asked again once the XApp applet goes
    }
    if (!owner.isEmpty() && m_onBus) {
        m_reregistrations = 0;
        registerWithWatcher();
        m_host->identify();
    } else {
        // No watcher (yet, or the panel is restarting): our object stays on the bus, ready for the next one.
        m_registered = false;
        useTrayIcon(true);
        m_host->forget();
    }
}

void PanelStatusItem::itemUnregistered(const QString& service)
{
    // GNOME's extension v46 sometimes drops a live item a second after drawing it (its proxy's properties are
    // reset while it re-reads them). We are still here: register again, a few times per panel at most, so a
    // host that keeps refusing the item can't keep us busy.
    if (!m_registered ||
        (service != m_service && !service.startsWith(m_bus.baseService() + u'@') &&
         !service.startsWith(m_bus.baseService() + u'/')) ||
        m_reregistrations >= kMaxReregistrations) {
        return;
    }
    ++m_reregistrations;
    registerWithWatcher();
}

void PanelStatusItem::registerWithWatcher()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService, "RegisterStatusNotifierItem");
    call << m_service;
    // Switch over only once the watcher has accepted the item; until then, and if it refuses, the tray icon
    // (if any) stays.
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        if (m_xapp) {
            return; // the XApp applet came meanwhile
        }
        m_registered = !reply->isError();
        useTrayIcon(!m_registered);
    });
}

void PanelStatusItem::useTrayIcon(bool use)
{
    if (!use) {
        m_trayIcon.reset();
        return;
    }
    // Made even when no tray is there yet: Qt embeds the icon once an XEmbed tray appears (login races).
    if (m_trayIcon || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return;
    }
    m_trayIcon = std::make_unique<QSystemTrayIcon>();
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason) { emit activated(std::nullopt); });
    updateTrayIcon(true);
}

void PanelStatusItem::setLabel(const PanelLabel& label)
{
    const bool newImages = !label.images.empty() && (label.images != m_images || label.rendering != m_rendering);
    const bool newText = label.text != m_text || label.guide != m_guide;
    const bool newToolTip = label.toolTip != m_toolTip;
    m_rendering = label.rendering;
    if (newImages) {
        m_images = label.images;
        m_pixmaps.clear();
        for (const QImage& image : label.images) {
            m_pixmaps << SniPixmap::fromImage(image);
        }
    }
    m_text = label.text;
    m_guide = label.guide;
    m_toolTip = label.toolTip;
    if (m_trayIcon && (newImages || newToolTip)) {
        updateTrayIcon(newImages);
    }
    if (m_xapp) {
        QStringList changed;
        if (newImages && updateXAppIcon()) {
            changed << QStringLiteral("IconName");
        }
        if (newText) {
            changed << QStringLiteral("Label");
        }
        if (newToolTip) {
            // (The applets read nothing back: a change is announced with its value, and costs them no call.)
            changed << QStringLiteral("TooltipText");
        }
        announceXAppProperties(changed);
        return;
    }
    if (!m_adaptor || !m_onBus) {
        return;
    }
    if (newImages) {
        emit m_adaptor->NewIcon();
    }
    if (newText) {
        emit m_adaptor->XAyatanaNewLabel(m_text, m_guide);
    }
    if (!newToolTip || m_toolTipDue || !readsToolTips(m_host->program())) {
        // Nothing new, already waiting to be announced (it will announce the newest), or a host that never reads
        // it: the property has the newest anyway.
        return;
    }
    // The tooltip (the whole label) changes at most every sample, far more often than a meter's bars move. The
    // hosts we know (xfce4-panel, Plasma, waybar) read every property again on any signal, pixmaps included,
    // so a NewToolTip at every change would cost them, and us, a full read each time; and a NewIcon brings
    // them the tooltip anyway. So NewToolTip goes out at most every kToolTipDelay: at once when the last one
    // is that old, otherwise when it becomes so.
    const auto now = m_clock.monotonicNow();
    if (!m_lastToolTipSignal || now - *m_lastToolTipSignal >= kToolTipDelay) {
        announceToolTip();
    } else {
        m_toolTipDue = true;
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(kToolTipDelay - (now - *m_lastToolTipSignal));
        m_toolTipTimer->start(std::max(wait, std::chrono::milliseconds(1)), [this] { announceToolTip(); });
    }
}

void PanelStatusItem::announceToolTip()
{
    if (m_toolTipDue) {
        m_toolTipDue = false;
        m_toolTipTimer->stop();
    }
    m_lastToolTipSignal = m_clock.monotonicNow();
    emit m_adaptor->NewToolTip();
}

void PanelStatusItem::updateTrayIcon(bool images)
{
    if (images && !m_images.empty()) {
        QIcon icon;
        for (const QImage& image : m_images) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
        m_trayIcon->setIcon(icon);
    }
    m_trayIcon->setToolTip(m_toolTip);
    // Shown once it has a label to show.
    if (!m_images.empty() && !m_trayIcon->isVisible()) {
        m_trayIcon->show();
    }
}

bool PanelStatusItem::updateXAppIcon()
{
    if (m_images.empty()) {
        return false;
    }
    // The wide label as it is (the applets draw a PNG at the panel's icon height and its own width); else the
    // meter at the applet's icon size (24 px until it says), the largest if none is that large. A new image gets
    // a new file name: the applets' texture cache keeps images by path.
    const QImage* chosen = &m_images.back();
    if (m_rendering != PanelRendering::image) {
        const int size = m_xappIconSize > 0 ? m_xappIconSize : 24;
        const auto fitting = std::find_if(m_images.begin(), m_images.end(), [size](const QImage& image) {
            return image.height() / image.devicePixelRatio() >= size;
        });
        if (fitting != m_images.end()) {
            chosen = &*fitting;
        }
    }
    const QString path = m_files.pathFor(*chosen);
    if (path == m_xappIconPath) {
        return false;
    }
    m_xappIconPath = path;
    return true;
}

void PanelStatusItem::announceXAppProperties(const QStringList& names)
{
    if (names.isEmpty() || !m_xappAdaptor) {
        return;
    }
    const QVariantMap all = m_xappAdaptor->properties();
    QVariantMap changed;
    for (const QString& name : names) {
        changed.insert(name, all.value(name));
    }
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kXAppIconPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kXAppInterface) << changed << QStringList();
    m_bus.send(signal);
}

void PanelStatusItem::setXAppIconSize(int size)
{
    // Any peer may write it: only sizes a panel could have count.
    constexpr int kLargest = 512;
    if (size <= 0 || size > kLargest || size == m_xappIconSize) {
        return;
    }
    m_xappIconSize = size;
    if (m_xapp && updateXAppIcon()) {
        announceXAppProperties({QStringLiteral("IconName")});
    }
    emit hostRenderingChanged(); // a meter drawn for that size
}

void PanelStatusItem::xappClicked(int x, int y, uint button, int panelPosition)
{
    // The applet gives the item's corner next to the panel's edge, in its logical pixels, not the click. On X11
    // the pointer is still where the click was: along the panel, its place puts the popup under the click, as on
    // other panels. (GtkPositionType: 0 left, 1 right, 2 top, 3 bottom.)
    QPoint at(x, y);
    if (QGuiApplication::platformName() == u"xcb") {
        const QPoint pointer = QCursor::pos();
        if (panelPosition == 2 || panelPosition == 3) {
            at.setX(pointer.x());
        } else if (panelPosition == 0 || panelPosition == 1) {
            at.setY(pointer.y());
        }
    }
    const std::optional<QPoint> point = at.isNull() ? std::nullopt : std::optional(at);
    switch (button) {
    case 1:
        emit activated(point);
        break;
    case 3:
        emit menuRequested(point);
        break;
    default:
        break;
    }
}

PanelRendering PanelStatusItem::hostRendering() const
{
    return m_host->rendering();
}

std::optional<int> PanelStatusItem::hostIconSize() const
{
    if (m_xapp && m_xappIconSize > 0) {
        return m_xappIconSize;
    }
    return m_host->iconSize();
}

QString PanelStatusItem::hostProgram() const
{
    return m_host->program();
}

void PanelStatusItem::setEntryTitles(const QStringList& titles)
{
    m_entryTitles = titles;
    m_menu->setEntryTitles(titles);
}

void PanelStatusItem::activate(int x, int y)
{
    // Hosts without a position send 0, 0.
    emit activated(x == 0 && y == 0 ? std::nullopt : std::optional(QPoint(x, y)));
}

} // namespace corvane
