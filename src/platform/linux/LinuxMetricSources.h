// SPDX-License-Identifier: GPL-3.0-or-later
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
    ThermalReading readThermalState() override;

    // What each source finds on this machine, for `corvane --diagnose`. Lists everything afresh, so it is
    // never part of the sample cycle.
    struct Description
    {
        std::optional<std::size_t> cpus; // per-CPU lines of /proc/stat
        std::string onlineCpus;          // /sys/devices/system/cpu/online, as the kernel writes it
        MemoryProbe::Description memory;
        std::vector<GpuProbe::CardDescription> gpus;
        ThermalProbe::Description thermal;
    };
    Description describe();

private:
    void ensureCpuReading();

    std::string m_root;
    SystemClock m_systemClock;
    const Clock& m_clock;
    CpuProbe m_cpu;
    MemoryProbe m_memory;
    GpuProbe m_gpu;
    ThermalProbe m_thermal;
    bool m_cpuReadingFresh = false;
};

} // namespace corvane::platform
