// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentView.h"

#include "CoreList.h"
#include "DetailTable.h"
#include "Formatting.h"
#include "MetricGraph.h"
#include "PopupStyle.h"
#include "model/MemoryMonitor.h"
#include "model/Observation.h"
#include "settings/Catalog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The font set here is replaced with the locale's caption font in setLocale.
QLabel* blockTitle(QWidget* parent)
{
    auto* title = new QLabel(parent);
    title->setFont(popup::captionFont());
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, popup::secondaryText);
    title->setPalette(palette);
    return title;
}

// Puts the title above the content with no margins. The layout has no parent until the caller adds
// it.
QVBoxLayout* block(QLabel* title, QWidget* content)
{
    auto* layout = new QVBoxLayout;
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(content);
    return layout;
}

double memoryUsedFraction(const MemoryStats& stats)
{
    // A zero total gives 0 rather than a division by zero. For example, 6 GiB used of 16 GiB gives
    // 0.375.
    return stats.total == 0 ? 0.0 : static_cast<double>(stats.usedMemory()) / static_cast<double>(stats.total);
}

QString percentOrMissing(const std::optional<double>& value, const icu::Locale& numbers)
{
    return value ? formatPercent(*value, numbers) : missingValueText;
}

} // namespace

ContentView::ContentView(const MemoryMonitor& monitor, QWidget* parent) : QWidget(parent), m_monitor(monitor)
{
    setAutoFillBackground(false);
    setFixedWidth(popup::width);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(popup::inset, popup::inset, popup::inset, popup::inset);
    layout->setSpacing(12);

    auto* charts = new QVBoxLayout;
    charts->setSpacing(10);
    // Four graphs, filled in refresh as memory, CPU, GPU and temperature, in that order.
    for (auto& chart : m_charts) {
        chart = new MetricGraph(this);
        charts->addWidget(chart);
    }
    layout->addLayout(charts);

    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, popup::divider);
    line->setPalette(linePalette);
    layout->addWidget(line);

    m_gpuTitle = blockTitle(this);
    m_coreTitle = blockTitle(this);
    m_memoryTitle = blockTitle(this);
    m_gpuTable = new DetailTable(this);
    m_memoryTable = new DetailTable(this);
    m_cores = new CoreList(this);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(24);
    auto* gpu = block(m_gpuTitle, m_gpuTable);
    gpu->addStretch();
    middle->addLayout(gpu);
    auto* cores = block(m_coreTitle, m_cores);
    cores->addStretch();
    // Stretch factor 1 gives the cores column the spare width, while the GPU block keeps its
    // natural width.
    middle->addLayout(cores, 1);
    layout->addLayout(middle);
    layout->addLayout(block(m_memoryTitle, m_memoryTable));

    // Applies the locale to the children and sets the titles. The view is not visible yet, so no
    // refresh runs here.
    setLocale(m_locale);
}

void ContentView::setClock(std::function<double()> now)
{
    for (auto* chart : m_charts) {
        chart->setClock(now);
    }
}

void ContentView::setLocale(const Locale& locale)
{
    m_locale = locale;
    // The caption font depends on the locale, so each title's font is set again.
    for (QLabel* title : {m_gpuTitle, m_coreTitle, m_memoryTitle}) {
        title->setFont(popup::captionFont(locale));
    }
    for (auto* chart : m_charts) {
        chart->setLocale(locale);
    }
    m_gpuTable->setLocale(locale);
    m_memoryTable->setLocale(locale);
    m_cores->setLocale(locale);
    retitle();
    // Hidden, the figures are filled in when it is next shown.
    if (isVisible()) {
        refresh();
    }
}

void ContentView::retitle()
{
    // The Japanese literals serve as lookup keys for localizedString.
    m_gpuTitle->setText(localizedString(QStringLiteral("GPU詳細"), m_locale));
    m_coreTitle->setText(localizedString(QStringLiteral("CPUコア別"), m_locale));
    m_memoryTitle->setText(localizedString(QStringLiteral("メモリ詳細"), m_locale));
}

// Clears the queued flag, then reads every monitor value inside the tracked closure, so that a
// change to any of them calls scheduleRefresh.
void ContentView::refresh()
{
    ++m_refreshes;
    m_refreshQueued = false;
    withObservationTracking(
        [this] {
            const auto& history = m_monitor.history();
            const MemoryStats stats = m_monitor.stats(); // read once: the charts and the table show one reading
            const double cpu = m_monitor.cpuUsage();
            const auto gpu = m_monitor.gpuUsage();
            const GPUBreakdown breakdown = m_monitor.gpuBreakdown();
            const auto thermal = m_monitor.thermalState();
            const auto& hottest = m_monitor.hottestSensor();
            const double memory = memoryUsedFraction(stats);
            const icu::Locale numbers = systemNumberLocale(); // one digit system for every figure

            const auto title = [this](const char* key) { return localizedString(QString::fromUtf8(key), m_locale); };
            // Each chart gets its title, the shared history, the current value, its text and an
            // accessor that picks this metric from each sample. Memory and CPU are always present,
            // so their accessors wrap the value in an optional.
            m_charts[0]->setData({title("メモリ"), history, memory, formatLocalizedPercent(memory, numbers),
                                  [](const MetricSample& s) { return std::optional(s.memory); }});
            m_charts[1]->setData({title("CPU"), history, cpu, formatLocalizedPercent(cpu, numbers),
                                  [](const MetricSample& s) { return std::optional(s.cpu); }});
            // The GPU figure may be absent: the chart then shows missingValueText.
            m_charts[2]->setData({title("GPU"), history, gpu,
                                  gpu ? formatLocalizedPercent(*gpu, numbers) : missingValueText,
                                  [](const MetricSample& s) { return s.gpu; }});
            // The hottest sensor's temperature beside the word, its name after the title (cut short first when
            // the row is tight).
            QString thermalTitle = title("温度");
            QString thermalText = localizedString(thermalLabelKey(thermal), m_locale);
            if (hottest) {
                thermalText += u' ' + formatTemperature(hottest->milliCelsius, numbers);
                if (!hottest->name.isEmpty()) {
                    // A middle dot separates the word from the hottest sensor's name. A sensor
                    // with an empty name adds nothing.
                    thermalTitle += QStringLiteral(" \u00b7 ") + hottest->name;
                }
            }
            // With no thermal state, the chart's current value is absent while the text still
            // shows the state's label.
            m_charts[3]->setData({thermalTitle, history, thermal ? std::optional(thermalLevel(*thermal)) : std::nullopt,
                                  thermalText, [](const MetricSample& s) { return s.thermal; }, true});

            // These row labels are shown as written, not translated.
            m_gpuTable->setRows({{QStringLiteral("Device"), percentOrMissing(breakdown.device, numbers)},
                                 {QStringLiteral("Renderer"), percentOrMissing(breakdown.renderer, numbers)},
                                 {QStringLiteral("Tiler"), percentOrMissing(breakdown.tiler, numbers)}});
            // Core usage is read inside the tracked closure too, so a change to it also schedules
            // a refresh.
            m_cores->setUsage(m_monitor.coreUsage());
            m_memoryTable->setRows({
                {title("搭載メモリ"), formatByteCount(stats.total, numbers)},
                {title("使用中"), formatByteCount(stats.usedMemory(), numbers)},
                {title("空き"), formatByteCount(stats.free, numbers)},
                {title("アクティブ"), formatByteCount(stats.active, numbers)},
                {QStringLiteral("Wired"), formatByteCount(stats.wired, numbers)},
                {title("圧縮"), formatByteCount(stats.compressed, numbers)},
                {title("非アクティブ"), formatByteCount(stats.inactive, numbers)},
            });
        },
        this, [this] { scheduleRefresh(); });
}

void ContentView::scheduleRefresh()
{
    // Called just before a property changes: refresh once the change is stored, and only if anyone sees it.
    // Hidden, the view is simply not refreshed (and not re-armed) until it is shown again.
    if (m_refreshQueued || !isVisible()) {
        return;
    }
    m_refreshQueued = true;
    // The queued call runs after the change is stored. The flag keeps more than one refresh from
    // being pending at a time.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Visibility is checked again because the view may have been hidden after the call was
            // queued.
            if (m_refreshQueued && isVisible()) {
                refresh();
            }
            // Cleared even when nothing ran, so that a later change can queue a refresh again.
            m_refreshQueued = false;
        },
        Qt::QueuedConnection);
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A hidden view skips refreshes and is not re-armed, so showing it must refresh and restart
    // the tracking.
    refresh();
}

void ContentView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // Background filling is off, so the view paints its own background.
    painter.fillRect(rect(), popup::background);
}

} // namespace corvane
