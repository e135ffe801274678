// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RuntimeFolder.h"
#include "print/LabelFileNames.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>

class QSocketNotifier;

namespace corvane {

class SingleShotTimer;

// The label's files (labelfile::text...), kept only while someone reads them: most users run no command plugin,
// and writing three files at nearly every sample cycle would then be work for no one.
//
// The folder is watched (inotify, on the main thread's event loop) for opens of the label files and of the lock,
// which `corvane --print` opens first of all. Such an open starts a reading spell of kReadingSpell, renewed by
// every later one: while it lasts the files are written, each replaced at once (see RuntimeFolder::replace) and
// only when its content changes. When a spell ends they are removed, so that no reader finds figures that have
// stopped following the label; `--print` finding the lock held but no file waits for the files its open of the
// lock asked for. Where the folder can't be watched, the files are always written.
//
// Holds the lock while it lives; without it (the folder unusable, or another instance holding it) nothing is
// written. All files are removed when this object goes.
class LabelFiles
{
public:
    // How long the files are kept after the last open of one of them (or of the lock).
    static constexpr std::chrono::seconds kReadingSpell{60};

    // `runtimeDir` is $XDG_RUNTIME_DIR; `spellTimer` ends the reading spells.
    LabelFiles(const QString& runtimeDir, std::unique_ptr<SingleShotTimer> spellTimer);
    ~LabelFiles();
    LabelFiles(const LabelFiles&) = delete;
    LabelFiles& operator=(const LabelFiles&) = delete;

    [[nodiscard]] bool usable() const { return m_lock >= 0; }
    // Why the files can't be written at all, naming the path and the cause; empty when usable.
    [[nodiscard]] const QString& problem() const { return m_problem; }
    [[nodiscard]] const QString& folder() const { return m_folder.path(); }

    // Whether the files are wanted now: a reading spell lasts, or the folder can't be watched.
    [[nodiscard]] bool wanted() const { return usable() && (m_wanted || m_watch < 0); }
    // Called when a reader comes while the files are not wanted: all of them are to be written now.
    void setOnWanted(std::function<void()> callback) { m_onWanted = std::move(callback); }

    // Puts `data` into the file `name` unless it holds that already; false when it could not be written or when
    // the files are not wanted (nothing is written then). A failure is said on stderr once per cause.
    bool write(const QString& name, const QByteArray& data);
    // Removes the files written, so that none is read that no longer follows the label.
    void withdraw();

    // Takes the folder's pending events: run by the event loop when there are some.
    void takeEvents();

private:
    void readerCame();
    void spellEnded();

    RuntimeFolder m_folder;
    QString m_problem;
    std::set<int> m_reportedErrors;
    int m_lock = -1;
    int m_watch = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<SingleShotTimer> m_spellTimer;
    bool m_wanted = false;
    std::function<void()> m_onWanted;
    std::map<QString, QByteArray> m_written;
};

} // namespace corvane
