// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelFileWriter.h"

#include "panel/LabelFiles.h"
#include "presentation/StatusImage.h"

namespace corvane {

// The click command is built once here. Hooking writeLatest to the files' "wanted" signal means a
// reader who arrives later gets the fields kept from the last show.
LabelFileWriter::LabelFileWriter(LabelFiles& files, const QString& program)
    : m_files(files), m_clickCommand(genmonClickCommand(program))
{
    m_files.setOnWanted([this] { writeLatest(); });
}

LabelFileWriter::~LabelFileWriter()
{
    // Clears the callback so the files can no longer call into this destroyed writer.
    m_files.setOnWanted(nullptr);
}

void LabelFileWriter::show(const MenuBarContent& content)
{
    // Unusable files leave m_latest as it was, so nothing is kept for later.
    if (!m_files.usable()) {
        return;
    }
    LabelFields fields = labelFields(content);
    if (fields == m_latest) {
        return;
    }
    m_latest = std::move(fields);
    writeLatest();
}

void LabelFileWriter::writeLatest()
{
    // Without fields or a reader nothing is written; the fields stay kept until someone reads.
    if (!m_latest || !m_files.wanted()) {
        return;
    }
    // The && chain stops at the first failed write, and the files are then withdrawn together.
    const bool written =
        m_files.write(QLatin1String(labelfile::text), labelLine(LabelFormat::text, *m_latest) + '\n') &&
        m_files.write(QLatin1String(labelfile::genmon),
                      labelLine(LabelFormat::genmon, *m_latest, m_clickCommand) + '\n') &&
        m_files.write(QLatin1String(labelfile::json), labelLine(LabelFormat::json, *m_latest) + '\n');
    // None is left that would not follow the label; all are written again at the next change.
    if (!written) {
        m_files.withdraw();
    }
}

} // namespace corvane
