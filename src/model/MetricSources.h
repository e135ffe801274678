// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CPUTicks.h"
#include "GPUBreakdown.h"
#include "MemoryStats.h"
#include "ThermalState.h"

#include <optional>
#include <vector>

namespace corvane {

// Where the monitor's readings come from. The system implementation reads the kernel's files;
// tests substitute fakes. Every call is made on the main thread, inside a sample cycle.
class MetricSources
{
public:
    virtual ~MetricSources() = default;

    // A sample cycle starts. Readings made from one file may be shared until the next call,
    // so that a cycle reads each file once.
    virtual void beginCycle() {}

    virtual std::optional<MemoryStats> readMemoryStats() = 0;
    // Whole machine. Absent when the counters can't be read.
    virtual std::optional<CPUTicks> readCPUTicks() = 0;
    // One entry per online logical CPU, in kernel order. Empty is a valid reading; absent is not.
    virtual std::optional<std::vector<CPUTicks>> readCoreTicks() = 0;
    // Always a record; figures nobody reported are absent.
    virtual GPUBreakdown readGPUBreakdown() = 0;
    // Never fails: a machine without sensors reports no state, a cycle without a temperature no hottest sensor.
    virtual ThermalReading readThermalState() = 0;
};

} // namespace corvane
