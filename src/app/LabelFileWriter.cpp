// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelFileWriter.h"

#include "panel/LabelFiles.h"
#include "presentation/StatusImage.h"

namespace corvane {

LabelFileWriter::LabelFileWriter(LabelFiles& files, const QString& program)
    : m_files(files), m_clickCommand(genmonClickCommand(program))
{}

void LabelFileWriter::show(const MenuBarContent& content)
{
    if (!m_files.usable()) {
        return;
    }
    LabelFields fields = labelFields(content);
    if (fields == m_shown) {
        return;
    }
    const bool written = m_files.write(QLatin1String(labelfile::text), labelLine(LabelFormat::text, fields) + '\n') &&
                         m_files.write(QLatin1String(labelfile::genmon),
                                       labelLine(LabelFormat::genmon, fields, m_clickCommand) + '\n') &&
                         m_files.write(QLatin1String(labelfile::json), labelLine(LabelFormat::json, fields) + '\n');
    // What failed is tried again at the next change.
    if (written) {
        m_shown = std::move(fields);
    } else {
        m_shown.reset();
    }
}

} // namespace corvane
