// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <csignal>
#include <sys/prctl.h>

namespace corvane {

// A session bus of the test's own.
class PrivateBus
{
public:
    PrivateBus()
    {
        // Gone with the test program, however it ends.
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10'000)) {
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        }
    }
    ~PrivateBus()
    {
        for (const QString& name : m_names) {
            QDBusConnection::disconnectFromBus(name);
        }
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    // A new connection of its own, as another program on the bus would have.
    QDBusConnection connect(const QString& name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }
    [[nodiscard]] bool running() const { return !m_address.isEmpty(); }
    // For programs the test starts (DBUS_SESSION_BUS_ADDRESS).
    [[nodiscard]] const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

} // namespace corvane
