// SPDX-License-Identifier: GPL-3.0-or-later
// Who may call what acts, on a private bus: a peer of another user is refused with AccessDenied, the bus is asked
// once per caller, and a caller that leaves the bus is forgotten.
#include "bus/BusCallers.h"

#include "support/Eventually.h"
#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace corvane {
namespace {

using test::eventually;

const QString kPath = QStringLiteral("/Acting");
const QString kInterface = QStringLiteral("org.corvane.Test");

// An object on the bus with one method that acts, as the program's adaptors answer them.
class ActingObject : public QObject, public QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.corvane.Test")

public:
    explicit ActingObject(BusCallers& callers) : m_callers(callers) {}
    int acts = 0;

public slots:
    Q_SCRIPTABLE void Act()
    {
        if (m_callers.admit(*this)) {
            ++acts;
        }
    }

private:
    BusCallers& m_callers;
};

QDBusMessage callAct(QDBusConnection& caller, const QString& service)
{
    return caller.call(QDBusMessage::createMethodCall(service, kPath, kInterface, QStringLiteral("Act")),
                       QDBus::BlockWithGui);
}

TEST(BusCallers, OnlyTheUsersProcessesMayAct)
{
    PrivateBus bus(PrivateBus::Activation::none);
    ASSERT_TRUE(bus.running());
    QDBusConnection own = bus.connect(QStringLiteral("own"));
    QDBusConnection peer = bus.connect(QStringLiteral("peer"));
    const uint me = ::getuid();
    struct Case
    {
        const char* what;
        uint user; // whose calls are admitted
        BusCallers::UserLookup lookup;
        bool admitted;
    };
    const Case cases[] = {
        // The bus daemon asked: the peer runs as this test's user.
        {"the user, as the bus says", me, {}, true},
        {"another user, as the bus says", me + 1, {}, false},
        {"another user", me, [&](const QString&) { return std::optional(me + 1); }, false},
        {"the user", me, [&](const QString&) { return std::optional(me); }, true},
        {"a caller the bus can't place", me, [](const QString&) { return std::optional<uint>(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusCallers callers(own, c.user, c.lookup);
        ActingObject object(callers);
        ASSERT_TRUE(own.registerObject(kPath, &object, QDBusConnection::ExportScriptableSlots));
        const QDBusMessage reply = callAct(peer, own.baseService());
        if (c.admitted) {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
            EXPECT_EQ(object.acts, 1);
        } else {
            EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
            EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.AccessDenied") << reply.errorName().toStdString();
            EXPECT_TRUE(reply.errorMessage().contains("org.corvane.Test.Act")) << reply.errorMessage().toStdString();
            EXPECT_EQ(object.acts, 0);
        }
        // Called in this process, not over the bus: never asked about.
        object.Act();
        EXPECT_EQ(object.acts, c.admitted ? 2 : 1);
        own.unregisterObject(kPath);
    }
}

TEST(BusCallers, AsksOncePerCallerAndForgetsOneThatLeaves)
{
    PrivateBus bus(PrivateBus::Activation::none);
    ASSERT_TRUE(bus.running());
    QDBusConnection own = bus.connect(QStringLiteral("own"));
    const QString user = bus.connect(QStringLiteral("user")).baseService();
    const QString stranger = bus.connect(QStringLiteral("stranger")).baseService();
    const QString unplaced = QStringLiteral(":1.9999");
    const uint me = ::getuid();
    QHash<QString, int> asked;
    BusCallers callers(own, me, [&](const QString& sender) -> std::optional<uint> {
        ++asked[sender];
        if (sender == unplaced) {
            return std::nullopt;
        }
        return sender == stranger ? me + 1 : me;
    });

    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(callers.isTheUser(user));
        EXPECT_FALSE(callers.isTheUser(stranger));
        EXPECT_FALSE(callers.isTheUser(unplaced));
    }
    EXPECT_EQ(asked.value(user), 1);
    EXPECT_EQ(asked.value(stranger), 1);
    EXPECT_EQ(asked.value(unplaced), 3) << "no answer is not remembered";

    // The stranger leaves: its name is forgotten (and asked about again, were it to call). The bus daemon has the
    // watch on a name before it answers the question about it; the stand-in's answers pass no daemon, so a round
    // trip does that here.
    (void)own.interface()->registeredServiceNames();
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    EXPECT_TRUE(eventually([&] {
        (void)callers.isTheUser(stranger);
        return asked.value(stranger) == 2;
    }));
    EXPECT_TRUE(callers.isTheUser(user));
    EXPECT_EQ(asked.value(user), 1) << "a caller still on the bus is remembered";
}

TEST(BusCallers, AProcessOfAnotherUserIsRefused)
{
    // A real client of another user, run as nobody, on a bus that lets any user in: only root may switch users.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a client of another user needs root to start";
    }
    PrivateBus bus(PrivateBus::Activation::none);
    ASSERT_TRUE(bus.running());
    QDBusConnection own = bus.connect(QStringLiteral("own"));
    BusCallers callers(own, ::getuid());
    ActingObject object(callers);
    ASSERT_TRUE(own.registerObject(kPath, &object, QDBusConnection::ExportScriptableSlots));
    const auto send = [&](const QStringList& asUser) {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        client.setProcessEnvironment(environment);
        client.start(asUser.isEmpty() ? QStringLiteral("dbus-send") : QStringLiteral("setpriv"),
                     asUser + QStringList{"dbus-send", "--session", "--print-reply", "--dest=" + own.baseService(),
                                          kPath, kInterface + QStringLiteral(".Act")}
                                  .mid(asUser.isEmpty() ? 1 : 0));
        // The answer comes from this thread's loop, which runs while we wait.
        EXPECT_TRUE(eventually([&] { return client.state() == QProcess::NotRunning; }));
        return std::pair(client.exitCode(), QString::fromUtf8(client.readAllStandardError()));
    };
    const auto [strangerStatus, strangerSaid] = send({"--reuid=65534", "--regid=65534", "--clear-groups"});
    EXPECT_NE(strangerStatus, 0);
    EXPECT_TRUE(strangerSaid.contains("org.freedesktop.DBus.Error.AccessDenied")) << strangerSaid.toStdString();
    EXPECT_EQ(object.acts, 0);

    const auto [userStatus, userSaid] = send({});
    EXPECT_EQ(userStatus, 0) << userSaid.toStdString();
    EXPECT_EQ(object.acts, 1);
}

} // namespace
} // namespace corvane

#include "BusCallersTest.moc"
