// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane::platform {

// The DRM usage fields of one /proc/<pid>/fdinfo/<fd> file (the kernel's drm-usage-stats format). The views
// point into the parsed text.
struct DrmFdinfo
{
    std::string_view driver;
    std::string_view pdev; // PCI address of the GPU, "0000:03:00.0"
    std::optional<std::uint64_t> clientId;
    std::optional<std::uint64_t> engineGfxNs;    // amdgpu
    std::optional<std::uint64_t> engineRenderNs; // i915, and xe where it reports time
    std::optional<std::uint64_t> capacityGfx;    // engines of that class counted together; 1 when absent
    std::optional<std::uint64_t> capacityRender;
    std::optional<std::uint64_t> cyclesRcs;      // xe: busy GPU cycles of the render engine class
    std::optional<std::uint64_t> totalCyclesRcs; // xe: GPU timestamp cycles over the same span
};

// Fields that are missing or malformed stay empty; the rest of the file still counts.
DrmFdinfo parseDrmFdinfo(std::string_view text);

} // namespace corvane::platform
