// SPDX-License-Identifier: GPL-3.0-or-later
// /proc/meminfo, and the six memory figures made from it together with the RAM that zram devices take.
#include "FuzzCheck.h"
#include "platform/linux/MemInfo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace corvane;

namespace {

void checkStats(const platform::MemInfo& info, std::uint64_t zramBytes)
{
    const MemoryStats stats = platform::memoryStatsFrom(info, zramBytes);
    fuzz::checkMemory(stats);
    FUZZ_CHECK(stats.total == info.memTotal);
    // "used" is MemTotal - MemAvailable, with procps' fallback to MemFree when MemAvailable is unusable.
    const std::uint64_t available = info.memAvailable && *info.memAvailable > 0 && *info.memAvailable <= info.memTotal
                                        ? *info.memAvailable
                                        : info.memFree;
    FUZZ_CHECK(stats.usedMemory() == info.memTotal - available);
    FUZZ_CHECK(fuzz::isFraction(static_cast<double>(stats.usedMemory()) / static_cast<double>(stats.total)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto info = platform::parseMemInfo(text);
    if (!info) {
        return 0;
    }
    FUZZ_CHECK(info->memTotal > 0 && info->memFree <= info->memTotal);

    // The zram figure: the input's last eight bytes, so that the fuzzer steers it, and the extremes.
    std::uint64_t fromInput = 0;
    std::memcpy(&fromInput, data + size - std::min<std::size_t>(size, 8), std::min<std::size_t>(size, 8));
    for (const std::uint64_t zram : {std::uint64_t{0}, fromInput, info->memTotal, UINT64_MAX}) {
        checkStats(*info, zram);
    }
    return 0;
}
