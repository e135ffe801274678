// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/BusCallers.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusPendingCall>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <optional>

namespace corvane {

// What a launcher hands a program so that the window it opens may take the focus, as freedesktop's
// platform_data carries it.
struct LaunchContext
{
    QString startupId;       // X11 startup notification (DESKTOP_STARTUP_ID, "desktop-startup-id")
    QString activationToken; // xdg-activation (XDG_ACTIVATION_TOKEN, "activation-token")

    // The token a Wayland window activates with. Launchers older than XDG_ACTIVATION_TOKEN (GLib's and GTK's)
    // hand their xdg-activation token over as the startup id.
    [[nodiscard]] QString waylandToken() const { return activationToken.isEmpty() ? startupId : activationToken; }
};

// platform_data for Activate from the launcher's variables: each key only when its variable is set and not empty.
QVariantMap activationPlatformData(const QProcessEnvironment& environment);
// And back, from what any peer sent: only string values count.
LaunchContext launchContextOf(const QVariantMap& platformData);

// The running instance's org.freedesktop.Application, at `path` on the session bus: a second start (from the
// application menu, say) calls Activate. Open and ActivateAction answer "not supported": the program opens no
// files and declares no actions. Only processes of `user` (this session's user) may activate it; the bus says
// who each caller is.
class ApplicationInterface : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // Exported on `bus` at once (when connected), and for as long as this object lives.
    ApplicationInterface(QDBusConnection bus, uint user, QObject* parent = nullptr);
    ~ApplicationInterface() override;
    ApplicationInterface(const ApplicationInterface&) = delete;
    ApplicationInterface& operator=(const ApplicationInterface&) = delete;

    [[nodiscard]] bool exported() const { return m_exported; }

    static inline const QString path = QStringLiteral("/org/corvane/Corvane");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Application");

    // A second start's side: asks the instance owning `service` on `bus` to activate, with `platformData`; the
    // answer is waited for `answerLimit` (by default, QtDBus's 25 s).
    static QDBusPendingCall requestActivation(const QDBusConnection& bus, const QString& service,
                                              const QVariantMap& platformData,
                                              std::optional<std::chrono::milliseconds> answerLimit = std::nullopt);

signals:
    void activated(const corvane::LaunchContext& launch);

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    Q_SCRIPTABLE void ActivateAction(const QString& actionName, const QVariantList& parameter,
                                     const QVariantMap& platformData);

private:
    QDBusConnection m_bus;
    BusCallers m_callers;
    bool m_exported = false;
};

} // namespace corvane
