// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemInfo.h"

#include "TextFields.h"

#include <algorithm>
#include <array>

namespace corvane::platform {

namespace {

struct Field
{
    std::string_view key;
    std::uint64_t MemInfo::*target;
};

constexpr std::array kFields{
    Field{"MemTotal", &MemInfo::memTotal},     Field{"MemFree", &MemInfo::memFree},
    Field{"Zswap", &MemInfo::zswap},           Field{"Unevictable", &MemInfo::unevictable},
    Field{"SUnreclaim", &MemInfo::sUnreclaim}, Field{"KernelStack", &MemInfo::kernelStack},
    Field{"PageTables", &MemInfo::pageTables}, Field{"SecPageTables", &MemInfo::secPageTables},
    Field{"Percpu", &MemInfo::percpu},
};

// "   12345 kB" -> bytes.
std::optional<std::uint64_t> parseKilobytes(std::string_view rest)
{
    const auto kilobytes = takeUnsigned(rest);
    if (!kilobytes) {
        return std::nullopt;
    }
    skipBlanks(rest);
    if (!rest.starts_with("kB")) {
        return std::nullopt;
    }
    rest.remove_prefix(2);
    skipBlanks(rest);
    std::uint64_t bytes = 0;
    if (!rest.empty() || __builtin_mul_overflow(*kilobytes, std::uint64_t{1024}, &bytes)) {
        return std::nullopt;
    }
    return bytes;
}

std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

} // namespace

std::optional<MemInfo> parseMemInfo(std::string_view text)
{
    MemInfo info;
    bool haveTotal = false;
    bool haveFree = false;
    while (!text.empty()) {
        const std::string_view line = nextLine(text);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        const std::string_view rest = line.substr(colon + 1);
        if (key == "MemAvailable") {
            info.memAvailable = parseKilobytes(rest);
            if (!info.memAvailable) {
                return std::nullopt;
            }
            continue;
        }
        const auto* const field =
            std::find_if(kFields.begin(), kFields.end(), [key](const Field& f) { return f.key == key; });
        if (field == kFields.end()) {
            continue;
        }
        const auto bytes = parseKilobytes(rest);
        if (!bytes) {
            return std::nullopt;
        }
        info.*(field->target) = *bytes;
        haveTotal = haveTotal || field->target == &MemInfo::memTotal;
        haveFree = haveFree || field->target == &MemInfo::memFree;
    }
    if (!haveTotal || !haveFree || info.memTotal == 0 || info.memFree > info.memTotal) {
        return std::nullopt;
    }
    return info;
}

std::optional<std::uint64_t> parseZramMemUsed(std::string_view text)
{
    text = text.substr(0, text.find('\n'));
    std::optional<std::uint64_t> field;
    for (int i = 0; i < 3; ++i) {
        field = takeUnsigned(text);
        if (!field) {
            return std::nullopt;
        }
    }
    return field;
}

MemoryStats memoryStatsFrom(const MemInfo& info, std::uint64_t zramBytes)
{
    const std::uint64_t total = info.memTotal;
    // procps' rule: without a sane MemAvailable, free memory is all that is available.
    std::uint64_t available = info.memFree;
    if (info.memAvailable && *info.memAvailable > 0 && *info.memAvailable <= total) {
        available = *info.memAvailable;
    }
    const std::uint64_t used = total - available;

    // Compressed and wired memory are part of what is used. Capping them at `used` keeps usedMemory() equal to
    // MemTotal - MemAvailable even when the kernel's separate counters disagree slightly.
    const std::uint64_t compressed = std::min(addSaturating(info.zswap, zramBytes), used);
    std::uint64_t wired = 0;
    for (const std::uint64_t part :
         {info.unevictable, info.sUnreclaim, info.kernelStack, info.pageTables, info.secPageTables, info.percpu}) {
        wired = addSaturating(wired, part);
    }
    wired = std::min(wired, used - compressed);

    MemoryStats stats;
    stats.total = total;
    // MemAvailable can be below MemFree: the kernel keeps some free pages in reserve, and those count as used.
    // Reporting only the available part as free keeps the six figures adding up to the total.
    stats.free = std::min(info.memFree, available);
    stats.compressed = compressed;
    stats.wired = wired;
    stats.active = used - compressed - wired;
    stats.inactive = available > info.memFree ? available - info.memFree : 0;
    return stats;
}

} // namespace corvane::platform
