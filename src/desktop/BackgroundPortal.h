// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/LoginItemService.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace corvane {

// Launch at login from inside a Flatpak sandbox, where the host's autostart folder is out of reach: the
// Background portal (org.freedesktop.portal.Background) writes or removes the host's entry on the program's
// behalf, asking the user the first time. The portal answers later, so the status follows its answers and the
// observer hears of each.
class BackgroundPortal final : public QObject, public LoginItemService
{
    Q_OBJECT

public:
    // `commandLine`: what the entry starts, inside the sandbox. `hostEntry`: the entry the portal writes on the
    // host, read for the first status when the sandbox can see it (it rarely can); empty when unknown.
    BackgroundPortal(QDBusConnection bus, QStringList commandLine, QString hostEntry, QObject* parent = nullptr);

    // The application id of the sandbox the program runs in: `[Application] name` of `<root>/.flatpak-info`.
    // None outside a sandbox, or when the id is not one (a path separator, say).
    static std::optional<QString> flatpakAppId(const QString& root);

    [[nodiscard]] LoginItemStatus status() const override { return m_status; }
    bool registerItem() override;
    bool unregisterItem() override;

private slots:
    void onResponse(uint response, const QVariantMap& results, const QDBusMessage& message);

private:
    bool request(bool autostart);
    void listen(const QString& handle);
    void settle(const QString& handle, uint response, const QVariantMap& results);

    QDBusConnection m_bus;
    QStringList m_commandLine;
    LoginItemStatus m_status = LoginItemStatus::notRegistered;
    QHash<QString, bool> m_pending; // request handle → whether it asked for autostart
    int m_requests = 0;
};

} // namespace corvane
