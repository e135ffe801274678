// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <array>

class QSocketNotifier;

namespace corvane {

// Turns the signals that ask a program to end (SIGTERM, SIGINT, and SIGHUP from a closed terminal or a
// logout) into a Qt signal on the event loop, so that the program ends normally and cleans up after itself.
// A signal that was ignored when the program started (SIGHUP under nohup, say) stays ignored.
//
// The handler only writes a byte to a socket pair that the loop watches: nothing else is safe in a handler.
// One instance per process.
//
// By default a call the signal interrupts carries on (SA_RESTART). With `Calls::interrupted` it returns EINTR
// instead, for a program that may be blocked in a call that never returns by itself (a write to a pipe nobody
// reads): it then looks at `pendingDescriptor()`, readable once a signal has come and until the loop reads it.
class SignalHandler : public QObject
{
    Q_OBJECT

public:
    enum class Calls
    {
        restarted,
        interrupted,
    };

    explicit SignalHandler(Calls calls = Calls::restarted, QObject* parent = nullptr);
    ~SignalHandler() override;
    SignalHandler(const SignalHandler&) = delete;
    SignalHandler& operator=(const SignalHandler&) = delete;

    // Whether the handlers are in place (the socket pair could be made).
    [[nodiscard]] bool active() const { return m_notifier != nullptr; }
    // Readable while a signal waits for the loop; -1 when not active.
    [[nodiscard]] static int pendingDescriptor();

signals:
    // On the event loop, once per signal received; `number` is the signal's number.
    void endRequested(int number);

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
    std::array<int, 3> m_handled{}; // the signals given our handler, to restore at destruction; 0 where none
};

} // namespace corvane
