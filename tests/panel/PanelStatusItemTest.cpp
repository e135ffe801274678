// SPDX-License-Identifier: GPL-3.0-or-later
// The panel item against a real message bus: a private dbus-daemon, a stand-in StatusNotifierWatcher, and a
// host-like peer that reads the item's properties and counts its signals, as panels do.
#include "panel/PanelStatusItem.h"

#include "panel/PanelMenu.h"
#include "support/Eventually.h"
#include "support/ManualClock.h"
#include "support/ManualTimer.h"
#include "support/PrivateBus.h"
#include "support/TempTree.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTest>
#include <climits>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace corvane {
namespace {

using test::eventually;

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// What a panel's watcher does for items: accept their registration.
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

public:
    QStringList registered;

public slots:
    void RegisterStatusNotifierItem(const QString& service) { registered << service; }

signals:
    void StatusNotifierItemUnregistered(const QString& service);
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
        m_bus.connect(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "XAyatanaNewLabel", this,
                      SLOT(onNewLabel(QString, QString)));
    }

    int newIcons = 0;
    int newToolTips = 0;
    QStringList newLabels; // the text each XAyatanaNewLabel carried, and its guide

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
    void onNewLabel(const QString& label, const QString& guide) { newLabels << label + u'|' + guide; }

private:
    QDBusConnection m_bus;
    QString m_service;
};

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

// The label as one wide image, as a host that draws wide images gets it.
PanelLabel wide(std::vector<QImage> images, const QString& toolTip)
{
    return {PanelRendering::image, std::move(images), {}, {}, toolTip};
}

QImage meter(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The label as text beside a meter, or as a meter alone.
PanelLabel texts(QColor meterColour, const QString& text, const QString& toolTip)
{
    return {text.isEmpty() ? PanelRendering::meter : PanelRendering::text,
            {meter(16, meterColour), meter(22, meterColour)},
            text,
            text.isEmpty() ? QString() : QStringLiteral("In use 88.8GB / 16GB  CPU100%"),
            toolTip};
}

struct Fixture
{
    PrivateBus bus;
    test::TempTree runtime;
    test::ManualClock clock;
    test::ManualTimer* toolTipTimer = nullptr;

    std::unique_ptr<PanelStatusItem> makeItem(const QString& runtimeDir, int serial = 1,
                                              const QString& root = QStringLiteral("/"),
                                              BusCallers::UserLookup callerUser = {})
    {
        auto timer = std::make_unique<test::ManualTimer>(clock);
        toolTipTimer = timer.get();
        return std::make_unique<PanelStatusItem>(bus.connect(QStringLiteral("item-%1").arg(serial)), runtimeDir, serial,
                                                 clock, std::move(timer), root, std::move(callerUser));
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
    ASSERT_TRUE(panel.registerObject("/StatusNotifierWatcher", &watcher,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(panel.registerService(kWatcher));
    ASSERT_TRUE(eventually([&] { return item->usesStatusNotifier(); }));
    EXPECT_EQ(watcher.registered, QStringList{item->serviceName()});
    EXPECT_FALSE(item->usesTrayIcon());

    // The panel drops the item while it lives (GNOME's extension v46 sometimes does, a second after drawing
    // it): it registers again, under either name a watcher may give it; another item's leaving changes nothing.
    emit watcher.StatusNotifierItemUnregistered(item->serviceName());
    ASSERT_TRUE(eventually([&] { return watcher.registered.size() == 2; }));
    emit watcher.StatusNotifierItemUnregistered(f.bus.connect("item-1").baseService() + "@/StatusNotifierItem");
    ASSERT_TRUE(eventually([&] { return watcher.registered.size() == 3; }));
    emit watcher.StatusNotifierItemUnregistered("org.kde.StatusNotifierItem-1-1");
    // A panel that keeps dropping it is not answered forever.
    for (int i = 0; i < 10; ++i) {
        emit watcher.StatusNotifierItemUnregistered(item->serviceName());
    }
    ASSERT_TRUE(eventually([&] { return watcher.registered.size() == 6; }));
    // A round trip on the item's connection: any further registration it sent would be delivered first.
    f.bus.connect("item-1").interface()->isServiceRegistered(kWatcher);
    QCoreApplication::processEvents();
    EXPECT_EQ(watcher.registered.size(), 6) << "five times again at most, per panel";
    EXPECT_TRUE(item->usesStatusNotifier());
    watcher.registered = {item->serviceName()};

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

    item->setLabel(wide({label(120, Qt::black), label(240, Qt::black)}, "Used 1.0GB"));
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
    // New labels with new tooltips, a sample apart: a NewIcon each, whose re-read brings hosts the tooltip too;
    // the NewToolTips wait for kToolTipDelay after the last, on one timer, and announce the newest tooltip.
    int icons = 1;
    const auto labelAfter = [&](std::chrono::milliseconds wait, const QString& toolTip) {
        f.clock.advance(wait); // the clock alone: the timer fires only when the test says so
        item->setLabel(wide({label(130 + ++icons, Qt::black)}, toolTip));
        EXPECT_TRUE(eventually([&] { return host.newIcons == icons; }));
        drain(host);
    };
    for (int i = 0; i < 4; ++i) {
        labelAfter(std::chrono::milliseconds(700), QStringLiteral("Used %1.0GB").arg(i + 2));
    }
    EXPECT_EQ(host.newToolTips, 1);
    EXPECT_EQ(f.toolTipTimer->starts(), 1) << "one timer for the tooltips held back";
    EXPECT_EQ(qdbus_cast<SniToolTip>(host.property("ToolTip").value<QDBusArgument>()).title, "Used 5.0GB")
        << "what a host reads after the NewIcon";
    // A tooltip alone, too, waits for the timer, due 5 s after the last NewToolTip (1.6 s from now).
    f.clock.advance(std::chrono::milliseconds(600));
    item->setLabel(wide({label(130 + icons, Qt::black)}, "Used 5.5GB"));
    drain(host);
    EXPECT_EQ(host.newToolTips, 1);
    f.toolTipTimer->advanceBy(std::chrono::milliseconds(1599));
    drain(host);
    EXPECT_EQ(host.newToolTips, 1);
    f.toolTipTimer->advanceBy(std::chrono::milliseconds(1));
    ASSERT_TRUE(eventually([&] { return host.newToolTips == 2; }));
    EXPECT_FALSE(f.toolTipTimer->isPending());
    // Once the last NewToolTip is 5 s old, a new tooltip is announced at once.
    f.clock.advance(std::chrono::seconds(5));
    item->setLabel(wide({label(130 + icons, Qt::black)}, "Used 6.0GB"));
    ASSERT_TRUE(eventually([&] { return host.newToolTips == 3; }));
    EXPECT_FALSE(f.toolTipTimer->isPending());
    EXPECT_EQ(host.newIcons, icons) << "the same images are no news";
    // Nothing new: no signal at all.
    item->setLabel(wide({label(130 + icons, Qt::black)}, "Used 6.0GB"));
    drain(host);
    EXPECT_EQ(host.newIcons, icons);
    EXPECT_EQ(host.newToolTips, 3);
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

    // KDE Plasma on Wayland hands over an activation token before the click it belongs to.
    QStringList tokens;
    QObject::connect(item.get(), &StatusItem::activationTokenProvided, [&](const QString& t) { tokens << t; });
    EXPECT_EQ(host.callItem("ProvideXdgActivationToken", {QStringLiteral("kwin-42")}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return !tokens.isEmpty(); }));
    EXPECT_EQ(tokens, QStringList{"kwin-42"});
}

TEST(PanelStatusItem, TextAndMeterOverTheBus)
{
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    const auto item = f.makeItem(f.runtimeDir());
    FakeHost host(f.bus.connect("host"), item->serviceName());

    // Text beside the meter: the text comes with its signal (hosts don't read it back), the meter as pixmaps
    // only, since no host needs a file for a square icon.
    item->setLabel(texts(Qt::green, "In use 9.1GB / 16GB  CPU5%\u2007", "tip 1"));
    ASSERT_TRUE(eventually([&] { return host.newLabels.size() == 1 && host.newIcons == 1; }));
    EXPECT_EQ(host.newLabels[0], QString("In use 9.1GB / 16GB  CPU5%\u2007|In use 88.8GB / 16GB  CPU100%"));
    EXPECT_EQ(host.property("XAyatanaLabel").toString(), QString("In use 9.1GB / 16GB  CPU5%\u2007"));
    EXPECT_EQ(host.property("XAyatanaLabelGuide").toString(), QString("In use 88.8GB / 16GB  CPU100%"));
    EXPECT_EQ(host.property("IconName").toString(), QString());
    EXPECT_EQ(qdbus_cast<SniPixmapList>(host.property("IconPixmap").value<QDBusArgument>()).size(), 2);

    // Each signal only for what changed: the same meter with a new text, a new meter with the same text.
    item->setLabel(texts(Qt::green, "In use 9.2GB / 16GB  CPU5%\u2007", "tip 2"));
    item->setLabel(texts(Qt::red, "In use 9.2GB / 16GB  CPU5%\u2007", "tip 2"));
    item->setLabel(texts(Qt::red, "In use 9.2GB / 16GB  CPU5%\u2007", "tip 2"));
    drain(host);
    EXPECT_EQ(host.newLabels.size(), 2);
    EXPECT_EQ(host.newIcons, 2);

    // The meter alone: the text goes, once.
    item->setLabel(texts(Qt::red, QString(), "tip 2"));
    drain(host);
    ASSERT_EQ(host.newLabels.size(), 3);
    EXPECT_EQ(host.newLabels[2], QString("|"));
    EXPECT_EQ(host.newIcons, 3) << "the same pixels in another rendering are news: IconName changes with it";
    // The wide image: now with a file for IconName.
    item->setLabel(wide({label(120, Qt::black)}, "tip 2"));
    ASSERT_TRUE(eventually([&] { return host.newIcons == 4; }));
    EXPECT_TRUE(host.property("IconName").toString().startsWith(f.runtimeDir()));
    EXPECT_EQ(host.newLabels.size(), 3);
}

// Answers GetExtensionInfo as gnome-shell does, for one extension.
class FakeShellExtensions : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.Extensions")

public:
    QString uuid;
    QVariantMap info;

public slots:
    QVariantMap GetExtensionInfo(const QString& asked) { return asked == uuid ? info : QVariantMap(); }
};

TEST(PanelStatusItem, FollowsThePanelBehindTheWatcher)
{
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    // The watcher is on a connection of this test program, so the bus names this process as its owner: the
    // fixture tree says what program it is.
    test::TempTree root;
    const std::string proc = "proc/" + std::to_string(::getpid());
    const auto runAs = [&](const std::string& argv) { root.write(proc + "/cmdline", argv); };
    runAs(std::string("/usr/bin/gnome-shell\0--x11\0", 20));
    const auto item = f.makeItem(f.runtimeDir(), 1, QString::fromStdString(root.root().string()));
    FakeHost host(f.bus.connect("host"), item->serviceName());
    int changes = 0;
    QObject::connect(item.get(), &StatusItem::hostRenderingChanged, [&] { ++changes; });
    EXPECT_EQ(item->hostRendering(), PanelRendering::meter) << "no panel yet: the XEmbed tray squares icons";

    QDBusConnection panel = f.bus.connect("panel");
    FakeWatcher watcher;
    ASSERT_TRUE(panel.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllSlots));
    const auto restartPanel = [&] {
        panel.unregisterService(kWatcher);
        QCoreApplication::processEvents();
        ASSERT_TRUE(panel.registerService(kWatcher));
    };
    restartPanel();
    // gnome-shell without an extensions service that answers: the extension as Debian 12 ships it, text.
    ASSERT_TRUE(eventually([&] { return item->hostProgram() == "gnome-shell"; })) << item->hostProgram().toStdString();
    EXPECT_EQ(item->hostRendering(), PanelRendering::text);
    EXPECT_EQ(item->hostIconSize(), 16) << "the top bar's icons";
    // Its extension shows no tooltip and never reads one back: no NewToolTip, however often the tooltip changes,
    // while the property has the newest for anyone who reads it.
    for (int i = 0; i < 3; ++i) {
        f.clock.advance(PanelStatusItem::kToolTipDelay);
        item->setLabel(texts(Qt::green, QStringLiteral("In use %1GB").arg(i), QStringLiteral("tip %1").arg(i)));
    }
    drain(host);
    EXPECT_EQ(host.newToolTips, 0);
    EXPECT_FALSE(f.toolTipTimer->isPending());
    EXPECT_EQ(host.newLabels.size(), 3);
    EXPECT_EQ(qdbus_cast<SniToolTip>(host.property("ToolTip").value<QDBusArgument>()).title, "tip 2");

    // An extension new enough to draw a wide IconName image, under upstream's id, enabled.
    FakeShellExtensions extensions;
    extensions.uuid = "appindicatorsupport@rgcjonas.gmail.com";
    extensions.info = {{"version", 60.0}, {"state", 1.0}};
    QDBusConnection shell = f.bus.connect("shell");
    ASSERT_TRUE(shell.registerObject("/org/gnome/Shell", &extensions, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(shell.registerService("org.gnome.Shell"));
    restartPanel();
    ASSERT_TRUE(eventually([&] { return item->hostRendering() == PanelRendering::image; }));
    // The same version, installed but disabled, says nothing of the one running; an old one draws text.
    for (const QVariantMap& info : {QVariantMap{{"version", 60.0}, {"state", 2.0}},
                                    QVariantMap{{"version", 46.0}, {"state", 1.0}}, QVariantMap{{"state", 1.0}}}) {
        extensions.info = info;
        restartPanel();
        ASSERT_TRUE(eventually([&] { return item->hostRendering() == PanelRendering::text; }));
    }

    // Another panel takes the watcher over (XFCE in a nested session): a square meter.
    runAs(std::string("xfce4-panel\0", 12));
    restartPanel();
    ASSERT_TRUE(eventually([&] { return item->hostProgram() == "xfce4-panel"; }));
    EXPECT_EQ(item->hostRendering(), PanelRendering::meter);
    EXPECT_EQ(item->hostIconSize(), 22) << "xfce's tray icons";
    f.clock.advance(PanelStatusItem::kToolTipDelay);
    item->setLabel(texts(Qt::green, QString(), QStringLiteral("tip 3")));
    ASSERT_TRUE(eventually([&] { return host.newToolTips == 1; })) << "a host that shows tooltips hears of them";
    runAs(std::string("/usr/bin/waybar\0", 16));
    restartPanel();
    ASSERT_TRUE(eventually([&] { return item->hostRendering() == PanelRendering::image; }));
    // The Ayatana indicator service draws icons from IconName only: the meter beside the text goes as a file.
    item->setLabel(texts(Qt::green, "In use 9.1GB", "tip"));
    runAs("/usr/libexec/ayatana-indicator-application/ayatana-indicator-application-service");
    restartPanel();
    ASSERT_TRUE(eventually([&] { return item->hostRendering() == PanelRendering::text; }));
    const QString meterFile = host.property("IconName").toString();
    EXPECT_TRUE(meterFile.startsWith(f.runtimeDir())) << meterFile.toStdString();
    EXPECT_EQ(QImage(meterFile).size(), QSize(22, 22)) << "none is 24 px or more here: the largest";
    // An owner that can't be identified (gone from /proc, or another user's): the meter.
    std::filesystem::remove_all(root.root() / proc);
    restartPanel();
    ASSERT_TRUE(eventually([&] { return item->hostRendering() == PanelRendering::meter; }));
    drain(host);
    EXPECT_EQ(item->hostRendering(), PanelRendering::meter);
    EXPECT_EQ(item->hostProgram(), QString());
    EXPECT_GE(changes, 8);
}

TEST(PanelStatusItem, ItsMenuOverTheBus)
{
    // GNOME's extension opens the item's menu on a left click, other panels on a right click: the menu offers
    // the popup (under the program's name) and the popup's own entries, and a choice reaches the program.
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    const auto item = f.makeItem(f.runtimeDir());
    item->setEntryTitles({"Settings\u2026", "Quit_now"});
    FakeHost host(f.bus.connect("host"), item->serviceName());
    QDBusConnection panel = f.bus.connect("menu-host");
    const QString menuPath = host.property("Menu").value<QDBusObjectPath>().path();
    const auto callMenu = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(item->serviceName(), menuPath, "com.canonical.dbusmenu", method);
        call.setArguments(arguments);
        return panel.call(call, QDBus::BlockWithGui);
    };
    const auto layout = [&](uint* revision = nullptr) {
        const QDBusMessage reply = callMenu("GetLayout", {0, -1, QStringList()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().size() < 2) {
            return DBusMenuLayoutItem{};
        }
        if (revision) {
            *revision = reply.arguments().at(0).toUInt();
        }
        return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1).value<QDBusArgument>());
    };
    uint revision = 0;
    const DBusMenuLayoutItem root = layout(&revision);
    ASSERT_EQ(root.children.size(), 4);
    EXPECT_EQ(root.children[0].properties.value("label"), "Corvane");
    EXPECT_EQ(root.children[1].properties.value("type"), "separator");
    EXPECT_EQ(root.children[2].properties.value("label"), QString("Settings\u2026"));
    EXPECT_EQ(root.children[3].properties.value("label"), "Quit__now") << "a literal underscore, not a mnemonic";

    std::vector<std::optional<QPoint>> shown;
    std::vector<int> chosen;
    int menusShown = 0;
    QObject::connect(item.get(), &StatusItem::activated, [&](std::optional<QPoint> at) { shown.push_back(at); });
    QObject::connect(item.get(), &StatusItem::entryTriggered, [&](int index) { chosen.push_back(index); });
    QObject::connect(item.get(), &StatusItem::menuShown, [&] { ++menusShown; });
    const QVariant noData = QVariant::fromValue(QDBusVariant(QString()));
    // The host opening the menu (GNOME's extension sends "opened" on the root), and only that, is told.
    EXPECT_EQ(callMenu("Event", {0, "opened", noData, 0u}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callMenu("Event", {0, "closed", noData, 0u}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callMenu("Event", {1, "opened", noData, 0u}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(menusShown, 1);
    EXPECT_EQ(callMenu("Event", {1, "clicked", noData, 0u}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callMenu("Event", {1, "hovered", noData, 0u}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callMenu("Event", {4, "clicked", noData, 0u}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callMenu("Event", {99, "clicked", noData, 0u}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return shown.size() == 1 && chosen.size() == 1; }));
    EXPECT_EQ(shown[0], std::nullopt) << "at the pointer";
    EXPECT_EQ(chosen[0], 1) << "Quit";
    // libdbusmenu-glib sends its events in groups; unknown ids come back.
    DBusMenuEventList events{{3, "clicked", QDBusVariant(QString()), 0}, {42, "clicked", QDBusVariant(QString()), 0}};
    const QDBusMessage group = callMenu("EventGroup", {QVariant::fromValue(events)});
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().at(0).value<QDBusArgument>()), QList<int>{42});
    ASSERT_TRUE(eventually([&] { return chosen.size() == 2; }));
    EXPECT_EQ(chosen[1], 0) << "Settings…";

    // A new language retitles the entries, under a new revision of the layout.
    item->setEntryTitles({"Einstellungen\u2026", "Beenden"});
    item->setEntryTitles({"Einstellungen\u2026", "Beenden"});
    uint newRevision = 0;
    EXPECT_EQ(layout(&newRevision).children[3].properties.value("label"), "Beenden");
    EXPECT_GT(newRevision, revision);
    EXPECT_EQ(newRevision, revision + 1) << "the same titles again are no change";
}

TEST(PanelStatusItem, ItsMenuRefusesWhatItHasNot)
{
    // Any peer may call the menu with any numbers: ids and properties it doesn't have get an error, as
    // libdbusmenu's menus answer, and the menu goes on answering.
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    const auto item = f.makeItem(f.runtimeDir());
    item->setEntryTitles({"Settings\u2026", "Quit"});
    FakeHost host(f.bus.connect("host"), item->serviceName());
    QDBusConnection panel = f.bus.connect("menu-host");
    const QString menuPath = host.property("Menu").value<QDBusObjectPath>().path();
    const auto callMenu = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(item->serviceName(), menuPath, "com.canonical.dbusmenu", method);
        call.setArguments(arguments);
        return panel.call(call, QDBus::BlockWithGui);
    };
    const struct
    {
        const char* method;
        QVariantList arguments;
        QVariant answer; // the first value of the reply; none: an error
    } cases[] = {
        {"GetLayout", {INT_MIN, -1, QStringList()}, {}},
        {"GetLayout", {INT_MIN + 2, 0, QStringList()}, {}},
        {"GetLayout", {-1, INT_MAX, QStringList{"label"}}, {}},
        {"GetLayout", {5, -1, QStringList()}, {}},
        {"GetLayout", {INT_MAX, INT_MIN, QStringList()}, {}},
        {"GetLayout", {4, INT_MIN, QStringList{""}}, 2u}, // the revision
        {"GetProperty", {INT_MIN, "label"}, {}},
        {"GetProperty", {INT_MAX, "label"}, {}},
        {"GetProperty", {-1, ""}, {}},
        {"GetProperty", {1, "no-such-property"}, {}},
        {"GetProperty", {1, ""}, {}},
        {"GetProperty", {1, "label"}, QVariant::fromValue(QDBusVariant("Corvane"))},
        {"AboutToShow", {INT_MIN}, false},
        {"AboutToShow", {INT_MAX}, false},
        {"Event", {INT_MIN, "clicked", QVariant::fromValue(QDBusVariant(0)), UINT_MAX}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.method << " " << c.arguments.value(0).toInt());
        const QDBusMessage reply = callMenu(c.method, c.arguments);
        if (c.method == QLatin1String("Event")) {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << "an event for nothing is dropped";
        } else if (!c.answer.isValid()) {
            EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
            EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs") << reply.errorName().toStdString();
        } else {
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
            const QVariant first = reply.arguments().value(0);
            if (c.answer.metaType() == QMetaType::fromType<QDBusVariant>()) {
                EXPECT_EQ(first.value<QDBusVariant>().variant(), c.answer.value<QDBusVariant>().variant());
            } else {
                EXPECT_EQ(first, c.answer);
            }
        }
    }
    const QDBusMessage group =
        callMenu("GetGroupProperties", {QVariant::fromValue(QList<int>{INT_MIN, 1, -1, INT_MAX, 4}), QStringList()});
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
    const auto properties = qdbus_cast<DBusMenuItemPropertiesList>(group.arguments().at(0).value<QDBusArgument>());
    ASSERT_EQ(properties.size(), 2);
    EXPECT_EQ(properties[0].id, 1);
    EXPECT_EQ(properties[1].properties.value("label"), "Quit");
    EXPECT_EQ(host.property("Id"), "corvane") << "still there";
}

TEST(PanelStatusItem, OnlyTheSessionsUserMayActButAnyoneMayRead)
{
    // A bus configured to let other users in: their peers may read the item and its menu (a panel may run as
    // another user), but whatever acts answers them AccessDenied and does nothing. Whose each caller is comes
    // from a stand-in for the bus daemon's answer.
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    QDBusConnection stranger = f.bus.connect("stranger");
    QDBusConnection user = f.bus.connect("user");
    const uint me = ::getuid();
    QHash<QString, int> asked;
    const auto item = f.makeItem(f.runtimeDir(), 1, QStringLiteral("/"), [&](const QString& sender) {
        ++asked[sender];
        return std::optional(sender == stranger.baseService() ? me + 1 : me);
    });
    item->setEntryTitles({"Settings\u2026", "Quit"});
    int effects = 0;
    QObject::connect(item.get(), &StatusItem::activated, [&] { ++effects; });
    QObject::connect(item.get(), &StatusItem::menuRequested, [&] { ++effects; });
    QObject::connect(item.get(), &StatusItem::entryTriggered, [&] { ++effects; });
    QObject::connect(item.get(), &StatusItem::menuShown, [&] { ++effects; });
    QObject::connect(item.get(), &StatusItem::activationTokenProvided, [&] { ++effects; });

    // The XApp icon's objects are on the bus under the item's connection whether or not an applet shows it.
    const QString itemConnection = QDBusConnection(QStringLiteral("item-1")).baseService();
    struct Object
    {
        QString service;
        const char* path;
        const char* interface;
    };
    const Object sni{item->serviceName(), "/StatusNotifierItem", "org.kde.StatusNotifierItem"};
    const Object menu{item->serviceName(), "/MenuBar", "com.canonical.dbusmenu"};
    const Object xapp{itemConnection, "/org/x/StatusIcon/Icon", "org.x.StatusIcon"};
    const Object xappManager{itemConnection, "/org/x/StatusIcon", "org.freedesktop.DBus.ObjectManager"};
    const auto call = [](QDBusConnection& caller, const Object& object, const QString& method,
                         const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path, object.interface, method);
        message.setArguments(arguments);
        return caller.call(message, QDBus::BlockWithGui);
    };
    const QVariant noData = QVariant::fromValue(QDBusVariant(QString()));
    const DBusMenuEventList settings{{3, "clicked", QDBusVariant(QString()), 0}};

    const struct
    {
        Object object;
        const char* method;
        QVariantList arguments;
        int effects; // the user's call's
    } acting[] = {
        {sni, "Activate", {12, 34}, 1},
        {sni, "SecondaryActivate", {12, 34}, 1},
        {sni, "ContextMenu", {12, 34}, 1},
        {sni, "Scroll", {1, "vertical"}, 0},
        {sni, "ProvideXdgActivationToken", {"kwin-42"}, 1},
        {menu, "Event", {1, "clicked", noData, 0u}, 1}, // the popup
        {menu, "Event", {3, "clicked", noData, 0u}, 1}, // Settings…
        {menu, "Event", {4, "clicked", noData, 0u}, 1}, // Quit
        {menu, "Event", {0, "opened", noData, 0u}, 1},
        {menu, "EventGroup", {QVariant::fromValue(settings)}, 1},
        {menu, "AboutToShow", {0}, 0},
        {xapp, "ButtonPress", {10, 20, 1u, 0u, 3}, 0},
        {xapp, "ButtonRelease", {10, 20, 1u, 0u, 3}, 1},
        {xapp, "ButtonRelease", {10, 20, 3u, 0u, 3}, 1}, // the menu
        {xapp, "Scroll", {1, 0, 0u}, 0},
    };
    for (const auto& c : acting) {
        SCOPED_TRACE(::testing::Message()
                     << c.object.interface << "." << c.method << " " << c.arguments.value(0).toString().toStdString());
        effects = 0;
        const QDBusMessage refused = call(stranger, c.object, c.method, c.arguments);
        EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(refused.errorName(), "org.freedesktop.DBus.Error.AccessDenied") << refused.errorName().toStdString();
        const QDBusMessage answered = call(user, c.object, c.method, c.arguments);
        EXPECT_EQ(answered.type(), QDBusMessage::ReplyMessage) << answered.errorMessage().toStdString();
        // Clicks are taken after the call returns, in the order they came: the refused one would show first.
        ASSERT_TRUE(eventually([&] { return effects >= c.effects; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(effects, c.effects) << "only the user's call acts";
    }

    const struct
    {
        Object object;
        const char* method;
        QVariantList arguments;
    } reading[] = {
        {{sni.service, sni.path, "org.freedesktop.DBus.Properties"}, "Get", {sni.interface, "Id"}},
        {{sni.service, sni.path, "org.freedesktop.DBus.Properties"}, "GetAll", {sni.interface}},
        {menu, "GetLayout", {0, -1, QStringList()}},
        {menu, "GetProperty", {1, "label"}},
        {menu, "GetGroupProperties", {QVariant::fromValue(QList<int>{1, 3}), QStringList()}},
        {{xapp.service, xapp.path, "org.freedesktop.DBus.Properties"}, "Get", {xapp.interface, "Label"}},
        {xappManager, "GetManagedObjects", {}},
    };
    for (const auto& c : reading) {
        SCOPED_TRACE(::testing::Message() << c.object.interface << "." << c.method);
        const QDBusMessage answered = call(stranger, c.object, c.method, c.arguments);
        EXPECT_EQ(answered.type(), QDBusMessage::ReplyMessage) << answered.errorMessage().toStdString();
    }
    EXPECT_EQ(effects, 0);
    // The bus is asked once per caller, whatever it calls.
    EXPECT_EQ(asked.value(stranger.baseService()), 1);
    EXPECT_EQ(asked.value(user.baseService()), 1);
    EXPECT_EQ(asked.size(), 2);
}

TEST(PanelStatusItem, ClicksAndScrollsWithAnyNumbers)
{
    // The point of a click goes on as the host gave it, however far off (the popup keeps itself on a screen);
    // 0, 0 is the customary "no position". Scrolling does nothing.
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    const auto item = f.makeItem(f.runtimeDir());
    FakeHost host(f.bus.connect("host"), item->serviceName());
    std::vector<std::optional<QPoint>> clicks;
    QStringList tokens;
    QObject::connect(item.get(), &StatusItem::activated, [&](std::optional<QPoint> at) { clicks.push_back(at); });
    QObject::connect(item.get(), &StatusItem::activationTokenProvided, [&](const QString& token) { tokens << token; });
    const QPoint points[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}, {-1, -1}, {0, 0}, {0, 1}};
    for (const char* method : {"Activate", "SecondaryActivate", "ContextMenu"}) {
        for (const QPoint& point : points) {
            SCOPED_TRACE(::testing::Message() << method << " " << point.x() << "," << point.y());
            clicks.clear();
            const QDBusMessage reply = host.callItem(method, {point.x(), point.y()});
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
            ASSERT_EQ(clicks.size(), 1u);
            EXPECT_EQ(clicks[0], point.isNull() ? std::nullopt : std::optional(point));
        }
    }
    clicks.clear();
    for (const int delta : {INT_MIN, -1, 0, 1, INT_MAX}) {
        for (const char* orientation : {"vertical", "horizontal", "", "diagonal"}) {
            EXPECT_EQ(host.callItem("Scroll", {delta, orientation}).type(), QDBusMessage::ReplyMessage) << delta;
        }
    }
    EXPECT_TRUE(clicks.empty());
    const QStringList sent{QString(), QString(4096, u'\u00e9'), "wayland-token_1"};
    for (const QString& token : sent) {
        EXPECT_EQ(host.callItem("ProvideXdgActivationToken", {token}).type(), QDBusMessage::ReplyMessage);
    }
    EXPECT_EQ(tokens, sent);
}

TEST(PanelStatusItem, EveryPropertyAHostReadsIsThere)
{
    // One missing property (Menu, for GNOME's AppIndicator extension) and a host drops the whole item.
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    const auto item = f.makeItem(f.runtimeDir());
    FakeHost host(f.bus.connect("host"), item->serviceName());
    const QVariantMap all = host.allProperties();
    for (const char* name : {"Category",
                             "Id",
                             "Title",
                             "Status",
                             "WindowId",
                             "IconName",
                             "IconPixmap",
                             "OverlayIconName",
                             "OverlayIconPixmap",
                             "AttentionIconName",
                             "AttentionIconPixmap",
                             "AttentionMovieName",
                             "IconThemePath",
                             "ToolTip",
                             "ItemIsMenu",
                             "Menu",
                             "XAyatanaLabel",
                             "XAyatanaLabelGuide",
                             "IconAccessibleDesc",
                             "AttentionAccessibleDesc",
                             "XAyatanaOrderingIndex"}) {
        EXPECT_TRUE(all.contains(name)) << name;
    }
    // An object path, but not "/NO_DBUSMENU": GNOME's extension hides an item that names that one.
    const QString menu = host.property("Menu").value<QDBusObjectPath>().path();
    EXPECT_TRUE(menu.startsWith('/') && menu.size() > 1) << menu.toStdString();
    EXPECT_NE(menu, "/NO_DBUSMENU");
    EXPECT_EQ(all.value("ItemIsMenu"), false);
    EXPECT_EQ(all.value("Id"), "corvane");
}

TEST(PanelStatusItem, NoRuntimeFolderMeansPixmapsOnly)
{
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    const auto item = f.makeItem(QString());
    FakeHost host(f.bus.connect("host"), item->serviceName());
    item->setLabel(wide({label(120, Qt::white)}, "Used 1.0GB"));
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
    item->setLabel(wide({label(120, Qt::black)}, "Used 1.0GB"));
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
