// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelWatch.h"

#include "model/MemoryMonitor.h"
#include "model/Observation.h"
#include "presentation/StatusImage.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace corvane {

LabelWatch::LabelWatch(const MemoryMonitor& monitor, Texts texts, LabelFormat format, int fd, int endDescriptor,
                       QObject* parent)
    : QObject(parent), m_monitor(monitor), m_texts(std::move(texts)), m_format(format), m_fd(fd),
      m_endDescriptor(endDescriptor)
{}

LabelWatch::~LabelWatch() = default;

void LabelWatch::start()
{
    // From the second sample on (the first shows every CPU at 0 %), the line is made again only when something it
    // shows changes.
    connect(
        &m_monitor, &MemoryMonitor::sampled, this,
        [this] { connect(&m_monitor, &MemoryMonitor::sampled, this, &LabelWatch::refresh, Qt::SingleShotConnection); },
        Qt::SingleShotConnection);
    // A pipe whose reader has gone reports an error to poll, which Qt hands to a read notifier: the watch ends
    // then, not only at the next change. Where the output reports something else (a terminal with input, a file
    // that is always readable), the notifier goes quiet and the next write tells.
    m_closed = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_closed, &QSocketNotifier::activated, this, &LabelWatch::checkReader);
    if (m_format == LabelFormat::i3bar) {
        write(i3barHeader());
    }
}

void LabelWatch::refresh()
{
    if (m_finished) {
        return;
    }
    const qint64 generation = ++m_generation;
    QByteArray line;
    withObservationTracking(
        [&] {
            const MenuBarContent content = makeMenuBarContent(m_monitor, m_texts.size(), m_texts.locale());
            line = labelLine(m_format, labelFields(content));
        },
        this,
        [this, generation] {
            // Just before the first change of what the line showed: make it again once the change is stored.
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    if (m_generation == generation) {
                        refresh();
                    }
                },
                Qt::QueuedConnection);
        });
    if (line == m_last) {
        return;
    }
    m_last = line;
    write(line + '\n');
}

void LabelWatch::write(const QByteArray& data)
{
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0 && !m_finished) {
        if (!waitForRoom()) {
            return; // the loop ends the program next; what is left of the line doesn't matter
        }
        const ssize_t written = ::write(m_fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue; // a signal: the wait above tells whether it asks to end
        }
        if (written <= 0) {
            // EPIPE: the reader has gone; anything else leaves nowhere to write to either.
            m_finished = true;
            emit finished();
            return;
        }
        at += written;
        left -= written;
    }
}

bool LabelWatch::waitForRoom() const
{
    if (m_endDescriptor < 0) {
        return true;
    }
    // Room for a line, or an error that the write reports; the end asked for wins over both.
    std::array<pollfd, 2> waits{pollfd{m_fd, POLLOUT, 0}, pollfd{m_endDescriptor, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(waits.data(), waits.size(), -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready < 0 || (waits[1].revents & POLLIN) == 0;
    }
}

void LabelWatch::checkReader()
{
    pollfd output{m_fd, 0, 0};
    if (::poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0) {
        m_closed->setEnabled(false);
        if (!m_finished) {
            m_finished = true;
            emit finished();
        }
        return;
    }
    m_closed->setEnabled(false);
}

} // namespace corvane
