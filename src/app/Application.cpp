#include "Application.h"

#include "AppDelegate.h"
#include "ReadingsReport.h"
#include "Snapshot.h"
#include "model/MemoryMonitor.h"
#include "platform/CoarseTimer.h"
#include "platform/IconFiles.h"
#include "platform/PanelStatusItem.h"
#include "platform/linux/LinuxMetricSources.h"
#include "platform/linux/SystemClock.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane {

namespace {

// About 3 s of live sampling before a snapshot: enough for CPU loads and a short history.
constexpr int kSnapshotDelayMs = 3000;

// SIGTERM and SIGINT end the event loop normally, so that everything is cleaned up: the signal handler only
// writes a byte to a socket pair that the loop watches.
int g_signalSockets[2] = {-1, -1};

void onSignal(int)
{
    const int saved = errno; // the interrupted code may be about to read it
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalSockets[1], &byte, 1);
    errno = saved;
}

void quitOnSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSockets) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalSockets[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(g_signalSockets[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action
    {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// Where the one-instance lock lives: our private runtime folder, else Qt's per-user runtime folder (never a
// shared temporary folder, where another user could take the name first).
QString lockPath()
{
    QString folder = privateRuntimeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("instance.lock"));
}

// How this instance makes sure it is the only one in the session.
enum class Instance
{
    only,
    another, // reported; exit 0
    failed,  // reported; the bus's refusal falls back to the lock file, the lock file's failure exits 1
};

// The well-known name on the session bus: one per session, released by the bus when the process ends however
// it ends, and no file to write.
Instance claimBusName(QDBusConnection bus)
{
    const QString name = QStringLiteral("org.corvane.Corvane");
    QDBusConnectionInterface* busInterface = bus.interface();
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = busInterface->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        return Instance::only;
    }
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
        const QDBusReply<uint> pid = busInterface->servicePid(name);
        if (pid.isValid()) {
            std::fprintf(stderr, "corvane: already running (process %u); this one exits.\n", pid.value());
        } else {
            std::fprintf(stderr, "corvane: already running; this one exits.\n");
        }
        return Instance::another;
    }
    // Refused (a sandbox's bus proxy, say): the caller falls back to the lock file.
    std::fprintf(stderr, "corvane: can't take the name %s on the session bus (%s); using a lock file.\n",
                 qPrintable(name), qPrintable(reply.error().message()));
    return Instance::failed;
}

// Without a session bus: a lock file in the private runtime folder.
Instance takeLockFile(std::unique_ptr<QLockFile>& lock)
{
    const QString path = lockPath();
    if (path.isEmpty()) {
        std::fprintf(stderr, "corvane: no private runtime folder for the instance lock ($XDG_RUNTIME_DIR).\n");
        return Instance::failed;
    }
    lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // a lock left by a crashed instance is taken over
    if (lock->tryLock(0)) {
        return Instance::only;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        std::fprintf(stderr, "corvane: can't take the instance lock %s.\n", qPrintable(path));
        return Instance::failed;
    }
    qint64 pid = 0;
    QString host;
    QString name;
    lock->getLockInfo(&pid, &host, &name);
    std::fprintf(stderr, "corvane: already running (process %lld); this one exits.\n", static_cast<long long>(pid));
    return Instance::another;
}

// The program on the panel, until Quit or a signal.
int runOnPanel(QApplication& app, MemoryMonitor& monitor)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    std::unique_ptr<QLockFile> lock; // held until exit
    Instance instance = bus.isConnected() ? claimBusName(bus) : Instance::failed;
    if (instance == Instance::failed) {
        instance = takeLockFile(lock);
    }
    if (instance != Instance::only) {
        return instance == Instance::another ? 0 : 1;
    }
    if (!PanelStatusBar::anyHostPossible()) {
        std::fprintf(stderr, "corvane: no panel can show the item: there is no session bus and no system tray.\n");
        return 1;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnSignals(app);

    SettingsStore settings;
    PanelStatusBar statusBar;
    AppDelegate delegate(monitor, settings, statusBar);
    QObject::connect(&delegate, &AppDelegate::quitRequested, &app, &QCoreApplication::quit);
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
                           wantsOption(argc, argv, "-v");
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
    parser.addVersionOption();
    const QCommandLineOption snapshotOption(
        QStringLiteral("snapshot"),
        QStringLiteral("Sample for about 3 s, then write the label images, the popup image and the readings into "
                       "<folder>, and exit. Needs no display."),
        QStringLiteral("folder"));
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"),
                                          QStringLiteral("Print the readings of <n> sample cycles, then exit."),
                                          QStringLiteral("n"), QStringLiteral("5"));
    parser.addOption(snapshotOption);
    parser.addOption(cyclesOption);
    parser.process(*app);

    platform::LinuxMetricSources sources;
    platform::SystemClock clock;
    platform::CoarseTimer timer;
    MemoryMonitor monitor(sources, clock, timer);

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
        return runOnPanel(static_cast<QApplication&>(*app), monitor);
    }

    bool ok = false;
    const int cycles = parser.value(cyclesOption).toInt(&ok);
    if (!ok || cycles < 1) {
        std::fprintf(stderr, "corvane: --cycles needs a whole number of at least 1\n");
        return 2;
    }
    QTextStream out(stdout);
    ReadingsReport report(monitor, out, cycles);
    QObject::connect(&report, &ReadingsReport::finished, app.get(), &QCoreApplication::quit);
    return QCoreApplication::exec();
}

} // namespace corvane
