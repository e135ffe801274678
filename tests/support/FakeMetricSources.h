// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MetricSources.h"

#include <functional>

namespace corvane::test {

// Sources whose readings the test sets directly. `duringCycle` runs inside every cycle, for example to let
// time pass as a slow cycle would.
class FakeMetricSources final : public MetricSources
{
public:
    std::optional<MemoryStats> memory;
    std::optional<CPUTicks> cpu;
    std::optional<std::vector<CPUTicks>> cores;
    GPUBreakdown gpu;
    std::optional<ThermalState> thermal = ThermalState::nominal; // absent: a machine without sensors
    std::optional<HottestSensor> hottest;
    std::function<void()> duringCycle;
    int cycles = 0;

    void beginCycle() override
    {
        ++cycles;
        if (duringCycle) {
            duringCycle();
        }
    }
    std::optional<MemoryStats> readMemoryStats() override { return memory; }
    std::optional<CPUTicks> readCPUTicks() override { return cpu; }
    std::optional<std::vector<CPUTicks>> readCoreTicks() override { return cores; }
    GPUBreakdown readGPUBreakdown() override { return gpu; }
    ThermalReading readThermalState() override { return {thermal, hottest}; }
};

} // namespace corvane::test
