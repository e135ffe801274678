// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Locale.h"

#include <QWidget>
#include <array>
#include <functional>

class QLabel;

namespace corvane {

class CoreList;
class DetailTable;
class MemoryMonitor;
class MetricGraph;

// The popup's content, 320 px wide: four history charts (memory, CPU, GPU, temperature), a divider, the GPU
// table beside the per-core grid, and the memory table. Always dark.
//
// While it is visible it redraws when a monitor property it read changes; while hidden it does no work.
class ContentView : public QWidget
{
    Q_OBJECT

public:
    explicit ContentView(const MemoryMonitor& monitor, QWidget* parent = nullptr);

    // Texts are looked up for this locale; numbers stay in the user's regional format.
    void setLocale(const Locale& locale);
    [[nodiscard]] const Locale& locale() const { return m_locale; }

    // Reads the monitor and fills the views now, and arms the redraw for the next change it read.
    void refresh();

    // Monotonic seconds for the charts' span of an empty history; the steady clock by default.
    void setClock(std::function<double()> now);

    [[nodiscard]] const std::array<MetricGraph*, 4>& charts() const { return m_charts; }
    [[nodiscard]] DetailTable* gpuTable() const { return m_gpuTable; }
    [[nodiscard]] DetailTable* memoryTable() const { return m_memoryTable; }
    [[nodiscard]] CoreList* coreList() const { return m_cores; }
    // How many times the views were filled from the monitor.
    [[nodiscard]] int refreshCount() const { return m_refreshes; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh();
    void retitle();

    const MemoryMonitor& m_monitor;
    Locale m_locale;
    std::array<MetricGraph*, 4> m_charts{};
    QLabel* m_gpuTitle = nullptr;
    QLabel* m_coreTitle = nullptr;
    QLabel* m_memoryTitle = nullptr;
    DetailTable* m_gpuTable = nullptr;
    DetailTable* m_memoryTable = nullptr;
    CoreList* m_cores = nullptr;
    bool m_refreshQueued = false;
    int m_refreshes = 0;
};

} // namespace corvane
