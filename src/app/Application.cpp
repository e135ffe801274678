#include "Application.h"

#include "ReadingsReport.h"
#include "Snapshot.h"
#include "model/MemoryMonitor.h"
#include "platform/CoarseTimer.h"
#include "platform/linux/LinuxMetricSources.h"
#include "platform/linux/SystemClock.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

namespace corvane {

namespace {

// About 3 s of live sampling before a snapshot: enough for CPU loads and a short history.
constexpr int kSnapshotDelayMs = 3000;

bool wantsSnapshot(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot") == 0 || std::strncmp(argv[i], "--snapshot=", 11) == 0) {
            return true;
        }
    }
    return false;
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
    std::unique_ptr<QCoreApplication> app =
        snapshot ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows how busy the computer is: memory in use, CPU and GPU load, and the thermal state."));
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
