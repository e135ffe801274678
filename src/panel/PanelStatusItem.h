#pragma once

#include "IconFiles.h"
#include "PanelMenu.h"
#include "SniTypes.h"
#include "StatusItem.h"
#include "model/Clock.h"
#include "model/SingleShotTimer.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QPointer>
#include <functional>
#include <memory>

class QDBusServiceWatcher;
class QSystemTrayIcon;

namespace corvane {

class PanelStatusItem;

// org.kde.StatusNotifierItem on the session bus, for PanelStatusItem.
class SniAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(corvane::SniPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyString)
    Q_PROPERTY(corvane::SniPixmapList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyString)
    Q_PROPERTY(corvane::SniPixmapList AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyString)
    Q_PROPERTY(QString IconThemePath READ emptyString)
    Q_PROPERTY(corvane::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    // A small menu (the program's name, Settings…, Quit) for panels that open a menu rather than call Activate.
    // GNOME's AppIndicator extension drops an item without this property, hides one whose Menu is the
    // customary "/NO_DBUSMENU", and opens nothing on a click without a menu.
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    // The label as text, for hosts that draw it beside the icon (GNOME's extension, MATE, Ayatana).
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    // Read by GNOME's extension after every NewIcon: the whole label, for screen readers.
    Q_PROPERTY(QString IconAccessibleDesc READ accessibleDescription)
    Q_PROPERTY(QString AttentionAccessibleDesc READ emptyString)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    explicit SniAdaptor(PanelStatusItem* item);

    [[nodiscard]] QString category() const { return QStringLiteral("ApplicationStatus"); }
    [[nodiscard]] QString id() const { return QStringLiteral("corvane"); }
    [[nodiscard]] QString title() const { return QStringLiteral("Corvane"); }
    [[nodiscard]] QString status() const { return QStringLiteral("Active"); }
    [[nodiscard]] int windowId() const { return 0; }
    [[nodiscard]] QString iconName() const;
    [[nodiscard]] SniPixmapList iconPixmap() const;
    [[nodiscard]] SniToolTip toolTip() const;
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString labelGuide() const;
    [[nodiscard]] QString accessibleDescription() const;
    [[nodiscard]] uint orderingIndex() const { return 0; }
    [[nodiscard]] bool itemIsMenu() const { return false; }
    [[nodiscard]] QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/MenuBar")); }
    [[nodiscard]] QString emptyString() const { return {}; }
    [[nodiscard]] SniPixmapList noPixmaps() const { return {}; }

public slots:
    void Activate(int x, int y);
    void ContextMenu(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);
    // KDE Plasma's hosts call this before Activate on Wayland.
    void ProvideXdgActivationToken(const QString& token);

signals:
    void NewIcon();
    void NewToolTip();
    void NewTitle();
    void NewStatus(const QString& status);
    // Carries the text, so hosts need not read it back.
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    PanelStatusItem* m_item;
};

// org.corvane.Popup: what the popup offers, for automation (the end-to-end tests) and accessibility tools.
class PopupAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.corvane.Popup")
    Q_PROPERTY(QStringList EntryTitles READ entryTitles)

public:
    explicit PopupAdaptor(PanelStatusItem* item);
    [[nodiscard]] QStringList entryTitles() const;

private:
    PanelStatusItem* m_item;
};

// The status item as Linux panels host it: our own StatusNotifierItem on the session bus, registered with the
// StatusNotifierWatcher (again whenever the watcher restarts with the panel), with QSystemTrayIcon as the
// fallback while no watcher is there.
class PanelStatusItem : public StatusItem
{
    Q_OBJECT

public:
    // `runtimeDir`: where the label PNGs for IconName go ($XDG_RUNTIME_DIR). `clock` and `toolTipTimer` pace
    // the NewToolTip signals of tooltips that come with new images; the clock must outlive the item. The host's
    // process is looked up under `root` (/proc there).
    PanelStatusItem(QDBusConnection bus, const QString& runtimeDir, int serial, const Clock& clock,
                    std::unique_ptr<SingleShotTimer> toolTipTimer, QString root = QStringLiteral("/"));
    ~PanelStatusItem() override;

    void setLabel(const PanelLabel& label) override;
    [[nodiscard]] PanelRendering hostRendering() const override { return m_hostRendering; }
    [[nodiscard]] std::optional<int> hostIconSize() const override;
    // The program the panel's watcher runs as ("gnome-shell", "xfce4-panel"…); empty while unknown.
    [[nodiscard]] QString hostProgram() const { return m_hostProgram; }

    // NewToolTip goes out at most this often: a new tooltip is announced at once when the last NewToolTip is
    // this old, otherwise when it becomes so (the newest tooltip then).
    static constexpr std::chrono::milliseconds kToolTipDelay{5000};
    void setEntryTitles(const QStringList& titles) override;

    // Whether a panel shows the item now, and how.
    [[nodiscard]] bool usesStatusNotifier() const { return m_registered; }
    [[nodiscard]] bool usesTrayIcon() const { return m_trayIcon != nullptr; }
    [[nodiscard]] QString serviceName() const { return m_service; }

private slots:
    void itemUnregistered(const QString& service);

private:
    friend class SniAdaptor;
    friend class PopupAdaptor;

    void watcherChanged(const QString& owner);
    void identifyHost();
    void askExtensionVersion(quint64 query, qsizetype extension);
    void setHost(quint64 query, const QString& program, PanelRendering rendering);
    void registerWithWatcher();
    void useTrayIcon(bool use);
    void activate(int x, int y);
    void updateTrayIcon(bool images);
    void announceToolTip();

    QDBusConnection m_bus;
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
    PanelRendering m_hostRendering = PanelRendering::meter;
    QString m_hostProgram;
    quint64 m_hostQuery = 0;   // the newest lookup; answers to older ones are dropped
    int m_reregistrations = 0; // since the watcher's owner last changed
    static constexpr int kMaxReregistrations = 5;
    QString m_root;
    const Clock& m_clock;
    std::unique_ptr<SingleShotTimer> m_toolTipTimer;
    std::optional<std::chrono::nanoseconds> m_lastToolTipSignal;
    bool m_toolTipDue = false; // a tooltip not announced yet, waiting on new images or the timer
    QStringList m_entryTitles;
    PanelMenu* m_menu = nullptr;
    std::vector<QImage> m_images;
};

// Creates PanelStatusItems; each gets a service name of its own, as a re-created item must.
class PanelStatusBar final : public StatusBar
{
public:
    using TimerFactory = std::function<std::unique_ptr<SingleShotTimer>()>;

    // Every item paces its tooltips with `clock` (which must outlive them) and a timer from `makeTimer`.
    PanelStatusBar(const Clock& clock, TimerFactory makeTimer);
    std::unique_ptr<StatusItem> createStatusItem() override;

    // Whether any panel item can be shown at all in this session: a session bus, or an XEmbed tray.
    static bool anyHostPossible();

private:
    const Clock& m_clock;
    TimerFactory m_makeTimer;
    int m_serial = 0;
};

} // namespace corvane
