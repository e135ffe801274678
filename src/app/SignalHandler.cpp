// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalHandler.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <span>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane {

namespace {

// The socket pair shared by the handler and the event loop: the handler writes to index 1 and the
// notifier reads index 0. Both are -1 while no pair is open, and that is how the constructor spots
// an earlier instance.
std::array<int, 2> g_sockets = {-1, -1};

// Runs in signal context, so it touches only write() and errno. Each signal becomes one byte
// holding its number. On the non-blocking socket, a full buffer drops the byte instead of blocking
// the handler.
void onSignal(int number)
{
    const int saved = errno; // the interrupted code may be about to read it
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto written = ::write(g_sockets[1], &byte, 1);
    errno = saved;
}

constexpr std::array kEndSignals{SIGTERM, SIGINT, SIGHUP};

} // namespace

SignalHandler::SignalHandler(Calls calls, QObject* parent) : QObject(parent)
{
    // If a pair is already open or socketpair fails, no handler is installed, m_notifier stays
    // null and active() reports false.
    if (g_sockets[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_sockets.data()) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(g_sockets[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalHandler::readSignals);

    struct sigaction action
    {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART, a blocked system call returns EINTR when one of these signals arrives.
    action.sa_flags = calls == Calls::restarted ? SA_RESTART : 0;
    // The index i is shared by kEndSignals and m_handled. The destructor then restores only the
    // signals that really got our handler.
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
        struct sigaction previous
        {};
        // Whoever started us with the signal ignored meant it: keep it so.
        if (::sigaction(kEndSignals[i], nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        if (::sigaction(kEndSignals[i], &action, nullptr) == 0) {
            m_handled[i] = kEndSignals[i];
        }
    }
}

SignalHandler::~SignalHandler()
{
    if (!m_notifier) {
        return;
    }
    struct sigaction standard
    {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (const int number : m_handled) {
        if (number != 0) {
            ::sigaction(number, &standard, nullptr);
        }
    }
    // The notifier goes before its descriptor is closed, so it never watches a closed descriptor.
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_sockets[0]);
    ::close(g_sockets[1]);
    // Resetting to -1 lets a later SignalHandler make a new pair.
    g_sockets[0] = g_sockets[1] = -1;
}

int SignalHandler::pendingDescriptor()
{
    return g_sockets[0];
}

void SignalHandler::readSignals()
{
    std::array<unsigned char, 16> bytes{};
    for (;;) {
        // Reads in chunks of 16 bytes until read gives 0 or -1 (EAGAIN once the non-blocking
        // socket is empty). For example, SIGTERM, SIGTERM, SIGINT give three emissions in that
        // order.
        const auto count = ::read(g_sockets[0], bytes.data(), bytes.size());
        if (count <= 0) {
            return;
        }
        for (const unsigned char number : std::span(bytes).first(static_cast<std::size_t>(count))) {
            emit endRequested(number);
        }
    }
}

} // namespace corvane
