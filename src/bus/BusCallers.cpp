// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusCallers.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <utility>

namespace corvane {

BusCallers::BusCallers(QDBusConnection bus, uint user, UserLookup lookup)
    : m_bus(std::move(bus)), m_user(user), m_lookup(std::move(lookup))
{
    m_departures.setConnection(m_bus);
    m_departures.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    if (!m_lookup) {
        m_lookup = [connection = m_bus](const QString& sender) -> std::optional<uint> {
            QDBusConnectionInterface* daemon = connection.interface();
            if (daemon == nullptr) {
                return std::nullopt;
            }
            const QDBusReply<uint> user = daemon->serviceUid(sender);
            return user.isValid() ? std::optional(user.value()) : std::nullopt;
        };
    }
    QObject::connect(&m_departures, &QDBusServiceWatcher::serviceUnregistered, &m_departures,
                     [this](const QString& sender) {
                         m_known.remove(sender);
                         m_departures.removeWatchedService(sender);
                     });
}

bool BusCallers::isTheUser(const QString& sender)
{
    const auto known = m_known.constFind(sender);
    if (known != m_known.constEnd()) {
        return *known;
    }
    // Watched before the question, on the same connection: the daemon has the watch before it answers, so it
    // tells of a departure after its answer, and a name already gone gets no answer. Nothing then stays
    // remembered for a name that left.
    m_departures.addWatchedService(sender);
    const std::optional<uint> user = m_lookup(sender);
    if (!user) {
        m_departures.removeWatchedService(sender);
        return false;
    }
    const bool theUser = *user == m_user;
    m_known.insert(sender, theUser);
    return theUser;
}

bool BusCallers::admit(const QDBusContext& call)
{
    if (!call.calledFromDBus() || isTheUser(call.message().service())) {
        return true;
    }
    call.sendErrorReply(QDBusError::AccessDenied, QStringLiteral("only this session's user may call %1.%2")
                                                      .arg(call.message().interface(), call.message().member()));
    return false;
}

} // namespace corvane
