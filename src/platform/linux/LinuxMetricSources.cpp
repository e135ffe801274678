// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxMetricSources.h"

#include "TextFields.h"

namespace corvane::platform {

LinuxMetricSources::LinuxMetricSources(const std::string& root) : LinuxMetricSources(Options{.root = root}) {}

// m_clock refers either to the caller's clock, which must outlive this object, or to
// m_systemClock.
LinuxMetricSources::LinuxMetricSources(Options options)
    : m_root(options.root), m_clock(options.clock ? *options.clock : m_systemClock), m_cpu(options.root),
      m_memory(options.root), m_gpu(options.root, std::move(options.nvmlLibrary)), m_thermal(options.root)
{}

void LinuxMetricSources::beginCycle()
{
    // The first of readCPUTicks or readCoreTicks in a cycle then refreshes /proc/stat, and the
    // other reuses that reading.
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
    // A null cores() gives no figure; otherwise the per-CPU vector is copied into the result.
    if (const auto* cores = m_cpu.cores()) {
        return *cores;
    }
    return std::nullopt;
}

GPUBreakdown LinuxMetricSources::readGPUBreakdown()
{
    return m_gpu.read(m_clock.monotonicNow());
}

ThermalReading LinuxMetricSources::readThermalState()
{
    return m_thermal.read();
}

LinuxMetricSources::Description LinuxMetricSources::describe()
{
    Description description;
    // This forces a fresh /proc/stat reading rather than reusing one from a sample cycle.
    beginCycle();
    if (const auto cores = readCoreTicks()) {
        description.cpus = cores->size();
    }
    PolledFile online(underRoot(m_root, "/sys/devices/system/cpu/online"));
    FileBuffer buffer;
    if (online.read(buffer)) {
        description.onlineCpus = std::string(firstLine(buffer.contents()));
    }
    description.memory = m_memory.describe();
    // Describing the GPUs rescans the cards, which also restarts the countdown that read uses.
    description.gpus = m_gpu.describe();
    description.thermal = m_thermal.describe();
    return description;
}

} // namespace corvane::platform
