// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presentation/LabelLines.h"
#include "settings/Locale.h"
#include "settings/Preferences.h"

#include <QByteArray>
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace corvane {

class MemoryMonitor;

// corvane --watch: the label in `format` as one line on `fd` after the second sample cycle (the first has no
// earlier counters to tell a CPU load from), then again whenever a figure it shows changes and the line differs
// from the last one written, for bars that read a command's output line by line (waybar, i3bar, swaybar, polybar).
//
// Each line is written at once, waiting for room: a bar that stops reading holds up the next line only, and the
// bar gets every change once it reads again. A reader that closes the pipe ends the watch: at the next write
// (EPIPE, with SIGPIPE ignored), or earlier, when the pipe reports the error while the label stays the same.
// The wait for room gives way as soon as `endDescriptor` turns readable (a signal asked the program to end), so
// a bar that stopped reading can still end the program.
class LabelWatch : public QObject
{
    Q_OBJECT

public:
    struct Texts
    {
        std::function<Locale()> locale;    // the interface language, read for every line
        std::function<MenuBarSize()> size; // the label size, whose spacings the text line follows
    };

    LabelWatch(const MemoryMonitor& monitor, Texts texts, LabelFormat format, int fd, int endDescriptor = -1,
               QObject* parent = nullptr);
    ~LabelWatch() override;
    LabelWatch(const LabelWatch&) = delete;
    LabelWatch& operator=(const LabelWatch&) = delete;

    // Writes what comes before the first line (i3bar's header), then the lines.
    void start();

signals:
    // The reader has gone (or the output can't be written): nothing more is written.
    void finished();

private:
    void refresh();
    void write(const QByteArray& data);
    // Until `fd` takes more or the program is asked to end; false for the latter.
    [[nodiscard]] bool waitForRoom() const;
    void checkReader();

    const MemoryMonitor& m_monitor;
    Texts m_texts;
    LabelFormat m_format;
    int m_fd;
    int m_endDescriptor;
    QByteArray m_last;
    qint64 m_generation = 0;
    bool m_finished = false;
    QSocketNotifier* m_closed = nullptr;
};

} // namespace corvane
