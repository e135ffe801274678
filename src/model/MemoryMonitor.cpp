// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryMonitor.h"

#include "Clock.h"
#include "CpuLoad.h"
#include "MetricSources.h"

#include <algorithm>

namespace corvane {

MemoryMonitor::MemoryMonitor(MetricSources& sources, const Clock& clock, SingleShotTimer& timer, QObject* parent)
    : ObservableObject(parent), m_sources(sources), m_clock(clock), m_scheduler(timer, clock, [this] { sample(); })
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

std::optional<ThermalState> MemoryMonitor::thermalState() const
{
    access(key(Property::thermalState));
    return m_thermalState;
}

const std::optional<HottestSensor>& MemoryMonitor::hottestSensor() const
{
    access(key(Property::hottestSensor));
    return m_hottestSensor;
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

    // Two properties: the label's word follows the state alone, its tooltip the temperature too.
    ThermalReading thermal = m_sources.readThermalState();
    publish(m_thermalState, thermal.state, key(Property::thermalState));
    publish(m_hottestSensor, std::move(thermal.hottest), key(Property::hottestSensor));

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

void MemoryMonitor::appendHistory()
{
    // Ages are monotonic: a wall clock set back (by hand, faketime, an NTP step) would otherwise give negative
    // ages and stall the history until it caught up, and one set forward would age every point out at once.
    // `date` keeps the wall-clock time for display.
    const auto now = m_clock.monotonicNow();
    if (!m_history.empty() && now - m_history.back().monotonic < minimumSampleSpacing) {
        return;
    }
    const double memory =
        m_stats.total == 0 ? 0.0 : static_cast<double>(m_stats.usedMemory()) / static_cast<double>(m_stats.total);
    emit willChange(key(Property::history));
    const auto thermal = m_thermalState ? std::optional(thermalLevel(*m_thermalState)) : std::nullopt;
    m_history.push_back(MetricSample{m_clock.wallNow(), memory, m_cpuUsage, m_gpuUsage, thermal, now});
    emit didChange(key(Property::history));

    // Monotonic times only grow, so the points are in order and the old ones are a leading run.
    const auto cutoff = now - historyWindow;
    const auto firstKept = std::find_if(m_history.begin(), m_history.end(),
                                        [cutoff](const MetricSample& s) { return s.monotonic >= cutoff; });
    if (firstKept != m_history.begin()) {
        emit willChange(key(Property::history));
        m_history.erase(m_history.begin(), firstKept);
        emit didChange(key(Property::history));
    }
}

} // namespace corvane
