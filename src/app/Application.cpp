#include "Application.h"

#include "AppDelegate.h"
#include "Commit.h"
#include "DesktopPlacementTriggers.h"
#include "Diagnosis.h"
#include "ReadingsReport.h"
#include "SignalHandler.h"
#include "SingleInstance.h"
#include "Snapshot.h"
#include "model/MemoryMonitor.h"
#include "panel/PanelStatusItem.h"
#include "panel/RuntimeFolder.h"
#include "platform/CoarseTimer.h"
#include "platform/PreciseTimer.h"
#include "platform/linux/BackgroundPortal.h"
#include "platform/linux/ColorSchemePortal.h"
#include "platform/linux/LinuxMetricSources.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/XdgAutostart.h"
#include "settings/ConfigHome.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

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

// The program on the panel, until Quit or a signal.
int runOnPanel(QApplication& app, MemoryMonitor& monitor, const Clock& clock)
{
    const RuntimeFolder runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    SingleInstance instance; // held until exit
    const SingleInstance::Outcome outcome = instance.claim(QDBusConnection::sessionBus(), lockFolder(runtime));
    if (outcome != SingleInstance::Outcome::only) {
        return outcome == SingleInstance::Outcome::another ? 0 : 1;
    }
    if (!PanelStatusBar::anyHostPossible()) {
        std::fprintf(stderr, "corvane: no panel can show the item: there is no session bus and no system tray.\n");
        return 1;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    SignalHandler endSignals;
    QObject::connect(&endSignals, &SignalHandler::endRequested, &app, &QCoreApplication::quit);

    SettingsStore settings;
    PanelStatusBar statusBar(clock, [] { return std::make_unique<platform::CoarseTimer>(); });
    const std::unique_ptr<LoginItemService> loginItems = loginItemsForThisProgram();
    DesktopPlacementTriggers triggers(
        QDBusConnection::sessionBus(), QDBusConnection::systemBus(),
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid()));
    AppDelegate delegate(monitor, settings, statusBar, *loginItems,
                         {clock, [] { return std::make_unique<platform::PreciseTimer>(); }, triggers});
    QObject::connect(&delegate, &AppDelegate::quitRequested, &app, &QCoreApplication::quit);
    ColorSchemePortal colorScheme(QDBusConnection::sessionBus());
    QObject::connect(&colorScheme, &ColorSchemePortal::schemeChanged, &delegate, &AppDelegate::setColorScheme);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}

bool wantsOption(int argc, char* argv[], const char* option)
{
    const std::size_t length = std::strlen(option);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], option, length) == 0 && (argv[i][length] == '\0' || argv[i][length] == '=')) {
            return true;
        }
    }
    return false;
}

// "corvane 0.1.0", and the commit when the build knows it.
QString versionText()
{
    const QString commit = QStringLiteral(CORVANE_COMMIT);
    QString text = QStringLiteral("corvane ") + QStringLiteral(CORVANE_VERSION);
    if (!commit.isEmpty()) {
        text += QStringLiteral(" (commit %1)").arg(commit);
    }
    return text;
}

bool wantsSnapshot(int argc, char* argv[])
{
    return wantsOption(argc, argv, "--snapshot");
}

} // namespace

int runApplication(int argc, char* argv[])
{
    // The snapshot draws images, which needs a GUI application but no screen (its scale is fixed): it always
    // draws off screen, so that a DISPLAY that leads nowhere (ssh, sudo, containers) can't stop it.
    const bool snapshot = wantsSnapshot(argc, argv);
    if (snapshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Printing readings, help or the version needs no GUI (nor a display); everything else does.
    const bool printOnly = wantsOption(argc, argv, "--cycles") || wantsOption(argc, argv, "--help") ||
                           wantsOption(argc, argv, "-h") || wantsOption(argc, argv, "--version") ||
                           wantsOption(argc, argv, "-v") || wantsOption(argc, argv, "--diagnose");
    std::unique_ptr<QCoreApplication> app;
    if (printOnly) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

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
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"),
                                          QStringLiteral("Print the readings of <n> sample cycles, then exit."),
                                          QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption diagnoseOption(
        QStringLiteral("diagnose"),
        QStringLiteral("Print what each source of figures found, the panel found on the session bus and the "
                       "settings, for a bug report; then exit."));
    parser.addOption(snapshotOption);
    parser.addOption(cyclesOption);
    parser.addOption(diagnoseOption);
    parser.process(*app);
    if (parser.isSet(versionOption)) {
        std::printf("%s\n", qPrintable(versionText()));
        return 0;
    }

    platform::LinuxMetricSources sources;
    platform::SystemClock clock;
    platform::CoarseTimer timer;
    MemoryMonitor monitor(sources, clock, timer);

    if (parser.isSet(diagnoseOption)) {
        QTextStream out(stdout);
        writeDiagnosis(out, sources, SettingsStore::defaultFilePath(), QDBusConnection::sessionBus());
        return 0;
    }

    if (parser.isSet(snapshotOption)) {
        const QString folder = QDir(parser.value(snapshotOption)).absolutePath();
        QString error;
        if (!prepareSnapshotFolder(folder, error)) {
            std::fprintf(stderr, "corvane: %s\n", qPrintable(error));
            return 1;
        }
        SettingsStore settings;
        int status = 0;
        QTimer::singleShot(kSnapshotDelayMs, app.get(), [&] {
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

    if (!parser.isSet(cyclesOption)) {
        return runOnPanel(static_cast<QApplication&>(*app), monitor, clock);
    }

    QString error;
    const std::optional<int> cycles = parseCycleCount(parser.value(cyclesOption), error);
    if (!cycles) {
        std::fprintf(stderr, "corvane: %s\n", qPrintable(error));
        return 2;
    }
    QTextStream out(stdout);
    ReadingsReport report(monitor, out, *cycles);
    QObject::connect(&report, &ReadingsReport::finished, app.get(), &QCoreApplication::quit);
    return QCoreApplication::exec();
}

} // namespace corvane
