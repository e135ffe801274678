// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeMetricSources.h"
#include "ManualClock.h"
#include "ManualTimer.h"
#include "model/MemoryMonitor.h"

#include <algorithm>
#include <vector>

namespace corvane::test {

// A monitor on fake sources and hand-driven time, with a log of the properties it published.
struct MonitorHarness
{
    using Property = MemoryMonitor::Property;

    ManualClock clock;
    ManualTimer timer{clock};
    FakeMetricSources sources;
    MemoryMonitor monitor{sources, clock, timer};
    std::vector<Property> published;

    MonitorHarness()
    {
        QObject::connect(&monitor, &MemoryMonitor::didChange,
                         [this](int property) { published.push_back(static_cast<Property>(property)); });
    }

    [[nodiscard]] int count(Property property) const
    {
        return static_cast<int>(std::count(published.begin(), published.end(), property));
    }

    // One cycle, `seconds` after the previous one, with a fresh publication log.
    void cycle(double seconds = 1.0)
    {
        clock.advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
        published.clear();
        monitor.sample();
    }
};

} // namespace corvane::test
