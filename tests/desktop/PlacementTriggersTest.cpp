// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's placement triggers against real message buses: a stand-in watcher on a private session bus and a
// stand-in logind on a second private bus in the system bus's role.
#include "desktop/DesktopPlacementTriggers.h"
#include "support/Eventually.h"
#include "support/PrivateBus.h"

#include <QDBusAbstractAdaptor>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::eventually;

// Stands in for the watcher by exporting only its registration signal: an emit from the test then
// goes out on the private session bus as a real watcher's would.
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

signals:
    void StatusNotifierItemRegistered(const QString& service);
};

// Stands in for logind on the second bus, which plays the system bus; only PrepareForSleep matters
// here.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

signals:
    // Emitted with true before sleep and false after waking; the test expects only false to count
    // as a wake.
    void PrepareForSleep(bool start);
};

TEST(DesktopPlacementTriggers, OtherItemsAndWakingFromTheBuses)
{
    PrivateBus session;
    PrivateBus system;
    // Both daemons are needed, so the test is skipped rather than failed when dbus-daemon cannot
    // run.
    if (!session.running() || !system.running()) {
        GTEST_SKIP() << "dbus-daemon is not available";
    }
    QDBusConnection panel = session.connect("panel");
    FakeWatcher watcher;
    ASSERT_TRUE(panel.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(panel.registerService("org.kde.StatusNotifierWatcher"));
    QDBusConnection login = system.connect("logind");
    FakeLogind logind;
    ASSERT_TRUE(login.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(login.registerService("org.freedesktop.login1"));

    QDBusConnection program = session.connect("program");
    // The last argument is the prefix of the program's own item names. It ends in a dash, so
    // "-42421-1" below does not start with it and counts as another program's item.
    DesktopPlacementTriggers triggers(program, system.connect("program-system"),
                                      QStringLiteral("org.kde.StatusNotifierItem-4242-"));
    int others = 0;
    int wakes = 0;
    QObject::connect(&triggers, &PlacementTriggers::otherItemRegistered, [&] { ++others; });
    QObject::connect(&triggers, &PlacementTriggers::woke, [&] { ++wakes; });

    // Ours, as each watcher spells a registration: never counted, or the item would chase itself.
    for (const QString& own : {QStringLiteral("org.kde.StatusNotifierItem-4242-1"),
                               QStringLiteral("org.kde.StatusNotifierItem-4242-17/StatusNotifierItem"),
                               program.baseService() + QStringLiteral("/StatusNotifierItem")}) {
        // The third spelling is the program's unique connection name plus the item path, and it
        // must be recognised as ours as well.
        emit watcher.StatusNotifierItemRegistered(own);
    }
    // Other programs', each counted.
    emit watcher.StatusNotifierItemRegistered(QStringLiteral("org.kde.StatusNotifierItem-999-1"));
    // A unique name that is not the program's, with a different object path, still counts as
    // another item.
    emit watcher.StatusNotifierItemRegistered(QStringLiteral(":1.77/org/ayatana/NotificationItem/nm_applet"));
    emit watcher.StatusNotifierItemRegistered(QStringLiteral("org.kde.StatusNotifierItem-42421-1"));
    ASSERT_TRUE(eventually([&] { return others == 3; }));

    // Going to sleep is not waking.
    emit logind.PrepareForSleep(true);
    emit logind.PrepareForSleep(false);
    ASSERT_TRUE(eventually([&] { return wakes == 1; }));
    // The pause gives any late or duplicate signal time to arrive, so the counts below are final:
    // the three foreign items and the one false sleep signal, nothing from the own names or from
    // true.
    QTest::qWait(50);
    EXPECT_EQ(others, 3);
    EXPECT_EQ(wakes, 1);
}

TEST(DesktopPlacementTriggers, WithoutBusesNothingFails)
{
    DesktopPlacementTriggers triggers(QDBusConnection(QStringLiteral("no session")),
                                      QDBusConnection(QStringLiteral("no system")),
                                      QStringLiteral("org.kde.StatusNotifierItem-4242-"));
    // Connections named after buses that do not exist must not make construction fail; without
    // XInput no global releases are seen.
    EXPECT_FALSE(triggers.seesGlobalReleases()) << "the offscreen platform has no XInput";
}

TEST(DesktopPlacementTriggers, ReleasesOnOurOwnWindowsWithoutXInput)
{
    DesktopPlacementTriggers triggers(QDBusConnection(QStringLiteral("no session")),
                                      QDBusConnection(QStringLiteral("no system")),
                                      QStringLiteral("org.kde.StatusNotifierItem-4242-"));
    std::vector<std::pair<QPoint, bool>> releases;
    // Each left button release is recorded with its position and whether Super was held.
    QObject::connect(&triggers, &PlacementTriggers::leftButtonReleased,
                     [&](QPoint at, bool super) { releases.emplace_back(at, super); });
    QWindow window;
    window.setGeometry(100, 0, 200, 30);
    window.show();
    // Meta is the modifier that arrives as super = true.
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::MetaModifier, QPoint(20, 5));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 6));
    // A right button release must not be reported at all.
    QTest::mouseRelease(&window, Qt::RightButton, Qt::MetaModifier, QPoint(40, 7));
    ASSERT_EQ(releases.size(), 2u) << "the left button only, each release once";
    // The reported position is global: it must equal the window-local point mapped through the
    // window's placement at (100, 0).
    EXPECT_EQ(releases[0].first, window.mapToGlobal(QPoint(20, 5))) << "global";
    EXPECT_TRUE(releases[0].second);
    EXPECT_FALSE(releases[1].second);
}

} // namespace
} // namespace corvane

#include "PlacementTriggersTest.moc"
