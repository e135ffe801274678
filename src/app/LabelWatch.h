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

// corvane --watch: the label in `format` as one line on `fd` after the first sample cycle, then again whenever a
// figure it shows changes and the line differs from the last one written, for bars that read a command's output line by
// line (waybar, i3bar, swaybar, polybar).
//
// Each line is written at once with a blocking write: a bar that stops reading holds up the next line only, and
// the bar gets every change once it reads again. A reader that closes the pipe ends the watch: at the next write
// (EPIPE, with SIGPIPE ignored), or earlier, when the pipe reports the error while the label stays the same.
class LabelWatch : public QObject
{
    Q_OBJECT

public:
    struct Texts
    {
        std::function<Locale()> locale;    // the interface language, read for every line
        std::function<MenuBarSize()> size; // the label size, whose spacings the text line follows
    };

    LabelWatch(const MemoryMonitor& monitor, Texts texts, LabelFormat format, int fd, QObject* parent = nullptr);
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
    void checkReader();

    const MemoryMonitor& m_monitor;
    Texts m_texts;
    LabelFormat m_format;
    int m_fd;
    QByteArray m_last;
    qint64 m_generation = 0;
    bool m_finished = false;
    QSocketNotifier* m_closed = nullptr;
};

} // namespace corvane
