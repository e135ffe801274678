// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadingsReport.h"

#include "model/MemoryMonitor.h"

#include <QTextStream>
#include <algorithm>
#include <limits>

namespace corvane {

namespace {

// Divides by 1024³ and keeps two decimals, so 1610612736 bytes prints as "1.50 GiB".
QString gibibytes(std::uint64_t bytes)
{
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0), 'f', 2) + QStringLiteral(" GiB");
}

// Takes a fraction and rounds its hundredfold to a whole number: 0.456 prints as "46%".
QString percent(double fraction)
{
    return QString::number(qRound(fraction * 100.0)) + QLatin1Char('%');
}

QString thermalName(ThermalState state)
{
    switch (state) {
    case ThermalState::nominal:
        return QStringLiteral("nominal");
    case ThermalState::fair:
        return QStringLiteral("fair");
    case ThermalState::serious:
        return QStringLiteral("serious");
    case ThermalState::critical:
        return QStringLiteral("critical");
    }
    // Any value outside the four named states prints as its number instead of a name.
    return QString::number(static_cast<int>(state));
}

} // namespace

std::optional<int> parseCycleCount(const QString& text, QString& error)
{
    // Surrounding whitespace is dropped first, so " 12 " gives 12; a sign, a decimal point or
    // inner space fails the digit test below.
    const QString digits = text.trimmed();
    const bool allDigits =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!allDigits) {
        error = QStringLiteral("--cycles needs a whole number of at least 1");
        return std::nullopt;
    }
    // Any count of digits: a number past int's range is too large, not "not a number".
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok);
    // Since every character is a digit, toULongLong can fail only by overflowing, so
    // "99999999999999999999" gets the too-large message, like any value past INT_MAX.
    if (!ok || value > qulonglong(std::numeric_limits<int>::max())) {
        error = QStringLiteral("--cycles is too large: at most %1").arg(std::numeric_limits<int>::max());
        return std::nullopt;
    }
    // "0" and "000" pass the digit test and are turned away here.
    if (value < 1) {
        error = QStringLiteral("--cycles needs a whole number of at least 1");
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// Each sampled signal prints one cycle; `cycles` must be at least 1, as parseCycleCount ensures,
// for finished to be reached.
ReadingsReport::ReadingsReport(const MemoryMonitor& monitor, QTextStream& out, int cycles)
    : m_monitor(monitor), m_out(out), m_remaining(cycles)
{
    connect(&monitor, &MemoryMonitor::sampled, this, &ReadingsReport::print);
}

void ReadingsReport::print()
{
    const MemoryStats& stats = m_monitor.stats();
    m_out << "cycle " << ++m_cycle << '\n';
    m_out << "  memory   " << gibibytes(stats.usedMemory()) << " used of " << gibibytes(stats.total) << "  (free "
          << gibibytes(stats.free) << ", active " << gibibytes(stats.active) << ", inactive "
          << gibibytes(stats.inactive) << ", wired " << gibibytes(stats.wired) << ", compressed "
          << gibibytes(stats.compressed) << ")\n";
    m_out << "  cpu      " << percent(m_monitor.cpuUsage());
    // The first cycle has one reading only, so its CPU figure can't yet be a load.
    if (m_cycle == 1) {
        m_out << " (a load needs two readings)";
    }
    m_out << '\n' << "  cores   ";
    for (const double load : m_monitor.coreUsage()) {
        m_out << ' ' << percent(load);
    }
    if (m_monitor.coreUsage().empty()) {
        m_out << " (from the next cycle)";
    }
    m_out << '\n';
    const auto gpu = m_monitor.gpuUsage();
    m_out << "  gpu      " << (gpu ? percent(*gpu) : QStringLiteral("–")) << '\n';
    const auto thermal = m_monitor.thermalState();
    m_out << "  thermal  " << (thermal ? thermalName(*thermal) : QStringLiteral("– (no sensor)"));
    if (const auto& hottest = m_monitor.hottestSensor()) {
        m_out << ", hottest " << QString::number(static_cast<double>(hottest->milliCelsius) / 1000.0, 'f', 1) << " °C ("
              << hottest->name << ')';
    }
    m_out << '\n';
    // Flushed every cycle so that each block shows at once, even when the output is piped.
    m_out.flush();
    // finished is emitted on the print that brings the count to zero, the `cycles`-th one.
    if (--m_remaining == 0) {
        emit finished();
    }
}

} // namespace corvane
