// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "desktop/ApplicationInterface.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDir>
#include <QLockFile>
#include <cstdio>

namespace corvane {

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

// The bus comes first. The lock file is tried only when the bus is not connected or the name claim
// failed. anotherOnBus is returned as it is, without touching the lock file.
SingleInstance::Outcome SingleInstance::claim(const QDBusConnection& bus, const QString& lockFolder)
{
    const Outcome outcome = bus.isConnected() ? claimBusName(bus) : Outcome::failed;
    return outcome == Outcome::failed ? takeLockFile(lockFolder) : outcome;
}

SingleInstance::Outcome SingleInstance::claimBusName(const QDBusConnection& bus)
{
    // DontQueueService makes the daemon answer at once when another owner holds the name, instead
    // of queueing us for it. DontAllowReplacement stops a later start from taking the name away.
    QDBusConnectionInterface* busInterface = bus.interface();
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = busInterface->registerService(
        busName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        return Outcome::only;
    }
    // The name is held by someone else, so the caller asks that instance through activateOther().
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
        return Outcome::anotherOnBus;
    }
    // Refused (a sandbox's bus proxy, say): the caller falls back to the lock file.
    std::fprintf(stderr, "corvane: can't take the name %s on the session bus (%s); using a lock file.\n",
                 qPrintable(busName), qPrintable(reply.error().message()));
    return Outcome::failed;
}

SingleInstance::Outcome SingleInstance::takeLockFile(const QString& lockFolder)
{
    // An empty folder fails at once, before any file is touched.
    if (lockFolder.isEmpty()) {
        std::fprintf(stderr, "corvane: no private runtime folder for the instance lock ($XDG_RUNTIME_DIR).\n");
        return Outcome::failed;
    }
    const QString path = QDir(lockFolder).filePath(QStringLiteral("instance.lock"));
    // The lock lives in the member, so it is held until this SingleInstance is destroyed.
    m_lock = std::make_unique<QLockFile>(path);
    m_lock->setStaleLockTime(0); // a lock left by a crashed instance is taken over
    // A timeout of 0 means one try with no waiting.
    if (m_lock->tryLock(0)) {
        return Outcome::only;
    }
    // Only LockFailedError means another holder. Permission and other errors count as failed and
    // are reported, not taken for a running instance.
    if (m_lock->error() != QLockFile::LockFailedError) {
        std::fprintf(stderr, "corvane: can't take the instance lock %s.\n", qPrintable(path));
        return Outcome::failed;
    }
    // pid starts at 0 so the message always prints a defined number.
    qint64 pid = 0;
    QString host;
    QString name;
    m_lock->getLockInfo(&pid, &host, &name);
    std::fprintf(stderr, "corvane: already running (process %lld); this one exits.\n", static_cast<long long>(pid));
    return Outcome::anotherLocked;
}

int SingleInstance::activateOther(const QDBusConnection& bus, const QVariantMap& platformData,
                                  std::chrono::milliseconds answerLimit)
{
    // The bus daemon answers this for the instance, however it is.
    const QDBusReply<uint> pid = bus.interface()->servicePid(busName);
    const QByteArray running =
        pid.isValid() ? QByteArrayLiteral("already running (process ") + QByteArray::number(pid.value()) + ')'
                      : QByteArrayLiteral("already running");
    QDBusPendingReply<> reply = ApplicationInterface::requestActivation(bus, busName, platformData, answerLimit);
    // Blocks for at most answerLimit, because requestActivation passed it as the call's timeout.
    reply.waitForFinished();
    // NoReply is the error QtDBus gives when the timeout runs out. It is told apart from other
    // errors because the only remedy is to end the stuck process.
    if (reply.isError() && reply.error().type() == QDBusError::NoReply) {
        // Only its owner's end can free the name: say which process that is, and how to end it. SIGTERM waits
        // while a process is stopped; SIGKILL does not.
        if (pid.isValid()) {
            std::fprintf(stderr,
                         "corvane: the running instance (process %u) does not answer; end it with 'kill %u' (or "
                         "'kill -9 %u' if it is stopped), then start corvane again.\n",
                         pid.value(), pid.value(), pid.value());
        } else {
            std::fprintf(stderr, "corvane: the running instance does not answer; end it, then start corvane again.\n");
        }
        return 1;
    }
    // Any other error, for example AccessDenied from the running instance's BusCallers::admit when
    // this process belongs to another user.
    if (reply.isError()) {
        std::fprintf(stderr, "corvane: %s, but it did not open its popup: %s\n", running.constData(),
                     qPrintable(reply.error().message()));
        return 1;
    }
    // Success: the other instance accepted Activate, so this start exits with status 0.
    std::fprintf(stderr, "corvane: %s; it opens its popup, and this one exits.\n", running.constData());
    return 0;
}

} // namespace corvane
