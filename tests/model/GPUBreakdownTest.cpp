// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/GPUBreakdown.h"

#include <gtest/gtest.h>
#include <vector>

namespace corvane {
namespace {

TEST(GPUBreakdown, EachFigureIsTheLargestOverTheAccelerators)
{
    constexpr auto none = std::nullopt;
    // Each case lists per-accelerator reports in whole percent and the breakdown expected, in
    // fractions.
    struct Case
    {
        const char* what;
        std::vector<AcceleratorReport> reports;
        GPUBreakdown expected;
    };
    // Every figure is taken as a maximum on its own, so {80, 10} and {20, 90} combine to 0.8 and
    // 0.9. A figure stays absent only when no report has it, and -5 is lifted to 0.
    const Case cases[] = {
        {"no accelerator", {}, {}},
        {"two accelerators, 30 and 70", {{30, none, none}, {70, none, none}}, {0.7, none, none}},
        {"the larger one first", {{70, none, none}, {30, none, none}}, {0.7, none, none}},
        {"renderer only", {{none, 25, none}}, {none, 0.25, none}},
        {"0 is a present figure", {{0, 0, none}}, {0.0, 0.0, none}},
        {"a lone negative figure counts as 0", {{-5, none, none}}, {0.0, none, none}},
        {"an accelerator reporting nothing is skipped", {{}, {12, 34, none}, {}}, {0.12, 0.34, none}},
        {"figures from different accelerators", {{80, 10, none}, {20, 90, none}}, {0.8, 0.9, none}},
        {"tiler kept apart", {{none, none, 7}}, {none, none, 0.07}},
        {"not rounded beyond the percentage", {{100, 1, none}}, {1.0, 0.01, none}},
    };
    for (const auto& c : cases) {
        // Breakdowns compare exactly, so 70 must come out as the same double as the literal 0.7.
        EXPECT_EQ(combineAccelerators(c.reports), c.expected) << c.what;
    }
}

} // namespace
} // namespace corvane
