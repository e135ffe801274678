// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CPUTicks.h"
#include "GPUBreakdown.h"
#include "MemoryStats.h"
#include "MetricSample.h"
#include "Observation.h"
#include "SamplingScheduler.h"
#include "ThermalState.h"

#include <chrono>
#include <optional>
#include <vector>

namespace corvane {

class Clock;
class MetricSources;
class SingleShotTimer;

// The one model object: latest readings, five minutes of history, and the cycle that refreshes them.
// Every value is published only when it changes (history, previousTicks and previousCoreTicks on every write).
// Main thread only.
class MemoryMonitor : public ObservableObject
{
    Q_OBJECT

public:
    enum class Property : int
    {
        history,
        stats,
        cpuUsage,
        coreUsage,
        gpuUsage,
        gpuBreakdown,
        thermalState,
        hottestSensor,
        isPopupVisible,
        previousTicks,
        previousCoreTicks,
    };

    // A new point is appended only if the newest one is at least this old, on the monotonic clock.
    static constexpr std::chrono::milliseconds minimumSampleSpacing{300};
    // Points older than this on the monotonic clock, measured back from the newest, are dropped.
    static constexpr std::chrono::seconds historyWindow{300};

    // The sources, clock and timer must outlive the monitor. Sampling starts with the event loop:
    // construction itself runs no cycle.
    MemoryMonitor(MetricSources& sources, const Clock& clock, SingleShotTimer& timer, QObject* parent = nullptr);

    [[nodiscard]] const std::vector<MetricSample>& history() const;
    [[nodiscard]] const MemoryStats& stats() const;
    [[nodiscard]] double cpuUsage() const;
    [[nodiscard]] const std::vector<double>& coreUsage() const;
    [[nodiscard]] std::optional<double> gpuUsage() const;
    [[nodiscard]] const GPUBreakdown& gpuBreakdown() const;
    // Absent on a machine without any thermal sensor.
    [[nodiscard]] std::optional<ThermalState> thermalState() const;
    // Absent while no temperature can be read.
    [[nodiscard]] const std::optional<HottestSensor>& hottestSensor() const;
    [[nodiscard]] bool isPopupVisible() const;

    // Turning it on runs one extra cycle at once, so an opening popup shows fresh figures.
    void setPopupVisible(bool visible);

    // One sample cycle: memory, per-core then aggregate CPU, GPU, thermal state, history.
    void sample();

signals:
    // After every cycle, scheduled or extra.
    void sampled();

private:
    void updateCoreUsage();
    void updateCPUUsage();
    void appendHistory();

    static int key(Property property) { return static_cast<int>(property); }

    MetricSources& m_sources;
    const Clock& m_clock;

    std::vector<MetricSample> m_history;
    MemoryStats m_stats;
    double m_cpuUsage = 0;
    std::vector<double> m_coreUsage;
    std::optional<double> m_gpuUsage;
    GPUBreakdown m_gpuBreakdown;
    std::optional<ThermalState> m_thermalState;
    std::optional<HottestSensor> m_hottestSensor;
    bool m_isPopupVisible = false;
    std::optional<CPUTicks> m_previousTicks;
    std::vector<CPUTicks> m_previousCoreTicks;

    SamplingScheduler m_scheduler;
};

} // namespace corvane
