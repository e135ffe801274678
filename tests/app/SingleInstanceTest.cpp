// SPDX-License-Identifier: GPL-3.0-or-later
// One instance per session: by the bus name, or by the lock file without a bus; and the program's second start,
// run as a user would, against a running instance's org.freedesktop.Application on a private bus.
#include "app/SingleInstance.h"

#include "desktop/ApplicationInterface.h"
#include "support/Eventually.h"
#include "support/PrivateBus.h"
#include "support/TempTree.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace corvane {
namespace {

using test::eventually;

TEST(SingleInstance, TheFirstOwnsTheNameAndTheNextFindsItOnTheBus)
{
    PrivateBus bus;
    if (!bus.running()) {
        GTEST_SKIP() << "dbus-daemon is not available";
    }
    const test::TempTree folder;
    const QString lockFolder = QString::fromStdString(folder.root().string());
    SingleInstance first;
    EXPECT_EQ(first.claim(bus.connect(QStringLiteral("first")), lockFolder), SingleInstance::Outcome::only);
    SingleInstance second;
    EXPECT_EQ(second.claim(bus.connect(QStringLiteral("second")), lockFolder), SingleInstance::Outcome::anotherOnBus);
    EXPECT_TRUE(QDir(lockFolder).isEmpty()) << "a lock file beside the bus name";
}

TEST(SingleInstance, WithoutABusTheLockFileDecides)
{
    const test::TempTree folder;
    const QString lockFolder = QString::fromStdString(folder.root().string());
    const QDBusConnection noBus(QStringLiteral("no such connection"));
    {
        SingleInstance first;
        ASSERT_EQ(first.claim(noBus, lockFolder), SingleInstance::Outcome::only);
        SingleInstance second;
        EXPECT_EQ(second.claim(noBus, lockFolder), SingleInstance::Outcome::anotherLocked);
    }
    // Once the first is gone, the next start is the only one again.
    SingleInstance third;
    EXPECT_EQ(third.claim(noBus, lockFolder), SingleInstance::Outcome::only);
    SingleInstance nowhere;
    EXPECT_EQ(nowhere.claim(noBus, QString()), SingleInstance::Outcome::failed);
}

// The scratch folder as the program's root, with its private runtime folder made.
QString programRoot(const test::TempTree& scratch)
{
    const QString root = QString::fromStdString(scratch.root().string());
    QDir(root).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return root;
}

// The program's environment: on `bus`, off screen, with its folders under `root` (runtime/ must be there).
QProcessEnvironment programEnvironment(const PrivateBus& bus, const QString& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE",
                                 "DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
        environment.remove(QLatin1String(variable));
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    return environment;
}

// The program started while an instance runs: what the running one hears, and how the second one ends.
TEST(SingleInstance, ASecondStartAsksTheRunningInstanceToOpenItsPopup)
{
    PrivateBus bus;
    if (!bus.running()) {
        GTEST_SKIP() << "dbus-daemon is not available";
    }
    test::TempTree scratch;
    const QString root = programRoot(scratch);
    ASSERT_TRUE(QDir(root + QStringLiteral("/runtime")).exists());
    scratch.write("occupied", "a file where a folder would go\n");

    // The running instance, as far as a second start can see it.
    QDBusConnection running = bus.connect(QStringLiteral("running"));
    ASSERT_TRUE(running.registerService(SingleInstance::busName));
    const QProcessEnvironment base = programEnvironment(bus, root);

    struct Case
    {
        QStringList arguments;
        QStringList environment;
        uint user;           // whose the running instance is
        int activations;     // what the running instance hears
        const char* startup; // the platform_data it gets
        const char* token;
        int exitCode;
        const char* err; // on stderr
    };
    const uint me = ::getuid();
    const Case cases[] = {
        {{}, {}, me, 1, "", "", 0, "it opens its popup, and this one exits."},
        {{},
         {"DESKTOP_STARTUP_ID=xfce4-appfinder-1-vm-corvane-0_TIME5", "XDG_ACTIVATION_TOKEN=kwin-3"},
         me,
         1,
         "xfce4-appfinder-1-vm-corvane-0_TIME5",
         "kwin-3",
         0,
         "already running (process "},
        {{}, {"DESKTOP_STARTUP_ID=", "XDG_ACTIVATION_TOKEN=t"}, me, 1, "", "t", 0, ""},
        // Qt's own options make no difference.
        {{"-platform", "offscreen"}, {"DESKTOP_STARTUP_ID=s"}, me, 1, "s", "", 0, ""},
        // An instance that refuses (not this user's): said, and a failure.
        {{}, {}, me + 1, 0, "", "", 1, "but it did not open its popup: only this session's user"},
        // The options that print and exit are never a second start.
        {{"--version"}, {}, me, 0, "", "", 0, ""},
        {{"--help"}, {}, me, 0, "", "", 0, ""},
        {{"--diagnose"}, {}, me, 0, "", "", 0, ""},
        {{"--cycles", "1"}, {}, me, 0, "", "", 0, ""},
        {{"--snapshot", root + QStringLiteral("/occupied/snapshot")}, {}, me, 0, "", "", 1, "can't create the folder"},
    };
    for (const Case& c : cases) {
        const std::string what = (c.environment + c.arguments).join(QLatin1Char(' ')).toStdString();
        ApplicationInterface instance(running, c.user);
        ASSERT_TRUE(instance.exported());
        QSignalSpy activated(&instance, &ApplicationInterface::activated);
        QProcessEnvironment environment = base;
        for (const QString& variable : c.environment) {
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CORVANE_BINARY), c.arguments);
        // The running instance answers from this loop: wait with it running.
        ASSERT_TRUE(eventually([&] { return program.state() == QProcess::NotRunning; })) << what;
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << what << ":\n" << err.toStdString();
        EXPECT_EQ(program.exitCode(), c.exitCode) << what << ":\n" << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.err))) << what << ":\n" << err.toStdString();
        ASSERT_EQ(activated.count(), c.activations) << what << ":\n" << err.toStdString();
        if (c.activations > 0) {
            const auto launch = activated.takeFirst().front().value<LaunchContext>();
            EXPECT_EQ(launch.startupId, c.startup) << what;
            EXPECT_EQ(launch.activationToken, c.token) << what;
            EXPECT_EQ(err.count(u'\n'), 1) << what << ": one line, not\n" << err.toStdString();
        }
    }
}

// A running instance that is stopped (kill -STOP) holds its name but answers nothing: a second start waits for it
// only so long, then names its process and says how to end it.
TEST(SingleInstance, ASecondStartGivesUpOnAStoppedInstance)
{
    PrivateBus bus;
    if (!bus.running()) {
        GTEST_SKIP() << "dbus-daemon is not available";
    }
    test::TempTree scratch;
    const QString root = programRoot(scratch);
    ASSERT_TRUE(QDir(root + QStringLiteral("/runtime")).exists());
    QProcess instance;
    instance.setProcessEnvironment(programEnvironment(bus, root));
    instance.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }); // gone with the test
    instance.start(QStringLiteral(CORVANE_BINARY), {});
    ASSERT_TRUE(instance.waitForStarted());
    QDBusConnection second = bus.connect(QStringLiteral("second"));
    ASSERT_TRUE(eventually([&] { return second.interface()->isServiceRegistered(SingleInstance::busName).value(); }))
        << instance.readAllStandardError().toStdString();
    const auto pid = static_cast<uint>(instance.processId());
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    const auto stopped = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().split(')').value(1).trimmed().startsWith('T');
    };
    ASSERT_TRUE(eventually(stopped));

    testing::internal::CaptureStderr();
    QElapsedTimer waited;
    waited.start();
    const int status = SingleInstance::activateOther(second, {}, std::chrono::milliseconds(300));
    const qint64 milliseconds = waited.elapsed();
    const std::string err = testing::internal::GetCapturedStderr();
    instance.kill();
    instance.waitForFinished();

    EXPECT_EQ(status, 1);
    EXPECT_LT(milliseconds, 20'000) << "not QtDBus's 25 s";
    const std::string p = std::to_string(pid);
    EXPECT_EQ(err, "corvane: the running instance (process " + p + ") does not answer; end it with 'kill " + p +
                       "' (or 'kill -9 " + p + "' if it is stopped), then start corvane again.\n");
}

} // namespace
} // namespace corvane
