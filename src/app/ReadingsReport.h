#pragma once

#include <QObject>

class QTextStream;

namespace corvane {

class MemoryMonitor;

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
