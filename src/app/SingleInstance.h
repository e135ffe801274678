// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <memory>

class QLockFile;

namespace corvane {

// Makes sure this is the session's only running instance: by the well-known name org.corvane.Corvane on the
// session bus (released by the bus when the process ends, however it ends, and no file to write), or, without
// a bus or when the bus refuses the name, by a lock file in the private runtime folder. A second start on the bus
// asks the running instance to open its popup.
class SingleInstance
{
public:
    enum class Outcome
    {
        only,
        anotherOnBus,  // another instance owns the name: activateOther() asks it to open its popup
        anotherLocked, // another instance holds the lock file (no bus to ask it on); said on stderr
        failed,        // neither the name nor the lock could be had; said on stderr
    };

    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Claims the instance on `bus` (when connected), else with the lock file in `lockFolder` (empty: no
    // folder could be had). Kept until this object goes.
    Outcome claim(const QDBusConnection& bus, const QString& lockFolder);

    // A running instance answers at once; one that gives no answer in this time is stopped (SIGSTOP, a
    // debugger) or stuck, and would not answer later either.
    static constexpr std::chrono::milliseconds kAnswerLimit{3000};

    // A second start: asks the instance owning the name on `bus` to open its popup at the pointer
    // (org.freedesktop.Application's Activate, with the launcher's `platformData`), says so on stderr, and gives
    // the exit status: 0 once it has, 1 when it could not be asked or gave no answer within `answerLimit`.
    static int activateOther(const QDBusConnection& bus, const QVariantMap& platformData,
                             std::chrono::milliseconds answerLimit = kAnswerLimit);

    static inline const QString busName = QStringLiteral("org.corvane.Corvane");

private:
    static Outcome claimBusName(const QDBusConnection& bus);
    Outcome takeLockFile(const QString& lockFolder);

    std::unique_ptr<QLockFile> m_lock;
};

} // namespace corvane
