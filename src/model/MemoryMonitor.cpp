#include "MemoryMonitor.h"

#include "Clock.h"
#include "CpuLoad.h"
#include "MetricSources.h"

#include <algorithm>

namespace corvane {

MemoryMonitor::MemoryMonitor(MetricSources& sources, const Clock& clock, SingleShotTimer& timer, QObject* parent)
    : ObservableObject(parent), m_sources(sources), m_clock(clock), m_scheduler(timer, [this] { sample(); })
{
    m_scheduler.start();
}

const std::vector<MetricSample>& MemoryMonitor::history() const
{
    access(key(Property::history));
    return m_history;
}

const MemoryStats& MemoryMonitor::stats() const
{
    access(key(Property::stats));
    return m_stats;
}

double MemoryMonitor::cpuUsage() const
{
    access(key(Property::cpuUsage));
    return m_cpuUsage;
}

const std::vector<double>& MemoryMonitor::coreUsage() const
{
    access(key(Property::coreUsage));
    return m_coreUsage;
}

std::optional<double> MemoryMonitor::gpuUsage() const
{
    access(key(Property::gpuUsage));
    return m_gpuUsage;
}

const GPUBreakdown& MemoryMonitor::gpuBreakdown() const
{
    access(key(Property::gpuBreakdown));
    return m_gpuBreakdown;
}

ThermalState MemoryMonitor::thermalState() const
{
    access(key(Property::thermalState));
    return m_thermalState;
}

bool MemoryMonitor::isPopupVisible() const
{
    access(key(Property::isPopupVisible));
    return m_isPopupVisible;
}

void MemoryMonitor::setPopupVisible(bool visible)
{
    if (visible == m_isPopupVisible) {
        return;
    }
    emit willChange(key(Property::isPopupVisible));
    m_isPopupVisible = visible;
    if (visible) {
        sample();
    }
    emit didChange(key(Property::isPopupVisible));
}

void MemoryMonitor::sample()
{
    m_sources.beginCycle();

    if (auto stats = m_sources.readMemoryStats()) {
        publish(m_stats, *stats, key(Property::stats));
    }

    updateCoreUsage();
    updateCPUUsage();

    const GPUBreakdown breakdown = m_sources.readGPUBreakdown();
    publish(m_gpuBreakdown, breakdown, key(Property::gpuBreakdown));
    publish(m_gpuUsage, breakdown.device, key(Property::gpuUsage));

    publish(m_thermalState, m_sources.readThermalState(), key(Property::thermalState));

    appendHistory();
    emit sampled();
}

void MemoryMonitor::updateCoreUsage()
{
    auto cores = m_sources.readCoreTicks();
    if (!cores) {
        return;
    }
    // A changed CPU count (hotplug, or the first reading) has nothing to pair with: keep the old loads
    // for this cycle and start again from this reading.
    if (cores->size() == m_previousCoreTicks.size()) {
        std::vector<double> loads(cores->size(), 0.0);
        for (std::size_t i = 0; i < cores->size(); ++i) {
            const CPUTicks& previous = m_previousCoreTicks[i];
            const CPUTicks& current = (*cores)[i];
            loads[i] = hasLoadBetween(previous, current) ? loadBetween(previous, current) : 0.0;
        }
        publish(m_coreUsage, std::move(loads), key(Property::coreUsage));
    }
    publishAlways(m_previousCoreTicks, std::move(*cores), key(Property::previousCoreTicks));
}

void MemoryMonitor::updateCPUUsage()
{
    const auto ticks = m_sources.readCPUTicks();
    if (!ticks) {
        return;
    }
    if (m_previousTicks && hasLoadBetween(*m_previousTicks, *ticks)) {
        publish(m_cpuUsage, loadBetween(*m_previousTicks, *ticks), key(Property::cpuUsage));
    }
    publishAlways(m_previousTicks, ticks, key(Property::previousTicks));
}

namespace {
// Timestamps are seconds since 1970 in a double, which near today resolves about 0.24 µs. Comparisons of ages
// allow for that, so that points exactly 0.3 s or 300 s apart don't fall on the wrong side by rounding.
constexpr double kTimestampSlack = 1e-6;
} // namespace

void MemoryMonitor::appendHistory()
{
    const double now = m_clock.wallNow();
    // A negative age means the wall clock was set back: wait until it passes the newest point again.
    if (!m_history.empty() && now - m_history.back().date < minimumSampleSpacing - kTimestampSlack) {
        return;
    }
    const double memory =
        m_stats.total == 0 ? 0.0 : static_cast<double>(m_stats.usedMemory()) / static_cast<double>(m_stats.total);
    emit willChange(key(Property::history));
    m_history.push_back(MetricSample{now, memory, m_cpuUsage, m_gpuUsage, thermalLevel(m_thermalState)});
    emit didChange(key(Property::history));

    const double cutoff = now - historyWindow - kTimestampSlack;
    // Only the leading run of old points goes; after the clock was set back an older point may sit behind a
    // newer one, and it stays until the points before it age out.
    const auto firstKept =
        std::find_if(m_history.begin(), m_history.end(), [cutoff](const MetricSample& s) { return s.date >= cutoff; });
    if (firstKept != m_history.begin()) {
        emit willChange(key(Property::history));
        m_history.erase(m_history.begin(), firstKept);
        emit didChange(key(Property::history));
    }
}

} // namespace corvane
