// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TabularText.h"
#include "settings/Locale.h"

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

namespace corvane {

// Two columns of label and value: labels in the body style, values with equal-width digits, the value column
// aligned to its trailing edge.
class DetailTable : public QWidget
{
    Q_OBJECT

public:
    using Row = std::pair<QString, QString>;

    explicit DetailTable(QWidget* parent = nullptr);

    void setRows(std::vector<Row> rows);
    // Fonts suited to the locale's script.
    void setLocale(const Locale& locale);
    [[nodiscard]] const std::vector<Row>& rows() const { return m_rows; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The widest text of the label column, or of the value column.
    [[nodiscard]] double columnWidth(bool values) const;

    TabularText m_text;
    std::vector<Row> m_rows;
};

} // namespace corvane
