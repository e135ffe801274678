// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Formatting.h"
#include "TabularText.h"
#include "settings/Locale.h"

#include <QWidget>
#include <vector>

namespace corvane {

// The per-core CPU loads in two columns, filled row by row: core 1 and 2 in the first row, and so on. Each cell
// holds the core's number ("%lld" from the catalog), dimmed, and its load at the cell's trailing edge.
class CoreList : public QWidget
{
    Q_OBJECT

public:
    explicit CoreList(QWidget* parent = nullptr);

    void setUsage(std::vector<double> usage);
    void setLocale(const Locale& locale);
    [[nodiscard]] const std::vector<double>& usage() const { return m_usage; }

    [[nodiscard]] int rowCount() const { return static_cast<int>((m_usage.size() + 1) / 2); }
    // Where core `index` (from 0) is drawn.
    [[nodiscard]] QRectF cellRect(std::size_t index) const;
    // Numbers and loads in the digits of `numbers`, the user's regional format by default.
    [[nodiscard]] QString numberText(std::size_t index, const icu::Locale& numbers = systemNumberLocale()) const;
    [[nodiscard]] QString percentText(std::size_t index, const icu::Locale& numbers = systemNumberLocale()) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] double lineHeight() const;

    TabularText m_text;
    std::vector<double> m_usage;
    QString m_numberFormat = QStringLiteral("%lld");
};

} // namespace corvane
