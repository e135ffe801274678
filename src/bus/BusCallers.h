// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class QDBusContext;

namespace corvane {

// Who may call the methods that act (open the popup or the settings window, end the program): the processes of
// one user, this session's. The session bus is the user's own, but a bus can be configured to let others in; the
// bus daemon says whose each caller is. What a caller may only read is not asked through here: panels may run as
// other users.
class BusCallers
{
public:
    // The user whose process a sender (a unique name, ":1.42") is; none when the bus can't say (the name is gone).
    using UserLookup = std::function<std::optional<uint>(const QString& sender)>;

    // The callers of `user` on `bus`. Without a `lookup`, the bus daemon is asked (GetConnectionUnixUser).
    BusCallers(QDBusConnection bus, uint user, UserLookup lookup = {});
    BusCallers(const BusCallers&) = delete;
    BusCallers& operator=(const BusCallers&) = delete;

    // Whether `sender` is a process of the user: looked up once, and remembered for as long as the name is on
    // the bus (a unique name is never given again).
    [[nodiscard]] bool isTheUser(const QString& sender);

    // For a method that acts, with its call's context: true when it may go on (called from this process, or by
    // the user over the bus); otherwise the call is answered with AccessDenied, and false.
    [[nodiscard]] bool admit(const QDBusContext& call);

private:
    QDBusConnection m_bus;
    uint m_user;
    UserLookup m_lookup;
    QHash<QString, bool> m_known; // sender: whether it is the user's
    QDBusServiceWatcher m_departures;
};

} // namespace corvane
