#include "app/AppDelegate.h"

#include "app/PopupWindow.h"
#include "desktop/XdgAutostart.h"
#include "settings/SettingsStore.h"
#include "support/ManualTimers.h"
#include "support/MonitorHarness.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QRegularExpression>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace corvane {
namespace {

class FakeStatusItem final : public StatusItem
{
public:
    std::vector<std::vector<QImage>> images;
    std::vector<PanelLabel> labels;
    QString toolTip;
    QStringList entryTitles;
    PanelRendering host = PanelRendering::image;
    std::optional<int> iconSize;

    void setLabel(const PanelLabel& label) override
    {
        images.push_back(label.images);
        labels.push_back(label);
        toolTip = label.toolTip;
    }
    [[nodiscard]] PanelRendering hostRendering() const override { return host; }
    [[nodiscard]] std::optional<int> hostIconSize() const override { return iconSize; }
    void panelChanged(PanelRendering rendering)
    {
        host = rendering;
        emit hostRenderingChanged();
    }
    void setEntryTitles(const QStringList& titles) override { entryTitles = titles; }
    void click() { emit activated(QPoint(600, 15)); }
};

class FakeStatusBar final : public StatusBar
{
public:
    FakeStatusItem* last = nullptr;
    int created = 0;
    // What the settings held when each item was created.
    std::vector<std::optional<qint64>> preferredAtCreation;
    std::function<std::optional<qint64>()> preferredNow;

    std::unique_ptr<StatusItem> createStatusItem() override
    {
        ++created;
        if (preferredNow) {
            preferredAtCreation.push_back(preferredNow());
        }
        auto item = std::make_unique<FakeStatusItem>();
        last = item.get();
        return item;
    }
};

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

struct Running
{
    test::ScopedEnv language{"LANGUAGE", nullptr};
    test::ScopedEnv messages{"LC_ALL", "en_US.UTF-8"};
    test::TempTree tree;
    SettingsStore settings{QString::fromStdString((tree.root() / "corvane.conf").string())};
    test::MonitorHarness h;
    FakeStatusBar bar;
    XdgAutostart loginItems{QString::fromStdString(tree.root().string()), QStringLiteral("/usr/bin/corvane")};
    test::ManualTimers timers{h.clock};
    PlacementTriggers triggers;
    std::unique_ptr<AppDelegate> delegate;
    std::vector<std::string> steps;

    void launch()
    {
        h.sources.memory = MemoryStats{16ull << 30, 8ull << 30, 6ull << 30, 1ull << 30, 1ull << 30, 0};
        h.sources.cpu = CPUTicks{0, 0};
        h.sources.cores = std::vector<CPUTicks>(2, CPUTicks{0, 0});
        h.cycle();
        delegate =
            std::make_unique<AppDelegate>(h.monitor, settings, bar, loginItems,
                                          AppDelegate::Placement{h.clock, [this] { return timers.make(); }, triggers});
        delegate->setTrace([this](const char* step) { steps.emplace_back(step); });
        delegate->applicationDidFinishLaunching();
    }
    FakeStatusItem& item() { return *bar.last; }
};

TEST(AppDelegate, LaunchShowsTheLabelAndTitlesTheEntries)
{
    Running r;
    r.launch();
    ASSERT_EQ(r.bar.created, 1);
    ASSERT_FALSE(r.item().images.empty());
    const QImage& label = r.item().images.back().back();
    EXPECT_EQ(label.height() / label.devicePixelRatio(), 18) << "medium by default";
    EXPECT_GT(label.width(), 4 * label.height());
    EXPECT_EQ(r.item().entryTitles, (QStringList{"Settings\u2026", "Quit"}));
    EXPECT_TRUE(r.item().toolTip.contains("CPU"));
    EXPECT_EQ(r.delegate->popup()->settingsRow()->text(), "Settings\u2026");
}

TEST(AppDelegate, ThePanelsMenuEntriesDoWhatThePopupsRowsDo)
{
    Running r;
    r.launch();
    int quits = 0;
    QObject::connect(r.delegate.get(), &AppDelegate::quitRequested, [&] { ++quits; });
    r.steps.clear();
    emit r.item().entryTriggered(0);
    EXPECT_EQ(r.steps, std::vector<std::string>{"openSettings"});
    EXPECT_EQ(quits, 0);
    emit r.item().entryTriggered(1);
    EXPECT_EQ(quits, 1);
    emit r.item().entryTriggered(7); // an entry this program never offered
    EXPECT_EQ(quits, 1);
}

TEST(AppDelegate, SettingsChangesRetitleAndRedrawInOrder)
{
    Running r;
    r.launch();
    settle();
    r.steps.clear();
    const auto drawnBefore = r.item().images.size();

    r.settings.setString(appLanguageKey, "de");
    EXPECT_TRUE(r.steps.empty()) << "handled on a later turn of the loop";
    settle();
    EXPECT_EQ(r.steps, (std::vector<std::string>{"handleDefaultsChange", "refreshStatusImage", "updateMenuTitles",
                                                 "checkPlacementSetting"}));
    EXPECT_EQ(r.item().entryTitles, (QStringList{"Einstellungen\u2026", "Beenden"}));
    EXPECT_EQ(r.item().images.size(), drawnBefore + 1);

    // A new size redraws although no reading changed.
    r.settings.setString(menuBarSizeKey, "large");
    settle();
    EXPECT_EQ(r.item().images.back().back().height() / r.item().images.back().back().devicePixelRatio(), 21);
}

TEST(AppDelegate, OneRedrawPerArmedChange)
{
    Running r;
    r.launch();
    settle();
    const auto redraws = [&] { return std::count(r.steps.begin(), r.steps.end(), "refreshStatusImage"); };
    r.steps.clear();

    // A cycle that changes every shown figure: one redraw, not one per figure.
    r.h.sources.cpu = CPUTicks{500, 1000};
    r.h.sources.gpu = {0.4, std::nullopt, std::nullopt};
    r.h.sources.thermal = ThermalState::fair;
    r.h.sources.memory->active += 1ull << 30;
    r.h.cycle();
    settle();
    EXPECT_EQ(redraws(), 1);

    // Redraws made meanwhile move the generation on: the older armed callback then does nothing.
    r.steps.clear();
    r.delegate->refreshStatusImage();
    r.delegate->refreshStatusImage();
    r.h.sources.cpu = CPUTicks{600, 2000};
    r.h.cycle();
    settle();
    EXPECT_EQ(redraws(), 3) << "two by hand, then one for the change";

    // A reading that leaves the label's texts as they are draws nothing new: 20.0 % and 20.4 % are both "20%".
    const auto drawn = r.item().images.size();
    r.h.sources.cpu = CPUTicks{600 + 200, 2000 + 1000};
    r.h.cycle();
    settle();
    r.h.sources.cpu = CPUTicks{800 + 204, 3000 + 1000};
    r.h.cycle();
    settle();
    EXPECT_EQ(r.item().images.size(), drawn + 1) << "drawn for 20%, not again for 20.4%";
}

TEST(AppDelegate, ShowsWhatThePanelDrawsUnlessTheSettingsSayOtherwise)
{
    Running r;
    r.launch();
    settle();
    ASSERT_EQ(r.item().labels.back().rendering, PanelRendering::image);

    // The panel behind the item changes (GNOME Shell took over): the label follows at once, as text beside
    // the meter.
    r.item().panelChanged(PanelRendering::text);
    settle();
    const PanelLabel& text = r.item().labels.back();
    ASSERT_EQ(text.rendering, PanelRendering::text);
    EXPECT_TRUE(text.text.startsWith("In use 7.00GB\u2009/\u200916GB")) << text.text.toStdString();
    EXPECT_FALSE(text.guide.isEmpty());
    ASSERT_FALSE(text.images.empty());
    EXPECT_EQ(text.images.front().width(), text.images.front().height()) << "a square meter";
    EXPECT_EQ(text.toolTip, r.item().labels.front().toolTip) << "the same whole label in the tooltip";

    // The setting overrides the panel; an unknown value means "auto".
    const std::pair<const char*, PanelRendering> settings[] = {
        {"meter", PanelRendering::meter}, {"image", PanelRendering::image}, {"text", PanelRendering::text},
        {"Meter", PanelRendering::text},  {"auto", PanelRendering::text},
    };
    r.settings.setString(panelItemStyleKey, "image");
    settle();
    for (const auto& [value, expected] : settings) {
        r.settings.setString(panelItemStyleKey, value);
        settle();
        EXPECT_EQ(r.item().labels.back().rendering, expected) << value;
    }
    r.item().panelChanged(PanelRendering::meter);
    settle();
    EXPECT_EQ(r.item().labels.back().rendering, PanelRendering::meter);
    EXPECT_TRUE(r.item().labels.back().text.isEmpty());
}

TEST(AppDelegate, AMeterIsRedrawnOnlyWhenABarMovesAPixel)
{
    Running r;
    r.launch();
    r.item().panelChanged(PanelRendering::meter);
    settle();
    const auto shown = r.item().labels.size();
    // 0.2 % of CPU moves no bar by a pixel, even at 64 px: nothing is sent.
    r.h.sources.cpu = CPUTicks{200, 1000};
    r.h.cycle();
    settle();
    ASSERT_EQ(r.item().labels.size(), shown + 1) << "20%";
    r.h.sources.cpu = CPUTicks{200 + 202, 1000 + 1000};
    r.h.cycle();
    settle();
    EXPECT_EQ(r.item().labels.size(), shown + 1) << "20.2%: the same pixels, and the same tooltip";
    // A hotter machine: the thermal bar moves and changes colour.
    r.h.sources.thermal = ThermalState::critical;
    r.h.cycle();
    settle();
    ASSERT_EQ(r.item().labels.size(), shown + 2);
    EXPECT_NE(r.item().labels.back().images.back(), r.item().labels[shown].images.back());

    // A panel that draws the meter at 16 px (GNOME's top bar): 21 % to 22 % moves no bar there, so only the
    // tooltip is new; at 64 px it does.
    const auto meterAfter = [&](std::uint64_t busy, std::uint64_t total) {
        r.h.sources.cpu = CPUTicks{busy, total};
        r.h.cycle();
        settle();
        return r.item().labels.back().images.back().cacheKey();
    };
    r.item().iconSize = 16;
    const qint64 at21 = meterAfter(402 + 210, 2000 + 1000);
    EXPECT_EQ(meterAfter(612 + 220, 3000 + 1000), at21);
    r.item().iconSize.reset();
    const qint64 at20Large = meterAfter(832 + 200, 4000 + 1000);
    EXPECT_NE(meterAfter(1032 + 220, 5000 + 1000), at20Large);
}

TEST(AppDelegate, AutosaveNamesOnCreation)
{
    // First launch, left end: a fresh name, the legacy keys gone, 10000 stored before the item exists.
    Running r;
    r.settings.setInteger("NSStatusItem Preferred Position LanterlyStatusItem", 42);
    r.settings.setString("NSStatusItem Visible LanterlyStatusItem", "1");
    r.bar.preferredNow = [&] {
        const auto name = r.settings.string("statusItemAutosaveName");
        return name ? r.settings.integer("NSStatusItem Preferred Position " + *name) : std::nullopt;
    };
    r.launch();
    const QString name = r.delegate->currentAutosaveName();
    EXPECT_TRUE(QRegularExpression("^CorvaneStatusItem-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    EXPECT_EQ(r.bar.preferredAtCreation, (std::vector<std::optional<qint64>>{10000}));
    EXPECT_FALSE(r.settings.integer("NSStatusItem Preferred Position LanterlyStatusItem"));
    EXPECT_FALSE(r.settings.string("NSStatusItem Visible LanterlyStatusItem"));
    EXPECT_EQ(r.delegate->placedPosition(), MenuBarPosition::left);

    // Created again: another name, and the old one's keys removed, so names don't pile up.
    r.delegate->createStatusItem();
    EXPECT_NE(r.delegate->currentAutosaveName(), name);
    EXPECT_FALSE(r.settings.integer("NSStatusItem Preferred Position " + name));

    // Where the panel puts it: the stored (here the legacy) name is kept and no position is written.
    Running custom;
    custom.settings.setString(menuBarPositionKey, "custom");
    custom.launch();
    EXPECT_EQ(custom.delegate->currentAutosaveName(), "LanterlyStatusItem");
    EXPECT_FALSE(custom.settings.string("statusItemAutosaveName"));
    EXPECT_FALSE(custom.settings.integer("NSStatusItem Preferred Position LanterlyStatusItem"));
    EXPECT_EQ(custom.delegate->placedPosition(), MenuBarPosition::custom);
}

TEST(AppDelegate, PopupVisibleExactlyWhileShown)
{
    Running r;
    r.launch();
    EXPECT_FALSE(r.h.monitor.isPopupVisible());
    r.item().click();
    EXPECT_TRUE(r.delegate->popup()->isVisible());
    EXPECT_TRUE(r.h.monitor.isPopupVisible());
    EXPECT_EQ(r.delegate->popup()->width(), 320);
    r.item().click(); // clicking the item again closes it
    EXPECT_FALSE(r.delegate->popup()->isVisible());
    EXPECT_FALSE(r.h.monitor.isPopupVisible());
    settle();
    EXPECT_NE(std::find(r.steps.begin(), r.steps.end(), "repositionIfNeeded"), r.steps.end())
        << "the deferred placement check after closing";

    bool quit = false;
    QObject::connect(r.delegate.get(), &AppDelegate::quitRequested, [&] { quit = true; });
    r.item().click();
    emit r.delegate->popup()->quitRow()->triggered();
    EXPECT_TRUE(quit);
    EXPECT_FALSE(r.delegate->popup()->isVisible());
}

// Placement upkeep. Time moves only by hand: `after(s)` advances the clock (wall and monotonic together) and
// runs every delegate timer that comes due, in order.
struct Placing : Running
{
    Placing()
    {
        launch();
        settle();
    }
    void after(double seconds)
    {
        timers.advanceBy(seconds);
        settle();
    }
    // The times (monotonic seconds since trackCreations) at which items were created.
    std::vector<double> creations;
    double start = 0;
    [[nodiscard]] double seconds() const { return std::chrono::duration<double>(h.clock.monotonicNow()).count(); }
    void trackCreations()
    {
        start = seconds();
        bar.preferredNow = [this] {
            creations.push_back(std::round((seconds() - start) * 1000) / 1000);
            return std::nullopt;
        };
    }
    void release(QPoint at, bool super) { emit triggers.leftButtonReleased(at, super); }
    // Inside the band of the offscreen platform's screen, at its top.
    static constexpr QPoint inBand{300, 5};
};

TEST(AppDelegatePlacement, ATriggerSoonAfterThePlacementWaitsUntilThreeSecondsHavePassed)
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
        EXPECT_EQ(p.bar.created, 1) << c.trigger << ": not before 3 s";
        p.after(0.2);
        EXPECT_EQ(p.bar.created, 2) << c.trigger;
        EXPECT_EQ(p.creations, std::vector<double>{3.1}) << c.trigger << ": removed at 3 s, back 0.1 s later";
        EXPECT_FALSE(p.delegate->needsReposition());
        p.after(10);
        EXPECT_EQ(p.bar.created, 2) << c.trigger << ": once";
    }
}

TEST(AppDelegatePlacement, EachTriggerAfterItsOwnDelay)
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

TEST(AppDelegatePlacement, TwoTriggersCloseTogetherGiveTwoRecreationsThreeSecondsApart)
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

TEST(AppDelegatePlacement, ABurstOfItemsGivesOneRecreationThenAtMostOneMore)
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

TEST(AppDelegatePlacement, WallClockJumpsNeitherDelayNorHastenAPlacement)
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
            p.h.clock.setWall(p.h.clock.wallNow() + by);
            emit p.triggers.otherItemRegistered();
            p.after(5);
            EXPECT_EQ(p.creations, std::vector<double>{3.1}) << name << ", just after a placement";
        }
        // Long after it: the trigger's own delay only.
        {
            Placing p;
            p.after(10);
            p.trackCreations();
            p.h.clock.setWall(p.h.clock.wallNow() + by);
            emit p.triggers.screensChanged();
            p.after(5);
            EXPECT_EQ(p.creations, std::vector<double>{1.1}) << name << ", long after a placement";
        }
    }
}

TEST(AppDelegatePlacement, NothingWhileThePopupIsOpenThenServedOnClose)
{
    Placing p;
    p.after(10);
    p.trackCreations();
    p.item().click();
    ASSERT_TRUE(p.h.monitor.isPopupVisible());
    emit p.triggers.otherItemRegistered();
    emit p.triggers.woke();
    p.after(30);
    EXPECT_TRUE(p.creations.empty()) << "never while the popup is open";
    EXPECT_TRUE(p.delegate->needsReposition());
    p.item().click(); // closes it
    settle();
    p.after(0.2);
    EXPECT_EQ(p.creations, std::vector<double>{30.1});
}

TEST(AppDelegatePlacement, TheCustomModeLeavesTheItemWhereTheUserPutIt)
{
    Placing p;
    p.after(10);
    p.trackCreations();
    // left → custom: the item stays.
    p.settings.setString(menuBarPositionKey, "custom");
    p.after(1);
    EXPECT_EQ(p.delegate->placedPosition(), MenuBarPosition::custom);
    EXPECT_TRUE(p.creations.empty());
    // Triggers, Super-drags and moves change nothing.
    emit p.triggers.otherItemRegistered();
    emit p.triggers.woke();
    emit p.triggers.screensChanged();
    p.release(Placing::inBand, true);
    p.after(20);
    EXPECT_TRUE(p.creations.empty());
    // custom → left: re-created at once, without the 3 s spacing, even right after a placement.
    p.delegate->recreateStatusItem(); // (a placement just now)
    p.after(0.2);
    p.creations.clear();
    p.settings.setString(menuBarPositionKey, "left");
    settle();
    p.after(0.15);
    ASSERT_EQ(p.creations.size(), 1u);
    EXPECT_NEAR(p.creations[0], 21.3, 1e-9) << "0.2 s after the last placement, not 3 s";
}

TEST(AppDelegatePlacement, OnlySuperReleasesInAPanelBandCount)
{
    Placing p;
    p.after(10);
    p.trackCreations();
    p.release(Placing::inBand, false); // no Super
    p.release({300, 400}, true);       // Super, mid-screen
    p.release({-50, 5}, true);         // Super, off every screen
    p.after(5);
    EXPECT_TRUE(p.creations.empty());
}

TEST(AppDelegatePlacement, AnotherStoredPlaceInTheLeftModeMeansTheItemWasMoved)
{
    Placing p;
    p.after(10);
    p.trackCreations();
    p.settings.setInteger("NSStatusItem Preferred Position " + p.delegate->currentAutosaveName(), 10000);
    p.after(1);
    EXPECT_TRUE(p.creations.empty()) << "the left end itself";
    p.settings.setString("NSStatusItem Preferred Position " + p.delegate->currentAutosaveName(), "far");
    p.after(1);
    EXPECT_TRUE(p.creations.empty()) << "not a number: not moved";
    p.settings.setInteger("NSStatusItem Preferred Position " + p.delegate->currentAutosaveName(), 250);
    settle();
    p.after(0.2);
    EXPECT_EQ(p.creations.size(), 1u);
}

TEST(PopupWindow, StaysOnScreenWhateverThePoint)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize popup(320, 600);
    struct Case
    {
        QPoint anchor;
        QPoint expected;
    };
    const Case cases[] = {
        {{600, 15}, {440, 16}},      // a top panel: centred below the point
        {{600, 790}, {440, 190}},    // a bottom panel: above it
        {{5, 15}, {0, 16}},          // near the left edge
        {{1279, 15}, {960, 16}},     // near the right edge
        {{99999, -99999}, {960, 0}}, // absurd coordinates from a confused host
        {{-99999, 99999}, {0, 200}},
        // The extremes of int, which any peer can send in Activate(x, y): no overflow on the way.
        {{INT_MIN, INT_MAX}, {0, 200}},
        {{INT_MAX, INT_MIN}, {960, 0}},
        {{INT_MAX, INT_MAX}, {960, 200}},
        {{INT_MIN, INT_MIN}, {0, 0}},
    };
    for (const auto& c : cases) {
        const QPoint at = popupPosition(c.anchor, screen, popup);
        EXPECT_EQ(at, c.expected) << c.anchor.x() << ',' << c.anchor.y();
        EXPECT_TRUE(screen.contains(QRect(at, popup))) << c.anchor.x() << ',' << c.anchor.y();
    }
    // Larger than the screen: pinned to its top-left corner.
    EXPECT_EQ(popupPosition({600, 15}, QRect(0, 30, 1280, 500), QSize(320, 900)), QPoint(440, 30));
    // A screen at the far end of the coordinate space, and a huge popup.
    // (QRect itself computes x + width in int, so the screen ends a pixel short of INT_MAX.)
    EXPECT_EQ(popupPosition({INT_MAX, INT_MAX}, QRect(INT_MAX - 1280, INT_MAX - 800, 1280, 800), popup),
              QPoint(INT_MAX - 320, INT_MAX - 600));
    EXPECT_EQ(popupPosition({INT_MIN, INT_MIN}, QRect(0, 0, 1280, 800), QSize(INT_MAX, INT_MAX)), QPoint(0, 0));
}

} // namespace
} // namespace corvane
