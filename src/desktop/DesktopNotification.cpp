// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopNotification.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace corvane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// Shown until the user acts on it or we close it: what it says stays true until then.
constexpr int kNeverExpires = 0;

} // namespace

DesktopNotification::DesktopNotification(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus))
{}

DesktopNotification::~DesktopNotification()
{
    // close() does nothing unless Notify succeeded and the notification is still open. It sends
    // CloseNotification without waiting for a reply.
    close();
}

void DesktopNotification::show(const Content& content)
{
    // m_asked is set before the bus check, so even after a failure a second call does nothing: one
    // attempt per object.
    if (m_asked) {
        return;
    }
    m_asked = true;
    if (!m_bus.isConnected()) {
        // Queued, so failed() is emitted from the event loop after show() returns, just as it is
        // on the bus path.
        QMetaObject::invokeMethod(
            this, [this] { emit failed(QStringLiteral("no session bus")); }, Qt::QueuedConnection);
        return;
    }
    // Listening before asking: an answer may follow the reply closely.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    // Both signals are subscribed by service name. ours() then keeps only those carrying our id
    // from the server that replied.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint, QDBusMessage)));

    QStringList actions;
    // Flattened into the alternating list Notify takes: {("open", "Open")} becomes ["open",
    // "Open"].
    for (const auto& [key, label] : content.actions) {
        actions << key << label;
    }
    QVariantMap hints;
    if (!content.desktopEntry.isEmpty()) {
        hints.insert(QStringLiteral("desktop-entry"), content.desktopEntry);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The uint(0) is replaces_id, so this is a new notification and not a replacement. The
    // arguments follow the Notify signature order.
    call << content.appName << uint(0) << content.appIcon << content.summary << content.body << actions << hints
         << kNeverExpires;
    // (Servers are often started by the bus on demand: autostart stays on.)
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        // An id of 0 counts as failure, because isShown() and ours() use 0 to mean "no
        // notification".
        if (reply.isError() || reply.value() == 0) {
            emit failed(reply.isError() ? reply.error().message() : QStringLiteral("the server gave no id"));
            return;
        }
        // The reply's sender is the server's unique name. ours() checks signals against it, and
        // close() addresses it directly.
        m_server = reply.reply().service();
        m_id = reply.value();
        emit shown();
    });
}

void DesktopNotification::close()
{
    if (!isShown()) {
        return;
    }
    // Set before the server answers. The NotificationClosed that follows then emits nothing, and
    // later actions are ignored.
    m_closed = true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_server, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << m_id;
    m_bus.send(call);
}

bool DesktopNotification::ours(uint id, const QDBusMessage& message) const
{
    // Before Notify's reply m_id is 0 and m_server is empty, so no signal matches until the
    // notification exists.
    return m_id != 0 && id == m_id && !m_server.isEmpty() && message.service() == m_server;
}

void DesktopNotification::onActionInvoked(uint id, const QString& key, const QDBusMessage& message)
{
    if (ours(id, message) && !m_closed) {
        emit actionInvoked(key);
    }
}

void DesktopNotification::onClosed(uint id, uint reason, const QDBusMessage& message)
{
    if (!ours(id, message)) {
        return;
    }
    // closed() is emitted at most once, and not at all when close() already set m_closed.
    const bool wasShown = !m_closed;
    m_closed = true;
    if (wasShown) {
        emit closed(reason);
    }
}

} // namespace corvane
