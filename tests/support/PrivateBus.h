// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <csignal>
#include <sys/prctl.h>

namespace corvane {

// A session bus of the test's own.
class PrivateBus
{
public:
    enum class Activation
    {
        standard, // the session bus's own configuration: services installed on the machine start on demand
        none,     // nothing starts on demand: a name nobody owns is missing, whatever the machine has installed;
                  // and any user may connect, as on a bus set up to let other users in
    };

    explicit PrivateBus(Activation activation = Activation::standard)
    {
        QStringList arguments{"--nofork", "--nopidfile", "--print-address=1"};
        if (activation == Activation::none && m_config.open()) {
            m_config.write(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
            m_config.flush();
            arguments << QStringLiteral("--config-file=") + m_config.fileName();
        } else {
            arguments << QStringLiteral("--session");
        }
        // Gone with the test program, however it ends.
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_daemon.start(QStringLiteral("dbus-daemon"), arguments);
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
    QTemporaryFile m_config;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

} // namespace corvane
