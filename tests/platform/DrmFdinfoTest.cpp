// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/DrmFdinfo.h"

#include "platform/linux/TextFields.h"

#include <gtest/gtest.h>

namespace corvane::platform {
namespace {

TEST(DrmFdinfo, ReadsEachDriversBusyCounter)
{
    // Each driver reports a different busy counter: amdgpu the gfx engine in nanoseconds, i915 the
    // render engine, and xe busy and total cycles. Fields absent from the text stay unset.
    const auto amd = parseDrmFdinfo("pos:\t0\nflags:\t02100002\ndrm-driver:\tamdgpu\ndrm-client-id:\t12\n"
                                    "drm-pdev:\t0000:03:00.0\ndrm-memory-vram:\t163840 KiB\n"
                                    "drm-engine-gfx:\t5000000000 ns\ndrm-engine-compute:\t7 ns\n");
    EXPECT_EQ(amd.driver, "amdgpu");
    EXPECT_EQ(amd.pdev, "0000:03:00.0");
    EXPECT_EQ(amd.clientId, 12u);
    EXPECT_EQ(amd.engineGfxNs, 5000000000u);
    EXPECT_FALSE(amd.engineRenderNs);

    const auto intel = parseDrmFdinfo("drm-driver: i915\ndrm-pdev: 0000:00:02.0\ndrm-client-id: 3\n"
                                      "drm-engine-render: 16789 ns\ndrm-engine-capacity-video: 2\n");
    EXPECT_EQ(intel.engineRenderNs, 16789u);
    // A capacity line for the video engine does not fill the render capacity.
    EXPECT_FALSE(intel.capacityRender);
    EXPECT_EQ(intel.clientId, 3u);

    // xe counts GPU cycles against the GPU's timestamp instead of nanoseconds; no final newline.
    const auto xe = parseDrmFdinfo("drm-driver:\txe\ndrm-client-id:\t8\ndrm-pdev:\t0000:00:02.0\n"
                                   "drm-cycles-rcs:\t28257900\ndrm-total-cycles-rcs:\t7655183225");
    EXPECT_EQ(xe.cyclesRcs, 28257900u);
    EXPECT_EQ(xe.totalCyclesRcs, 7655183225u);
}

TEST(DrmFdinfo, MalformedFieldsAreLeftOut)
{
    // Each malformed value is dropped on its own: parsing still returns, with neither field set.
    // An empty text gives the same empty result.
    for (const char* text : {
             "drm-client-id:\t\ndrm-engine-gfx:\t\n",            // empty values
             "drm-client-id:\tx12\ndrm-engine-gfx:\t12x ns\n",   // not numbers
             "drm-client-id:\t12 34\ndrm-engine-gfx:\t12 us\n",  // trailing garbage, wrong unit
             "drm-client-id\t12\ndrm-engine-gfx 12 ns\n",        // no colon
             "drm-client-id:\t99999999999999999999\n",           // overflow
             "pos:\t0\nflags:\t0100002\nmnt_id:\t15\nino:\t7\n", // not a DRM file at all
             "",
         }) {
        const auto info = parseDrmFdinfo(text);
        EXPECT_FALSE(info.clientId) << text;
        EXPECT_FALSE(info.engineGfxNs) << text;
    }
}

// parseInteger accepts an optional minus sign, digits and at most one final newline, within the
// full int64 range. Anything else gives nullopt.
TEST(TextFields, ParseIntegerTakesOnlyAWholeValue)
{
    struct Case
    {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // One past INT64_MAX overflows to nullopt, and so do a leading space, an inner space and a
    // second newline.
    const Case cases[] = {
        {"42\n", 42},
        {"42", 42},
        {"0\n", 0},
        {"-5\n", -5},
        {"-9223372036854775808\n", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"-", std::nullopt},
        {"abc\n", std::nullopt},
        {"42abc\n", std::nullopt},
        {"42\n\n", std::nullopt},
        {" 42\n", std::nullopt},
        {"4 2\n", std::nullopt},
    };
    for (const auto& c : cases) {
        // The text is quoted in the failure message so that empty and whitespace cases can be told
        // apart.
        EXPECT_EQ(parseInteger(c.text), c.expected) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace corvane::platform
