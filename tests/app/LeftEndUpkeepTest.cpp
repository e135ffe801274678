// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LeftEndUpkeep.h"

#include "support/ManualClock.h"
#include "support/ManualTimers.h"

#include <QApplication>
#include <cmath>
#include <gtest/gtest.h>

namespace corvane {
namespace {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// The upkeep with an item that does what it asks, placed once at the start. Time moves only by hand: `after(s)`
// advances the clock (wall and monotonic together) and runs every timer that comes due, in order.
struct Placing
{
    test::ManualClock clock;
    test::ManualTimers timers{clock};
    PlacementTriggers triggers;
    std::optional<int> iconSize;
    LeftEndUpkeep upkeep{clock, [this] { return timers.make(); }, triggers, [this] { return iconSize; }};
    MenuBarPosition setting = MenuBarPosition::left; // what the settings hold
    bool shown = false;
    int created = 0;
    // The times (monotonic seconds since trackCreations) at which items were created.
    std::vector<double> creations;
    double start = 0;

    Placing()
    {
        QObject::connect(&upkeep, &LeftEndUpkeep::removeItemRequested, [this] {
            EXPECT_TRUE(shown) << "only a shown item is taken off";
            shown = false;
        });
        QObject::connect(&upkeep, &LeftEndUpkeep::createItemRequested, [this] {
            EXPECT_FALSE(shown) << "created again only after it was taken off";
            place();
        });
        place();
        settle();
    }
    void place()
    {
        shown = true;
        ++created;
        creations.push_back(std::round((seconds() - start) * 1000) / 1000);
        upkeep.itemPlaced(setting);
    }
    void after(double seconds)
    {
        timers.advanceBy(seconds);
        settle();
    }
    [[nodiscard]] double seconds() const { return std::chrono::duration<double>(clock.monotonicNow()).count(); }
    void trackCreations()
    {
        start = seconds();
        creations.clear();
    }
    void release(QPoint at, bool super) { emit triggers.leftButtonReleased(at, super); }
    // The settings change to `position`, with the item's stored place at the left end or not.
    void changeSettings(MenuBarPosition position, bool movedAway = false)
    {
        setting = position;
        upkeep.settingsChanged(position, movedAway);
    }
    // Inside the band of the offscreen platform's screen, at its top.
    static constexpr QPoint inBand{300, 5};
};

TEST(LeftEndUpkeep, ATriggerSoonAfterThePlacementWaitsUntilThreeSecondsHavePassed)
{
    struct Case
    {
        const char* trigger;
        std::function<void(Placing&)> fire;
    };
    const Case cases[] = {
        {"another item, 1 s", [](Placing& p) { emit p.triggers.otherItemRegistered(); }},
        {"a Super release in the band, 0.5 s", [](Placing& p) { p.release(Placing::inBand, true); }},
    };
    for (const Case& c : cases) {
        Placing p;
        p.trackCreations();
        c.fire(p);
        p.after(2.95);
        EXPECT_EQ(p.created, 1) << c.trigger << ": not before 3 s";
        p.after(0.2);
        EXPECT_EQ(p.created, 2) << c.trigger;
        EXPECT_EQ(p.creations, std::vector<double>{3.1}) << c.trigger << ": removed at 3 s, back 0.1 s later";
        EXPECT_FALSE(p.upkeep.needsReposition());
        p.after(10);
        EXPECT_EQ(p.created, 2) << c.trigger << ": once";
    }
}

TEST(LeftEndUpkeep, EachTriggerAfterItsOwnDelay)
{
    struct Case
    {
        const char* trigger;
        std::function<void(Placing&)> fire;
        double delay;
    };
    const Case cases[] = {
        {"another item", [](Placing& p) { emit p.triggers.otherItemRegistered(); }, 1.0},
        {"waking", [](Placing& p) { emit p.triggers.woke(); }, 2.0},
        {"screens", [](Placing& p) { emit p.triggers.screensChanged(); }, 1.0},
        {"Super release", [](Placing& p) { p.release(Placing::inBand, true); }, 0.5},
    };
    for (const Case& c : cases) {
        Placing p;
        p.after(10); // long after the first placement
        p.trackCreations();
        c.fire(p);
        p.after(c.delay + 0.2);
        EXPECT_EQ(p.creations, std::vector<double>{c.delay + 0.1}) << c.trigger;
    }
}

TEST(LeftEndUpkeep, TwoTriggersCloseTogetherGiveTwoRecreationsThreeSecondsApart)
{
    Placing p;
    p.after(10);
    p.trackCreations();
    emit p.triggers.woke();           // serves at 2 s
    emit p.triggers.screensChanged(); // serves at 1 s
    p.after(20);
    ASSERT_EQ(p.creations.size(), 2u);
    EXPECT_DOUBLE_EQ(p.creations[0], 1.1);
    EXPECT_GE(p.creations[1] - p.creations[0], 3.0);
}

TEST(LeftEndUpkeep, ABurstOfItemsGivesOneRecreationThenAtMostOneMore)
{
    Placing p;
    p.after(10);
    p.trackCreations();
    for (int i = 0; i < 50; ++i) {
        emit p.triggers.otherItemRegistered();
        p.after(0.02);
    }
    p.after(60);
    ASSERT_GE(p.creations.size(), 1u);
    ASSERT_LE(p.creations.size(), 2u) << "never a loop";
    EXPECT_NEAR(p.creations[0], 1.1, 1e-9);
    if (p.creations.size() == 2) {
        EXPECT_GE(p.creations[1] - p.creations[0], 3.0);
    }
}

TEST(LeftEndUpkeep, WallClockJumpsNeitherDelayNorHastenAPlacement)
{
    const struct
    {
        const char* name;
        double by; // seconds
    } jumps[] = {{"back 1 day", -86400}, {"back 1 h", -3600}, {"forward 1 day", 86400}, {"forward 10 min", 600}};
    for (const auto& [name, by] : jumps) {
        // Right after a placement: a trigger still waits until 3 s have passed since it.
        {
            Placing p;
            p.trackCreations();
            p.clock.setWall(p.clock.wallNow() + by);
            emit p.triggers.otherItemRegistered();
            p.after(5);
            EXPECT_EQ(p.creations, std::vector<double>{3.1}) << name << ", just after a placement";
        }
        // Long after it: the trigger's own delay only.
        {
            Placing p;
            p.after(10);
            p.trackCreations();
            p.clock.setWall(p.clock.wallNow() + by);
            emit p.triggers.screensChanged();
            p.after(5);
            EXPECT_EQ(p.creations, std::vector<double>{1.1}) << name << ", long after a placement";
        }
    }
}

TEST(LeftEndUpkeep, NothingWhileThePopupIsOpenThenServedOnClose)
{
    Placing p;
    p.after(10);
    p.trackCreations();
    p.upkeep.setPopupOpen(true);
    emit p.triggers.otherItemRegistered();
    emit p.triggers.woke();
    p.changeSettings(MenuBarPosition::left, true); // and a move
    p.after(30);
    EXPECT_TRUE(p.creations.empty()) << "never while the popup is open";
    EXPECT_TRUE(p.upkeep.needsReposition());
    p.upkeep.setPopupOpen(false);
    settle();
    p.after(0.2);
    EXPECT_EQ(p.creations, std::vector<double>{30.1});
}

TEST(LeftEndUpkeep, TheCustomModeLeavesTheItemWhereTheUserPutIt)
{
    Placing p;
    p.after(10);
    p.trackCreations();
    // left → custom: the item stays.
    p.changeSettings(MenuBarPosition::custom);
    p.after(1);
    EXPECT_EQ(p.upkeep.placedPosition(), MenuBarPosition::custom);
    EXPECT_TRUE(p.creations.empty());
    // Triggers, Super-drags and moves change nothing.
    emit p.triggers.otherItemRegistered();
    emit p.triggers.woke();
    emit p.triggers.screensChanged();
    p.release(Placing::inBand, true);
    p.changeSettings(MenuBarPosition::custom, true);
    p.after(20);
    EXPECT_TRUE(p.creations.empty());
    // custom → left: re-created at once, without the 3 s spacing, even right after a placement.
    p.upkeep.recreate(); // (a placement just now)
    p.after(0.2);
    p.creations.clear();
    p.changeSettings(MenuBarPosition::left);
    settle();
    p.after(0.15);
    ASSERT_EQ(p.creations.size(), 1u);
    EXPECT_NEAR(p.creations[0], 21.3, 1e-9) << "0.2 s after the last placement, not 3 s";
    EXPECT_EQ(p.upkeep.placedPosition(), MenuBarPosition::left);
}

TEST(LeftEndUpkeep, AMoveInTheLeftModeRecreatesTheItem)
{
    Placing p;
    p.after(10);
    p.trackCreations();
    p.changeSettings(MenuBarPosition::left, false);
    p.after(1);
    EXPECT_TRUE(p.creations.empty()) << "still at the left end";
    p.changeSettings(MenuBarPosition::left, true);
    p.after(0.2);
    EXPECT_EQ(p.creations, std::vector<double>{1.1}) << "moved: off at once, back 0.1 s later";
}

TEST(LeftEndUpkeep, OnlySuperReleasesInAPanelBandCount)
{
    Placing p;
    p.after(10);
    p.trackCreations();
    p.release(Placing::inBand, false); // no Super
    p.release({300, 400}, true);       // Super, mid-screen
    p.release({-50, 5}, true);         // Super, off every screen
    p.release({300, 30}, true);        // Super, under the 24 px band
    p.after(5);
    EXPECT_TRUE(p.creations.empty());

    // A panel that draws the item's icon larger than the band: the band is that tall.
    p.iconSize = 40;
    p.release({300, 30}, true);
    p.after(0.7);
    EXPECT_EQ(p.creations.size(), 1u);
}

TEST(LeftEndUpkeep, NothingBeforeTheFirstPlacementNorTwiceDuringARecreation)
{
    test::ManualClock clock;
    test::ManualTimers timers{clock};
    PlacementTriggers triggers;
    LeftEndUpkeep upkeep{clock, [&] { return timers.make(); }, triggers};
    int removals = 0;
    int creations = 0;
    QObject::connect(&upkeep, &LeftEndUpkeep::removeItemRequested, [&] { ++removals; });
    QObject::connect(&upkeep, &LeftEndUpkeep::createItemRequested, [&] { ++creations; });
    emit triggers.otherItemRegistered();
    upkeep.recreate();
    timers.advanceBy(10.0);
    EXPECT_EQ(removals + creations, 0) << "no item yet";

    upkeep.itemPlaced(MenuBarPosition::left);
    upkeep.recreate();
    upkeep.recreate(); // while the first is under way
    timers.advanceBy(1.0);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(creations, 1);
}

} // namespace
} // namespace corvane
