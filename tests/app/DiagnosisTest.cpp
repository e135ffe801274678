// SPDX-License-Identifier: GPL-3.0-or-later
// corvane --diagnose against fixture trees: what each source found, in words a user can paste into a report.
#include "app/Diagnosis.h"

#include "app/PanelAdvice.h"
#include "panel/PanelHost.h"
#include "platform/linux/LinuxMetricSources.h"
#include "platform/linux/ProbeLog.h"
#include "support/DesktopStandIns.h"
#include "support/PrivateBus.h"
#include "support/TempTree.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::fixture;
using test::TempTree;

// Runs the whole report for one root, with a settings path that does not exist, so the settings
// part reports the absent case. The bus is a QDBusConnection by a name nothing opens here, so it
// is not connected. Every report built by this helper therefore takes the no-session-bus path for
// the panel part, which the source test checks.
QString diagnose(const std::string& root, const QString& settingsPath = QStringLiteral("/nonexistent/corvane.conf"),
                 const QProcessEnvironment& environment = QProcessEnvironment())
{
    // The sources read the /proc and /sys files under root rather than the machine's own, so each
    // fixture tree decides what the report finds.
    platform::LinuxMetricSources sources(root);
    QString text;
    QTextStream out(&text);
    writeDiagnosis(out, sources, settingsPath, QDBusConnection(QStringLiteral("no bus")), environment,
                   QString::fromStdString(root));
    return text;
}

// Starts from an empty QProcessEnvironment, so no variable of the process running the tests leaks
// into a case. If a name is listed twice, insert keeps the last value.
QProcessEnvironment environmentOf(std::initializer_list<std::pair<const char*, const char*>> variables)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables) {
        environment.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    }
    return environment;
}

// Checks the report's opening layout line by line: a "Program" heading with three indented lines
// (version, Qt, platform plugin), then a "Session" heading with the two XDG variables in a fixed
// order.
TEST(Diagnosis, NamesTheProgramQtAndTheSession)
{
    // An empty settings path is passed here; the settings test shows it is reported as "no home
    // folder".
    const QString text = diagnose(fixture("gpu/no-gpu"), QString(),
                                  environmentOf({{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "KDE"}}));
    const QStringList lines = text.split('\n');
    ASSERT_GE(lines.size(), 6) << text.toStdString();
    EXPECT_EQ(lines[0], "Program");
    EXPECT_EQ(lines[1], "  " + versionText());
    // The version line is "corvane" and three dot-separated numbers. An optional "(commit <hex>)"
    // may follow, and the hex may end in "-modified".
    EXPECT_TRUE(QRegularExpression(R"(^  corvane \d+\.\d+\.\d+( \(commit [0-9a-f]+(-modified)?\))?$)")
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    // Run time and build time are the same Qt here: one version.
    EXPECT_EQ(lines[2], QStringLiteral("  Qt ") + qVersion());
    // The tests run a GUI application: its plugin, not the guess from the environment.
    EXPECT_EQ(lines[3], "  platform plugin: offscreen");
    EXPECT_EQ(lines[4], "Session");
    EXPECT_EQ(lines[5], "  XDG_SESSION_TYPE: wayland");
    EXPECT_EQ(lines[6], "  XDG_CURRENT_DESKTOP: KDE");
    // An unset variable prints as "(not set)". Matching both lines with their newlines also pins
    // their order.
    EXPECT_TRUE(diagnose(fixture("gpu/no-gpu"), QString(), environmentOf({{"XDG_CURRENT_DESKTOP", "XFCE"}}))
                    .contains("  XDG_SESSION_TYPE: (not set)\n  XDG_CURRENT_DESKTOP: XFCE\n"));
}

// platformQtWouldPick decides from the environment alone. Each case pairs an environment with the
// exact text the report prints.
TEST(Diagnosis, SaysWhichPlatformQtWouldStartOn)
{
    struct Case
    {
        std::initializer_list<std::pair<const char*, const char*>> environment;
        const char* expected;
    };
    // The cases show the precedence. A non-empty QT_QPA_PLATFORM wins and is echoed verbatim, even
    // as a list; an empty one counts as unset. WAYLAND_DISPLAY, set even if empty, puts wayland
    // first. XDG_SESSION_TYPE=wayland does the same. DISPLAY plus WAYLAND_DISPLAY on a desktop
    // named with GNOME, including "ubuntu:GNOME", puts xcb first instead. Otherwise the result is
    // xcb alone.
    const Case cases[] = {
        {{}, "xcb (Qt's default)"},
        {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, "xcb (Qt's default)"},
        {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         "wayland, else xcb (Qt's order when WAYLAND_DISPLAY is set)"},
        {{{"WAYLAND_DISPLAY", ""}}, "wayland, else xcb (Qt's order when WAYLAND_DISPLAY is set)"}, // set, if empty
        {{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
         "wayland, else xcb (Qt's order for a Wayland session)"},
        // GNOME's Wayland session with XWayland: the program picks X11 itself.
        {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
         "xcb, else wayland (XWayland on GNOME's Wayland session, for the popup)"},
        {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}},
         "wayland, else xcb (Qt's order when WAYLAND_DISPLAY is set)"},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "xcb (QT_QPA_PLATFORM)"},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, "wayland;xcb (QT_QPA_PLATFORM)"},
        {{{"QT_QPA_PLATFORM", ""}, {"XDG_SESSION_TYPE", "wayland"}},
         "wayland, else xcb (Qt's order for a Wayland session)"}, // empty: as if unset
    };
    // Streaming the expected text identifies which case failed, since the cases have no names.
    for (const Case& c : cases) {
        EXPECT_EQ(platformQtWouldPick(environmentOf(c.environment)), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST(Diagnosis, SaysWhatEachSourceFoundAndWhy)
{
    // Built at run time: one card bound to virtio-pci with a connected virtual connector. It is
    // expected to show up with its driver, its PCI slot and the note that this driver gives no
    // load figure.
    TempTree virtualGpu;
    virtualGpu.write("sys/class/drm/card0/device/uevent", "DRIVER=virtio-pci\nPCI_SLOT_NAME=0000:00:01.0\n");
    virtualGpu.write("sys/class/drm/card0-Virtual-1/status", "connected\n");
    struct Case
    {
        std::string root;
        std::vector<QString> expected;
    };
    // Each case lists substrings that must all appear somewhere in that root's report. Their order
    // in the report is not checked.
    const Case cases[] = {
        {fixture("desktop-16cpu-zram"), {"16 in /proc/stat", "MemAvailable:", "zram0:"}},
        {fixture("gpu/hybrid-laptop"),
         {"card0: driver i915/xe, PCI 0000:00:02.0; render engine",
          "card1: driver amdgpu, PCI 0000:01:00.0; asleep (runtime-suspended): nothing until it wakes"}},
        {fixture("gpu/no-gpu"), {"none: the GPU figure shows"}},
        {virtualGpu.root().string(),
         {"card0: driver virtio-pci, PCI 0000:00:01.0; none: the virtio-pci driver gives no load figure on Linux"}},
        {fixture("thermal/zone-serious"), {"thermal_zone0/temp (acpitz):", "serious from", "critical at"}},
        {fixture("thermal/zones-and-hwmon"), {"hwmon1/temp1_input (coretemp Package id 0): 58.0 °C"}},
        {fixture("thermal/no-sensors"), {"no temperature sensor: the thermal state shows as \u2013"}},
        {fixture("vm-2cpu"), {"no temperature sensor: the thermal state shows as \u2013"}},
        {fixture("thermal/throttle"), {"CPU throttle counters"}},
    };
    // Every case goes through diagnose(), so every case also runs without a bus.
    for (const Case& c : cases) {
        const QString text = diagnose(c.root);
        for (const QString& line : c.expected) {
            EXPECT_TRUE(text.contains(line)) << c.root << ": no \"" << line.toStdString() << "\" in\n"
                                             << text.toStdString();
        }
        // The panel part must still appear, explaining that no session bus was reached, rather
        // than being left out.
        EXPECT_TRUE(text.contains("no session bus")) << "the panel part, without a bus";
    }
}

// Where no panel shows the item: what is there (a watcher, an XEmbed tray, GNOME Shell's extension) and the same
// advice the program's notification gives.
TEST(Diagnosis, SaysWhyNoPanelShowsTheItemAndWhatToDo)
{
    // A private bus with no activation, so only names the test registers itself are ever present
    // on it.
    PrivateBus bus(PrivateBus::Activation::none);
    ASSERT_TRUE(bus.running());
    // The cases set a state only for the first id. The second is expected to read "not installed"
    // in the case that lists both.
    const QString debian = appIndicatorExtensionIds.at(0);
    const QString upstream = appIndicatorExtensionIds.at(1);
    struct Case
    {
        std::optional<double>
            gnome; // the state GNOME Shell gives Debian's extension (0: not installed); none: no shell
        std::optional<bool> xembedTray;
        std::vector<QString> expected;
        std::vector<QString> unexpected;
    };
    const QString noPanel =
        QStringLiteral("  no StatusNotifierWatcher on the session bus and no XEmbed tray: no panel shows the item\n");
    // Case 6 without a tray expects "installed, disabled" and the enable-extension advice. Case 0
    // expects the package name and, with the tray unknown, "no X display to look on". Case 4
    // expects the reinstall advice. With no shell, the extension section is absent and the
    // add-tray advice is given. With no shell but a tray, the fallback is named and the no-panel
    // line is absent.
    const Case cases[] = {
        {6,
         false,
         {"  XEmbed tray: none\n", "  GNOME Shell's AppIndicator extension:\n",
          "    " + debian + ": installed, disabled\n", "    " + upstream + ": not installed\n", noPanel,
          "  " + adviceLine({PanelAdvice::Kind::enableExtension, debian}) + '\n'},
         {}},
        {0,
         std::nullopt,
         {"  XEmbed tray: no X display to look on\n", noPanel, "gnome-shell-extension-appindicator"},
         {}},
        {4, false, {"installed, not running", "Update or reinstall the package"}, {}},
        {std::nullopt,
         false,
         {noPanel, "  " + adviceLine({PanelAdvice::Kind::addTray, {}}) + '\n'},
         {"GNOME Shell's AppIndicator extension:"}},
        {std::nullopt,
         true,
         {"  XEmbed tray: present", "the item falls back to the XEmbed tray\n"},
         {"no panel shows the item", "Corvane can't show"}},
    };
    for (const Case& c : cases) {
        // The report waits for the shell's answers: the shell answers from a thread of its own, as from another
        // process.
        QThread shellThread;
        // Created without a parent so it can be moved to shellThread. It is freed by deleteLater
        // when that thread finishes, or deleted at once when no shell is wanted.
        auto* shell = new test::StandInShell;
        QObject::connect(&shellThread, &QThread::finished, shell, &QObject::deleteLater);
        QDBusConnection shellBus = bus.connect(QStringLiteral("shell"));
        if (c.gnome) {
            // A state of 0 leaves the extension map empty, so the shell answers without Debian's
            // extension.
            if (*c.gnome != 0) {
                shell->extensions[debian] = test::StandInShell::info(*c.gnome);
            }
            // Moved before the thread starts and before serving, so its D-Bus handlers run on
            // shellThread. writeDiagnosis blocks on this thread while waiting for the shell's
            // replies.
            shell->moveToThread(&shellThread);
            shellThread.start();
            ASSERT_TRUE(shell->serve(shellBus));
        } else {
            delete shell;
        }
        platform::LinuxMetricSources sources(fixture("gpu/no-gpu"));
        QString text;
        QTextStream out(&text);
        // The tray state is passed in directly instead of probed, and a nullopt value gives the
        // "no X display" wording.
        writeDiagnosis(out, sources, QString(), bus.connect(QStringLiteral("program")), QProcessEnvironment(),
                       QStringLiteral("/"), c.xembedTray);
        for (const QString& line : c.expected) {
            EXPECT_TRUE(text.contains(line)) << "no \"" << line.toStdString() << "\" in\n" << text.toStdString();
        }
        for (const QString& line : c.unexpected) {
            EXPECT_FALSE(text.contains(line)) << "\"" << line.toStdString() << "\" in\n" << text.toStdString();
        }
        // The shell's name and object are dropped, and its thread is stopped and joined, before
        // the next case. That case then starts with no shell on the bus, and the old shell has
        // already been deleted.
        shellBus.unregisterService(QStringLiteral("org.gnome.Shell"));
        shellBus.unregisterObject(QStringLiteral("/org/gnome/Shell"));
        shellThread.quit();
        shellThread.wait();
    }
}

TEST(Diagnosis, NamesTheXAppAppletThatTakesTheItem)
{
    // Cinnamon: its xapp-status applet's monitor and xapp-sn-watcher are both on the bus; the item goes to the
    // applet, as an XApp status icon.
    PrivateBus bus(PrivateBus::Activation::none);
    ASSERT_TRUE(bus.running());
    // This connection holds both names for the rest of the test. The report must name the XApp
    // monitor as the one taking the item, even though a StatusNotifierWatcher is also registered.
    QDBusConnection panel = bus.connect(QStringLiteral("panel"));
    ASSERT_TRUE(panel.registerService(QStringLiteral("org.x.StatusIconMonitor.cinnamon_0")));
    ASSERT_TRUE(panel.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    platform::LinuxMetricSources sources(fixture("gpu/no-gpu"));
    QString text;
    QTextStream out(&text);
    writeDiagnosis(out, sources, QString(), bus.connect(QStringLiteral("program")), QProcessEnvironment(),
                   QStringLiteral("/"), false);
    // The text after "process " is not matched, so whatever identifies the process there is left
    // unchecked.
    for (const char* line : {"  XApp status applet: org.x.StatusIconMonitor.cinnamon_0, process ",
                             "(the item stays away from it while the applet is there)\n",
                             "  the item is an XApp status icon; rendering for this host: text"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << "no \"" << line << "\" in\n" << text.toStdString();
    }
}

TEST(Diagnosis, ListsTheSettingsFileAsItIs)
{
    TempTree tree;
    // The path lies inside a fresh temporary tree, and the file does not exist until the write
    // below.
    const QString path = QString::fromStdString((tree.root() / "corvane.conf").string());
    EXPECT_TRUE(diagnose(fixture("gpu/no-gpu"), path).contains("absent, every setting at its default"));
    EXPECT_TRUE(diagnose(fixture("gpu/no-gpu"), QString()).contains("no home folder"));
    // A line with no "=" in it makes the report say the file can't be read, instead of listing the
    // keys it has.
    tree.write("corvane.conf", "[General]\nappLanguage=ja\njust words\n");
    EXPECT_TRUE(diagnose(fixture("gpu/no-gpu"), path).contains("can't be read"));
    tree.write("corvane.conf", "[General]\nmenuBarSize=large\npanelItemStyle=text\nsomeoneElses=kept\n");
    const QString text = diagnose(fixture("gpu/no-gpu"), path);
    // Every key is listed as "key = value", including one the program itself never uses.
    for (const char* line : {"menuBarSize = large", "panelItemStyle = text", "someoneElses = kept"}) {
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.toStdString();
    }
}

TEST(Diagnosis, TheProbesLogIsOffUntilAskedFor)
{
    // The probes category starts disabled. Its name is checked because that is the name a Qt
    // logging rule has to use to turn it on.
    EXPECT_FALSE(platform::lcProbes().isDebugEnabled());
    EXPECT_EQ(QString::fromLatin1(platform::lcProbes().categoryName()), "corvane.probes");
}

} // namespace
} // namespace corvane
