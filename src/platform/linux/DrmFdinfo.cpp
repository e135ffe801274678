// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrmFdinfo.h"

#include "TextFields.h"

namespace corvane::platform {

namespace {

// "123456789 ns" or "123456789": a counter, with the unit the key implies.
std::optional<std::uint64_t> counterValue(std::string_view value, std::string_view unit)
{
    auto number = takeUnsigned(value);
    skipBlanks(value);
    // Only blanks, and then nothing or exactly the key's unit, may follow the number; "5 us" under
    // an ns key leaves the field empty.
    if (!number || !(value.empty() || value == unit)) {
        return std::nullopt;
    }
    return number;
}

// Strips blanks at both ends; the result still points into the caller's text.
std::string_view trimmed(std::string_view value)
{
    skipBlanks(value);
    while (!value.empty() && isBlank(value.back())) {
        value.remove_suffix(1);
    }
    return value;
}

} // namespace

DrmFdinfo parseDrmFdinfo(std::string_view text)
{
    DrmFdinfo info;
    while (!text.empty()) {
        const std::string_view line = nextLine(text);
        // Only drm- keys are wanted; every other line of the file is skipped.
        if (!line.starts_with("drm-")) {
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        // The value starts right after the colon, leading blanks included, which trimmed and
        // counterValue handle.
        const std::string_view value = line.substr(colon + 1);
        // A key that appears twice keeps its last value, since each match overwrites the field.
        if (key == "drm-driver") {
            info.driver = trimmed(value);
        } else if (key == "drm-pdev") {
            info.pdev = trimmed(value);
        } else if (key == "drm-client-id") {
            // An empty unit means the value must be a bare number with nothing after it.
            info.clientId = counterValue(value, {});
        } else if (key == "drm-engine-gfx") {
            info.engineGfxNs = counterValue(value, "ns");
        } else if (key == "drm-engine-render") {
            info.engineRenderNs = counterValue(value, "ns");
        } else if (key == "drm-engine-capacity-gfx") {
            info.capacityGfx = counterValue(value, {});
        } else if (key == "drm-engine-capacity-render") {
            info.capacityRender = counterValue(value, {});
        } else if (key == "drm-cycles-rcs") {
            info.cyclesRcs = counterValue(value, {});
        } else if (key == "drm-total-cycles-rcs") {
            info.totalCyclesRcs = counterValue(value, {});
        }
    }
    return info;
}

} // namespace corvane::platform
