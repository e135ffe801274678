// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include "AppDelegate.h"
#include "Diagnosis.h"
#include "DisplayCheck.h"
#include "LabelFileWriter.h"
#include "LabelWatch.h"
#include "PanelNotice.h"
#include "ReadingsReport.h"
#include "SignalHandler.h"
#include "SingleInstance.h"
#include "Snapshot.h"
#include "desktop/ApplicationInterface.h"
#include "desktop/BackgroundPortal.h"
#include "desktop/ColorSchemePortal.h"
#include "desktop/DesktopPlacementTriggers.h"
#include "desktop/WindowIdentity.h"
#include "desktop/XEmbedTray.h"
#include "desktop/XdgAutostart.h"
#include "model/MemoryMonitor.h"
#include "panel/LabelFiles.h"
#include "panel/PanelStatusBar.h"
#include "panel/RuntimeFolder.h"
#include "platform/CoarseTimer.h"
#include "platform/PreciseTimer.h"
#include "platform/linux/LinuxMetricSources.h"
#include "platform/linux/SystemClock.h"
#include "print/PrintLabel.h"
#include "settings/ConfigHome.h"
#include "settings/Preferences.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDir>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace corvane {

namespace {

// About 3 s of live sampling before a snapshot: enough for CPU loads and a short history.
constexpr int kSnapshotDelayMs = 3000;

// Where the one-instance lock goes when the session bus can't be used: our private runtime folder, reached
// through its descriptor, else Qt's per-user runtime folder (never a shared temporary folder, where another
// user could take the name first).
QString lockFolder(const RuntimeFolder& runtime)
{
    return runtime.usable() ? runtime.descriptorPath()
                            : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// Launch at login: the XDG autostart entry, or inside a Flatpak sandbox (which can't reach the host's autostart
// folder) the Background portal, which writes the host's entry for it.
std::unique_ptr<LoginItemService> loginItemsForThisProgram()
{
    if (const std::optional<QString> appId = BackgroundPortal::flatpakAppId(QStringLiteral("/"))) {
        return std::make_unique<BackgroundPortal>(
            QDBusConnection::sessionBus(), QStringList{QCoreApplication::applicationFilePath()},
            QDir::homePath() + QStringLiteral("/.config/autostart/") + *appId + QStringLiteral(".desktop"));
    }
    return std::make_unique<XdgAutostart>(XdgAutostart::forThisProgram(configHome().value_or(QString())));
}

// The program on the panel, until Quit or a signal; or, when it already runs, a second start, which asks it to
// open its popup with the launcher's `platformData`.
int runOnPanel(QApplication& app, MemoryMonitor& monitor, const Clock& clock, const QVariantMap& platformData)
{
    const RuntimeFolder runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // Exported before the name is taken: a second start that finds the name finds the interface as well.
    ApplicationInterface launches(QDBusConnection::sessionBus(), ::getuid());
    SingleInstance instance; // held until exit
    switch (instance.claim(QDBusConnection::sessionBus(), lockFolder(runtime))) {
    case SingleInstance::Outcome::only:
        break;
    case SingleInstance::Outcome::anotherOnBus:
        return SingleInstance::activateOther(QDBusConnection::sessionBus(), platformData);
    case SingleInstance::Outcome::anotherLocked:
        return 0;
    case SingleInstance::Outcome::failed:
        return 1;
    }
    if (!PanelStatusBar::anyHostPossible()) {
        std::fprintf(stderr, "corvane: no panel can show the item: there is no session bus and no system tray.\n");
        return 1;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    const WindowIdentity identity; // before the first window
    SignalHandler endSignals;
    QObject::connect(&endSignals, &SignalHandler::endRequested, &app, &QCoreApplication::quit);

    SettingsStore settings;
    // The label as files for panel plugins that run a command (corvane --print), while one reads them; the item
    // goes on without them.
    LabelFiles labelFiles(qEnvironmentVariable("XDG_RUNTIME_DIR"), std::make_unique<platform::CoarseTimer>());
    if (!labelFiles.usable()) {
        std::fprintf(stderr, "corvane: no label files for 'corvane --print': %s\n", qPrintable(labelFiles.problem()));
    }
    LabelFileWriter labelWriter(labelFiles, QCoreApplication::applicationFilePath());
    PanelStatusBar statusBar(clock, [] { return std::make_unique<platform::CoarseTimer>(); });
    const std::unique_ptr<LoginItemService> loginItems = loginItemsForThisProgram();
    DesktopPlacementTriggers triggers(
        QDBusConnection::sessionBus(), QDBusConnection::systemBus(),
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid()));
    AppDelegate delegate(monitor, settings, statusBar, *loginItems,
                         {clock, [] { return std::make_unique<platform::PreciseTimer>(); }, triggers});
    QObject::connect(&delegate, &AppDelegate::quitRequested, &app, &QCoreApplication::quit);
    delegate.setLabelListener([&labelWriter](const MenuBarContent& content) { labelWriter.show(content); });
    QObject::connect(&launches, &ApplicationInterface::activated, &delegate, &AppDelegate::openPopupForLaunch);
    ColorSchemePortal colorScheme(QDBusConnection::sessionBus());
    QObject::connect(&colorScheme, &ColorSchemePortal::schemeChanged, &delegate, &AppDelegate::setColorScheme);
    delegate.applicationDidFinishLaunching();
    // A panel that can't show the item: the user is told what to do, once per login.
    PanelNotice notice(QDBusConnection::sessionBus(), runtime, std::make_unique<platform::CoarseTimer>(),
                       {.locale = [&settings] { return interfaceLocale(settings); }});
    notice.start();
    return QApplication::exec();
}

// --snapshot: samples for a while, then writes the label images, the popup image and the readings into `folder`.
int runSnapshot(QCoreApplication& app, MemoryMonitor& monitor, const QString& folder)
{
    QString error;
    if (!prepareSnapshotFolder(folder, error)) {
        std::fprintf(stderr, "corvane: %s\n", qPrintable(error));
        return 1;
    }
    SettingsStore settings;
    int status = 0;
    QTimer::singleShot(kSnapshotDelayMs, &app, [&] {
        QString error;
        if (writeSnapshot(monitor, settings, folder, error)) {
            std::printf("Snapshot written to %s\n", qPrintable(QDir::toNativeSeparators(folder)));
        } else {
            std::fprintf(stderr, "corvane: %s\n", qPrintable(error));
            status = 1;
        }
        QCoreApplication::exit(status);
    });
    return QCoreApplication::exec();
}

// --cycles: prints the readings of `count` sample cycles (the option's text, refused unless a count).
int runCycles(QCoreApplication& app, MemoryMonitor& monitor, const QString& count)
{
    QString error;
    const std::optional<int> cycles = parseCycleCount(count, error);
    if (!cycles) {
        std::fprintf(stderr, "corvane: %s\n", qPrintable(error));
        return 2;
    }
    QTextStream out(stdout);
    ReadingsReport report(monitor, out, *cycles);
    QObject::connect(&report, &ReadingsReport::finished, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

// --watch: a line on standard output for every change of the label, until the reader goes or a signal ends it.
int runWatch(QCoreApplication& app, MemoryMonitor& monitor, LabelFormat format)
{
    // A reader that closes the pipe is an end, seen as EPIPE, not a signal that kills the process.
    std::signal(SIGPIPE, SIG_IGN);
    // A bar that stops reading leaves the watch waiting in a write: the signal that ends it must cut that short.
    SignalHandler endSignals(SignalHandler::Calls::interrupted);
    QObject::connect(&endSignals, &SignalHandler::endRequested, &app, &QCoreApplication::quit);
    SettingsStore settings;
    LabelWatch watch(monitor,
                     {.locale = [&settings] { return interfaceLocale(settings); },
                      .size = [&settings] { return setting::menuBarSize.read(settings); }},
                     format, STDOUT_FILENO, SignalHandler::pendingDescriptor());
    QObject::connect(&watch, &LabelWatch::finished, &app, &QCoreApplication::quit);
    watch.start();
    return QCoreApplication::exec();
}

// The Qt application the command line needs, told from its words before Qt parses it: Qt reads its own options
// (-platform...) while the application is built, and the GUI one aborts the process when it can't start.
enum class Launch
{
    console,   // --cycles, --diagnose, --watch, --print, --help, --version: printing needs no GUI
    offscreen, // --snapshot, --help-all (which lists the GUI's options): a GUI application, never on screen
    screen,    // the panel: a GUI application on the desktop's display
};

Launch launchFor(const QStringList& arguments)
{
    const auto given = [&arguments](QLatin1String option) {
        return std::any_of(arguments.begin() + 1, arguments.end(), [option](const QString& argument) {
            return argument == option || argument.startsWith(option + QLatin1Char('='));
        });
    };
    // The snapshot draws images: it needs the GUI application even beside a printing option (which the parser
    // then refuses or lets win), never the console one.
    if (given(QLatin1String("--snapshot")) || given(QLatin1String("--help-all"))) {
        return Launch::offscreen;
    }
    for (const char* option :
         {"--cycles", "--diagnose", "--watch", "--format", "--print", "--help", "-h", "--version", "-v"}) {
        if (given(QLatin1String(option))) {
            return Launch::console;
        }
    }
    return Launch::screen;
}

// The Qt platform the program starts on.
enum class Platform
{
    qtsChoice, // what the user named, else Qt's default order
    x11,       // XWayland, on a session where the popup needs it
    offscreen, // no display used, or none there
};

// argv for the Qt application, with the platform (unless Qt's choice) named last so that it wins over the user's
// -platform; off screen, X11's -display left out (that platform would not take it).
std::vector<char*> qtArguments(int argc, char** argv, Platform platform)
{
    // Writable, as argv is.
    static auto platformOption = std::to_array("-platform");
    static auto offscreenPlatform = std::to_array("offscreen");
    static auto x11Platform = std::to_array("xcb");
    const bool offscreen = platform == Platform::offscreen;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        const bool display = std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0;
        if (offscreen && i > 0 && display && i + 1 < argc) {
            ++i;
            continue;
        }
        arguments.push_back(argv[i]);
    }
    if (platform != Platform::qtsChoice) {
        arguments.push_back(platformOption.data());
        arguments.push_back(offscreen ? offscreenPlatform.data() : x11Platform.data());
    }
    arguments.push_back(nullptr);
    return arguments;
}

void usageError(const QString& message)
{
    std::fprintf(stderr, "corvane: %s\n", qPrintable(message));
}

} // namespace

int runApplication(int argc, char** argv)
{
    // Panel plugins run --print every second: it is done before anything of Qt starts.
    if (asksToPrint(argc, argv)) {
        return runPrint(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

    QStringList words;
    for (int i = 0; i < argc; ++i) {
        words << QString::fromLocal8Bit(argv[i]);
    }
    // What a launcher handed over, for a second start: read before Qt starts, whose X11 platform takes
    // DESKTOP_STARTUP_ID out of the environment.
    const QVariantMap launchData = activationPlatformData(QProcessEnvironment::systemEnvironment());
    Launch launch = launchFor(words);
    // Without a display the GUI application would abort. The command line is still read (a bad one is refused
    // as such), off screen, and a plain start then says what is missing.
    std::optional<QString> noDisplay;
    std::optional<DisplayProbes> probes;
    Platform platform = Platform::qtsChoice;
    if (launch == Launch::screen) {
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        probes = systemDisplayProbes();
        if (prefersXWayland(words, environment) && probes->x11Opens(environment.value(QStringLiteral("DISPLAY")))) {
            platform = Platform::x11;
        } else {
            noDisplay = missingDisplay(words, environment, *probes);
        }
        if (noDisplay) {
            launch = Launch::offscreen;
        }
    }
    if (launch == Launch::offscreen) {
        platform = Platform::offscreen;
    }
    std::vector<char*> qtArgv = qtArguments(argc, argv, platform);
    int qtArgc = static_cast<int>(qtArgv.size()) - 1; // Qt takes its own options out, and keeps a reference
    std::unique_ptr<QCoreApplication> app;
    if (launch == Launch::console) {
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv.data());
    } else {
        app = std::make_unique<QApplication>(qtArgc, qtArgv.data());
    }
    probes.reset();
    // Qt sets its logging up at the first message, reading qt.conf through the resource system. Done here, on this
    // thread, before any bus connection: otherwise QtDBus's thread may do it with its first warning while this
    // thread reads the catalogs from the resources, and Qt 6.4 then corrupts its heap (seen in --diagnose).
    QLoggingCategory::defaultCategory();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows how busy the computer is on the panel: memory in use, CPU and GPU load, and the thermal state.\n"
        "Click the item for five-minute charts and details. Settings: ~/.config/corvane/corvane.conf"));
    parser.addHelpOption();
    const QCommandLineOption versionOption(
        {QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("Print the version and the commit it was built from, then exit."));
    parser.addOption(versionOption);
    const QCommandLineOption snapshotOption(
        QStringLiteral("snapshot"),
        QStringLiteral("Sample for about 3 s, then write the label images, the popup image and the readings into "
                       "<folder>, and exit. Needs no display."),
        QStringLiteral("folder"));
    const QCommandLineOption cyclesOption(
        QStringLiteral("cycles"),
        QStringLiteral("Print the readings of <n> sample cycles, then exit. Needs no display."), QStringLiteral("n"),
        QStringLiteral("5"));
    const QCommandLineOption diagnoseOption(
        QStringLiteral("diagnose"),
        QStringLiteral("Print the version, Qt's version and platform, the session, what each source of figures "
                       "found, the panel found on the session bus and the settings, for a bug report; then exit."));
    const QCommandLineOption watchOption(
        QStringLiteral("watch"),
        QStringLiteral("Print the label as one line at every change, in the --format given, for bars that read a "
                       "command's lines (waybar, i3bar, swaybar, polybar); until the reader closes the pipe. Needs no "
                       "display and no panel."));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("The lines of --watch: text (the label's line), json, waybar (JSON for waybar's custom module) "
                       "or i3bar (the i3bar protocol, also for swaybar)."),
        QStringLiteral("format"), QStringLiteral("text"));
    const QCommandLineOption printOption(
        QStringLiteral("print"),
        QStringLiteral("Print the running instance's label (format: text, genmon or json; text if none is given), "
                       "as a panel plugin that runs a command wants it, then exit. Exits with 3 when no instance "
                       "runs."),
        QStringLiteral("format"));
    parser.addOption(snapshotOption);
    parser.addOption(cyclesOption);
    parser.addOption(diagnoseOption);
    parser.addOption(watchOption);
    parser.addOption(formatOption);
    parser.addOption(printOption);
    // Qt's process() would exit with 1 on a bad command line: usage errors here exit with 2, as the manual says.
    const QStringList arguments = QCoreApplication::arguments();
    if (!parser.parse(arguments)) {
        usageError(parser.errorText());
        return 2;
    }
    parser.process(arguments); // --help and --help-all print and exit
    if (!parser.positionalArguments().isEmpty()) {
        usageError(QStringLiteral("unexpected argument '%1': corvane takes options only (see --help)")
                       .arg(parser.positionalArguments().constFirst()));
        return 2;
    }
    if (parser.isSet(versionOption)) {
        std::printf("%s\n", qPrintable(versionText()));
        return 0;
    }
    if (parser.isSet(snapshotOption) && parser.isSet(cyclesOption)) {
        usageError(QStringLiteral("--cycles and --snapshot can't be used together: give one of them"));
        return 2;
    }
    if (parser.isSet(snapshotOption) && parser.value(snapshotOption).isEmpty()) {
        usageError(QStringLiteral("--snapshot needs a folder"));
        return 2;
    }
    std::optional<LabelFormat> watchFormat;
    if (parser.isSet(formatOption) && !parser.isSet(watchOption)) {
        usageError(QStringLiteral("--format goes with --watch"));
        return 2;
    }
    if (parser.isSet(watchOption)) {
        if (parser.isSet(snapshotOption) || parser.isSet(cyclesOption) || parser.isSet(diagnoseOption)) {
            usageError(
                QStringLiteral("--watch can't be used with --snapshot, --cycles or --diagnose: give one of them"));
            return 2;
        }
        watchFormat = labelFormatNamed(parser.value(formatOption));
        if (!watchFormat || *watchFormat == LabelFormat::genmon) {
            usageError(
                QStringLiteral("unknown --format '%1': text, json, waybar or i3bar").arg(parser.value(formatOption)));
            return 2;
        }
    }
    // The options that do their job and exit: never on the panel, and never a second start (--help and --version
    // have exited already). A new such option goes here, and beside them in launchFor.
    const std::array exitingOptions{&diagnoseOption, &snapshotOption, &cyclesOption, &watchOption, &printOption};
    const bool onPanel = std::none_of(exitingOptions.begin(), exitingOptions.end(),
                                      [&parser](const QCommandLineOption* option) { return parser.isSet(*option); });
    if (onPanel && noDisplay) {
        std::fprintf(stderr,
                     "corvane: no display to show the panel item on: %s. --snapshot DIR and --cycles N work "
                     "without one.\n",
                     qPrintable(*noDisplay));
        return 1;
    }

    // For development: CORVANE_ROOT reads the kernel's files under another folder, such as a fixture tree of
    // tests/fixtures/, to see the GPU table and the thermal states of machines other than this one.
    platform::LinuxMetricSources sources(qEnvironmentVariable("CORVANE_ROOT", QStringLiteral("/")).toStdString());
    platform::SystemClock clock;
    // Precise: a coarse timer may fire up to 5 % early, and the scheduler, which keeps cycles at least 0.7 s
    // apart, would then sleep again for the rest, a second wake-up in every cycle.
    platform::PreciseTimer timer;
    MemoryMonitor monitor(sources, clock, timer);

    if (parser.isSet(diagnoseOption)) {
        QTextStream out(stdout);
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        writeDiagnosis(out, sources, SettingsStore::defaultFilePath(), QDBusConnection::sessionBus(), environment,
                       QStringLiteral("/"),
                       xembedTrayPresent(environment.value(QStringLiteral("DISPLAY")).toLocal8Bit()));
        return 0;
    }

    if (parser.isSet(snapshotOption)) {
        return runSnapshot(*app, monitor, QDir(parser.value(snapshotOption)).absolutePath());
    }
    if (parser.isSet(cyclesOption)) {
        return runCycles(*app, monitor, parser.value(cyclesOption));
    }
    if (watchFormat) {
        return runWatch(*app, monitor, *watchFormat);
    }
    return runOnPanel(static_cast<QApplication&>(*app), monitor, clock, launchData);
}

} // namespace corvane
