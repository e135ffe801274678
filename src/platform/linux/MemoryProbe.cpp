// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryProbe.h"

#include "MemInfo.h"
#include "ProbeLog.h"

#include <array>
#include <filesystem>

namespace corvane::platform {

// Only meminfo's path is set here; the zram countdown starts at 0, so the first read lists the
// devices.
MemoryProbe::MemoryProbe(const std::string& root) : m_root(root), m_meminfo(underRoot(root, "/proc/meminfo")) {}

std::optional<MemoryStats> MemoryProbe::read()
{
    if (!m_meminfo.read(m_buffer)) {
        return std::nullopt;
    }
    const auto info = parseMemInfo(m_buffer.contents());
    if (!info) {
        return std::nullopt;
    }
    // An unreadable or malformed meminfo gives no stats at all, while zram trouble only leaves out
    // that device's share.
    return memoryStatsFrom(*info, readZramBytes());
}

// With 60 reads per scan, the call that scans is followed by 59 calls without one, and the 61st
// call scans again.
std::uint64_t MemoryProbe::readZramBytes()
{
    if (m_readsUntilZramScan <= 0) {
        discoverZram();
    }
    --m_readsUntilZramScan;
    std::uint64_t bytes = 0;
    for (auto& device : m_zram) {
        if (!device.read(m_buffer)) {
            // Device removed (hot_remove): look again next time. Its memory is gone with it.
            qCDebug(lcProbes) << "zram device" << device.path().c_str() << "is gone; listing them again";
            // Setting 0 instead of rescanning at once keeps m_zram intact while this loop walks
            // it.
            m_readsUntilZramScan = 0;
            continue;
        }
        // A device that is not set up yet reads as zeros; a malformed one contributes nothing.
        if (const auto used = parseZramMemUsed(m_buffer.contents())) {
            // The total saturates at UINT64_MAX instead of wrapping around.
            bytes = __builtin_add_overflow(bytes, *used, &bytes) ? UINT64_MAX : bytes;
        }
    }
    return bytes;
}

MemoryProbe::Description MemoryProbe::describe()
{
    Description description;
    if (m_meminfo.read(m_buffer)) {
        description.meminfoReadable = true;
        const std::string_view text = m_buffer.contents();
        const auto info = parseMemInfo(text);
        if (info) {
            // If meminfo is readable but won't parse, lines stays empty while meminfoReadable is
            // true.
            const std::array<std::pair<const char*, std::optional<std::uint64_t>>, 10> lines{{
                {"MemTotal", info->memTotal},
                {"MemFree", info->memFree},
                {"MemAvailable", info->memAvailable},
                {"Zswap", info->zswap},
                {"Unevictable", info->unevictable},
                {"SUnreclaim", info->sUnreclaim},
                {"KernelStack", info->kernelStack},
                {"PageTables", info->pageTables},
                {"SecPageTables", info->secPageTables},
                {"Percpu", info->percpu},
            }};
            for (const auto& [name, bytes] : lines) {
                // (Lines the kernel lacks read as 0; "name:" tells them apart.)
                if (bytes && text.find(std::string(name) + ":") != std::string_view::npos) {
                    description.lines.emplace_back(name, *bytes);
                }
            }
        }
    }
    // This rescan also restarts the countdown that read uses; a device whose mm_stat can't be read
    // or parsed is listed with no figure.
    discoverZram();
    for (auto& device : m_zram) {
        std::optional<std::uint64_t> used;
        if (device.read(m_buffer)) {
            used = parseZramMemUsed(m_buffer.contents());
        }
        const std::filesystem::path path(device.path());
        // The name is the directory that holds mm_stat, such as zram0.
        description.zram.emplace_back(path.parent_path().filename().string(), used);
    }
    return description;
}

void MemoryProbe::discoverZram()
{
    m_readsUntilZramScan = kReadsPerZramScan;
    m_zram.clear();
    std::error_code error;
    const std::filesystem::path blockDir = underRoot(m_root, "/sys/block");
    // A listing error ends the loop and keeps the devices found up to that point.
    for (std::filesystem::directory_iterator it(blockDir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Any entry whose name starts with zram is taken, and its mm_stat path is stored without
        // being read; whether it can be read shows on the next read.
        if (name.starts_with("zram")) {
            m_zram.emplace_back(it->path().string() + "/mm_stat");
        }
    }
}

} // namespace corvane::platform
