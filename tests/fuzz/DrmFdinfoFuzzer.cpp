// SPDX-License-Identifier: GPL-3.0-or-later
// /proc/<pid>/fdinfo/<fd> of a DRM client: the GPU's render-engine counters.
#include "FuzzCheck.h"
#include "platform/linux/DrmFdinfo.h"

#include <charconv>
#include <cstddef>
#include <cstdint>

using namespace corvane;

namespace {

// Space and tab are the only blanks: they are trimmed before the number and after it, and one of
// them must follow the digits.
constexpr std::string_view kBlanks = " \t";

// The text after "key:" on the file's last line for that key, read independently of the parser; absent when
// no line has the key.
std::optional<std::string_view> lastValue(std::string_view text, std::string_view key)
{
    // Every matching line overwrites this, so the last line with the key wins.
    std::optional<std::string_view> value;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack a newline: npos consumes the rest. No "\r" is stripped, so a CRLF
        // line keeps it in the value.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The line must hold more than the key and have ':' right after it, so "drm-engine-gfx"
        // does not match a line "drm-engine-gfxx: 5".
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ':') {
            value = line.substr(key.size() + 1);
        }
    }
    return value;
}

// "<blanks><digits>[<blanks>[unit]]<blanks>" is a counter; anything else, or no line at all, is none.
std::optional<std::uint64_t> referenceCounter(std::string_view text, std::string_view key, std::string_view unit)
{
    auto value = lastValue(text, key);
    if (!value) {
        return std::nullopt;
    }
    std::string_view rest = *value;
    // find_first_not_of gives npos on an all-blank value, and min clamps it so rest becomes empty
    // instead of overrunning.
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(kBlanks)));
    // A digit must come first, so an empty value, "+5" or "-5" is none.
    if (rest.empty() || rest.front() < '0' || rest.front() > '9') {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    // A value above 2^64 - 1 gives result_out_of_range and so is none.
    if (error != std::errc{}) {
        return std::nullopt;
    }
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    if (!rest.empty() && kBlanks.find(rest.front()) == std::string_view::npos) {
        return std::nullopt; // "12ns": the number runs into something else
    }
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(kBlanks)));
    // Only the unit itself may follow the digits and blanks: "1234 ns" gives 1234 for "ns", and so
    // does "1234". With an empty unit, any trailing word makes it none.
    if (!rest.empty() && rest != unit) {
        return std::nullopt;
    }
    return number;
}

// A name must point into the input, stay on one line and start and end with neither space nor tab.
void checkName(std::string_view name, std::string_view text)
{
    FUZZ_CHECK(fuzz::isInside(name, text));
    FUZZ_CHECK(name.find('\n') == std::string_view::npos);
    FUZZ_CHECK(name.empty() || (kBlanks.find(name.front()) == std::string_view::npos &&
                                kBlanks.find(name.back()) == std::string_view::npos));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::DrmFdinfo info = platform::parseDrmFdinfo(text);
    checkName(info.driver, text);
    checkName(info.pdev, text);
    // Each counter of the parser must equal the reference reading, present or absent alike.
    FUZZ_CHECK(info.clientId == referenceCounter(text, "drm-client-id", {}));
    FUZZ_CHECK(info.engineGfxNs == referenceCounter(text, "drm-engine-gfx", "ns"));
    FUZZ_CHECK(info.engineRenderNs == referenceCounter(text, "drm-engine-render", "ns"));
    FUZZ_CHECK(info.capacityGfx == referenceCounter(text, "drm-engine-capacity-gfx", {}));
    FUZZ_CHECK(info.capacityRender == referenceCounter(text, "drm-engine-capacity-render", {}));
    FUZZ_CHECK(info.cyclesRcs == referenceCounter(text, "drm-cycles-rcs", {}));
    FUZZ_CHECK(info.totalCyclesRcs == referenceCounter(text, "drm-total-cycles-rcs", {}));
    return 0;
}
