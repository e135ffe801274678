// SPDX-License-Identifier: GPL-3.0-or-later
// /sys/block/zramN/mm_stat: the RAM a zram device takes.
#include "FuzzCheck.h"
#include "platform/linux/MemInfo.h"

#include <charconv>
#include <cstddef>
#include <cstdint>

using namespace corvane;

namespace {

// mem_used_total read another way: the third of the first line's blank-separated fields, each of the three
// nothing but decimal digits that fit 64 bits.
std::optional<std::uint64_t> referenceMemUsed(std::string_view text)
{
    text = text.substr(0, text.find('\n'));
    std::optional<std::uint64_t> field;
    for (int i = 0; i < 3; ++i) {
        const auto start = text.find_first_not_of(" \t");
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        text.remove_prefix(start);
        const std::string_view token = text.substr(0, text.find_first_of(" \t"));
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (error != std::errc{} || end != token.data() + token.size() || token.front() == '-' ||
            token.front() == '+') {
            return std::nullopt;
        }
        field = value;
        text.remove_prefix(token.size());
    }
    return field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto used = platform::parseZramMemUsed(text);
    FUZZ_CHECK(used == referenceMemUsed(text));
    if (used) {
        // Whatever a device claims, the memory figures of a small machine still add up.
        platform::MemInfo info;
        info.memTotal = 4096ull << 20;
        info.memFree = 1024ull << 20;
        info.memAvailable = 2048ull << 20;
        info.zswap = 64ull << 20;
        fuzz::checkMemory(platform::memoryStatsFrom(info, *used));
    }
    return 0;
}
