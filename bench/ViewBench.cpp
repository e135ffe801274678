// SPDX-License-Identifier: GPL-3.0-or-later
// What drawing costs: the panel label at scale 2 and the pieces of its refresh on the panel, and one popup
// repaint with five minutes of history in each of the four charts and 64 cores. Runs off screen.
//
//   corvane_view_bench [--benchmark_filter=...]

#include "IdleTimer.h"
#include "model/Clock.h"
#include "model/MemoryMonitor.h"
#include "model/MetricSources.h"
#include "panel/IconFiles.h"
#include "panel/SniTypes.h"
#include "presentation/ContentView.h"
#include "presentation/CoreList.h"
#include "presentation/DetailTable.h"
#include "presentation/MetricGraph.h"
#include "presentation/StatusImage.h"
#include "presentation/StatusMeter.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <benchmark/benchmark.h>
#include <cmath>
#include <optional>

namespace {

using namespace corvane;

// Wall time starts at a fixed second count. monotonicNow is the offset from that start, so it
// begins at 0 and advances with wall: one step of 0.7 s gives 700,000,000 ns.
class StepClock final : public Clock
{
public:
    double wall = 1'765'000'000.0;
    [[nodiscard]] double wallNow() const override { return wall; }
    [[nodiscard]] std::chrono::nanoseconds monotonicNow() const override
    {
        return std::chrono::nanoseconds(static_cast<std::int64_t>((wall - 1'765'000'000.0) * 1e9));
    }
};

// Readings that wander, so that the charts have shape: 64 cores, a GPU, a changing thermal state.
class WavySources final : public MetricSources
{
public:
    // Counts beginCycle calls. Each read below derives its wave from this count, so readings
    // change only between cycles.
    int cycle = 0;
    // Running totals, as cumulative tick counters are. Each reading is compared with the previous
    // one.
    std::uint64_t busy = 0;
    std::uint64_t total = 0;

    void beginCycle() override { ++cycle; }
    std::optional<MemoryStats> readMemoryStats() override
    {
        // Used memory swings between 4 and 12 GiB over a period of about 126 cycles.
        const auto used = static_cast<std::uint64_t>((8 + 4 * std::sin(cycle / 20.0)) * (1ull << 30));
        // The total is 32 GiB and the second figure is what remains after used. The smaller
        // figures are fixed fractions of used or a flat 1 GiB.
        return MemoryStats{32ull << 30, (32ull << 30) - used, used / 2, 1ull << 30, used / 4, used / 4};
    }
    std::optional<CPUTicks> readCPUTicks() override
    {
        // Adds between 5 and 95 busy ticks for each 100 total ticks, so CPU usage wanders from 5 %
        // to 95 %. The cast truncates, so at sin = 0 exactly 50 ticks are added.
        busy += static_cast<std::uint64_t>(50 + 45 * std::sin(cycle / 7.0));
        total += 100;
        return CPUTicks{busy, total};
    }
    std::optional<std::vector<CPUTicks>> readCoreTicks() override
    {
        // All 64 cores report the same cumulative ticks as the whole CPU, so every core shows the
        // total's usage.
        return std::vector<CPUTicks>(64, CPUTicks{busy, total});
    }
    // The first figure swings between 0.1 and 0.9, the second stays at 0.3, and the third is
    // always absent.
    GPUBreakdown readGPUBreakdown() override { return {0.5 + 0.4 * std::sin(cycle / 11.0), 0.3, std::nullopt}; }
    ThermalReading readThermalState() override
    {
        // A new degree every cycle or so: the tooltip follows it, the label image does not.
        return {static_cast<ThermalState>((cycle / 60) % 4),
                HottestSensor{45000 + static_cast<std::int64_t>(20000 * std::sin(cycle / 13.0)),
                              QStringLiteral("coretemp Package id 0")}};
    }
};

// Members are built in declaration order, so the monitor is constructed after the three objects it
// takes by reference. The IdleTimer means sampling happens only when sample() is called.
struct Machine
{
    WavySources sources;
    StepClock clock;
    bench::IdleTimer timer;
    MemoryMonitor monitor{sources, clock, timer};

    Machine()
    {
        // Five minutes at 0.7 s: 430 samples.
        for (int i = 0; i < 430; ++i) {
            // The clock moves before each sample, so every sample is 0.7 s after the previous one:
            // 430 × 0.7 = 301 s.
            clock.wall += 0.7;
            monitor.sample();
        }
    }
};

// With an outline the ink is white around the given outline colour; without one it is plain black.
void statusImage(benchmark::State& state, std::optional<QColor> outline)
{
    Machine machine;
    const Locale locale = Locale::fromIdentifier("en");
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderStatusImage(
            machine.monitor, locale, MenuBarSize::medium,
            {.scale = 2.0, .color = outline ? Qt::white : Qt::black, .font = {}, .outline = outline}));
    }
}

// The popup's content filled with five minutes of readings and laid out at its natural size.
struct LaidOutPopup
{
    ContentView content;

    // Filling comes before activate() and resize(sizeHint()), so the size hint reflects the filled
    // charts and 64 cores rather than an empty view.
    explicit LaidOutPopup(MemoryMonitor& monitor) : content(monitor)
    {
        content.setLocale(Locale::fromIdentifier("en"));
        content.refresh();
        content.layout()->activate();
        content.resize(content.sizeHint());
    }
};

// With refresh false only render is timed. With refresh true, each iteration first refreshes the
// content from the same, unchanged history.
void popupRepaint(benchmark::State& state, bool refresh)
{
    Machine machine;
    LaidOutPopup popup(machine.monitor);
    ContentView& content = popup.content;
    // Twice the logical size at a device pixel ratio of 2: the popup is drawn as on a 2x screen.
    QImage image(content.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    state.counters["samples"] = static_cast<double>(machine.monitor.history().size());
    state.counters["cores"] = static_cast<double>(machine.monitor.coreUsage().size());
    for (auto _ : state) {
        if (refresh) {
            content.refresh();
        }
        content.render(&image);
    }
}

// The pieces of one panel-item refresh, each on its own.
void labelPiece(benchmark::State& state, int piece)
{
    Machine machine;
    // A scratch settings file is needed only for the interfaceLocale piece, and it is removed
    // after the loop.
    const QString path = QDir::temp().filePath(QStringLiteral("corvane-bench-settings.conf"));
    SettingsStore settings(path);
    const Locale locale = Locale::fromIdentifier("en");
    StatusLabelRenderer renderer;
    // Rendered once before timing, so pieces 5 and 6 measure only encoding. The same renderer is
    // reused by piece 4, where the case comment calls on its remembered widths.
    const QImage label = renderer.render(makeMenuBarContent(machine.monitor, MenuBarSize::medium, locale),
                                         {.scale = 1.0, .color = Qt::black, .font = {}, .outline = {}});
    for (auto _ : state) {
        // The piece numbers match the registrations in main. Any other number leaves the loop body
        // empty.
        switch (piece) {
        case 0:
            benchmark::DoNotOptimize(interfaceLocale(settings));
            break;
        case 1:
            benchmark::DoNotOptimize(makeMenuBarContent(machine.monitor, MenuBarSize::medium, locale));
            break;
        case 2:
            benchmark::DoNotOptimize(renderStatusImage(machine.monitor, locale, MenuBarSize::medium,
                                                       {.scale = 1.0, .color = Qt::black, .font = {}, .outline = {}}));
            break;
        case 3:
            // A sample alone: new readings and the clock step, with no drawing.
            machine.clock.wall += 0.7;
            machine.monitor.sample();
            break;
        case 4: // as the panel item redraws: new readings, remembered widths
            machine.clock.wall += 0.7;
            machine.monitor.sample();
            benchmark::DoNotOptimize(renderer.render(makeMenuBarContent(machine.monitor, MenuBarSize::medium, locale),
                                                     {.scale = 1.0, .color = Qt::black, .font = {}, .outline = {}}));
            break;
        case 7: // the text rendering, from a sample
            machine.clock.wall += 0.7;
            machine.monitor.sample();
            benchmark::DoNotOptimize(statusLabelText(makeMenuBarContent(machine.monitor, MenuBarSize::medium, locale)));
            break;
        case 8: // the meter at every icon size
            benchmark::DoNotOptimize(renderStatusMeters(MeterLevels{0.5, 0.3, 0.1, 1}, 1.0));
            break;
        case 5:
            benchmark::DoNotOptimize(storedPng(label));
            break;
        case 6:
            benchmark::DoNotOptimize(SniPixmap::fromImage(label));
            break;
        }
    }
    QFile::remove(path);
}

// One part of the popup at a time, to see where a repaint's time goes.
void popupPart(benchmark::State& state, int part)
{
    Machine machine;
    LaidOutPopup popup(machine.monitor);
    ContentView& content = popup.content;
    // Parts 0 to 3 index charts(), 4 is the core list, 5 the memory table, and anything above 5
    // the whole content.
    QWidget* widget = part < 4    ? static_cast<QWidget*>(content.charts()[static_cast<std::size_t>(part)])
                      : part == 4 ? static_cast<QWidget*>(content.coreList())
                      : part == 5 ? static_cast<QWidget*>(content.memoryTable())
                                  : static_cast<QWidget*>(&content);
    // Part 6 omits DrawChildren, so only the content's own background is painted. Every other part
    // includes its children.
    const auto flags = part == 6 ? QWidget::RenderFlags(QWidget::DrawWindowBackground)
                                 : QWidget::RenderFlags(QWidget::DrawWindowBackground | QWidget::DrawChildren);
    QImage image(widget->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        widget->render(&image, {}, {}, flags);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Set only when the caller has not chosen a platform, and before QApplication is constructed,
    // since that is when the platform is read.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Benchmarks run in the order they are registered here unless --benchmark_filter narrows them.
    benchmark::RegisterBenchmark("StatusImage/medium/scale2", statusImage, std::nullopt)->Unit(benchmark::kMicrosecond);
    // Outlined, as on bars whose colours are unknown.
    benchmark::RegisterBenchmark("StatusImage/medium/scale2/outlined", statusImage, QColor(Qt::black))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Popup/repaint", popupRepaint, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Label/sampleAndText", labelPiece, 7)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Label/meterAllSizes1x", labelPiece, 8)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Popup/refreshAndRepaint", popupRepaint, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Label/interfaceLocale", labelPiece, 0)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Label/content", labelPiece, 1)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Label/render1x", labelPiece, 2)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Label/sampleCycle", labelPiece, 3)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Label/sampleAndRedraw1x", labelPiece, 4)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Label/pngFile1x", labelPiece, 5)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Label/iconPixmap1x", labelPiece, 6)->Unit(benchmark::kMicrosecond);
    // Only charts 0 and 3 are registered. Charts 1 and 2 can be reached by adding popupPart
    // registrations with those numbers.
    benchmark::RegisterBenchmark("PopupPart/memoryChart", popupPart, 0)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PopupPart/thermalChart", popupPart, 3)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PopupPart/cores", popupPart, 4)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PopupPart/memoryTable", popupPart, 5)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PopupPart/background", popupPart, 6)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // No reporter is passed, so results go to the library's default console output.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
