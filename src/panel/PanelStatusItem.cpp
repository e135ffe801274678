#include "PanelStatusItem.h"

#include "PanelHost.h"

#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cmath>
#include <unistd.h>
#include <utility>

namespace corvane {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");

} // namespace

SniAdaptor::SniAdaptor(PanelStatusItem* item) : QDBusAbstractAdaptor(item), m_item(item)
{
    setAutoRelaySignals(false);
}

QString SniAdaptor::iconName() const
{
    // Only the wide label needs a file (newer GNOME extensions draw it at full width only from a path); a
    // square meter goes as pixmaps. Written when a host asks for it, not at every new image: hosts that
    // draw from the pixmaps then cost no file writes at all.
    const auto& images = m_item->m_images;
    if (images.empty()) {
        return {};
    }
    if (m_item->m_rendering == PanelRendering::image) {
        return m_item->m_files.pathFor(images.back());
    }
    // The Ayatana indicator service and MATE's notification area draw an icon only from IconName: the meter
    // at about their icon size, as a file. Every other host draws it from the pixmaps.
    if (!drawsIconsOnlyFromNames(m_item->m_hostProgram)) {
        return {};
    }
    const auto fitting = std::find_if(images.begin(), images.end(), [](const QImage& image) {
        return image.width() / image.devicePixelRatio() >= 24;
    });
    return m_item->m_files.pathFor(fitting != images.end() ? *fitting : images.back());
}

SniPixmapList SniAdaptor::iconPixmap() const
{
    return m_item->m_pixmaps;
}

SniToolTip SniAdaptor::toolTip() const
{
    // The whole label as the title: the one line every host shows.
    return {QString(), {}, m_item->m_toolTip, QString()};
}

QString SniAdaptor::label() const
{
    return m_item->m_text;
}

QString SniAdaptor::labelGuide() const
{
    return m_item->m_guide;
}

QString SniAdaptor::accessibleDescription() const
{
    return m_item->m_toolTip;
}

void SniAdaptor::Activate(int x, int y)
{
    m_item->activate(x, y);
}

void SniAdaptor::ContextMenu(int x, int y)
{
    m_item->activate(x, y);
}

void SniAdaptor::SecondaryActivate(int x, int y)
{
    m_item->activate(x, y);
}

void SniAdaptor::Scroll(int, const QString&) {}

void SniAdaptor::ProvideXdgActivationToken(const QString& token)
{
    emit m_item->activationTokenProvided(token);
}

PopupAdaptor::PopupAdaptor(PanelStatusItem* item) : QDBusAbstractAdaptor(item), m_item(item) {}

QStringList PopupAdaptor::entryTitles() const
{
    return m_item->m_entryTitles;
}

PanelStatusItem::PanelStatusItem(QDBusConnection bus, const QString& runtimeDir, int serial, const Clock& clock,
                                 std::unique_ptr<SingleShotTimer> toolTipTimer, QString root)
    : m_bus(std::move(bus)), m_service(QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(serial)),
      m_files(runtimeDir), m_root(std::move(root)), m_clock(clock), m_toolTipTimer(std::move(toolTipTimer))
{
    registerSniTypes();
    registerDBusMenuTypes();
    m_menu = new PanelMenu(this);
    connect(m_menu, &PanelMenu::showRequested, this, [this] { emit activated(std::nullopt); });
    connect(m_menu, &PanelMenu::entryTriggered, this, &StatusItem::entryTriggered);
    if (m_bus.isConnected()) {
        m_adaptor = new SniAdaptor(this);
        new PopupAdaptor(this);
        new DBusMenuAdaptor(m_menu);
        m_onBus = m_bus.registerService(m_service) &&
                  m_bus.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors) &&
                  m_bus.registerObject(kMenuPath, m_menu, QDBusConnection::ExportAdaptors);
        m_watcher = new QDBusServiceWatcher(kWatcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        m_bus.connect(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierItemUnregistered"),
                      this, SLOT(itemUnregistered(QString)));
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) { watcherChanged(owner); });
    }
    const bool watcherThere = m_onBus && m_bus.interface()->isServiceRegistered(kWatcherService).value();
    watcherChanged(watcherThere ? QStringLiteral("present") : QString());
}

PanelStatusItem::~PanelStatusItem()
{
    if (m_onBus) {
        m_bus.unregisterObject(kMenuPath);
        m_bus.unregisterObject(kItemPath);
        m_bus.unregisterService(m_service);
    }
}

void PanelStatusItem::watcherChanged(const QString& owner)
{
    if (!owner.isEmpty() && m_onBus) {
        m_reregistrations = 0;
        registerWithWatcher();
        identifyHost();
    } else {
        // No watcher (yet, or the panel is restarting): our object stays on the bus, ready for the next one.
        m_registered = false;
        useTrayIcon(true);
        // The XEmbed tray squares every icon.
        setHost(++m_hostQuery, QString(), PanelRendering::meter);
    }
}

void PanelStatusItem::identifyHost()
{
    // Asynchronous, like everything on the bus here: a slow panel never stalls the label.
    const quint64 query = ++m_hostQuery;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    call << kWatcherService;
    call.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, query](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        if (query != m_hostQuery) {
            return;
        }
        const QDBusMessage answer = reply->reply();
        const qint64 pid = reply->isError() || answer.arguments().isEmpty()
                               ? 0
                               : static_cast<qint64>(answer.arguments().constFirst().toUInt());
        const QString program = corvane::hostProgram(m_root, pid);
        if (program == u"gnome-shell") {
            askExtensionVersion(query, 0);
            return;
        }
        setHost(query, program, renderingForHost(program));
    });
}

void PanelStatusItem::askExtensionVersion(quint64 query, qsizetype extension)
{
    if (extension >= appIndicatorExtensionIds.size()) {
        // No version from either id: GNOME's extension as Debian 12 ships it draws text.
        setHost(query, QStringLiteral("gnome-shell"), renderingForHost(QStringLiteral("gnome-shell")));
        return;
    }
    // The shell itself answers, as org.gnome.Shell. (The name org.gnome.Shell.Extensions belongs to the
    // Extensions app: never start it for this.)
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("GetExtensionInfo"));
    call << appIndicatorExtensionIds.at(extension);
    call.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, query, extension](QDBusPendingCallWatcher* reply) {
                reply->deleteLater();
                if (query != m_hostQuery) {
                    return;
                }
                const QDBusMessage answer = reply->reply();
                std::optional<double> version;
                if (!reply->isError() && !answer.arguments().isEmpty()) {
                    const QVariantMap info =
                        qdbus_cast<QVariantMap>(answer.arguments().constFirst().value<QDBusArgument>());
                    bool ok = false;
                    const double number = info.value(QStringLiteral("version")).toDouble(&ok);
                    const int state = info.value(QStringLiteral("state")).toInt();
                    // An answer for an extension that isn't enabled (state 1) says nothing of the one running.
                    if (ok && std::isfinite(number) && state == 1) {
                        version = number;
                    }
                }
                if (!version) {
                    askExtensionVersion(query, extension + 1);
                    return;
                }
                setHost(query, QStringLiteral("gnome-shell"), renderingForHost(QStringLiteral("gnome-shell"), version));
            });
}

void PanelStatusItem::setHost(quint64 query, const QString& program, PanelRendering rendering)
{
    if (query != m_hostQuery) {
        return;
    }
    m_hostProgram = program;
    if (rendering != m_hostRendering) {
        m_hostRendering = rendering;
        emit hostRenderingChanged();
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
    if (!m_adaptor || !m_onBus) {
        return;
    }
    if (newImages) {
        emit m_adaptor->NewIcon();
    }
    if (newText) {
        emit m_adaptor->XAyatanaNewLabel(m_text, m_guide);
    }
    if (!newToolTip || m_toolTipDue) {
        return; // nothing new, or already waiting to be announced (it will announce the newest)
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

std::optional<int> PanelStatusItem::hostIconSize() const
{
    // The size each panel draws tray icons at by default, as measured: GNOME's top bar 16 px (the extension's
    // default), xfce4-panel's tray and Plasma's system tray 22 px. Elsewhere it isn't known.
    if (m_hostProgram == u"gnome-shell") {
        return 16;
    }
    if (m_hostProgram == u"xfce4-panel" || m_hostProgram == u"kded5" || m_hostProgram == u"kded6" ||
        m_hostProgram == u"plasmashell") {
        return 22;
    }
    return std::nullopt;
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

PanelStatusBar::PanelStatusBar(const Clock& clock, TimerFactory makeTimer)
    : m_clock(clock), m_makeTimer(std::move(makeTimer))
{}

std::unique_ptr<StatusItem> PanelStatusBar::createStatusItem()
{
    return std::make_unique<PanelStatusItem>(QDBusConnection::sessionBus(), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                             ++m_serial, m_clock, m_makeTimer());
}

bool PanelStatusBar::anyHostPossible()
{
    return QDBusConnection::sessionBus().isConnected() || QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace corvane
