// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundPortal.h"

#include "XdgAutostart.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace corvane {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// The portal's answers (org.freedesktop.portal.Request.Response).
constexpr uint kSuccess = 0;
constexpr uint kCancelled = 1; // the user (or the stored permission) said no

} // namespace

BackgroundPortal::BackgroundPortal(QDBusConnection bus, QStringList commandLine, QString hostEntry, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_commandLine(std::move(commandLine))
{
    if (!hostEntry.isEmpty() && QFileInfo::exists(hostEntry)) {
        m_status = XdgAutostart::entryStatus(hostEntry);
    }
}

std::optional<QString> BackgroundPortal::flatpakAppId(const QString& root)
{
    const QString path = QDir(root).filePath(QStringLiteral(".flatpak-info"));
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    const QString id = QSettings(path, QSettings::IniFormat).value(QStringLiteral("Application/name")).toString();
    // It names a file on the host: a reverse-DNS id, nothing that could leave the folder.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*(\\.[A-Za-z_][A-Za-z0-9_-]*)+$"));
    if (!valid.match(id).hasMatch() || id.size() > 255) {
        return std::nullopt;
    }
    return id;
}

bool BackgroundPortal::registerItem()
{
    return request(true);
}

bool BackgroundPortal::unregisterItem()
{
    return request(false);
}

bool BackgroundPortal::request(bool autostart)
{
    if (!m_bus.isConnected()) {
        return false;
    }
    // The answer comes as a signal on a handle named from our bus name and a token: listen before asking, so
    // that a quick answer isn't missed.
    const QString token = QStringLiteral("corvane%1").arg(++m_requests);
    QString sender = m_bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    listen(handle);
    m_pending.insert(handle, autostart);

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortal, kPortalPath, QStringLiteral("org.freedesktop.portal.Background"), QStringLiteral("RequestBackground"));
    const QVariantMap options{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("autostart"), autostart},
        {QStringLiteral("commandline"), m_commandLine},
        {QStringLiteral("dbus-activatable"), false},
    };
    call << QString() << options;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, handle](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError()) {
            // No portal, or it refused the call: nothing changed.
            m_pending.remove(handle);
            statusChanged();
            return;
        }
        // An older portal may choose its own handle.
        const QString given = reply.value().path();
        if (given != handle && m_pending.contains(handle)) {
            m_pending.insert(given, m_pending.take(handle));
            listen(given);
        }
    });
    return true;
}

void BackgroundPortal::listen(const QString& handle)
{
    m_bus.connect(kPortal, handle, kRequest, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
}

void BackgroundPortal::onResponse(uint response, const QVariantMap& results, const QDBusMessage& message)
{
    settle(message.path(), response, results);
}

void BackgroundPortal::settle(const QString& handle, uint response, const QVariantMap& results)
{
    m_bus.disconnect(kPortal, handle, kRequest, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    if (!m_pending.contains(handle)) {
        return;
    }
    const bool askedFor = m_pending.take(handle);
    if (askedFor) {
        if (response == kSuccess) {
            m_status = results.value(QStringLiteral("autostart")).toBool() ? LoginItemStatus::enabled
                                                                           : LoginItemStatus::notRegistered;
        } else if (response == kCancelled) {
            // Background use was refused: only the user can allow it now, in the system's settings.
            m_status = LoginItemStatus::requiresApproval;
        }
    } else if (response == kSuccess || response == kCancelled) {
        // Either way the portal removed the entry.
        m_status = LoginItemStatus::notRegistered;
    }
    statusChanged();
}

} // namespace corvane
