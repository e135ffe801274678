// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IconFiles.h"
#include "SniTypes.h"
#include "StatusItem.h"
#include "bus/BusCallers.h"
#include "model/Clock.h"
#include "model/SingleShotTimer.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QDBusServiceWatcher;
class QSystemTrayIcon;

namespace corvane {

class PanelHost;
class PanelMenu;
class SniAdaptor;
class XAppIconAdaptor;

// The status item as Linux panels host it: our own StatusNotifierItem on the session bus, registered with the
// StatusNotifierWatcher (again whenever the watcher restarts with the panel), with QSystemTrayIcon as the
// fallback while no watcher is there. Where an XApp status applet is on the panel (Cinnamon's xapp-status: an
// org.x.StatusIconMonitor.* name on the bus), the item is an XApp status icon instead, whose label the applet
// draws as text beside the meter; the StatusNotifierItem then stays away from the watcher, which would show it
// as a second, square icon in the same applet.
// The object on the bus: the context of the calls its adaptor answers, for refusals. A click, a menu's choice or
// a token is taken from the session's user alone; anyone on the bus may read the item.
class PanelStatusItem : public StatusItem, public QDBusContext
{
    Q_OBJECT

public:
    // `runtimeDir`: where the label PNGs for IconName go ($XDG_RUNTIME_DIR). `clock` and `toolTipTimer` pace
    // the NewToolTip signals of tooltips that come with new images; the clock must outlive the item. The host's
    // process is looked up under `root` (/proc there). `callerUser` says whose process a caller on the bus is
    // (by default the bus daemon says).
    PanelStatusItem(QDBusConnection bus, const QString& runtimeDir, int serial, const Clock& clock,
                    std::unique_ptr<SingleShotTimer> toolTipTimer, QString root = QStringLiteral("/"),
                    BusCallers::UserLookup callerUser = {});
    ~PanelStatusItem() override;

    void setLabel(const PanelLabel& label) override;
    [[nodiscard]] PanelRendering hostRendering() const override;
    [[nodiscard]] std::optional<int> hostIconSize() const override;
    // The program the panel's watcher runs as ("gnome-shell", "xfce4-panel"…); empty while unknown.
    [[nodiscard]] QString hostProgram() const override;

    // NewToolTip goes out at most this often: a new tooltip is announced at once when the last NewToolTip is
    // this old, otherwise when it becomes so (the newest tooltip then).
    static constexpr std::chrono::milliseconds kToolTipDelay{5000};
    void setEntryTitles(const QStringList& titles) override;

    [[nodiscard]] bool givesLogicalPoints() const override { return m_xapp; }

    // Whether a panel shows the item now, and how.
    [[nodiscard]] bool usesStatusNotifier() const { return m_registered; }
    [[nodiscard]] bool usesTrayIcon() const { return m_trayIcon != nullptr; }
    [[nodiscard]] bool usesXAppIcon() const { return m_xapp; }
    [[nodiscard]] QString serviceName() const { return m_service; }
    [[nodiscard]] QString xappServiceName() const { return m_xappService; }

private slots:
    void itemUnregistered(const QString& service);
    // A name came or went: an org.x.StatusIconMonitor.* name matters.
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& owner);

private:
    friend class SniAdaptor;
    friend class PopupAdaptor;
    friend class XAppIconAdaptor;
    friend class XAppManagerAdaptor;

    void watcherChanged(const QString& owner);
    void registerWithWatcher();
    void useTrayIcon(bool use);
    void activate(int x, int y);
    void updateTrayIcon(bool images);
    void announceToolTip();
    // Serves the item as an XApp status icon while a monitor is on the bus, else as a StatusNotifierItem.
    void chooseProtocol();
    // The XApp icon's image for the label now: written as a new file when it changed; true when it did.
    bool updateXAppIcon();
    void announceXAppProperties(const QStringList& names);
    void xappClicked(int x, int y, uint button, int panelPosition);
    void setXAppIconSize(int size);

    QDBusConnection m_bus;
    BusCallers m_callers; // for the item's, the menu's and the XApp icon's methods that act
    QString m_service;
    bool m_onBus = false;
    bool m_registered = false;
    SniAdaptor* m_adaptor = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    mutable IconFiles m_files; // written on demand, from the IconName property
    SniPixmapList m_pixmaps;
    QString m_toolTip;
    QString m_text;
    QString m_guide;
    PanelRendering m_rendering = PanelRendering::meter; // of the label shown
    PanelHost* m_host = nullptr;
    int m_reregistrations = 0; // since the watcher's owner last changed
    static constexpr int kMaxReregistrations = 5;
    const Clock& m_clock;
    std::unique_ptr<SingleShotTimer> m_toolTipTimer;
    std::optional<std::chrono::nanoseconds> m_lastToolTipSignal;
    bool m_toolTipDue = false; // a tooltip not announced yet, waiting on new images or the timer
    QStringList m_entryTitles;
    PanelMenu* m_menu = nullptr;
    std::vector<QImage> m_images;
    // The XApp icon.
    QString m_xappService;
    QStringList m_monitors; // org.x.StatusIconMonitor.* names on the bus
    bool m_xapp = false;    // holds its bus name: an applet shows it
    bool m_xappObjects = false;
    XAppIconAdaptor* m_xappAdaptor = nullptr;
    QString m_xappIconPath;
    int m_xappIconSize = 0; // as the applet wrote it; 0 until then
};

} // namespace corvane
