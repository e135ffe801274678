// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presentation/LabelLines.h"

#include <QString>
#include <optional>

namespace corvane {

class LabelFiles;
struct MenuBarContent;

// Keeps the label files in step with the item's label: the fields of each new content are compared with the
// last ones, and the files are formatted and written only when they differ (most sample cycles change digits the
// label doesn't show).
class LabelFileWriter
{
public:
    // `program`: the absolute path of this program, which a click on genmon's text runs as a second start (which
    // opens the popup).
    LabelFileWriter(LabelFiles& files, const QString& program);

    void show(const MenuBarContent& content);

private:
    LabelFiles& m_files;
    QString m_clickCommand;
    std::optional<LabelFields> m_shown;
};

} // namespace corvane
