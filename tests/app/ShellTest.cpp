// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayCheck.h"
#include "app/ReadingsReport.h"
#include "app/SignalHandler.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <csignal>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// Runs three passes of the event loop so that a signal raised just before has time to come back as
// endRequested; it does not wait for anything in particular, so the tests depend on three passes
// being enough.
void handleEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// Sets the process-wide disposition of a signal directly. The first test uses it to start as nohup
// would, and to put SIGHUP back afterwards.
void setDisposition(int number, void (*handler)(int))
{
    // Zero-initialised, so sa_flags is 0 and nothing beyond the handler and an empty mask is asked
    // for.
    struct sigaction action
    {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}

// Two handlers in turn, each in its own scope. The first is destroyed before SIGHUP is set to
// ignored, so the second reads that disposition when it is built.
TEST(SignalHandler, EndSignalsReachTheLoopAndIgnoredOnesStayIgnored)
{
    {
        SignalHandler handler;
        // This must hold before anything is raised. With no handler installed, SIGTERM's default
        // action would end the test process itself.
        ASSERT_TRUE(handler.active());
        QSignalSpy ended(&handler, &SignalHandler::endRequested);
        // SIGHUP is what a closed terminal or a logout sends: an end like the others, not a crash.
        for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
            ::raise(number);
            handleEvents();
            // takeFirst below empties the spy, so each signal must produce exactly one
            // endRequested of its own.
            ASSERT_EQ(ended.count(), 1) << number;
            // The signal's argument is the signal number, so the loop can tell SIGTERM, SIGINT and
            // SIGHUP apart.
            EXPECT_EQ(ended.takeFirst().front().toInt(), number);
        }
    }

    // Started with SIGHUP ignored (nohup): it stays ignored, and the others are still handled.
    setDisposition(SIGHUP, SIG_IGN);
    {
        // Built while SIGHUP is ignored. The raise below must then deliver nothing, and the ignore
        // must still be in place afterwards.
        SignalHandler handler;
        QSignalSpy ended(&handler, &SignalHandler::endRequested);
        ::raise(SIGHUP);
        handleEvents();
        EXPECT_EQ(ended.count(), 0);
        // Passing a null new action only reads the current disposition without changing it.
        struct sigaction now
        {};
        ::sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        ::raise(SIGTERM);
        handleEvents();
        EXPECT_EQ(ended.count(), 1);
    }
    // Puts SIGHUP back to its default so later tests in the same process don't start with it
    // ignored.
    setDisposition(SIGHUP, SIG_DFL);
}

// Surrounding spaces are accepted, and the int maximum 2147483647 passes while one more is "too
// large". Zero, negatives, empty text and non-integers such as "5x" or "1.5" all report "at least
// 1".
TEST(ReadingsReport, CycleCounts)
{
    struct Case
    {
        const char* text;
        std::optional<int> cycles;
        const char* error;
    };
    const Case cases[] = {
        {"5", 5, ""},
        {" 12 ", 12, ""},
        {"2147483647", 2147483647, ""},
        {"0", std::nullopt, "at least 1"},
        {"-3", std::nullopt, "at least 1"},
        {"", std::nullopt, "at least 1"},
        {"5x", std::nullopt, "at least 1"},
        {"1.5", std::nullopt, "at least 1"},
        {"2147483648", std::nullopt, "too large"},
        {"99999999999", std::nullopt, "too large"},
        {"99999999999999999999999999", std::nullopt, "too large"},
    };
    // For valid cases c.error is empty, and contains("") is true for any string. So only the
    // failing cases actually check the message.
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(parseCycleCount(c.text, error), c.cycles) << c.text;
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.text << ": " << error.toStdString();
    }
}

// The probes stand in for the system: only ":0" opens as an X display, and only the two listed
// paths are sockets. missingDisplay returns nothing when a display is usable and a one-line reason
// otherwise.
TEST(DisplayCheck, FindsTheDisplayThePlatformWouldUse)
{
    // One live X display (:0) and one Wayland compositor (wayland-0 in the runtime folder, and a socket by path).
    const DisplayProbes probes{
        .x11Opens = [](const QString& display) { return display == QLatin1String(":0"); },
        .isSocket =
            [](const QString& path) {
                // A relative WAYLAND_DISPLAY is looked up inside XDG_RUNTIME_DIR, giving
                // /run/user/1000/wayland-0. An absolute one such as /tmp/w.sock is checked as it
                // stands.
                return path == QLatin1String("/run/user/1000/wayland-0") || path == QLatin1String("/tmp/w.sock");
            },
    };
    struct Case
    {
        QStringList arguments;
        QStringList environment;
        const char* missing; // nullptr: a display is there
    };
    const QString runtime = QStringLiteral("XDG_RUNTIME_DIR=/run/user/1000");
    // Example: DISPLAY=:5 with WAYLAND_DISPLAY=wayland-0 and the runtime folder fails
    // x11Opens(":5") but finds the socket, so it passes. The XDG_SESSION_TYPE=wayland case only
    // passes if the missing name falls back to wayland-0. In "--cycles -platform", "-platform" is
    // the value of --cycles, not Qt's option.
    const Case cases[] = {
        {{}, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{}, {"DISPLAY=:0"}, nullptr},
        {{}, {"DISPLAY=:5"}, "the X display :5 can't be opened"},
        // Qt tries X11, then Wayland: either one is enough.
        {{}, {"DISPLAY=:5", "WAYLAND_DISPLAY=wayland-0", runtime}, nullptr},
        {{}, {"WAYLAND_DISPLAY=wayland-0", runtime}, nullptr},
        {{}, {"WAYLAND_DISPLAY=/tmp/w.sock"}, nullptr},
        {{}, {"XDG_SESSION_TYPE=wayland", runtime}, nullptr},
        {{}, {"WAYLAND_SOCKET=7"}, nullptr},
        {{}, {"WAYLAND_DISPLAY=wayland-1", runtime}, "DISPLAY is not set, and no Wayland display at /run/user/1000/"},
        {{}, {"WAYLAND_DISPLAY=wayland-0"}, "XDG_RUNTIME_DIR, where the Wayland display wayland-0 would be"},
        {{}, {"DISPLAY=:5", "WAYLAND_DISPLAY=wayland-1", runtime}, "can't be opened, and no Wayland display"},
        // A platform the user names is the only one tried; one that needs no display server always passes.
        {{}, {"QT_QPA_PLATFORM=offscreen"}, nullptr},
        {{}, {"QT_QPA_PLATFORM=vnc"}, nullptr},
        {{}, {"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0", runtime}, "QT_QPA_PLATFORM is xcb, and DISPLAY"},
        {{}, {"QT_QPA_PLATFORM=xcb:nograb", "DISPLAY=:5"}, "the X display :5 can't be opened"},
        {{},
         {"QT_QPA_PLATFORM=wayland", "DISPLAY=:0", "WAYLAND_DISPLAY=wayland-1", runtime},
         "no Wayland display at /run/user/1000/wayland-1"},
        {{}, {"QT_QPA_PLATFORM=wayland-egl", "WAYLAND_DISPLAY=wayland-0", runtime}, nullptr},
        {{}, {"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:0"}, nullptr},
        // Qt's own options on the command line win over the environment.
        {{"-platform", "offscreen"}, {"QT_QPA_PLATFORM=xcb"}, nullptr},
        {{"--platform", "xcb"}, {"QT_QPA_PLATFORM=offscreen"}, "-platform is xcb, and DISPLAY is not set"},
        {{"-display", ":0"}, {}, nullptr},
        {{"-display", ":5"}, {"DISPLAY=:0"}, "the X display :5 can't be opened"},
        {{"--cycles", "-platform"}, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        // section(0,0) takes the name and section(1) takes everything after the first '='. So
        // "DISPLAY=" stores an empty value rather than leaving the variable out.
        for (const QString& variable : c.environment) {
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        }
        // The program name goes first because the argument list is read like argv, options
        // starting at index 1.
        const std::optional<QString> missing =
            missingDisplay(QStringList{QStringLiteral("corvane")} + c.arguments, environment, probes);
        const std::string what = (c.arguments + c.environment).join(QLatin1Char(' ')).toStdString();
        if (c.missing == nullptr) {
            EXPECT_FALSE(missing) << what << ": " << missing.value_or(QString()).toStdString();
        } else {
            ASSERT_TRUE(missing) << what;
            EXPECT_TRUE(missing->contains(QLatin1String(c.missing))) << what << ": " << missing->toStdString();
        }
    }
}

// Gives true only when GNOME is a whole colon-separated entry of XDG_CURRENT_DESKTOP (in any case)
// and the session shows a Wayland sign. DISPLAY must also be non-empty, and no platform may be
// named. An empty QT_QPA_PLATFORM counts as unset.
TEST(DisplayCheck, PicksXWaylandOnGnomesWaylandSessionOnly)
{
    struct Case
    {
        QStringList arguments;
        QStringList environment;
        bool xwayland;
    };
    const QStringList gnomeWayland{"XDG_CURRENT_DESKTOP=GNOME", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"};
    const Case cases[] = {
        {{}, gnomeWayland, true},
        {{}, {"XDG_CURRENT_DESKTOP=ubuntu:GNOME", "XDG_SESSION_TYPE=wayland", "DISPLAY=:1"}, true},
        {{}, {"XDG_CURRENT_DESKTOP=GNOME-Classic:GNOME", "WAYLAND_SOCKET=5", "DISPLAY=:0"}, true},
        {{}, {"XDG_CURRENT_DESKTOP=gnome", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, true},
        // No XWayland: Wayland it is.
        {{}, {"XDG_CURRENT_DESKTOP=GNOME", "WAYLAND_DISPLAY=wayland-0"}, false},
        {{}, {"XDG_CURRENT_DESKTOP=GNOME", "WAYLAND_DISPLAY=wayland-0", "DISPLAY="}, false},
        // GNOME on X11 needs no choice; other Wayland desktops keep Qt's (they have layer-shell).
        {{}, {"XDG_CURRENT_DESKTOP=GNOME", "XDG_SESSION_TYPE=x11", "DISPLAY=:0"}, false},
        {{}, {"XDG_CURRENT_DESKTOP=KDE", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, false},
        {{}, {"XDG_CURRENT_DESKTOP=sway", "WAYLAND_DISPLAY=wayland-1", "DISPLAY=:0"}, false},
        {{}, {"XDG_CURRENT_DESKTOP=GNOMEish", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, false},
        {{}, {"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, false},
        // A platform the user names wins.
        {{}, gnomeWayland + QStringList{"QT_QPA_PLATFORM=wayland"}, false},
        {{"-platform", "wayland"}, gnomeWayland, false},
        {{"--platform", "xcb"}, gnomeWayland, false},
        {{}, gnomeWayland + QStringList{"QT_QPA_PLATFORM="}, true}, // empty: as if unset
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        for (const QString& variable : c.environment) {
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        }
        EXPECT_EQ(prefersXWayland(QStringList{QStringLiteral("corvane")} + c.arguments, environment), c.xwayland)
            << (c.arguments + c.environment).join(QLatin1Char(' ')).toStdString();
    }
}

// The program itself, started as a user would without any display: everything that needs none works, a plain
// start says in one line what is missing, and a command line it can't use is refused before anything happens.
TEST(Shell, CommandLineWithoutADisplay)
{
    test::TempTree scratch;
    const QString root = QString::fromStdString(scratch.root().string());
    // The working folder; every case must leave it empty.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("cwd")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("runtime")));
    // Owner-only access (0700), the mode the XDG base directory rules expect of a runtime folder.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A plain file, so any folder path beneath it can never be created.
    scratch.write("occupied", "a file where a folder would go\n");

    // The host's display variables are removed so the child cannot reach the desktop the tests run
    // on.
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    for (const char* variable :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"}) {
        base.remove(QLatin1String(variable));
    }
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    // Settings go to the scratch tree, and the session bus address names a path that does not
    // exist, so no bus is reachable.
    base.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                QStringLiteral("unix:path=") + root + QStringLiteral("/no-bus"));

    struct Case
    {
        QStringList arguments;
        QStringList environment;
        int exitCode;
        const char* out; // on stdout
        const char* err; // on stderr
    };
    // Lies under the "occupied" file, so creating it fails and the program exits 1 at its folder
    // check.
    const QString noSnapshotFolder = root + QStringLiteral("/occupied/snapshot");
    // Exit codes: 0 for success, 1 when the run cannot proceed (no display, folder not made), 2
    // when the command line itself is refused. Example: "--cycles 0" fails parsing with "at least
    // 1" and exits 2.
    const Case cases[] = {
        {{"--help"}, {}, 0, "--snapshot <folder>", ""},
        {{"-h"}, {}, 0, "--cycles <n>", ""},
        {{"--help-all"}, {}, 0, "--platform", ""},
        {{"--version"}, {}, 0, "corvane ", ""},
        {{"--diagnose"}, {}, 0, "CPUs", ""},
        // Printing runs no GUI: the platform Qt would start on, from the session.
        {{"--diagnose"},
         {"XDG_SESSION_TYPE=wayland"},
         0,
         "  platform plugin: wayland, else xcb (Qt's order for a Wayland session)\n",
         ""},
        {{"--cycles", "1"}, {}, 0, "cycle 1", ""},
        // Reaches the folder check, so its Qt application was built without a display (writing one takes 3 s).
        {{"--snapshot", noSnapshotFolder}, {}, 1, "", "can't create the folder"},
        {{"--bogus"}, {}, 2, "", "corvane: Unknown option 'bogus'."},
        {{"--cycles"}, {}, 2, "", "Missing value after '--cycles'"},
        {{"--cycles", "0"}, {}, 2, "", "at least 1"},
        {{"--cycles", "1", "--snapshot", "snap"}, {}, 2, "", "--cycles and --snapshot can't be used together"},
        {{"--snapshot", "snap", "--cycles", "1"}, {}, 2, "", "--cycles and --snapshot can't be used together"},
        {{"--snapshot", ""}, {}, 2, "", "--snapshot needs a folder"},
        {{"--snapshot="}, {}, 2, "", "--snapshot needs a folder"},
        {{"stray"}, {}, 2, "", "unexpected argument 'stray'"},
        {{"--", "--cycles"}, {}, 2, "", "unexpected argument '--cycles'"},
        // A plain start: what is missing, and what works without it.
        {{}, {}, 1, "", "neither DISPLAY nor WAYLAND_DISPLAY is set. --snapshot DIR and --cycles N work without one."},
        {{}, {"DISPLAY=:64999"}, 1, "", "the X display :64999 can't be opened"},
        {{}, {"QT_QPA_PLATFORM=wayland"}, 1, "", "no Wayland display at "},
        {{"-platform", "xcb"}, {}, 1, "", "-platform is xcb, and DISPLAY is not set"},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment = base;
        for (const QString& variable : c.environment) {
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(root + QStringLiteral("/cwd"));
        // QProcess passes the arguments as argv[1] onward, and the program's own path becomes
        // argv[0].
        program.start(QStringLiteral(CORVANE_BINARY), c.arguments);
        const std::string what = (c.environment + c.arguments).join(QLatin1Char(' ')).toStdString();
        // A two-minute bound, so a hang fails the case instead of stalling the suite.
        ASSERT_TRUE(program.waitForFinished(120'000)) << what;
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        // NormalExit means the child returned on its own rather than dying from a signal, so a
        // crash shows as a failure here.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << what << ":\n" << err.toStdString();
        EXPECT_EQ(program.exitCode(), c.exitCode) << what << ":\n" << err.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String(c.out))) << what << ":\n" << out.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.err))) << what << ":\n" << err.toStdString();
        if (c.exitCode != 0) {
            // A failure must be reported as exactly one newline-terminated line on stderr.
            EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << what << ": one line, not\n" << err.toStdString();
        }
        // Nothing refused leaves a folder behind.
        EXPECT_TRUE(QDir(root + QStringLiteral("/cwd")).isEmpty()) << what;
    }
}

} // namespace
} // namespace corvane
