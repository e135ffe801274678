// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QTextStream;

namespace corvane {

class MemoryMonitor;

// The value of --cycles: a whole number from 1 to INT_MAX. Otherwise absent, with `error` saying why.
std::optional<int> parseCycleCount(const QString& text, QString& error);

// Prints the monitor's readings after each sample cycle, then signals when it has printed `cycles` of them.
class ReadingsReport : public QObject
{
    Q_OBJECT

public:
    ReadingsReport(const MemoryMonitor& monitor, QTextStream& out, int cycles);

signals:
    void finished();

private:
    void print();

    const MemoryMonitor& m_monitor;
    QTextStream& m_out;
    int m_remaining;
    int m_cycle = 0;
};

} // namespace corvane
