// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presentation/LabelLines.h"

#include <QString>
#include <optional>

namespace corvane {

class LabelFiles;
struct MenuBarContent;

// Keeps the label files in step with the item's label while someone reads them (see LabelFiles): the fields of
// each new content are compared with the last ones, and the files are formatted and written only when they differ
// (most sample cycles change digits the label doesn't show). The last fields are kept when no one reads, so that a
// reader who comes gets all the files at once, from the label the item shows.
class LabelFileWriter
{
public:
    // `program`: the absolute path of this program, which a click on genmon's text runs as a second start (which
    // opens the popup).
    LabelFileWriter(LabelFiles& files, const QString& program);
    ~LabelFileWriter();
    LabelFileWriter(const LabelFileWriter&) = delete;
    LabelFileWriter& operator=(const LabelFileWriter&) = delete;

    void show(const MenuBarContent& content);

private:
    void writeLatest();

    LabelFiles& m_files;
    QString m_clickCommand;
    std::optional<LabelFields> m_latest;
};

} // namespace corvane
