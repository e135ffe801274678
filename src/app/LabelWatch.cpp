// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelWatch.h"

#include "model/MemoryMonitor.h"
#include "presentation/StatusImage.h"

#include <QSocketNotifier>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace corvane {

LabelWatch::LabelWatch(const MemoryMonitor& monitor, Texts texts, LabelFormat format, int fd, QObject* parent)
    : QObject(parent), m_monitor(monitor), m_texts(std::move(texts)), m_format(format), m_fd(fd)
{}

LabelWatch::~LabelWatch() = default;

void LabelWatch::start()
{
    connect(&m_monitor, &MemoryMonitor::sampled, this, &LabelWatch::sampled);
    // A pipe whose reader has gone reports an error to poll, which Qt hands to a read notifier: the watch ends
    // then, not only at the next change. Where the output reports something else (a terminal with input, a file
    // that is always readable), the notifier goes quiet and the next write tells.
    m_closed = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_closed, &QSocketNotifier::activated, this, &LabelWatch::checkReader);
    if (m_format == LabelFormat::i3bar) {
        write(i3barHeader());
    }
}

void LabelWatch::sampled()
{
    if (m_finished) {
        return;
    }
    const MenuBarContent content = makeMenuBarContent(m_monitor, m_texts.size(), m_texts.locale());
    QByteArray line = labelLine(m_format, labelFields(content));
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
        const ssize_t written = ::write(m_fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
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
