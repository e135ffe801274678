// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers behind every sysfs read: one-number attributes, one-word attributes, uevent files and the
// numbered directory names the probes list.
#include "FuzzCheck.h"
#include "platform/linux/TextFields.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>

using namespace corvane;
using namespace corvane::platform;

namespace {

// The same rules as parseInteger, through the standard library: at most one final newline, an optional '-',
// then only decimal digits that fit a signed 64-bit number.
std::optional<std::int64_t> referenceInteger(std::string_view text)
{
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

void checkUnsignedPrefix(std::string_view text)
{
    const char* p = text.data();
    std::uint64_t value = 0;
    const bool parsed = parseUnsigned(p, text.data() + text.size(), value);
    std::uint64_t expected = 0;
    const auto digits = std::min(text.size(), text.find_first_not_of("0123456789"));
    const auto [end, error] = std::from_chars(text.data(), text.data() + digits, expected);
    FUZZ_CHECK(parsed == (digits > 0 && error == std::errc{}));
    if (parsed) {
        FUZZ_CHECK(value == expected && p == end);
    } else {
        FUZZ_CHECK(p == text.data() || digits > 0); // left at the start unless the number was too long
    }
}

std::string_view referenceUevent(std::string_view text, std::string_view key)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

void checkUevent(std::string_view text, std::string_view key)
{
    const std::string_view value = ueventValue(text, key);
    FUZZ_CHECK(fuzz::isInside(value, text));
    FUZZ_CHECK(value.find('\n') == std::string_view::npos);
    FUZZ_CHECK(value == referenceUevent(text, key));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    FUZZ_CHECK(parseInteger(text) == referenceInteger(text));
    checkUnsignedPrefix(text);

    const std::string_view line = firstLine(text);
    FUZZ_CHECK(text.starts_with(line) && line.find('\n') == std::string_view::npos);
    FUZZ_CHECK(line.size() == text.size() || text[line.size()] == '\n');

    // The keys the probes ask for, and the input's own first line as a key, which a uevent line may repeat.
    checkUevent(text, "DRIVER");
    checkUevent(text, "PCI_SLOT_NAME");
    if (!line.empty() && line.find('=') == std::string_view::npos) {
        checkUevent(text.substr(line.size()), line);
    }

    // The first line as a directory name.
    for (const std::string_view prefix : {"card", "hwmon", "thermal_zone", "temp", "cpu"}) {
        const bool numbered = line.size() > prefix.size() && line.starts_with(prefix) &&
                              std::all_of(line.begin() + static_cast<std::ptrdiff_t>(prefix.size()), line.end(),
                                          [](char c) { return c >= '0' && c <= '9'; });
        FUZZ_CHECK(isNumbered(line, prefix) == numbered);
    }
    return 0;
}
