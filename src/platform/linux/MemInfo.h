// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MemoryStats.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane::platform {

// The /proc/meminfo lines the memory figures are made of, in bytes. Lines a kernel doesn't have read as 0.
struct MemInfo
{
    std::uint64_t memTotal = 0;
    std::uint64_t memFree = 0;
    std::optional<std::uint64_t> memAvailable; // absent before Linux 3.14
    std::uint64_t zswap = 0;                   // the compressed pool, not "Zswapped" (what it holds)
    std::uint64_t unevictable = 0;
    std::uint64_t sUnreclaim = 0;
    std::uint64_t kernelStack = 0;
    std::uint64_t pageTables = 0;
    std::uint64_t secPageTables = 0;
    std::uint64_t percpu = 0;
};

// Absent when MemTotal or MemFree is missing, MemTotal is 0 or below MemFree, or a line we use is malformed
// (not "<number> kB", or a size that overflows).
std::optional<MemInfo> parseMemInfo(std::string_view text);

// The third field of /sys/block/zramN/mm_stat, mem_used_total: the RAM the device really takes, in bytes.
std::optional<std::uint64_t> parseZramMemUsed(std::string_view text);

// Maps the kernel's figures onto the six fields so that usedMemory() == MemTotal - MemAvailable, the "used"
// of procps `free`. `zramBytes` is the memory held by zram devices.
MemoryStats memoryStatsFrom(const MemInfo& info, std::uint64_t zramBytes);

} // namespace corvane::platform
