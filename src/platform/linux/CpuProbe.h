// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileBuffer.h"
#include "ProcStat.h"

#include <string>

namespace corvane::platform {

// The machine's and each online CPU's tick counters, from <root>/proc/stat. One read serves both.
class CpuProbe
{
public:
    explicit CpuProbe(const std::string& root = "/");

    // Reads the file once; the accessors then answer from this reading.
    void refresh();

    [[nodiscard]] std::optional<CPUTicks> aggregate() const { return m_reading.aggregate; }
    // Null when there is no per-CPU reading.
    [[nodiscard]] const std::vector<CPUTicks>* cores() const { return m_reading.coresValid ? &m_cores : nullptr; }

private:
    PolledFile m_file;
    FileBuffer m_buffer;
    std::vector<CPUTicks> m_cores;
    ProcStatReading m_reading;
};

} // namespace corvane::platform
