// The panel item against a real message bus: a private dbus-daemon, a stand-in StatusNotifierWatcher, and a
// host-like peer that reads the item's properties and counts its signals, as panels do.
#include "panel/PanelStatusItem.h"

#include "support/ManualClock.h"
#include "support/ManualTimer.h"
#include "support/TempTree.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>

namespace corvane {
namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// A session bus of the test's own.
class PrivateBus
{
public:
    PrivateBus()
    {
        // Gone with the test program, however it ends.
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10'000)) {
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        }
    }
    ~PrivateBus()
    {
        for (const QString& name : m_names) {
            QDBusConnection::disconnectFromBus(name);
        }
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    // A new connection of its own, as another program on the bus would have.
    QDBusConnection connect(const QString& name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }
    [[nodiscard]] bool running() const { return !m_address.isEmpty(); }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// What a panel's watcher does for items: accept their registration.
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

public:
    QStringList registered;

public slots:
    void RegisterStatusNotifierItem(const QString& service) { registered << service; }
};

// What a panel does with an item: count its signals and read its properties.
class FakeHost : public QObject
{
    Q_OBJECT

public:
    FakeHost(QDBusConnection bus, const QString& service) : m_bus(std::move(bus)), m_service(service)
    {
        for (const char* name : {"NewIcon", "NewToolTip"}) {
            m_bus.connect(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", name, this,
                          name == QLatin1String("NewIcon") ? SLOT(onNewIcon()) : SLOT(onNewToolTip()));
        }
    }

    int newIcons = 0;
    int newToolTips = 0;

    QVariant property(const QString& name)
    {
        QDBusMessage get =
            QDBusMessage::createMethodCall(m_service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
        get << QStringLiteral("org.kde.StatusNotifierItem") << name;
        const QDBusReply<QDBusVariant> reply = m_bus.call(get, QDBus::BlockWithGui);
        return reply.isValid() ? reply.value().variant() : QVariant();
    }
    QVariantMap allProperties()
    {
        QDBusMessage getAll = QDBusMessage::createMethodCall(m_service, "/StatusNotifierItem",
                                                             "org.freedesktop.DBus.Properties", "GetAll");
        getAll << QStringLiteral("org.kde.StatusNotifierItem");
        const QDBusReply<QVariantMap> reply = m_bus.call(getAll, QDBus::BlockWithGui);
        return reply.isValid() ? reply.value() : QVariantMap();
    }
    QDBusMessage callItem(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(m_service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", method);
        call.setArguments(arguments);
        return m_bus.call(call, QDBus::BlockWithGui);
    }

public slots:
    void onNewIcon() { ++newIcons; }
    void onNewToolTip() { ++newToolTips; }

private:
    QDBusConnection m_bus;
    QString m_service;
};

// Lets the bus deliver what is in flight: the daemon answers within milliseconds. (The item answers from this
// thread, so calls to it wait in an event loop: BlockWithGui.)
bool eventually(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 5000);
}

// Drains messages already on their way, for checks that something did *not* arrive.
void drain(FakeHost& host)
{
    host.property(QStringLiteral("Id")); // a round trip: signals sent before it arrive before its reply
    QCoreApplication::processEvents();
}

QImage label(int width, QColor colour)
{
    QImage image(width, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

struct Fixture
{
    PrivateBus bus;
    test::TempTree runtime;
    test::ManualClock clock;
    test::ManualTimer* toolTipTimer = nullptr;

    std::unique_ptr<PanelStatusItem> makeItem(const QString& runtimeDir, int serial = 1)
    {
        auto timer = std::make_unique<test::ManualTimer>(clock);
        toolTipTimer = timer.get();
        return std::make_unique<PanelStatusItem>(bus.connect(QStringLiteral("item-%1").arg(serial)), runtimeDir, serial,
                                                 clock, std::move(timer));
    }
    [[nodiscard]] QString runtimeDir() const { return QString::fromStdString(runtime.root().string()); }
};

TEST(PanelStatusItem, RegistersWithTheWatcherAndAgainWhenItRestarts)
{
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    QDBusConnection panel = f.bus.connect("panel");

    // No watcher yet (the panel starts after the program): the tray icon stands in.
    const auto item = f.makeItem(f.runtimeDir());
    EXPECT_FALSE(item->usesStatusNotifier());
    EXPECT_TRUE(item->usesTrayIcon());

    FakeWatcher watcher;
    ASSERT_TRUE(panel.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(panel.registerService(kWatcher));
    ASSERT_TRUE(eventually([&] { return item->usesStatusNotifier(); }));
    EXPECT_EQ(watcher.registered, QStringList{item->serviceName()});
    EXPECT_FALSE(item->usesTrayIcon());

    // The panel goes (a crash, a restart): the tray icon again, then a new registration with the new watcher.
    panel.unregisterService(kWatcher);
    ASSERT_TRUE(eventually([&] { return !item->usesStatusNotifier(); }));
    EXPECT_TRUE(item->usesTrayIcon());
    watcher.registered.clear();
    ASSERT_TRUE(panel.registerService(kWatcher));
    ASSERT_TRUE(eventually([&] { return item->usesStatusNotifier(); }));
    EXPECT_EQ(watcher.registered, QStringList{item->serviceName()});
}

TEST(PanelStatusItem, ImagesTooltipsAndClicksOverTheBus)
{
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    const auto item = f.makeItem(f.runtimeDir());
    FakeHost host(f.bus.connect("host"), item->serviceName());

    item->setLabel({label(120, Qt::black), label(240, Qt::black)}, "Used 1.0GB");
    ASSERT_TRUE(eventually([&] { return host.newIcons == 1; }));
    const auto pixmaps = qdbus_cast<SniPixmapList>(host.property("IconPixmap").value<QDBusArgument>());
    ASSERT_EQ(pixmaps.size(), 2);
    EXPECT_EQ(QSize(pixmaps[0].width, pixmaps[0].height), QSize(120, 18));
    EXPECT_EQ(QSize(pixmaps[1].width, pixmaps[1].height), QSize(240, 18));
    const QString path = host.property("IconName").toString();
    EXPECT_TRUE(path.startsWith(f.runtimeDir() + "/corvane/")) << path.toStdString();
    EXPECT_EQ(QImage(path).size(), QSize(240, 18)) << "the largest image, as a readable PNG";

    // The first label announces both.
    ASSERT_TRUE(eventually([&] { return host.newToolTips == 1; }));
    // A tooltip alone is announced at once.
    f.clock.advance(std::chrono::seconds(1));
    item->setLabel({label(120, Qt::black), label(240, Qt::black)}, "Used 1.5GB");
    ASSERT_TRUE(eventually([&] { return host.newToolTips == 2; }));
    EXPECT_EQ(host.newIcons, 1) << "the same images are no news";

    // New labels with new tooltips, a sample apart: a NewIcon each, whose re-read brings hosts the tooltip too.
    int icons = 1;
    const auto labelAfter = [&](std::chrono::milliseconds wait, const QString& toolTip) {
        f.clock.advance(wait); // the clock alone: the timer fires only when the test says so
        item->setLabel({label(130 + ++icons, Qt::black)}, toolTip);
        EXPECT_TRUE(eventually([&] { return host.newIcons == icons; }));
        drain(host);
    };
    for (int i = 0; i < 4; ++i) {
        labelAfter(std::chrono::milliseconds(700), QStringLiteral("Used %1.0GB").arg(i + 2));
    }
    EXPECT_EQ(host.newToolTips, 2);
    EXPECT_EQ(f.toolTipTimer->starts(), 1) << "one timer for the tooltips held back";
    EXPECT_EQ(qdbus_cast<SniToolTip>(host.property("ToolTip").value<QDBusArgument>()).title, "Used 5.0GB")
        << "what a host reads after the NewIcon";
    // The first new label 5 s after the last NewToolTip carries one along, and the timer is not needed.
    labelAfter(std::chrono::milliseconds(2300), "Used 6.0GB");
    EXPECT_EQ(host.newToolTips, 3);
    EXPECT_FALSE(f.toolTipTimer->isPending());

    // A tooltip held back with no new images after it: the timer announces it.
    labelAfter(std::chrono::milliseconds(700), "Used 7.0GB");
    EXPECT_EQ(host.newToolTips, 3);
    f.toolTipTimer->advanceBy(PanelStatusItem::kToolTipDelay);
    ASSERT_TRUE(eventually([&] { return host.newToolTips == 4; }));
    // A held-back tooltip also rides along with new images that bring no tooltip of their own (a new colour).
    labelAfter(std::chrono::milliseconds(700), "Used 8.0GB");
    EXPECT_EQ(host.newToolTips, 4);
    EXPECT_TRUE(f.toolTipTimer->isPending());
    labelAfter(std::chrono::milliseconds(5000), "Used 8.0GB");
    EXPECT_EQ(host.newToolTips, 5);
    EXPECT_FALSE(f.toolTipTimer->isPending());
    // Nothing new: no signal at all.
    item->setLabel({label(130 + icons, Qt::black)}, "Used 8.0GB");
    drain(host);
    EXPECT_EQ(host.newIcons, icons);
    EXPECT_EQ(host.newToolTips, 5);
    EXPECT_FALSE(f.toolTipTimer->isPending());

    // Clicks: at the host's point, or (0, 0) from hosts that have none.
    std::vector<std::optional<QPoint>> clicks;
    QObject::connect(item.get(), &StatusItem::activated, [&](std::optional<QPoint> at) { clicks.push_back(at); });
    EXPECT_EQ(host.callItem("Activate", {12, 34}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(host.callItem("ContextMenu", {99999, -99999}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(host.callItem("Activate", {0, 0}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return clicks.size() == 3; }));
    EXPECT_EQ(clicks[0], QPoint(12, 34));
    EXPECT_EQ(clicks[1], QPoint(99999, -99999)) << "placement keeps the popup on screen, not the item";
    EXPECT_EQ(clicks[2], std::nullopt);
}

TEST(PanelStatusItem, EveryPropertyAHostReadsIsThere)
{
    // One missing property (Menu, for GNOME's AppIndicator extension) and a host drops the whole item.
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    const auto item = f.makeItem(f.runtimeDir());
    FakeHost host(f.bus.connect("host"), item->serviceName());
    const QVariantMap all = host.allProperties();
    for (const char* name :
         {"Category", "Id", "Title", "Status", "WindowId", "IconName", "IconPixmap", "OverlayIconName",
          "OverlayIconPixmap", "AttentionIconName", "AttentionIconPixmap", "AttentionMovieName", "IconThemePath",
          "ToolTip", "ItemIsMenu", "Menu", "XAyatanaLabel", "XAyatanaLabelGuide"}) {
        EXPECT_TRUE(all.contains(name)) << name;
    }
    EXPECT_EQ(all.value("Menu").value<QDBusObjectPath>().path(), "/NO_DBUSMENU");
    EXPECT_EQ(all.value("ItemIsMenu"), false);
    EXPECT_EQ(all.value("Id"), "corvane");
    EXPECT_EQ(host.property("Menu").value<QDBusObjectPath>().path(), "/NO_DBUSMENU");
}

TEST(PanelStatusItem, NoRuntimeFolderMeansPixmapsOnly)
{
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    const auto item = f.makeItem(QString());
    FakeHost host(f.bus.connect("host"), item->serviceName());
    item->setLabel({label(120, Qt::white)}, "Used 1.0GB");
    ASSERT_TRUE(eventually([&] { return host.newIcons == 1; }));
    EXPECT_EQ(host.property("IconName").toString(), QString());
    EXPECT_EQ(qdbus_cast<SniPixmapList>(host.property("IconPixmap").value<QDBusArgument>()).size(), 1);
}

TEST(PanelStatusItem, LeavesTheBusAndItsFilesWhenDestroyed)
{
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    QDBusConnection observer = f.bus.connect("observer");
    auto item = f.makeItem(f.runtimeDir());
    const QString service = item->serviceName();
    FakeHost host(f.bus.connect("host"), service);
    item->setLabel({label(120, Qt::black)}, "Used 1.0GB");
    ASSERT_TRUE(eventually([&] { return host.newIcons == 1; }));
    const QString path = host.property("IconName").toString();
    ASSERT_TRUE(QFileInfo::exists(path));

    item.reset();
    EXPECT_TRUE(eventually([&] { return !observer.interface()->isServiceRegistered(service).value(); }));
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
} // namespace corvane

#include "PanelStatusItemTest.moc"
