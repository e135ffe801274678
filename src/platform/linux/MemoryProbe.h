// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileBuffer.h"
#include "model/MemoryStats.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

// Memory figures from <root>/proc/meminfo, plus the RAM taken by zram devices (<root>/sys/block/zram*).
class MemoryProbe
{
public:
    explicit MemoryProbe(const std::string& root = "/");

    std::optional<MemoryStats> read();

    // For `corvane --diagnose`: the /proc/meminfo lines the figures are made of (name, bytes; a line the kernel
    // lacks is left out) and each zram device with the RAM it takes. Read afresh; not for the sample cycle.
    struct Description
    {
        bool meminfoReadable = false;
        std::vector<std::pair<std::string, std::uint64_t>> lines;
        std::vector<std::pair<std::string, std::optional<std::uint64_t>>> zram;
    };
    Description describe();

private:
    std::uint64_t readZramBytes();
    void discoverZram();

    // zram devices come and go rarely (swap set-up at boot), and a new one starts out empty. Listing /sys/block
    // costs about as much as a whole cycle, so the list is renewed only every this many reads (about 40 s),
    // or at once when a known device vanishes.
    static constexpr int kReadsPerZramScan = 60;

    std::string m_root;
    PolledFile m_meminfo;
    std::vector<PolledFile> m_zram;
    int m_readsUntilZramScan = 0;
    FileBuffer m_buffer;
};

} // namespace corvane::platform
