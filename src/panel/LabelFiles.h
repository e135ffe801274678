// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RuntimeFolder.h"

#include <QByteArray>
#include <QString>
#include <map>

namespace corvane {

// The label's files in the private runtime folder, for panel plugins that run a command at every period
// (`corvane --print` copies one to its output): the text line, genmon's tags and the JSON form.
namespace labelfile {
inline constexpr char text[] = "label.txt";
inline constexpr char genmon[] = "label.genmon";
inline constexpr char json[] = "label.json";
// Locked (flock, exclusive) by the instance that writes the files for as long as it runs: files whose lock
// no one holds are what a killed instance left behind.
inline constexpr char lock[] = "label.lock";
} // namespace labelfile

// Writes the label's files: each replaced at once (see RuntimeFolder::replace) and only when its content
// changes; all removed when this object goes. Holds the lock while it lives; without it (the folder unusable, or
// another instance holding it) nothing is written.
class LabelFiles
{
public:
    // `runtimeDir` is $XDG_RUNTIME_DIR.
    explicit LabelFiles(const QString& runtimeDir);
    ~LabelFiles();
    LabelFiles(const LabelFiles&) = delete;
    LabelFiles& operator=(const LabelFiles&) = delete;

    [[nodiscard]] bool usable() const { return m_lock >= 0; }
    [[nodiscard]] const QString& folder() const { return m_folder.path(); }

    // Puts `data` into the file `name` unless it holds that already; false when it could not be written.
    bool write(const QString& name, const QByteArray& data);

private:
    RuntimeFolder m_folder;
    int m_lock = -1;
    std::map<QString, QByteArray> m_written;
};

} // namespace corvane
