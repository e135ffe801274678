// SPDX-License-Identifier: GPL-3.0-or-later
// The panel item as an XApp status icon, against a private bus with a stand-in XApp applet (its monitor's name,
// and what the applet reads and calls) and a stand-in StatusNotifierWatcher (xapp-sn-watcher's place).
#include "panel/PanelStatusItem.h"
#include "support/DesktopStandIns.h"
#include "support/Eventually.h"
#include "support/ManualClock.h"
#include "support/ManualTimer.h"
#include "support/PrivateBus.h"
#include "support/TempTree.h"

#include <QDBusConnectionInterface>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::eventually;

QImage meter(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

PanelLabel texts(QColor colour, const QString& text, const QString& toolTip)
{
    return {PanelRendering::text,
            {meter(16, colour), meter(22, colour), meter(32, colour)},
            text,
            QStringLiteral("In use 88.8GB / 16GB  CPU100%"),
            toolTip};
}

struct Fixture
{
    PrivateBus bus{PrivateBus::Activation::none};
    test::TempTree runtime;
    test::ManualClock clock;
    QDBusConnection observer = bus.connect(QStringLiteral("observer"));

    std::unique_ptr<PanelStatusItem> makeItem(int serial)
    {
        return std::make_unique<PanelStatusItem>(bus.connect(QStringLiteral("item-%1").arg(serial)),
                                                 QString::fromStdString(runtime.root().string()), serial, clock,
                                                 std::make_unique<test::ManualTimer>(clock));
    }
    bool onBus(const QString& name) { return observer.interface()->isServiceRegistered(name).value(); }
};

TEST(XAppIcon, ServedWhileAnXAppAppletIsThereAndTheStatusNotifierItemOtherwise)
{
    Fixture f;
    ASSERT_TRUE(f.bus.running());
    test::StandInWatcher watcher; // xapp-sn-watcher, which outlives the applet
    ASSERT_TRUE(watcher.serve(f.bus.connect("watcher")));
    const auto item = f.makeItem(1);
    ASSERT_TRUE(eventually([&] { return item->usesStatusNotifier(); }));
    std::vector<std::optional<QPoint>> clicks;
    std::vector<std::optional<QPoint>> menus;
    QObject::connect(item.get(), &StatusItem::activated, [&](std::optional<QPoint> at) { clicks.push_back(at); });
    QObject::connect(item.get(), &StatusItem::menuRequested, [&](std::optional<QPoint> at) { menus.push_back(at); });
    int renderingChanges = 0;
    QObject::connect(item.get(), &StatusItem::hostRenderingChanged, [&] { ++renderingChanges; });

    // The applet comes (Cinnamon's panel starts after the program): the XApp icon instead, and the
    // StatusNotifierItem leaves the bus, so the watcher drops it.
    test::StandInXAppApplet applet;
    ASSERT_TRUE(applet.serve(f.bus.connect("applet")));
    ASSERT_TRUE(eventually([&] { return item->usesXAppIcon(); }));
    EXPECT_FALSE(item->usesStatusNotifier());
    EXPECT_FALSE(item->usesTrayIcon());
    EXPECT_FALSE(f.onBus(item->serviceName()));
    ASSERT_EQ(applet.icons(), QStringList{item->xappServiceName()});
    const QString icon = item->xappServiceName();
    EXPECT_EQ(item->hostRendering(), PanelRendering::text);
    EXPECT_GE(renderingChanges, 1);
    EXPECT_TRUE(item->givesLogicalPoints()) << "the applet divides by its scale";

    // The label: the text as Label, the meter as a PNG at the applet's size (24 px until it tells), the whole
    // label as the tooltip's markup.
    item->setLabel(texts(Qt::green, "In use 9.1GB / 16GB  CPU5%", "Memory <9.1GB> & CPU 5%"));
    ASSERT_TRUE(eventually([&] { return applet.properties.contains("Label"); }));
    const auto objects = applet.managedObjects(icon);
    ASSERT_EQ(objects.keys(), QStringList{"/org/x/StatusIcon/Icon"});
    const QVariantMap read = objects.first().value("org.x.StatusIcon");
    EXPECT_EQ(read.value("Name"), "corvane");
    EXPECT_EQ(read.value("Label"), "In use 9.1GB / 16GB  CPU5%");
    EXPECT_EQ(read.value("TooltipText"), "Memory &lt;9.1GB&gt; &amp; CPU 5%");
    EXPECT_EQ(read.value("Visible"), true);
    for (const char* name : {"IconSize", "PrimaryMenuIsOpen", "SecondaryMenuIsOpen", "Metadata"}) {
        EXPECT_TRUE(read.contains(name)) << name;
    }
    const QString firstIcon = read.value("IconName").toString();
    EXPECT_TRUE(firstIcon.startsWith(QString::fromStdString(f.runtime.root().string()) + "/corvane/"))
        << firstIcon.toStdString();
    EXPECT_EQ(QImage(firstIcon).size(), QSize(32, 32)) << "the first meter of 24 px or more";
    EXPECT_EQ(applet.properties.value("IconName"), firstIcon);

    // The applet writes its icon size: the meter of that size, under a new name (the applet caches by path),
    // and the program draws the meter anew for it.
    const int before = renderingChanges;
    EXPECT_EQ(applet.setIconSize(icon, 22).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return applet.properties.value("IconName") != firstIcon; }));
    EXPECT_EQ(QImage(applet.properties.value("IconName").toString()).size(), QSize(22, 22));
    EXPECT_EQ(item->hostIconSize(), 22);
    EXPECT_EQ(renderingChanges, before + 1);
    for (const int nonsense : {0, -5, 100000}) {
        EXPECT_EQ(applet.setIconSize(icon, nonsense).type(), QDBusMessage::ReplyMessage);
    }
    EXPECT_EQ(item->hostIconSize(), 22) << "only sizes a panel could have";

    // The label changes: each PropertiesChanged carries what changed, with its value.
    applet.changes.clear();
    item->setLabel(texts(Qt::green, "In use 9.2GB / 16GB  CPU7%", "Memory 9.2GB"));
    ASSERT_TRUE(eventually([&] { return applet.properties.value("Label") == "In use 9.2GB / 16GB  CPU7%"; }));
    EXPECT_EQ(applet.properties.value("TooltipText"), "Memory 9.2GB");
    ASSERT_EQ(applet.changes.size(), 1);
    EXPECT_FALSE(applet.changes[0].contains("IconName")) << "the same meter is no news";
    item->setLabel(texts(Qt::red, "In use 9.2GB / 16GB  CPU7%", "Memory 9.2GB"));
    ASSERT_TRUE(eventually([&] { return applet.changes.size() == 2; }));
    EXPECT_EQ(applet.changes[1], QStringList{"IconName"});

    // Clicks, released: the primary button opens the popup at the applet's point, the secondary one asks for
    // the item's menu; the middle button and the presses alone do nothing.
    ASSERT_TRUE(applet.click(icon, 1210, 40, 1));
    ASSERT_TRUE(applet.click(icon, 1210, 40, 3));
    ASSERT_TRUE(applet.click(icon, 1210, 40, 2));
    ASSERT_TRUE(eventually([&] { return clicks.size() == 1 && menus.size() == 1; }));
    EXPECT_EQ(clicks[0], QPoint(1210, 40));
    EXPECT_EQ(menus[0], QPoint(1210, 40));
    ASSERT_TRUE(applet.click(icon, 1210, 40, 1)); // (a round trip: anything the middle click did has arrived)
    ASSERT_TRUE(eventually([&] { return clicks.size() == 2; }));
    EXPECT_EQ(menus.size(), 1u);

    // The applet goes (removed, or the panel restarts): the StatusNotifierItem again, with the watcher.
    watcher.registered.clear();
    applet.leave();
    ASSERT_TRUE(eventually([&] { return item->usesStatusNotifier(); }));
    EXPECT_FALSE(item->usesXAppIcon());
    EXPECT_EQ(watcher.registered, QStringList{item->serviceName()});
    EXPECT_FALSE(f.onBus(icon));
    // It comes back: the XApp icon again, with the label it had.
    ASSERT_TRUE(applet.comeBack());
    ASSERT_TRUE(eventually([&] { return item->usesXAppIcon(); }));
    EXPECT_FALSE(item->usesStatusNotifier());
    EXPECT_FALSE(f.onBus(item->serviceName()));
    EXPECT_EQ(applet.managedObjects(icon).value("/org/x/StatusIcon/Icon").value("org.x.StatusIcon").value("Label"),
              "In use 9.2GB / 16GB  CPU7%");

    // An item made while the applet is there never goes to the watcher.
    watcher.registered.clear();
    auto second = f.makeItem(2);
    EXPECT_TRUE(second->usesXAppIcon());
    ASSERT_TRUE(eventually([&] { return applet.icons().size() == 2; }));
    EXPECT_TRUE(watcher.registered.isEmpty());

    // A destroyed item leaves the bus.
    const QString secondIcon = second->xappServiceName();
    second.reset();
    EXPECT_TRUE(eventually([&] { return !f.onBus(secondIcon); }));
}

} // namespace
} // namespace corvane
