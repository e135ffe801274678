// SPDX-License-Identifier: GPL-3.0-or-later
// org.freedesktop.Application as the running instance exports it and a second start calls it, on a private bus;
// the launcher's platform_data both ways, and the X11 message that ends a launch.
#include "desktop/ApplicationInterface.h"

#include "desktop/WindowActivation.h"
#include "support/Eventually.h"
#include "support/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <unistd.h>

namespace corvane {
namespace {

using test::eventually;

// activationPlatformData copies DESKTOP_STARTUP_ID into "desktop-startup-id" and
// XDG_ACTIVATION_TOKEN into "activation-token". A variable that is set but empty adds no key, and
// any other variable, such as DISPLAY, is never looked at.
TEST(LaunchContext, PlatformDataFromTheLaunchersVariables)
{
    struct Case
    {
        QStringList environment;
        QVariantMap expected;
    };
    const Case cases[] = {
        {{}, {}},
        {{"DESKTOP_STARTUP_ID=xfce4-appfinder-1234-vm-corvane-0_TIME56789"},
         {{"desktop-startup-id", "xfce4-appfinder-1234-vm-corvane-0_TIME56789"}}},
        {{"XDG_ACTIVATION_TOKEN=kwin-17"}, {{"activation-token", "kwin-17"}}},
        {{"DESKTOP_STARTUP_ID=gnome-shell/corvane/2-0-vm_TIME9", "XDG_ACTIVATION_TOKEN=mutter-3"},
         {{"desktop-startup-id", "gnome-shell/corvane/2-0-vm_TIME9"}, {"activation-token", "mutter-3"}}},
        // Set but empty (a launcher that cleared it): no key.
        {{"DESKTOP_STARTUP_ID=", "XDG_ACTIVATION_TOKEN="}, {}},
        {{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0"}, {}},
    };
    // Each case starts from an empty QProcessEnvironment rather than the system one, so the test's
    // own launcher variables can't leak into the expected map.
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        for (const QString& variable : c.environment) {
            // The name is the text before the first '=' and the value is all that follows it. So
            // "DESKTOP_STARTUP_ID=" inserts the variable with an empty value, which is the
            // set-but-empty case.
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        }
        EXPECT_EQ(activationPlatformData(environment), c.expected) << c.environment.join(u' ').toStdString();
    }
}

// launchContextOf keeps a value only when it is a plain string, so an int, a QByteArray or a
// nested QDBusVariant all leave the field empty. waylandToken() takes the activation token, or
// else the startup id; "a startup id only" gives "s-2" both ways.
TEST(LaunchContext, ReadFromWhatAPeerSent)
{
    struct Case
    {
        const char* what;
        QVariantMap platformData;
        QString startupId;
        QString activationToken;
        QString waylandToken;
    };
    const Case cases[] = {
        {"nothing", {}, {}, {}, {}},
        {"both", {{"desktop-startup-id", "s-1"}, {"activation-token", "t-1"}}, "s-1", "t-1", "t-1"},
        // GLib and GTK on Wayland hand their xdg-activation token over as the startup id.
        {"a startup id only", {{"desktop-startup-id", "s-2"}}, "s-2", {}, "s-2"},
        {"a token only", {{"activation-token", "t-2"}}, {}, "t-2", "t-2"},
        {"other types",
         {{"desktop-startup-id", 7}, {"activation-token", QByteArray("t-3")}, {"other", "x"}},
         {},
         {},
         {}},
        {"a variant in the variant", {{"activation-token", QVariant::fromValue(QDBusVariant("t-4"))}}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const LaunchContext launch = launchContextOf(c.platformData);
        EXPECT_EQ(launch.startupId, c.startupId) << c.what;
        EXPECT_EQ(launch.activationToken, c.activationToken) << c.what;
        EXPECT_EQ(launch.waylandToken(), c.waylandToken) << c.what;
    }
}

TEST(LaunchContext, TheMessageThatEndsALaunch)
{
    const std::pair<QString, QByteArray> cases[] = {
        {"xfce4-appfinder-1234-vm-corvane-0_TIME56789", R"(remove: ID="xfce4-appfinder-1234-vm-corvane-0_TIME56789")"},
        {"gnome-shell/corvane/2-0-vm_TIME9", R"(remove: ID="gnome-shell/corvane/2-0-vm_TIME9")"},
        {R"(a "quoted" \ id)", R"(remove: ID="a \"quoted\" \\ id")"},
        {QString::fromUtf8("café"), QByteArray("remove: ID=\"caf\xc3\xa9\"")},
    };
    for (const auto& [id, message] : cases) {
        EXPECT_EQ(startupRemoveMessage(id), message) << id.toStdString();
    }
}

// The running instance on one connection, callers on others.
class ApplicationInterfaceOnBus : public ::testing::Test
{
protected:
    // GTEST_SKIP in SetUp skips the test body too. When no daemon runs, the connections stay the
    // unconnected empty-named ones below.
    void SetUp() override
    {
        if (!bus.running()) {
            GTEST_SKIP() << "dbus-daemon is not available";
        }
        // Two connections make the caller a separate peer with its own unique name, as a second
        // start would be, even though both live in this process.
        running = bus.connect(QStringLiteral("running"));
        caller = bus.connect(QStringLiteral("caller"));
    }

    // Calls `method` of the interface with `arguments` from the caller's connection, and waits for the answer.
    QDBusMessage call(const QString& method, const QVariantList& arguments)
    {
        // The call is async and polled through eventually so this thread's loop keeps running. The
        // instance on the "running" connection is served by that same loop and could not answer a
        // call that blocked it.
        QDBusMessage message = QDBusMessage::createMethodCall(running.baseService(), ApplicationInterface::path,
                                                              ApplicationInterface::interfaceName, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = caller.asyncCall(message);
        EXPECT_TRUE(eventually([&] { return pending.isFinished(); })) << method.toStdString();
        return pending.reply();
    }

    PrivateBus bus;
    QDBusConnection running{QString()};
    QDBusConnection caller{QString()};
};

TEST_F(ApplicationInterfaceOnBus, ActivateFromTheUserOpensWithTheLaunchersData)
{
    // ::getuid() makes the instance belong to the test's own user, so the caller's calls are
    // admitted.
    ApplicationInterface instance(running, ::getuid());
    ASSERT_TRUE(instance.exported());
    QSignalSpy activated(&instance, &ApplicationInterface::activated);

    const QVariantMap platformData{{"desktop-startup-id", "s-1"}, {"activation-token", "t-1"}};
    // requestActivation is the second start's side of the call. It sends platformData to the
    // running unique name, and the instance hands it on as a LaunchContext in the activated
    // signal.
    QDBusPendingReply<> reply = ApplicationInterface::requestActivation(caller, running.baseService(), platformData);
    ASSERT_TRUE(eventually([&] { return reply.isFinished(); }));
    EXPECT_FALSE(reply.isError()) << reply.error().message().toStdString();
    ASSERT_EQ(activated.count(), 1);
    const auto launch = activated.takeFirst().front().value<LaunchContext>();
    EXPECT_EQ(launch.startupId, "s-1");
    EXPECT_EQ(launch.activationToken, "t-1");

    // With nothing from a launcher (started from a terminal), and again: each call is one activation.
    EXPECT_EQ(call(QStringLiteral("Activate"), {QVariantMap()}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(call(QStringLiteral("Activate"), {QVariantMap()}).type(), QDBusMessage::ReplyMessage);
    // takeFirst removed the first activation above, so 2 counts only the two Activate calls with
    // an empty map.
    EXPECT_EQ(activated.count(), 2);
}

// The instance's user is getuid()+1, so every caller here runs as another user. The call must end
// in AccessDenied before any activated signal is sent.
TEST_F(ApplicationInterfaceOnBus, CallersOfAnotherUserAreRefused)
{
    // The instance belongs to another user than the test's callers.
    ApplicationInterface instance(running, ::getuid() + 1);
    QSignalSpy activated(&instance, &ApplicationInterface::activated);
    const QDBusMessage answer = call(QStringLiteral("Activate"), {QVariantMap{{"activation-token", "t-1"}}});
    EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(answer.errorName(), "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(activated.count(), 0);
}

TEST_F(ApplicationInterfaceOnBus, OpenAndActionsAreNotSupported)
{
    ApplicationInterface instance(running, ::getuid());
    QSignalSpy activated(&instance, &ApplicationInterface::activated);
    // Open gets a real file URI to show that it is refused whatever it names. Open and
    // ActivateAction both answer NotSupported and never activate.
    const QDBusMessage open =
        call(QStringLiteral("Open"), {QStringList{QStringLiteral("file:///etc/passwd")}, QVariantMap()});
    EXPECT_EQ(open.errorName(), "org.freedesktop.DBus.Error.NotSupported");
    const QDBusMessage action =
        call(QStringLiteral("ActivateAction"), {QStringLiteral("quit"), QVariantList(), QVariantMap()});
    EXPECT_EQ(action.errorName(), "org.freedesktop.DBus.Error.NotSupported");
    // Wrong arguments are the bus library's to refuse.
    const QDBusMessage wrong = call(QStringLiteral("Activate"), {QStringLiteral("not a dictionary")});
    // A string where a dictionary belongs never reaches the instance's code, yet the reply is
    // still an error and nothing is activated.
    EXPECT_EQ(wrong.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(activated.count(), 0);
}

TEST_F(ApplicationInterfaceOnBus, GoneWithTheInstance)
{
    {
        // The instance lives only in this block. Once it is destroyed its object leaves the bus,
        // so the later Activate gets an error reply.
        ApplicationInterface instance(running, ::getuid());
        ASSERT_TRUE(instance.exported());
    }
    const QDBusMessage answer = call(QStringLiteral("Activate"), {QVariantMap()});
    EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage);

    // Without a bus, nothing is exported (and nothing fails).
    const ApplicationInterface offline(QDBusConnection(QStringLiteral("no such connection")), ::getuid());
    // A connection that was never opened exports nothing, and building the interface on it does
    // not throw.
    EXPECT_FALSE(offline.exported());
}

} // namespace
} // namespace corvane
