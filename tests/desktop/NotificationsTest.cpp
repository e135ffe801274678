// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop notifications and GNOME Shell's extensions interface, against stand-ins on a private bus: what goes out,
// and which answers count.
#include "desktop/DesktopNotification.h"
#include "desktop/ShellExtensions.h"
#include "support/DesktopStandIns.h"
#include "support/Eventually.h"
#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::eventually;
using test::StandInNotifications;
using test::StandInShell;

const QString kDebian = QStringLiteral("ubuntu-appindicators@ubuntu.com");
const QString kUpstream = QStringLiteral("appindicatorsupport@rgcjonas.gmail.com");

// Whatever the other connections sent to `receiver` has arrived and the loop has run over it: a round trip to
// the bus on each sender's connection (the bus routes a connection's messages in order), then on the receiver's.
void drain(QDBusConnection receiver, std::initializer_list<QDBusConnection> senders)
{
    for (QDBusConnection sender : senders) {
        sender.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    }
    receiver.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    QCoreApplication::processEvents();
}

// Whatever `program` sent to the notification server has been handled: a call the server answers in order (and
// only while the loop runs: it is served from this thread).
void askServer(QDBusConnection program)
{
    program.call(QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                "org.freedesktop.Notifications", "GetCapabilities"),
                 QDBus::BlockWithGui);
}

DesktopNotification::Content content()
{
    return {QStringLiteral("Corvane"),
            QStringLiteral("org.corvane.Corvane"),
            QStringLiteral("org.corvane.Corvane"),
            QStringLiteral("Summary"),
            QStringLiteral("Body"),
            {{QStringLiteral("enable"), QStringLiteral("Enable")}}};
}

TEST(ExtensionState, FromTheShellsAnswer)
{
    const struct
    {
        QVariantMap info;
        ExtensionState expected;
    } cases[] = {
        {{}, ExtensionState::absent},
        {StandInShell::info(1), ExtensionState::enabled},
        {StandInShell::info(2), ExtensionState::disabled},
        {StandInShell::info(6), ExtensionState::disabled}, // installed, never turned on
        {StandInShell::info(3), ExtensionState::failed},
        {StandInShell::info(4), ExtensionState::failed},
        {StandInShell::info(99), ExtensionState::absent},
        {{{QStringLiteral("uuid"), kDebian}}, ExtensionState::disabled}, // known, state unsaid
        {{{QStringLiteral("state"), QStringLiteral("on")}}, ExtensionState::disabled},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extensionState(c.info), c.expected) << c.info.value(QStringLiteral("state")).toString().toStdString();
    }
}

TEST(DesktopNotification, ShowsAndHearsOnlyTheServerThatShowedIt)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.running());
    QDBusConnection program = bus.connect(QStringLiteral("program"));
    StandInNotifications server;
    ASSERT_TRUE(server.serve(bus.connect(QStringLiteral("server"))));

    DesktopNotification notification(program);
    QSignalSpy shown(&notification, &DesktopNotification::shown);
    QSignalSpy actions(&notification, &DesktopNotification::actionInvoked);
    QSignalSpy closed(&notification, &DesktopNotification::closed);
    notification.show(content());
    ASSERT_TRUE(eventually([&] { return shown.count() == 1; }));
    ASSERT_EQ(server.shown.size(), 1);
    const StandInNotifications::Notification& asked = server.shown.front();
    EXPECT_EQ(notification.id(), asked.id);
    EXPECT_EQ(notification.server(), bus.connect(QStringLiteral("server")).baseService());
    EXPECT_EQ(asked.appName, "Corvane");
    EXPECT_EQ(asked.appIcon, "org.corvane.Corvane");
    EXPECT_EQ(asked.summary, "Summary");
    EXPECT_EQ(asked.body, "Body");
    EXPECT_EQ(asked.actions, QStringList({"enable", "Enable"}));
    EXPECT_EQ(asked.hints.value("desktop-entry").toString(), "org.corvane.Corvane");
    EXPECT_EQ(asked.timeout, 0) << "it stays until the user acts or it is taken away";
    notification.show(content());
    askServer(program);
    EXPECT_EQ(server.shown.size(), 1) << "one notification per object";

    // Answers that aren't its own: another notification's, and any other program's, sent to all or to us alone.
    server.invoke(asked.id + 1, "enable");
    QDBusConnection other = bus.connect(QStringLiteral("other"));
    for (const QString& destination : {QString(), program.baseService()}) {
        QDBusMessage fake = QDBusMessage::createTargetedSignal(destination, "/org/freedesktop/Notifications",
                                                               "org.freedesktop.Notifications", "ActionInvoked");
        fake << asked.id << QStringLiteral("enable");
        other.send(fake);
        QDBusMessage gone = QDBusMessage::createTargetedSignal(destination, "/org/freedesktop/Notifications",
                                                               "org.freedesktop.Notifications", "NotificationClosed");
        gone << asked.id << 2u;
        other.send(gone);
    }
    drain(program, {bus.connect(QStringLiteral("server")), other});
    EXPECT_EQ(actions.count(), 0);
    EXPECT_EQ(closed.count(), 0);

    // Its own.
    server.invoke(asked.id, "enable");
    ASSERT_TRUE(eventually([&] { return actions.count() == 1; }));
    EXPECT_EQ(actions.takeFirst().front().toString(), "enable");

    // The server goes and another takes the name: the ids it hands out are its own, so its answers don't count,
    // and the notification is taken away where it was shown.
    server.leave();
    StandInNotifications replacement;
    ASSERT_TRUE(replacement.serve(bus.connect(QStringLiteral("replacement"))));
    drain(program, {bus.connect(QStringLiteral("replacement"))});
    replacement.invoke(asked.id, "enable");
    replacement.dismiss(asked.id);
    drain(program, {bus.connect(QStringLiteral("replacement"))});
    EXPECT_EQ(actions.count(), 0);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(notification.isShown());
    notification.close();
    ASSERT_TRUE(eventually([&] { return server.closed.size() == 1; }));
    EXPECT_EQ(server.closed.front(), asked.id);
    EXPECT_TRUE(replacement.closed.isEmpty());
    EXPECT_FALSE(notification.isShown());
    EXPECT_EQ(closed.count(), 0) << "closing it ourselves is no news";
}

TEST(DesktopNotification, DismissedOrNeverShown)
{
    PrivateBus bus(PrivateBus::Activation::none);
    ASSERT_TRUE(bus.running());
    QDBusConnection program = bus.connect(QStringLiteral("program"));

    // The user dismisses it: closed once, and its buttons are gone.
    {
        StandInNotifications server;
        ASSERT_TRUE(server.serve(bus.connect(QStringLiteral("server"))));
        DesktopNotification notification(program);
        QSignalSpy actions(&notification, &DesktopNotification::actionInvoked);
        QSignalSpy closed(&notification, &DesktopNotification::closed);
        notification.show(content());
        ASSERT_TRUE(eventually([&] { return notification.isShown(); }));
        server.dismiss(notification.id());
        ASSERT_TRUE(eventually([&] { return closed.count() == 1; }));
        EXPECT_EQ(closed.takeFirst().front().toUInt(), 2u);
        server.dismiss(notification.id());
        server.invoke(notification.id(), "enable");
        drain(program, {bus.connect(QStringLiteral("server"))});
        EXPECT_EQ(closed.count(), 0);
        EXPECT_EQ(actions.count(), 0);
        EXPECT_FALSE(notification.isShown());
        notification.close();
        askServer(program);
        EXPECT_TRUE(server.closed.isEmpty()) << "nothing to take away";
        server.leave();
    }

    // No server on the bus (and none that the bus would start), a server that refuses, no bus at all.
    StandInNotifications refusing;
    refusing.refusal = QStringLiteral("org.freedesktop.Notifications.Error.Refused");
    const auto failure = [](QDBusConnection connection) {
        DesktopNotification notification(std::move(connection));
        QSignalSpy failed(&notification, &DesktopNotification::failed);
        notification.show(content());
        EXPECT_TRUE(eventually([&] { return failed.count() == 1; }));
        EXPECT_FALSE(notification.isShown());
        return failed.isEmpty() ? QString() : failed.front().front().toString();
    };
    EXPECT_TRUE(failure(program).contains("org.freedesktop.Notifications")) << "the missing name";
    ASSERT_TRUE(refusing.serve(bus.connect(QStringLiteral("refusing"))));
    EXPECT_EQ(failure(program), "refused by the test");
    EXPECT_EQ(failure(QDBusConnection(QStringLiteral("no bus"))), "no session bus");
}

TEST(ShellExtensions, AsksTheShellItselfAndStartsNothing)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.running());
    QDBusConnection program = bus.connect(QStringLiteral("program"));
    // The Extensions app's name: never to be addressed (the bus would start the app).
    StandInShell extensionsApp;
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    ASSERT_TRUE(
        app.registerObject(QStringLiteral("/org/gnome/Shell"), &extensionsApp, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(app.registerService(QStringLiteral("org.gnome.Shell.Extensions")));
    extensionsApp.extensions[kDebian] = StandInShell::info(6);

    ShellExtensions extensions(program);
    std::optional<ShellExtensions::Answer> answer;
    const auto ask = [&] {
        answer.reset();
        extensions.query({kDebian, kUpstream}, [&](ShellExtensions::Answer a) { answer = std::move(a); });
        EXPECT_TRUE(eventually([&] { return answer.has_value(); }));
        return answer.value_or(ShellExtensions::Answer());
    };
    // No shell: not GNOME (and no desktop file's service was started for the name).
    EXPECT_EQ(ask(), std::nullopt);
    EXPECT_EQ(ShellExtensions::queryNow(program, {kDebian}), std::nullopt);
    EXPECT_FALSE(program.interface()->isServiceRegistered(QStringLiteral("org.gnome.Shell")).value());

    // The shell answers from a thread of its own, as from another process: queryNow waits for it.
    QThread shellThread;
    auto* served = new StandInShell;
    StandInShell& shell = *served;
    QObject::connect(&shellThread, &QThread::finished, served, &QObject::deleteLater);
    shell.extensions[kDebian] = StandInShell::info(6);
    served->moveToThread(&shellThread);
    shellThread.start();
    ASSERT_TRUE(shell.serve(bus.connect(QStringLiteral("shell"))));
    const std::vector<ExtensionInfo> expected{{kDebian, ExtensionState::disabled}, {kUpstream, ExtensionState::absent}};
    EXPECT_EQ(ask(), expected);
    EXPECT_EQ(ShellExtensions::queryNow(program, {kDebian, kUpstream}), expected);

    // Turning one on: the shell's yes, its no (an id it doesn't know), and its error.
    std::optional<std::pair<bool, QString>> enabled;
    const auto enable = [&](const QString& uuid) {
        enabled.reset();
        extensions.enable(uuid, [&](bool ok, const QString& error) { enabled.emplace(ok, error); });
        EXPECT_TRUE(eventually([&] { return enabled.has_value(); }));
        return enabled.value_or(std::pair(false, QStringLiteral("no answer")));
    };
    EXPECT_EQ(enable(kDebian), std::pair(true, QString()));
    EXPECT_EQ(extensionState(shell.extensions[kDebian]), ExtensionState::enabled);
    EXPECT_FALSE(enable(kUpstream).first);
    shell.refusal = QStringLiteral("org.gnome.Shell.Error.Refused");
    EXPECT_EQ(enable(kDebian), std::pair(false, QStringLiteral("refused by the test")));
    EXPECT_EQ(shell.enableCalls, QStringList({kDebian, kUpstream, kDebian}));
    EXPECT_TRUE(extensionsApp.enableCalls.isEmpty());
    bus.connect(QStringLiteral("shell")).unregisterObject(QStringLiteral("/org/gnome/Shell"));
    shellThread.quit();
    shellThread.wait();
}

} // namespace
} // namespace corvane
