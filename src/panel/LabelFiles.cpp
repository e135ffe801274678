// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelFiles.h"

#include <unistd.h>

namespace corvane {

LabelFiles::LabelFiles(const QString& runtimeDir) : m_folder(runtimeDir)
{
    m_lock = m_folder.lock(QLatin1String(labelfile::lock));
}

LabelFiles::~LabelFiles()
{
    if (m_lock < 0) {
        return;
    }
    // The files go first: a reader that still finds one finds its lock held.
    for (const auto& [name, data] : m_written) {
        m_folder.remove(name);
    }
    m_folder.remove(QLatin1String(labelfile::lock));
    ::close(m_lock);
}

bool LabelFiles::write(const QString& name, const QByteArray& data)
{
    if (m_lock < 0) {
        return false;
    }
    const auto written = m_written.find(name);
    if (written != m_written.end() && written->second == data) {
        return true;
    }
    if (!m_folder.replace(name, data)) {
        return false;
    }
    m_written[name] = data;
    return true;
}

} // namespace corvane
