#include "desktop/PanelBand.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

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
    EXPECT_FALSE(isInPanelBand({10, 25}, {{QRect(0, 0, 800, 600), QRect(0, 10, 800, 590)}}, 24));
    EXPECT_FALSE(isInPanelBand({10, 5}, {}, 24));
}

} // namespace
} // namespace corvane
