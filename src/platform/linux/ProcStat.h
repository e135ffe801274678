// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/CPUTicks.h"

#include <optional>
#include <string_view>
#include <vector>

namespace corvane::platform {

struct ProcStatReading
{
    // The "cpu" line; absent when it is missing or malformed.
    std::optional<CPUTicks> aggregate;
    // Whether `cores` holds a reading: every "cpuN" line parsed. No lines at all is a valid, empty reading.
    bool coresValid = false;
};

// Parses the CPU lines of /proc/stat. A file that ends among the CPU lines (truncated) gives no reading at all. `cores`
// is cleared and refilled, one entry per "cpuN" line in file order, so its capacity is reused from one cycle to the
// next.
ProcStatReading parseProcStat(std::string_view text, std::vector<CPUTicks>& cores);

} // namespace corvane::platform
