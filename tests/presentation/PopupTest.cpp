// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/ContentView.h"
#include "presentation/CoreList.h"
#include "presentation/DetailTable.h"
#include "presentation/Formatting.h"
#include "presentation/MetricGraph.h"
#include "presentation/PopupRoot.h"
#include "presentation/TabularText.h"
#include "settings/Preferences.h"
#include "settings/SettingsStore.h"
#include "support/DigitSystems.h"
#include "support/MonitorHarness.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <gtest/gtest.h>
#include <set>

namespace corvane {
namespace {

// Bytes in a binary gigabyte; a total of 16 * GiB is expected to show as "16 GB" in the memory
// table.
constexpr std::uint64_t GiB = 1ull << 30;

// Popup is a fixture: members are built in declaration order, so the regional format is set, then
// the temporary tree exists, before the settings file inside it is opened and before the harness
// samples anything.
struct Popup
{
    // Pins the regional format to US English, so figures use Western digits unless a test sets
    // LC_ALL again.
    test::ScopedEnv numbers{"LC_ALL", "en_US.UTF-8"};
    test::TempTree tree;
    // The settings file sits under the temporary tree, so `tree` must be declared above
    // `settings`.
    SettingsStore settings{QString::fromStdString((tree.root() / "corvane.conf").string())};
    test::MonitorHarness h;

    // Two cycles, so that the loads are set: `cpu` of each core's ticks busy, 8 GiB of 16 in use.
    void sample(double cpu, std::size_t cores, std::optional<double> gpu,
                std::optional<ThermalState> thermal = ThermalState::nominal)
    {
        // A 16 GiB total whose figures the memory chart reads as 8 GiB in use, the 50% that
        // MemoryRowsInOrder expects.
        h.sources.memory = MemoryStats{16 * GiB, 4 * GiB, 6 * GiB, 4 * GiB, 1 * GiB, 1 * GiB};
        // The first cycle records an all-zero tick baseline; loads come from the difference
        // between it and the second cycle.
        h.sources.cpu = CPUTicks{0, 0};
        h.sources.cores = std::vector<CPUTicks>(cores, CPUTicks{0, 0});
        h.sources.gpu = {gpu, std::nullopt, std::nullopt};
        h.sources.thermal = thermal;
        h.cycle();
        // Busy ticks out of 1000, truncated: `cpu` 0.5 gives 500 of 1000, so every load reads 50%.
        const auto busy = static_cast<std::uint64_t>(cpu * 1000);
        h.sources.cpu = CPUTicks{busy, 1000};
        // Every core gets the same ticks, so each core's load equals the total's.
        h.sources.cores = std::vector<CPUTicks>(cores, CPUTicks{busy, 1000});
        h.cycle();
    }
};

// Collects each row's label, the first of its pair, in table order.
std::vector<QString> labels(const DetailTable& table)
{
    std::vector<QString> result;
    for (const auto& row : table.rows()) {
        result.push_back(row.first);
    }
    return result;
}

TEST(Popup, ThreeHundredTwentyWideInEveryLanguage)
{
    Popup p;
    // Full load, 64 cores, a GPU at 100% and the critical state, so every figure and word is near
    // its longest.
    p.sample(1.0, 64, 1.0, ThermalState::critical);
    for (const auto& choice : languageChoices) {
        // The language is set before each PopupRoot is built, so the popup starts in that
        // language.
        p.settings.setString(setting::appLanguage.key, choice.id);
        PopupRoot root(p.h.monitor, p.settings);
        root.show();
        root.layout()->activate();
        // After the layout is activated, the root is resized to its own size hint; the content
        // must then be exactly 320 wide and need no more.
        root.resize(root.sizeHint());
        EXPECT_EQ(root.content()->width(), 320) << choice.id;
        EXPECT_LE(root.content()->layout()->minimumSize().width(), 320) << choice.id << ": the content fits";
        EXPECT_EQ(root.content()->locale().identifier(), choice.id);
    }
}

TEST(Popup, MemoryRowsInOrder)
{
    Popup p;
    p.sample(0.5, 2, std::nullopt);
    p.settings.setString(setting::appLanguage.key, "ja");
    PopupRoot root(p.h.monitor, p.settings);
    root.show();
    const DetailTable& memory = *root.content()->memoryTable();
    // The Japanese labels, with "Wired" left as it is.
    EXPECT_EQ(labels(memory),
              (std::vector<QString>{"搭載メモリ", "使用中", "空き", "アクティブ", "Wired", "圧縮", "非アクティブ"}));
    EXPECT_EQ(memory.rows()[0].second, "16 GB");
    EXPECT_EQ(memory.rows()[1].second, "8 GB") << "in use = active + wired + compressed";
    // The GPU table's labels stay in English in Japanese.
    EXPECT_EQ(labels(*root.content()->gpuTable()), (std::vector<QString>{"Device", "Renderer", "Tiler"}));
    EXPECT_EQ(root.content()->gpuTable()->rows()[0].second, QString("\u2013")) << "no GPU reading";
    // The memory chart's header: 8 of 16 GiB.
    EXPECT_EQ(root.content()->charts()[0]->data().label, "50%");
}

TEST(Popup, HalfPercentsRoundTwoWays)
{
    // CPU loads come rounded to hundredths; a GPU figure of exactly 12.5 % shows both roundings.
    Popup p;
    // A GPU load of 0.125, exactly 12.5%, so the two roundings give different figures.
    p.sample(0.5, 2, 0.125);
    PopupRoot root(p.h.monitor, p.settings);
    root.show();
    ContentView& content = *root.content();
    EXPECT_EQ(content.charts()[2]->data().label, "12%") << "chart headers round half to even";
    EXPECT_EQ(content.gpuTable()->rows()[0].second, "13%") << "the tables round half away from zero";
    CoreList cores;
    cores.setUsage({0.125});
    EXPECT_EQ(cores.percentText(0), "13%") << "so does the core grid";
    // 0.125 and 0.1 are both below the 0.25 threshold, so the GPU chart takes the same colour as
    // for 0.1.
    EXPECT_EQ(levelColor(content.charts()[2]->data().current), levelColor(0.1));
}

TEST(Popup, ChartsFollowTheMonitor)
{
    Popup p;
    p.sample(0.3, 2, std::nullopt, ThermalState::serious);
    PopupRoot root(p.h.monitor, p.settings);
    root.show();
    const auto& charts = root.content()->charts();
    // charts()[2] is the GPU chart; without a reading its current value is empty and its header
    // shows the dash.
    EXPECT_FALSE(charts[2]->data().current) << "no GPU reading: gray";
    EXPECT_EQ(charts[2]->data().label, QString("\u2013"));
    // The serious state plots at 0.75, the red band of levelColor, and the thermal chart draws
    // steps, not the CPU chart's curve.
    EXPECT_EQ(charts[3]->data().current, 0.75);
    EXPECT_TRUE(charts[3]->data().stepped);
    EXPECT_FALSE(charts[1]->data().stepped);
    // The memory chart gets every sample the monitor holds.
    EXPECT_EQ(charts[0]->data().history.size(), p.h.monitor.history().size());
}

TEST(Popup, TheThermalRow)
{
    const struct
    {
        const char* what;
        std::optional<ThermalState> state;
        std::optional<HottestSensor> hottest;
        const char* language;
        const char* numbers;
        QString title;
        QString label;
        std::optional<double> current;
    } cases[] = {
        {"a sensor", ThermalState::fair, HottestSensor{71400, "coretemp Package id 0"}, "en", "en_US.UTF-8",
         "Temperature \u00b7 coretemp Package id 0", "Elevated 71°C", 0.5},
        {"in German", ThermalState::nominal, HottestSensor{45500, "acpitz"}, "de", "de_DE.UTF-8",
         "Temperatur \u00b7 acpitz", "Normal 46 °C", 0.25},
        {"Arabic-Indic digits", ThermalState::nominal, HottestSensor{45000, "acpitz"}, "ja", "ar_EG.UTF-8",
         "温度 \u00b7 acpitz", "正常 ٤٥°م", 0.25},
        {"a sensor with nothing to read this time", ThermalState::nominal, std::nullopt, "en", "en_US.UTF-8",
         "Temperature", "Normal", 0.25},
        {"no sensor at all", std::nullopt, std::nullopt, "en", "en_US.UTF-8", "Temperature", "\u2013", std::nullopt},
    };
    for (const auto& c : cases) {
        Popup p;
        // Declared after `p`, so it overrides the fixture's US English for this case; the third
        // case has Japanese words with Arabic-Indic digits.
        const test::ScopedEnv numbers("LC_ALL", c.numbers);
        p.settings.setString(setting::appLanguage.key, c.language);
        p.h.sources.hottest = c.hottest;
        p.sample(0.3, 2, std::nullopt, c.state);
        PopupRoot root(p.h.monitor, p.settings);
        root.show();
        const MetricGraph& chart = *root.content()->charts()[3];
        EXPECT_EQ(chart.data().title, c.title) << c.what;
        EXPECT_EQ(chart.data().label, c.label) << c.what << ": " << chart.data().label.toStdString();
        EXPECT_EQ(chart.data().current, c.current) << c.what;
        // Without sensors the chart is empty, as the GPU's is without a GPU: no point to plot.
        const auto points =
            chartPoints(chart.data().history, chart.data().value, chartSpan(chart.data().history, 0), chart.plotRect());
        // A thermal state gives one point per sample; with no state, nothing is plotted.
        EXPECT_EQ(points.size(), c.state ? p.h.monitor.history().size() : 0u) << c.what;
    }
}

TEST(Popup, CoreGrid)
{
    CoreList cores;
    cores.resize(140, 200);
    cores.setUsage({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8});
    // Eight cores in two columns fill four rows.
    EXPECT_EQ(cores.rowCount(), 4);
    EXPECT_EQ(cores.cellRect(0).top(), cores.cellRect(1).top()) << "cores 1 and 2 share the first row";
    EXPECT_LT(cores.cellRect(0).left(), cores.cellRect(1).left());
    EXPECT_EQ(cores.cellRect(6).top(), cores.cellRect(7).top());
    EXPECT_GT(cores.cellRect(6).top(), cores.cellRect(4).top());
    EXPECT_EQ(cores.numberText(0), "1");
    EXPECT_EQ(cores.numberText(7), "8");
    // The height is taken before the core count shrinks, to show that a full grid asks for room.
    const int fourRows = cores.sizeHint().height();

    // Three cores still need two rows: a lone core takes a row of its own.
    cores.setUsage({0.5, 0.5, 0.5});
    EXPECT_EQ(cores.rowCount(), 2);
    cores.setUsage({});
    EXPECT_EQ(cores.rowCount(), 0);
    EXPECT_EQ(cores.sizeHint().height(), 0) << "an empty grid";
    EXPECT_GT(fourRows, 0);
}

// The charts' headers, both tables and the core grid write their figures in the digits of the regional format,
// whatever the interface language: one digit system in the whole popup.
TEST(Popup, OneDigitSystemInEveryFigure)
{
    // Each regional format is paired with the zero of its digit system.
    const std::pair<const char*, char32_t> locales[] = {
        {"ar_EG.UTF-8", U'\u0660'}, {"fa_IR.UTF-8", U'\u06F0'}, {"bn_BD.UTF-8", U'\u09E6'}, {"en_US.UTF-8", U'0'}};
    for (const auto& [name, zero] : locales) {
        Popup p;
        const test::ScopedEnv numbers("LC_ALL", name);
        p.sample(0.5, 12, 0.2);
        PopupRoot root(p.h.monitor, p.settings);
        root.show();
        const ContentView& content = *root.content();
        std::vector<QString> figures;
        for (int i = 0; i < 3; ++i) {
            figures.push_back(content.charts()[i]->data().label);
        }
        for (const DetailTable* table : {content.gpuTable(), content.memoryTable()}) {
            for (const auto& row : table->rows()) {
                // Skips rows that show the missing-value dash, since the dash holds no digits.
                if (row.second != missingValueText) { // the GPU's renderer and tiler, which the sample lacks
                    figures.push_back(row.second);
                }
            }
        }
        const CoreList& cores = *content.coreList();
        // Twelve cores, so the core numbers reach two digits, "10" to "12".
        ASSERT_EQ(cores.usage().size(), 12u) << name;
        for (std::size_t i = 0; i < cores.usage().size(); ++i) {
            figures.push_back(cores.numberText(i));
            figures.push_back(cores.percentText(i));
        }
        for (const QString& figure : figures) {
            EXPECT_EQ(test::digitSystems(figure), std::set<char32_t>{zero}) << name << ": " << figure.toStdString();
        }
    }
    // Outside a popup, a bare CoreList also writes Arabic-Indic digits: core 12 and 50%.
    const test::ScopedEnv arabic("LC_ALL", "ar_EG.UTF-8");
    CoreList cores;
    cores.setUsage(std::vector<double>(12, 0.5));
    EXPECT_EQ(cores.numberText(11), "١٢");
    EXPECT_EQ(cores.percentText(11), "٥٠%");
}

TEST(Popup, ReLocalizesAtOnce)
{
    Popup p;
    p.sample(0.5, 2, 0.2);
    p.settings.setString(setting::appLanguage.key, "ja");
    PopupRoot root(p.h.monitor, p.settings);
    root.show();
    EXPECT_EQ(labels(*root.content()->memoryTable())[0], "搭載メモリ");
    // Changing the setting on a popup that is already built re-localizes it at once, with no new
    // PopupRoot.
    p.settings.setString(setting::appLanguage.key, "de");
    EXPECT_EQ(root.content()->locale().identifier(), "de");
    EXPECT_EQ(labels(*root.content()->memoryTable())[0], "Installierter Speicher");
    EXPECT_EQ(root.content()->charts()[3]->data().label, "Normal");
    // LC_ALL is still en_US, so the GPU figure keeps Western digits in German.
    EXPECT_EQ(root.content()->gpuTable()->rows()[0].second, "20%") << "numbers don't follow the language";
}

TEST(Popup, RedrawsWhileShownAndRestsWhileHidden)
{
    Popup p;
    p.sample(0.5, 2, 0.2);
    // A ContentView without a PopupRoot; it starts hidden.
    ContentView content(p.h.monitor);
    // Runs the event loop a few times, so that any refresh queued by a cycle or by showing has run
    // before the count is read.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
    };
    // A direct refresh sets the baseline count.
    content.refresh();
    int refreshes = content.refreshCount();

    // Hidden: changes cost nothing.
    p.sample(0.9, 2, 0.6);
    p.sample(0.1, 2, 0.3);
    settle();
    EXPECT_EQ(content.refreshCount(), refreshes);

    content.show();
    settle();
    // Showing the view refreshes it once, with the samples taken while it was hidden.
    EXPECT_EQ(content.refreshCount(), refreshes + 1) << "shown: filled at once";
    refreshes = content.refreshCount();

    // A cycle that changes several properties redraws once.
    p.sample(0.7, 2, 0.9, ThermalState::fair);
    settle();
    EXPECT_EQ(content.refreshCount(), refreshes + 1) << "one per cycle, not one per property";
    EXPECT_EQ(content.gpuTable()->rows()[0].second, "90%");

    content.hide();
    refreshes = content.refreshCount();
    p.sample(0.2, 2, 0.1);
    // Neither the new sample nor the new locale refreshes the hidden view.
    content.setLocale(Locale::fromIdentifier("fr"));
    settle();
    EXPECT_EQ(content.refreshCount(), refreshes) << "hidden: no refresh, not even for a new language";

    // Shown again: filled at once, and following changes again.
    content.show();
    settle();
    // One refresh on showing covers both changes made while hidden, and the GPU row shows the last
    // sample's 10%.
    EXPECT_EQ(content.refreshCount(), refreshes + 1);
    EXPECT_EQ(content.gpuTable()->rows()[0].second, "10%");
    p.sample(0.2, 2, 0.4);
    settle();
    EXPECT_EQ(content.refreshCount(), refreshes + 2);
    EXPECT_EQ(content.gpuTable()->rows()[0].second, "40%");
}

// In an Arabic regional format a byte count reads right to left ("٢٣٫٣ غيغابايت"): the memory table draws it as
// the formatter wrote it, one string ordered by the bidi algorithm, not digit by digit left to right.
TEST(TabularText, RightToLeftFiguresAreDrawnAsTheFormatterWroteThem)
{
    const QFont font = QApplication::font();
    // TabularText keeps laid-out texts, with the application font; its measuring and drawing are
    // compared against plain QPainter text.
    const TabularText tabular(font, TabularText::Keep::layouts);
    const QFontMetricsF metrics(font);
    for (const QString& text :
         {formatByteCount(25'000'000'000, icu::Locale("ar_EG")), formatByteCount(1536, icu::Locale("ar_EG")),
          formatByteCount(0, icu::Locale("ar_EG")), formatCompactMemory(13'250'000'000, icu::Locale("ar_EG"))}) {
        // For right-to-left figures the width is the font's plain advance, not one built from
        // equal-width digits.
        EXPECT_DOUBLE_EQ(tabular.width(text), metrics.horizontalAdvance(text)) << text.toStdString();
        // Draws with black ink on a white 400 by 40 image, so two ways of drawing can be compared
        // pixel for pixel.
        const auto draw = [&](auto&& paint) {
            QImage image(400, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            paint(painter);
            return image;
        };
        EXPECT_EQ(draw([&](QPainter& p) {
                      tabular.draw(p, {10, 28}, text);
                  }),
                  draw([&](QPainter& p) { p.drawText(QPointF(10, 28), text); }))
            << text.toStdString();
    }
    // Left-to-right figures keep their equal-width digits.
    EXPECT_DOUBLE_EQ(tabular.width("11.1 GB"), tabular.width("88.8 GB"));
}

} // namespace
} // namespace corvane
