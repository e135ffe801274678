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
class SignalHandler : public QObject
{
    Q_OBJECT

public:
    explicit SignalHandler(QObject* parent = nullptr);
    ~SignalHandler() override;
    SignalHandler(const SignalHandler&) = delete;
    SignalHandler& operator=(const SignalHandler&) = delete;

    // Whether the handlers are in place (the socket pair could be made).
    [[nodiscard]] bool active() const { return m_notifier != nullptr; }

signals:
    // On the event loop, once per signal received; `number` is the signal's number.
    void endRequested(int number);

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
    std::array<int, 3> m_handled{}; // the signals given our handler, to restore at destruction; 0 where none
};

} // namespace corvane
