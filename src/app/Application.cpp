#include "Application.h"

#include "ReadingsReport.h"
#include "model/MemoryMonitor.h"
#include "platform/CoarseTimer.h"
#include "platform/linux/LinuxMetricSources.h"
#include "platform/linux/SystemClock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace corvane {

int runApplication(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows how busy the computer is: memory, CPU and GPU load, and the thermal state."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"),
                                          QStringLiteral("Print the readings of <n> sample cycles, then exit."),
                                          QStringLiteral("n"), QStringLiteral("5"));
    parser.addOption(cyclesOption);
    parser.process(app);

    bool ok = false;
    const int cycles = parser.value(cyclesOption).toInt(&ok);
    if (!ok || cycles < 1) {
        std::fprintf(stderr, "corvane: --cycles needs a whole number of at least 1\n");
        return 2;
    }

    platform::LinuxMetricSources sources;
    platform::SystemClock clock;
    platform::CoarseTimer timer;
    MemoryMonitor monitor(sources, clock, timer);

    QTextStream out(stdout);
    ReadingsReport report(monitor, out, cycles);
    QObject::connect(&report, &ReadingsReport::finished, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

} // namespace corvane
