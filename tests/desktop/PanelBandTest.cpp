// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/PanelBand.h"

#include <gtest/gtest.h>
#include <vector>

namespace corvane {
namespace {

// The cases expect inclusive edges on every side. Screen one's band runs y 0 to 40 because 40 px
// are reserved. Screen two's band runs y 0 to 24, the thickness, because nothing is reserved
// there. So (1920, 40) counts on screen one's right edge even though screen two starts there, and
// (3200, 0) counts as screen two's right edge while (3201, 0) falls off both.
TEST(PanelBand, TheTopBandOfEachScreenWithInclusiveEdges)
{
    // Two screens side by side: the left one with a 40 px panel reserved at its top, the right one with none
    // (the band is then the thickness, 24).
    const QList<ScreenArea> screens{
        {QRect(0, 0, 1920, 1080), QRect(0, 40, 1920, 1040)},
        {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)},
    };
    struct Case
    {
        QPoint at;
        bool inside;
    };
    // Traced: (1921, 24) is inside because screen two reserves nothing, so its band is the
    // thickness 24 and y = 24 is still inside. (1921, 25) is one past it. (2500, 30) is outside
    // because 30 exceeds that band.
    const Case cases[] = {
        {{0, 0}, true},     {{960, 40}, true},   {{960, 41}, false}, {{1920, 40}, true},   {{1919, 20}, true},
        {{1921, 24}, true}, {{1921, 25}, false}, {{3200, 0}, true},  {{3201, 0}, false},   {{-1, 10}, false},
        {{500, -1}, false}, {{2500, 30}, false}, {{3200, 24}, true}, {{960, 1000}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isInPanelBand(c.at, screens, 24), c.inside) << c.at.x() << ',' << c.at.y();
    }
    // A panel thinner than the thickness: the thickness counts.
    EXPECT_TRUE(isInPanelBand({10, 24}, {{QRect(0, 0, 800, 600), QRect(0, 10, 800, 590)}}, 24));
    // The panel reserves only 10 px, so the band is widened to the thickness: y = 24 is the last
    // row inside and y = 25 the first outside.
    EXPECT_FALSE(isInPanelBand({10, 25}, {{QRect(0, 0, 800, 600), QRect(0, 10, 800, 590)}}, 24));
    // With no screens at all, no point lies in any band.
    EXPECT_FALSE(isInPanelBand({10, 5}, {}, 24));
}

// The band sits at whichever edge the available area leaves room at, and only there. A 40 px
// bottom panel gives y 1040 to 1080 inclusive and no top band. A 48 px left panel gives x 0 to 48
// over the full height, corners included.
TEST(PanelBand, WhatPanelsReserveAtAnyEdgeOfEachScreen)
{
    const QRect full(0, 0, 1920, 1080);
    // A 1280 by 1024 screen starting at x = 1920, so its bottom edge is y = 1024 and points below
    // that belong to neither screen.
    const QRect beside(1920, 0, 1280, 1024); // a second screen to the right, top-aligned
    struct Case
    {
        const char* what;
        QList<ScreenArea> screens;
        int thickness;
        // Each point is paired with whether isInPanelBand should report it inside some band.
        std::vector<std::pair<QPoint, bool>> points; // and whether each is in a band
    };
    // Worked numbers from the cases: 1080 − 10 reserved is thinner than 24, so the band becomes
    // 1056 to 1080. A 30 px bottom strip with an icon size of 40 becomes 1040 to 1080. With 30 px
    // at the left, x = 55 is outside, so a band already wider than the thickness is not widened
    // further.
    const Case cases[] = {
        {"a 40 px panel at the top",
         {{full, QRect(0, 40, 1920, 1040)}},
         24,
         {{{960, 0}, true}, {{960, 40}, true}, {{960, 41}, false}, {{960, 1079}, false}, {{0, 500}, false}}},
        {"a 40 px panel at the bottom",
         {{full, QRect(0, 0, 1920, 1040)}},
         24,
         {{{960, 1040}, true},
          {{960, 1079}, true},
          {{960, 1080}, true},
          {{0, 1060}, true},
          {{1920, 1060}, true},
          {{960, 1039}, false},
          {{960, 1081}, false},
          {{-1, 1060}, false},
          {{960, 0}, false}, // nothing at the top then
          {{960, 24}, false}}},
        {"a 48 px panel at the left",
         {{full, QRect(48, 0, 1872, 1080)}},
         24,
         {{{0, 500}, true},
          {{48, 500}, true},
          {{48, 0}, true},
          {{48, 1080}, true},
          {{49, 500}, false},
          {{-1, 500}, false},
          {{960, 0}, false}}},
        {"a 48 px panel at the right",
         {{full, QRect(0, 0, 1872, 1080)}},
         24,
         {{{1872, 500}, true},
          {{1919, 500}, true},
          {{1920, 500}, true},
          {{1871, 500}, false},
          {{1921, 500}, false},
          {{960, 0}, false}}},
        {"a top and a bottom panel",
         {{full, QRect(0, 28, 1920, 1012)}},
         24,
         {{{960, 28}, true}, {{960, 1040}, true}, {{960, 29}, false}, {{960, 1039}, false}, {{960, 500}, false}}},
        {"a panel at every edge",
         {{full, QRect(30, 20, 1850, 1020)}},
         24,
         {{{30, 500}, true},
          {{1880, 500}, true},
          {{960, 24}, true}, // a 20 px strip takes the thickness
          {{960, 1040}, true},
          {{55, 500}, false},
          {{1855, 500}, false},
          {{960, 25}, false},
          {{960, 1039}, false}}},
        {"a panel thinner than the thickness takes the thickness",
         {{full, QRect(0, 0, 1920, 1070)}},
         24,
         {{{960, 1056}, true}, {{960, 1055}, false}}},
        {"an icon size above 24 widens a reserved band",
         {{full, QRect(0, 0, 1920, 1050)}},
         40,
         {{{960, 1040}, true}, {{960, 1039}, false}, {{960, 0}, false}}},
        {"nothing reserved: the thickness at the top",
         {{full, full}},
         24,
         {{{960, 0}, true},
          {{960, 24}, true},
          {{1920, 24}, true},
          {{960, 25}, false},
          {{960, 1079}, false},
          {{0, 500}, false}}},
        {"nothing reserved, an icon size of 40", {{full, full}}, 40, {{{960, 40}, true}, {{960, 41}, false}}},
        {"two screens, a bottom panel on the left one only",
         {{full, QRect(0, 0, 1920, 1040)}, {beside, beside}},
         24,
         {{{960, 1060}, true},
          {{960, 10}, false},
          {{2500, 10}, true}, // the other screen's own top band
          {{2500, 25}, false},
          {{2500, 1010}, false},
          {{2500, 1060}, false}}}, // below the shorter screen: on none
        {"two screens, a left panel on the right one",
         {{full, full}, {beside, QRect(1968, 0, 1232, 1024)}},
         24,
         {{{1950, 500}, true},
          {{1968, 500}, true},
          {{1969, 500}, false},
          {{1920, 500}, true}, // the edge both screens share
          {{1919, 500}, false},
          {{960, 10}, true},
          {{2500, 10}, false}}},
        {"a screen below another, its panel at its own top",
         {{full, QRect(0, 0, 1920, 1040)}, {QRect(0, 1080, 1920, 1080), QRect(0, 1110, 1920, 1050)}},
         24,
         {{{960, 1100}, true}, {{960, 1110}, true}, {{960, 1111}, false}, {{960, 2159}, false}}},
        {"an empty available area counts as nothing reserved",
         {{full, QRect()}},
         24,
         {{{960, 24}, true}, {{960, 25}, false}, {{960, 1079}, false}}},
    };
    // Every point of every case is checked, and the message names the case and the point.
    for (const Case& c : cases) {
        for (const auto& [at, inside] : c.points) {
            EXPECT_EQ(isInPanelBand(at, c.screens, c.thickness), inside) << c.what << ": " << at.x() << ',' << at.y();
        }
    }
}

} // namespace
} // namespace corvane
