#include "LinuxMetricSources.h"

namespace corvane::platform {

LinuxMetricSources::LinuxMetricSources(const std::string& root) : m_cpu(root), m_memory(root) {}

void LinuxMetricSources::beginCycle()
{
    m_cpuReadingFresh = false;
}

std::optional<MemoryStats> LinuxMetricSources::readMemoryStats()
{
    return m_memory.read();
}

void LinuxMetricSources::ensureCpuReading()
{
    // The aggregate and per-CPU counters share /proc/stat, whose generation is the costly part of a cycle.
    if (!m_cpuReadingFresh) {
        m_cpu.refresh();
        m_cpuReadingFresh = true;
    }
}

std::optional<CPUTicks> LinuxMetricSources::readCPUTicks()
{
    ensureCpuReading();
    return m_cpu.aggregate();
}

std::optional<std::vector<CPUTicks>> LinuxMetricSources::readCoreTicks()
{
    ensureCpuReading();
    if (const auto* cores = m_cpu.cores()) {
        return *cores;
    }
    return std::nullopt;
}

GPUBreakdown LinuxMetricSources::readGPUBreakdown()
{
    return {}; // no accelerator probes yet
}

ThermalState LinuxMetricSources::readThermalState()
{
    return ThermalState::nominal; // no thermal sensors read yet
}

} // namespace corvane::platform
