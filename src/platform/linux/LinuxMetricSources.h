#pragma once

#include "CpuProbe.h"
#include "MemoryProbe.h"
#include "model/MetricSources.h"

#include <string>

namespace corvane::platform {

// The monitor's readings on Linux, every file read under `root` ("/" on a real system).
class LinuxMetricSources final : public MetricSources
{
public:
    explicit LinuxMetricSources(const std::string& root = "/");

    void beginCycle() override;
    std::optional<MemoryStats> readMemoryStats() override;
    std::optional<CPUTicks> readCPUTicks() override;
    std::optional<std::vector<CPUTicks>> readCoreTicks() override;
    GPUBreakdown readGPUBreakdown() override;
    ThermalState readThermalState() override;

private:
    void ensureCpuReading();

    CpuProbe m_cpu;
    MemoryProbe m_memory;
    bool m_cpuReadingFresh = false;
};

} // namespace corvane::platform
