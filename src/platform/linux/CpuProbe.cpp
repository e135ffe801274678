// SPDX-License-Identifier: GPL-3.0-or-later
#include "CpuProbe.h"

namespace corvane::platform {

CpuProbe::CpuProbe(const std::string& root) : m_file(underRoot(root, "/proc/stat")) {}

void CpuProbe::refresh()
{
    if (!m_file.read(m_buffer)) {
        // A failed read drops the previous reading as well, so no counters from the last good read
        // are kept.
        m_reading = {};
        m_cores.clear();
        return;
    }
    m_reading = parseProcStat(m_buffer.contents(), m_cores);
}

} // namespace corvane::platform
