// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane::platform {

// Small parsing helpers for the kernel's text files. They never allocate.

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Splits off the next line (without its '\n') from `text`.
inline std::string_view nextLine(std::string_view& text)
{
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

inline void skipBlanks(std::string_view& text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    text.remove_prefix(i);
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Parses the unsigned decimal number at `p` and moves `p` past it. False when there is no digit at `p` or the
// number overflows 64 bits. Hand-rolled rather than std::from_chars, which took a third longer on /proc/stat's
// hundreds of numbers: overflow is only checked for numbers long enough to need it.
inline bool parseUnsigned(const char*& p, const char* end, std::uint64_t& value)
{
    const char* const start = p;
    std::uint64_t v = 0;
    while (p != end && isDigit(*p)) {
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
        ++p;
    }
    if (p == start) {
        return false;
    }
    if (p - start >= 20) { // up to 19 digits always fit; longer numbers may have wrapped above
        v = 0;
        for (const char* q = start; q != p; ++q) {
            if (__builtin_mul_overflow(v, std::uint64_t{10}, &v) ||
                __builtin_add_overflow(v, static_cast<std::uint64_t>(*q - '0'), &v)) {
                return false;
            }
        }
    }
    value = v;
    return true;
}

// Parses one unsigned decimal field at the start of `text` (after blanks) and consumes it. Absent when the
// field is missing, not a number, overflows 64 bits or runs into anything but a blank.
inline std::optional<std::uint64_t> takeUnsigned(std::string_view& text)
{
    skipBlanks(text);
    const char* p = text.data();
    const char* const end = p + text.size();
    std::uint64_t value = 0;
    if (!parseUnsigned(p, end, value) || (p != end && !isBlank(*p))) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(p - text.data()));
    return value;
}

// The whole text of a one-value kernel file, such as a sysfs attribute: an optional '-', decimal digits and at
// most one final newline. Absent for anything else (empty, not a number, trailing garbage, out of range).
inline std::optional<std::int64_t> parseInteger(std::string_view text)
{
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    std::uint64_t magnitude = 0;
    if (!parseUnsigned(p, end, magnitude) || p != end) {
        return std::nullopt;
    }
    constexpr auto limit = static_cast<std::uint64_t>(INT64_MAX);
    if (magnitude > limit + (negative ? 1 : 0)) {
        return std::nullopt;
    }
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// The first line of `text`, without its newline: the value of a one-word sysfs attribute such as
// power/runtime_status.
inline std::string_view firstLine(std::string_view text)
{
    return nextLine(text);
}

// "thermal_zone3" with prefix "thermal_zone", "card0" with prefix "card": the prefix, then only digits.
inline bool isNumbered(std::string_view name, std::string_view prefix)
{
    return name.size() > prefix.size() && name.starts_with(prefix) &&
           std::ranges::all_of(name.substr(prefix.size()), isDigit);
}

// The value of KEY=value in a uevent file's text; empty when the key is absent.
inline std::string_view ueventValue(std::string_view text, std::string_view key)
{
    while (!text.empty()) {
        const std::string_view line = nextLine(text);
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// A device's power/runtime_status value in which touching the device could wake it or wait for it.
inline bool isRuntimeAsleep(std::string_view status)
{
    return status == "suspended" || status == "suspending" || status == "resuming";
}

inline bool addChecked(std::uint64_t& sum, std::uint64_t value)
{
    return !__builtin_add_overflow(sum, value, &sum);
}

} // namespace corvane::platform
