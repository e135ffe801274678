// SPDX-License-Identifier: GPL-3.0-or-later
// /proc/stat: the tick counters behind the CPU loads.
#include "FuzzCheck.h"
#include "platform/linux/ProcStat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<CPUTicks> cores;
    const auto reading = platform::parseProcStat(text, cores);
    FUZZ_CHECK(reading.coresValid || cores.empty());

    // Parsing again into a vector that already holds a reading (as every cycle after the first does) gives
    // the same result.
    std::vector<CPUTicks> again{{1, 2}, {3, 4}};
    const auto second = platform::parseProcStat(text, again);
    FUZZ_CHECK(second.aggregate == reading.aggregate && second.coresValid == reading.coresValid);
    FUZZ_CHECK(again == cores);

    // Loads from a zero reading and between neighbouring readings, in both directions: whatever the file
    // says, a load is a fraction.
    const CPUTicks zero;
    if (reading.aggregate) {
        fuzz::checkTicks(*reading.aggregate);
        fuzz::checkLoadBetween(zero, *reading.aggregate);
    }
    for (std::size_t i = 0; i < cores.size(); ++i) {
        fuzz::checkTicks(cores[i]);
        fuzz::checkLoadBetween(zero, cores[i]);
        if (i > 0) {
            fuzz::checkLoadBetween(cores[i - 1], cores[i]);
            fuzz::checkLoadBetween(cores[i], cores[i - 1]);
        }
        if (reading.aggregate) {
            fuzz::checkLoadBetween(cores[i], *reading.aggregate);
        }
    }
    return 0;
}
