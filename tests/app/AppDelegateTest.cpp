// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppDelegate.h"

#include "app/PanelLabelRenderer.h"
#include "app/PopupWindow.h"
#include "app/SettingsWindow.h"
#include "desktop/ApplicationInterface.h"
#include "desktop/XdgAutostart.h"
#include "settings/Preferences.h"
#include "settings/SettingsStore.h"
#include "settings/StatusItemPlace.h"
#include "support/ManualTimers.h"
#include "support/MonitorHarness.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

namespace corvane {
namespace {

// Keeps every label it is sent, so a test counts redraws by the size of `labels` or `images`;
// `host`, `program` and `iconSize` are what the delegate reads back about the panel.
class FakeStatusItem final : public StatusItem
{
public:
    std::vector<std::vector<QImage>> images;
    std::vector<PanelLabel> labels;
    QString toolTip;
    QStringList entryTitles;
    PanelRendering host = PanelRendering::image;
    QString program;
    std::optional<int> iconSize;

    void setLabel(const PanelLabel& label) override
    {
        images.push_back(label.images);
        labels.push_back(label);
        toolTip = label.toolTip;
    }
    [[nodiscard]] PanelRendering hostRendering() const override { return host; }
    [[nodiscard]] std::optional<int> hostIconSize() const override { return iconSize; }
    [[nodiscard]] QString hostProgram() const override { return program; }
    // Sets the rendering first and then emits, as a panel switch would, so a handler reading
    // `hostRendering()` sees the new value.
    void panelChanged(PanelRendering rendering)
    {
        host = rendering;
        emit hostRenderingChanged();
    }
    void setEntryTitles(const QStringList& titles) override { entryTitles = titles; }
    // The position is arbitrary; the tests only use the click to toggle the popup.
    void click() { emit activated(QPoint(600, 15)); }
};

// Counts item creations; when `preferredNow` is set, it is called at each creation, so a test can
// see what the settings held before the item existed.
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

// Runs several rounds, so events posted while other events are handled also run; the delegate
// handles settings changes on a later turn of the loop.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// Members are built in declaration order: `tree` comes before the store whose file lies in it, and
// `h` before the timers that use its clock. `delegate` is destroyed before everything it was
// given.
struct Running
{
    // `LANGUAGE` is unset and `LC_ALL` is English, so the English titles the tests expect are
    // used.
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
        // Readings are set and cycled once before the delegate exists, so the first label already
        // has figures to show.
        h.sources.memory = MemoryStats{16ull << 30, 8ull << 30, 6ull << 30, 1ull << 30, 1ull << 30, 0};
        h.sources.cpu = CPUTicks{0, 0};
        h.sources.cores = std::vector<CPUTicks>(2, CPUTicks{0, 0});
        h.cycle();
        delegate =
            std::make_unique<AppDelegate>(h.monitor, settings, bar, loginItems,
                                          AppDelegate::Placement{h.clock, [this] { return timers.make(); }, triggers});
        // Records each step name, so tests can compare which steps ran and in what order.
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
    // Dividing by the device pixel ratio gives the height in logical pixels, whatever the screen's
    // scale.
    EXPECT_EQ(label.height() / label.devicePixelRatio(), 18) << "medium by default";
    EXPECT_GT(label.width(), 4 * label.height());
    EXPECT_EQ(r.item().entryTitles, (QStringList{"Settings\u2026", "Quit"}));
    EXPECT_TRUE(r.item().toolTip.contains("CPU"));
    // The popup is made at its first opening, with the same titles on its rows.
    EXPECT_EQ(r.delegate->popup(), nullptr);
    r.item().click();
    ASSERT_NE(r.delegate->popup(), nullptr);
    EXPECT_TRUE(r.delegate->popup()->isVisible());
    EXPECT_EQ(r.delegate->popup()->settingsRow()->text(), "Settings\u2026");
    EXPECT_EQ(r.delegate->popup()->quitRow()->text(), "Quit");
}

TEST(AppDelegate, ThePanelsMenuEntriesDoWhatThePopupsRowsDo)
{
    Running r;
    r.launch();
    int quits = 0;
    QObject::connect(r.delegate.get(), &AppDelegate::quitRequested, [&] { ++quits; });
    r.steps.clear();
    // Entry 0 opens the settings, entry 1 quits, and any other index is ignored.
    emit r.item().entryTriggered(0);
    EXPECT_EQ(r.steps, std::vector<std::string>{"openSettings"});
    EXPECT_EQ(quits, 0);
    emit r.item().entryTriggered(1);
    EXPECT_EQ(quits, 1);
    emit r.item().entryTriggered(7); // an entry this program never offered
    EXPECT_EQ(quits, 1);
}

TEST(AppDelegate, DrawsTheItemsMenuWhereThePanelDrawsNone)
{
    // The XApp applets ask the program for the menu: the same entries as the panels' menus, doing the same.
    Running r;
    r.launch();
    int quits = 0;
    QObject::connect(r.delegate.get(), &AppDelegate::quitRequested, [&] { ++quits; });
    r.steps.clear();
    // The trace shows the delegate drew the menu itself; the menu is then found as the visible
    // `QMenu` among the top-level widgets.
    emit r.item().menuRequested(QPoint(600, 860));
    ASSERT_EQ(r.steps, std::vector<std::string>{"showItemMenu"});
    QMenu* menu = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<QMenu*>(widget); found && found->isVisible()) {
            menu = found;
        }
    }
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (const QAction* action : menu->actions()) {
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    // A title row and a separator come first, so action 3 is the second entry, Quit.
    EXPECT_EQ(titles, (QStringList{"Corvane", "-", r.item().entryTitles.at(0), r.item().entryTitles.at(1)}));
    menu->actions().at(3)->trigger();
    EXPECT_EQ(quits, 1);
    // Closed, so the menu does not stay open into the next test.
    menu->close();
}

TEST(AppDelegate, SettingsChangesRetitleAndRedrawInOrder)
{
    Running r;
    r.launch();
    settle();
    r.steps.clear();
    const auto drawnBefore = r.item().images.size();

    r.settings.setString(setting::appLanguage.key, "de");
    EXPECT_TRUE(r.steps.empty()) << "handled on a later turn of the loop";
    settle();
    EXPECT_EQ(r.steps, (std::vector<std::string>{"handleDefaultsChange", "refreshStatusImage", "updateMenuTitles",
                                                 "checkPlacementSetting"}));
    EXPECT_EQ(r.item().entryTitles, (QStringList{"Einstellungen\u2026", "Beenden"}));
    // Exactly one new image for the language change.
    EXPECT_EQ(r.item().images.size(), drawnBefore + 1);
    // A popup first made after the change is in the new language too.
    r.item().click();
    ASSERT_NE(r.delegate->popup(), nullptr);
    EXPECT_EQ(r.delegate->popup()->settingsRow()->text(), "Einstellungen\u2026");
    EXPECT_EQ(r.delegate->popup()->quitRow()->text(), "Beenden");
    // The second click closes the popup again.
    r.item().click();

    // A new size redraws although no reading changed.
    r.settings.setString(setting::menuBarSize.key, "large");
    settle();
    // A large label is 21 logical pixels high, against 18 at medium.
    EXPECT_EQ(r.item().images.back().back().height() / r.item().images.back().back().devicePixelRatio(), 21);
}

TEST(AppDelegate, OneRedrawPerArmedChange)
{
    Running r;
    r.launch();
    settle();
    // Counts redraws by the trace's "refreshStatusImage" steps.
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
    // Each redraw made by hand moves the generation on, so the callback armed for the next change
    // is the only one that draws: 2 + 1.
    r.delegate->refreshStatusImage();
    r.delegate->refreshStatusImage();
    r.h.sources.cpu = CPUTicks{600, 2000};
    r.h.cycle();
    settle();
    EXPECT_EQ(redraws(), 3) << "two by hand, then one for the change";

    // A reading that leaves the label's texts as they are draws nothing new: 20.0 % and 20.4 % are both "20%".
    const auto drawn = r.item().images.size();
    // Against {600, 2000}, the new ticks are 200 busy out of 1000, which is 20.0 %; the next cycle
    // adds 204 out of 1000, which is 20.4 %.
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
    // No settings change is involved: the panel's own switch is enough for a new label.
    settle();
    const PanelLabel& text = r.item().labels.back();
    ASSERT_EQ(text.rendering, PanelRendering::text);
    // The figures are separated from the slash by thin spaces (U+2009).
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
    // The setting is first moved off the panel's text rendering, so that the first case is a real
    // change.
    r.settings.setString(setting::panelItemStyle.key, "image");
    settle();
    // Values are matched case-sensitively: "Meter" is unknown and, like "auto", follows the panel,
    // which draws text here.
    for (const auto& [value, expected] : settings) {
        r.settings.setString(setting::panelItemStyle.key, value);
        settle();
        EXPECT_EQ(r.item().labels.back().rendering, expected) << value;
    }
    // The loop left the setting at "auto", so the panel's switch to meter is followed; a meter
    // label carries no text.
    r.item().panelChanged(PanelRendering::meter);
    settle();
    EXPECT_EQ(r.item().labels.back().rendering, PanelRendering::meter);
    EXPECT_TRUE(r.item().labels.back().text.isEmpty());
}

// The label image's colours: the panel's own where they are known, else an outline that reads on any bar, its
// lightness chosen by the desktop's preference.
TEST(LabelInk, KnownPanelColoursOrAnOutline)
{
    // The palette has alpha 200, while the KDE case expects the same colour fully opaque.
    const QColor palette(0x23, 0x26, 0x27, 200);
    const QColor opaquePalette(0x23, 0x26, 0x27);
    const struct
    {
        const char* desktop;
        const char* host;
        ColorScheme scheme;
        QColor color;
        std::optional<QColor> outline;
    } cases[] = {
        {"GNOME", "gnome-shell", ColorScheme::light, Qt::white, std::nullopt}, // the top bar is dark anyway
        {"ubuntu:GNOME", "gnome-shell", ColorScheme::noPreference, Qt::white, std::nullopt},
        {"Unity", "", ColorScheme::dark, Qt::white, std::nullopt},
        {"KDE", "plasmashell", ColorScheme::dark, opaquePalette, std::nullopt},
        {"sway", "waybar", ColorScheme::noPreference, Qt::white, QColor(Qt::black)},
        {"sway", "waybar", ColorScheme::dark, Qt::white, QColor(Qt::black)},
        {"sway", "waybar", ColorScheme::light, Qt::black, QColor(Qt::white)},
        {"Hyprland", "", ColorScheme::noPreference, Qt::white, QColor(Qt::black)},    // no host known yet
        {"GNOME", "waybar", ColorScheme::noPreference, Qt::white, QColor(Qt::black)}, // waybar's CSS rules
        {"KDE", "waybar", ColorScheme::light, Qt::black, QColor(Qt::white)},
        {"XFCE", "xfce4-panel", ColorScheme::noPreference, Qt::white, QColor(Qt::black)},
        {"", "", ColorScheme::light, Qt::black, QColor(Qt::white)},
    };
    for (const auto& c : cases) {
        const LabelInk ink = labelInk(c.desktop, c.host, c.scheme, palette);
        EXPECT_EQ(ink.color, c.color) << c.desktop << ' ' << c.host;
        EXPECT_EQ(ink.outline, c.outline) << c.desktop << ' ' << c.host;
    }
}

TEST(AppDelegate, OnWaybarTheLabelIsOutlinedAndFollowsTheColourScheme)
{
    // On sway with waybar as the host, the ink table gives white glyphs with a black outline.
    test::ScopedEnv desktop{"XDG_CURRENT_DESKTOP", "sway"};
    Running r;
    r.launch();
    r.item().program = "waybar";
    // Switching the rendering away and back makes the delegate draw again, now with the host
    // program known.
    r.item().panelChanged(PanelRendering::meter);
    r.item().panelChanged(PanelRendering::image);
    settle();
    // The label as drawn with these colours.
    const auto drawnIn = [&r](const QColor& color, const QColor& outline) {
        const QImage shown = r.item().labels.back().images.back();
        const MenuBarContent content =
            makeMenuBarContent(r.h.monitor, MenuBarSize::medium, interfaceLocale(r.settings));
        return shown ==
               renderStatusImage(content,
                                 {.scale = shown.devicePixelRatio(), .color = color, .font = {}, .outline = outline});
    };
    ASSERT_EQ(r.item().labels.back().rendering, PanelRendering::image);
    EXPECT_TRUE(drawnIn(Qt::white, Qt::black)) << "white glyphs with a black ring";
    const auto drawn = r.item().labels.size();
    r.delegate->setColorScheme(ColorScheme::light);
    settle();
    ASSERT_GT(r.item().labels.size(), drawn) << "a new preference redraws the label";
    EXPECT_TRUE(drawnIn(Qt::black, Qt::white)) << "black glyphs with a white ring";
    r.delegate->setColorScheme(ColorScheme::light);
    settle();
    // Only the one label sent for the first change: setting the same scheme again sends nothing.
    EXPECT_EQ(r.item().labels.size(), drawn + 1) << "the same preference again draws nothing new";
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
    // Compared with the first label sent after the meter switch.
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
    // After the thermal cycle at {402, 2000}, the ticks rise by 210 out of 1000 (21 %) and then by
    // 220 out of 1000 (22 %).
    const qint64 at21 = meterAfter(402 + 210, 2000 + 1000);
    EXPECT_EQ(meterAfter(612 + 220, 3000 + 1000), at21);
    r.item().iconSize.reset();
    // Back at the default size, 200 out of 1000 (20 %) and then 220 out of 1000 (22 %) give
    // different pictures.
    const qint64 at20Large = meterAfter(832 + 200, 4000 + 1000);
    EXPECT_NE(meterAfter(1032 + 220, 5000 + 1000), at20Large);
}

TEST(AppDelegate, TheTemperatureReachesTheToolTipWithoutRedrawingTheLabel)
{
    // The same rules are checked in each of the three renderings, each with a fresh `Running`.
    for (const PanelRendering rendering : {PanelRendering::image, PanelRendering::text, PanelRendering::meter}) {
        Running r;
        r.launch();
        r.item().panelChanged(rendering);
        settle();
        const auto sent = r.item().labels.size();
        const auto warmer = [&](std::int64_t milliCelsius) {
            // Values are in thousandths of a degree: 47000 is 47 °C, and 47400 still rounds to 47
            // °C.
            r.h.sources.hottest = HottestSensor{milliCelsius, "coretemp Package id 0"};
            r.h.cycle();
            settle();
        };
        warmer(47000);
        ASSERT_EQ(r.item().labels.size(), sent + 1);
        EXPECT_TRUE(r.item().toolTip.endsWith("Temperature Normal 47°C (coretemp Package id 0)"))
            << r.item().toolTip.toStdString();
        const QImage shown = r.item().labels.back().images.back();
        // The cache key is compared with the label sent before the warming, so the picture object
        // itself is reused, not merely redrawn alike.
        EXPECT_EQ(shown.cacheKey(), r.item().labels[sent - 1].images.back().cacheKey()) << "the same picture";

        warmer(47400);
        EXPECT_EQ(r.item().labels.size(), sent + 1) << "still 47°C: nothing to send";
        warmer(48000);
        ASSERT_EQ(r.item().labels.size(), sent + 2) << "48°C: a new tooltip";
        EXPECT_TRUE(r.item().toolTip.contains("48°C"));
        EXPECT_EQ(r.item().labels.back().images.back().cacheKey(), shown.cacheKey()) << "and still the same picture";
        // The label's text stays as it was; only the tooltip changed.
        EXPECT_EQ(r.item().labels.back().text, r.item().labels[sent].text);

        // The sensors go (a VM): the word and the thermal bar change, so the label is drawn anew.
        r.h.sources.thermal = std::nullopt;
        r.h.sources.hottest = std::nullopt;
        r.h.cycle();
        settle();
        ASSERT_EQ(r.item().labels.size(), sent + 3);
        // With no sensor, the tooltip ends in an en dash instead of a temperature.
        EXPECT_TRUE(r.item().toolTip.endsWith("Temperature \u2013")) << r.item().toolTip.toStdString();
        EXPECT_NE(r.item().labels.back().images.back().cacheKey(), shown.cacheKey());
    }
}

TEST(AppDelegate, TheSettingsWindowFollowsHowTheItemIsDrawn)
{
    Running r;
    r.launch();
    settle();
    r.delegate->openSettings();
    settle();
    // Reads which drawing the settings window's form shows, so each change can be checked while
    // the window is open.
    const auto drawing = [&] { return r.delegate->settingsWindow()->form()->labelDrawing(); };
    EXPECT_EQ(drawing(), LabelDrawing::image);
    r.item().panelChanged(PanelRendering::text);
    settle();
    EXPECT_EQ(drawing(), LabelDrawing::text) << "another panel took the item while the window is open";
    r.item().panelChanged(PanelRendering::meter);
    settle();
    EXPECT_EQ(drawing(), LabelDrawing::meter);
    // The item's style set in the file wins over the panel's, here too.
    r.settings.setString(setting::panelItemStyle.key, "image");
    settle();
    // The file's "image" wins over the panel's meter.
    EXPECT_EQ(drawing(), LabelDrawing::image);
    r.settings.setString(setting::panelItemStyle.key, "auto");
    settle();
    // Back to "auto", the form follows the panel's meter again.
    EXPECT_EQ(drawing(), LabelDrawing::meter);
    r.delegate->settingsWindow()->hide();
}

TEST(AppDelegate, AutosaveNamesOnCreation)
{
    // First launch, left end: a fresh name, the legacy keys gone, 10000 stored before the item exists.
    Running r;
    // Keys under the fixed legacy name are seeded before launch, as an older run would have left
    // them.
    r.settings.setInteger("NSStatusItem Preferred Position LanterlyStatusItem", 42);
    r.settings.setString("NSStatusItem Visible LanterlyStatusItem", "1");
    // Called at each creation: reads the stored name and that name's place, so the test sees what
    // the settings held at that moment.
    r.bar.preferredNow = [&] {
        const auto name = r.settings.string("statusItemAutosaveName");
        return name ? r.settings.integer("NSStatusItem Preferred Position " + *name) : std::nullopt;
    };
    r.launch();
    const QString name = statusItemName(r.settings);
    // The name is the prefix followed by an upper-case UUID in 8-4-4-4-12 groups.
    EXPECT_TRUE(QRegularExpression("^CorvaneStatusItem-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    // One creation, and it already saw 10000 as its place.
    EXPECT_EQ(r.bar.preferredAtCreation, (std::vector<std::optional<qint64>>{10000}));
    EXPECT_FALSE(r.settings.integer("NSStatusItem Preferred Position LanterlyStatusItem"));
    EXPECT_FALSE(r.settings.string("NSStatusItem Visible LanterlyStatusItem"));
    // The upkeep was told the position is the left end.
    EXPECT_EQ(r.delegate->leftEndUpkeep().placedPosition(), MenuBarPosition::left);

    // Created again: another name, and the old one's keys removed, so names don't pile up.
    r.delegate->createStatusItem();
    // The old name's place key goes with it.
    EXPECT_NE(statusItemName(r.settings), name);
    EXPECT_FALSE(r.settings.integer("NSStatusItem Preferred Position " + name));

    // Where the panel puts it: the stored (here the legacy) name is kept and no position is written.
    Running custom;
    custom.settings.setString(setting::menuBarPosition.key, "custom");
    custom.launch();
    EXPECT_EQ(statusItemName(custom.settings), "LanterlyStatusItem");
    // No name is stored, so `statusItemName` falls back to the default.
    EXPECT_FALSE(custom.settings.string("statusItemAutosaveName"));
    EXPECT_FALSE(custom.settings.integer("NSStatusItem Preferred Position LanterlyStatusItem"));
    EXPECT_EQ(custom.delegate->leftEndUpkeep().placedPosition(), MenuBarPosition::custom);
}

TEST(AppDelegate, PopupVisibleExactlyWhileShown)
{
    Running r;
    r.launch();
    EXPECT_FALSE(r.h.monitor.isPopupVisible());
    r.item().click();
    EXPECT_TRUE(r.delegate->popup()->isVisible());
    EXPECT_TRUE(r.h.monitor.isPopupVisible());
    // The upkeep hears of the open popup, so it holds back any re-creation of the item.
    EXPECT_TRUE(r.delegate->leftEndUpkeep().isPopupOpen()) << "no re-creation under the user's pointer";
    // The popup is 320 pixels wide.
    EXPECT_EQ(r.delegate->popup()->width(), 320);
    r.item().click(); // clicking the item again closes it
    EXPECT_FALSE(r.delegate->popup()->isVisible());
    EXPECT_FALSE(r.h.monitor.isPopupVisible());
    EXPECT_FALSE(r.delegate->leftEndUpkeep().isPopupOpen()) << "what waited for the popup is served now";

    // The panel showing the item's menu closes the popup too; with no popup, it does nothing.
    r.item().click();
    // The first emission closes the open popup; the second, with the popup already closed, changes
    // nothing.
    emit r.item().menuShown();
    EXPECT_FALSE(r.delegate->popup()->isVisible());
    emit r.item().menuShown();
    EXPECT_FALSE(r.delegate->popup()->isVisible());

    bool quit = false;
    QObject::connect(r.delegate.get(), &AppDelegate::quitRequested, [&] { quit = true; });
    r.item().click();
    // Quitting from the popup both requests the quit and hides the popup.
    emit r.delegate->popup()->quitRow()->triggered();
    EXPECT_TRUE(quit);
    EXPECT_FALSE(r.delegate->popup()->isVisible());
}

// A second start opens the popup whatever state it is in; unlike a click on the item, it never closes it.
TEST(AppDelegate, ASecondStartOpensThePopupAndKeepsItOpen)
{
    Running r;
    r.launch();
    // First with an empty launch context, then with one that carries values.
    r.delegate->openPopupForLaunch(LaunchContext{});
    PopupWindow* popup = r.delegate->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(r.h.monitor.isPopupVisible());
    EXPECT_TRUE(r.delegate->leftEndUpkeep().isPopupOpen());
    const QRect where = popup->geometry();
    r.delegate->openPopupForLaunch(LaunchContext{QStringLiteral("s-1"), QStringLiteral("t-1")});
    EXPECT_TRUE(popup->isVisible()) << "already open: it stays open";
    EXPECT_EQ(popup->geometry(), where) << "and where it was";
    // The trace records both calls, although the second changed nothing visible.
    EXPECT_EQ(std::count(r.steps.begin(), r.steps.end(), std::string("openPopupForLaunch")), 2);

    // Just closed by a click outside it (the click that started the launcher, say): it opens again.
    emit popup->closingByOutsideClick();
    // The signal comes before the close, so the delegate knows the close came from an outside
    // click when the next launch asks for the popup.
    popup->close();
    r.delegate->openPopupForLaunch(LaunchContext{});
    EXPECT_TRUE(popup->isVisible());
    r.item().click(); // the item still closes it
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(r.h.monitor.isPopupVisible());
}

TEST(AppDelegate, ThePopupsRowsTakeTheKeyboardInTurn)
{
    Running r;
    r.launch();
    r.item().click();
    PopupWindow* popup = r.delegate->popup();
    ASSERT_TRUE(popup->isVisible());
    MenuRow* settings = popup->settingsRow();
    MenuRow* quit = popup->quitRow();
    // Keys go to whichever widget has the focus now, as a real key press would.
    const auto press = [](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    };
    // Focus starts on the first row.
    settings->setFocus();
    // Down, Up, Tab and Backtab all move between the two rows, and nothing else in the popup takes the keyboard
    // (a scroll area that did would keep the arrows).
    const std::pair<Qt::Key, MenuRow*> steps[] = {
        {Qt::Key_Down, quit},    {Qt::Key_Down, settings}, {Qt::Key_Tab, quit}, {Qt::Key_Tab, settings},
        {Qt::Key_Backtab, quit}, {Qt::Key_Up, settings},   {Qt::Key_Up, quit},
    };
    for (const auto& [key, expected] : steps) {
        press(key);
        EXPECT_EQ(QApplication::focusWidget(), expected) << QKeySequence(key).toString().toStdString();
    }
    // From Quit, where the steps ended, Up moves to Settings; Return then triggers it.
    press(Qt::Key_Up);
    press(Qt::Key_Return); // on Settings…
    EXPECT_FALSE(popup->isVisible());
    ASSERT_NE(r.delegate->settingsWindow(), nullptr);
    // Closed, so the next click only reopens the popup.
    r.delegate->settingsWindow()->close();

    r.item().click();
    ASSERT_TRUE(popup->isVisible());
    // Escape sent to the popup closes it.
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
}

// The delegate hands the left-end upkeep what the settings say (LeftEndUpkeepTest has the upkeep's own rules).
TEST(AppDelegate, TheStoredPlaceAndPositionReachTheLeftEndUpkeep)
{
    Running r;
    r.launch();
    settle();
    // The count is taken after ten seconds of manual time, so only creations caused by the steps
    // below are counted.
    r.timers.advanceBy(10.0);
    const int created = r.bar.created;
    const auto placeKey = [&] { return "NSStatusItem Preferred Position " + statusItemName(r.settings); };
    // Settles before advancing the clock, so the changed settings are handled first, and settles
    // again, so work fired by the timers also runs.
    const auto after = [&](double seconds) {
        settle();
        r.timers.advanceBy(seconds);
        settle();
    };
    // 10000 is the left end itself, so nothing is re-created.
    r.settings.setInteger(placeKey(), 10000);
    after(1);
    EXPECT_EQ(r.bar.created, created) << "the left end itself";
    r.settings.setString(placeKey(), "far");
    after(1);
    EXPECT_EQ(r.bar.created, created) << "not a number: not moved";
    // 250 counts as a move, and the item is re-created within 0.2 s.
    r.settings.setInteger(placeKey(), 250);
    after(0.2);
    EXPECT_EQ(r.bar.created, created + 1) << "moved: re-created";

    // With "custom", the panel chooses the place, so later moves are left alone.
    r.settings.setString(setting::menuBarPosition.key, "custom");
    after(1);
    EXPECT_EQ(r.delegate->leftEndUpkeep().placedPosition(), MenuBarPosition::custom);
    r.settings.setInteger(placeKey(), 300);
    after(5);
    EXPECT_EQ(r.bar.created, created + 1) << "where the panel puts it, a move is the user's";
    // Going back to "left" re-creates the item within 0.2 s, without waiting for a move.
    r.settings.setString(setting::menuBarPosition.key, "left");
    after(0.2);
    EXPECT_EQ(r.bar.created, created + 2) << "back to the left end at once";
    EXPECT_EQ(r.delegate->leftEndUpkeep().placedPosition(), MenuBarPosition::left);
}

} // namespace
} // namespace corvane
