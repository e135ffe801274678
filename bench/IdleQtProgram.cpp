// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt program on the panel's desktop can cost: the same toolkit and event loop as Corvane, one read
// of /proc/stat every 0.7 s, and nothing else. bench/measure-desktop measures it beside Corvane, so the
// machine's own cost of waking a process (large on virtual machines) can be told apart from Corvane's work.
#include <QApplication>
#include <QFile>
#include <QTimer>

int main(int argc, char** argv)
{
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
    return app.exec();
}
