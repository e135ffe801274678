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
