// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt program on the panel's desktop can cost: the same toolkit and event loop as Corvane, one read
// of /proc/stat every 0.7 s, and nothing else. bench/measure-desktop measures it beside Corvane, so the
// machine's own cost of waking a process (large on virtual machines) can be told apart from Corvane's work.
//
//   corvane_idle_floor [--report-start]
//
// With --report-start it prints the wall-clock time (seconds since the epoch) of the event loop's first turn:
// the least time from exec to a Qt program being ready, beside Corvane's from exec to its item registered.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool reportStart = argc > 1 && std::strcmp(argv[1], "--report-start") == 0;
    QApplication app(argc, argv);
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return 1;
    }
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        char buffer[4096];
        stat.seek(0);
        stat.read(buffer, sizeof buffer);
    });
    timer.start(700);
    if (reportStart) {
        QTimer::singleShot(0, [] {
            const std::chrono::duration<double> now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("%.6f\n", now.count());
            std::fflush(stdout);
        });
    }
    return app.exec();
}
