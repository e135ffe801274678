// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcStat.h"

#include "TextFields.h"

#include <array>

namespace corvane::platform {

namespace {

// Fields of a cpu line, in kernel order (proc(5)): user nice system idle iowait irq softirq steal guest
// guest_nice. Old kernels stop after idle; a missing field counts as 0. guest and guest_nice are already
// inside user and nice, so they are not added again.
constexpr int kUser = 0, kNice = 1, kSystem = 2, kIdle = 3, kIowait = 4, kIrq = 5, kSoftirq = 6, kSteal = 7;
constexpr int kUsedFields = 8;
constexpr int kMinimumFields = 4;

std::optional<CPUTicks> parseTicks(std::string_view fields)
{
    std::array<std::uint64_t, kUsedFields> value{};
    int count = 0;
    const char* p = fields.data();
    const char* const end = p + fields.size();
    for (;;) {
        while (p != end && isBlank(*p)) {
            ++p;
        }
        if (p == end) {
            break;
        }
        std::uint64_t field = 0;
        if (!parseUnsigned(p, end, field) || (p != end && !isBlank(*p))) {
            return std::nullopt;
        }
        // guest and guest_nice are checked like the rest but not used.
        if (count < kUsedFields) {
            value[count] = field;
        }
        ++count;
    }
    if (count < kMinimumFields) {
        return std::nullopt;
    }
    std::uint64_t busy = 0;
    for (const int i : {kUser, kNice, kSystem, kIrq, kSoftirq, kSteal}) {
        if (!addChecked(busy, value[i])) {
            return std::nullopt;
        }
    }
    std::uint64_t total = busy;
    if (!addChecked(total, value[kIdle]) || !addChecked(total, value[kIowait])) {
        return std::nullopt;
    }
    return CPUTicks{busy, total};
}

} // namespace

ProcStatReading parseProcStat(std::string_view text, std::vector<CPUTicks>& cores)
{
    cores.clear();
    ProcStatReading reading;
    bool sawCpuLine = false;
    bool coresOk = true;
    bool complete = false;
    while (!text.empty()) {
        std::string_view line = nextLine(text);
        if (!line.starts_with("cpu")) {
            // The cpu lines open the file; what follows (a very long "intr" line among others) is not needed.
            // The kernel always writes more after them, so a file that ends among them was cut short and
            // its last numbers can't be trusted.
            complete = true;
            break;
        }
        sawCpuLine = true;
        line.remove_prefix(3);
        if (!line.empty() && isBlank(line.front())) {
            if (!reading.aggregate) {
                reading.aggregate = parseTicks(line);
            }
            continue;
        }
        std::size_t labelEnd = 0;
        while (labelEnd < line.size() && isDigit(line[labelEnd])) {
            ++labelEnd;
        }
        const auto ticks = labelEnd > 0 ? parseTicks(line.substr(labelEnd)) : std::nullopt;
        if (ticks) {
            cores.push_back(*ticks);
        } else {
            coresOk = false;
        }
    }
    if (!complete) {
        reading.aggregate.reset();
    }
    reading.coresValid = complete && sawCpuLine && coresOk;
    if (!reading.coresValid) {
        cores.clear();
    }
    return reading;
}

} // namespace corvane::platform
