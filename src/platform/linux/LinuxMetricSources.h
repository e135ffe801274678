#pragma once

#include "CpuProbe.h"
#include "GpuProbe.h"
#include "MemoryProbe.h"
#include "SystemClock.h"
#include "ThermalProbe.h"
#include "model/MetricSources.h"

#include <string>

namespace corvane::platform {

// The monitor's readings on Linux, every file read under `root` ("/" on a real system).
class LinuxMetricSources final : public MetricSources
{
public:
    struct Options
    {
        std::string root = "/";
        // Times the GPU's render-engine figure; the system's monotonic clock when none is given.
        const Clock* clock = nullptr;
        std::string nvmlLibrary = Nvml::kLibraryName;
    };

    explicit LinuxMetricSources(const std::string& root = "/");
    explicit LinuxMetricSources(Options options);

    void beginCycle() override;
    std::optional<MemoryStats> readMemoryStats() override;
    std::optional<CPUTicks> readCPUTicks() override;
    std::optional<std::vector<CPUTicks>> readCoreTicks() override;
    GPUBreakdown readGPUBreakdown() override;
    ThermalState readThermalState() override;

private:
    void ensureCpuReading();

    SystemClock m_systemClock;
    const Clock& m_clock;
    CpuProbe m_cpu;
    MemoryProbe m_memory;
    GpuProbe m_gpu;
    ThermalProbe m_thermal;
    bool m_cpuReadingFresh = false;
};

} // namespace corvane::platform
