// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellExtensions.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <cmath>

namespace corvane {

namespace {

// The shell's own bus name; the org.gnome.Shell.Extensions name belongs to the Extensions app.
const QString kShell = QStringLiteral("org.gnome.Shell");
const QString kShellPath = QStringLiteral("/org/gnome/Shell");
const QString kExtensions = QStringLiteral("org.gnome.Shell.Extensions");

// A report must not hang on a shell that doesn't answer.
constexpr int kReportTimeoutMs = 5000;

// Builds a call whose only argument is the uuid. With auto-start off, the call fails with an error
// when the shell isn't on the bus, rather than launching anything.
QDBusMessage shellCall(const QString& method, const QString& uuid)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kShell, kShellPath, kExtensions, method);
    call << uuid;
    call.setAutoStartService(false);
    return call;
}

// A reply with no arguments yields an empty map, which extensionState reads as absent.
QVariantMap infoOf(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

} // namespace

ExtensionState extensionState(const QVariantMap& info)
{
    if (info.isEmpty()) {
        return ExtensionState::absent;
    }
    bool ok = false;
    // A map that lacks "state", or holds something other than a number there, falls to disabled.
    const double state = info.value(QStringLiteral("state")).toDouble(&ok);
    if (!ok || !std::isfinite(state)) {
        return ExtensionState::disabled;
    }
    // The state is truncated to an int, so 1.0 becomes 1 and reads as enabled. States 2 and 6, and
    // any other value, fall to the default.
    switch (static_cast<int>(state)) {
    case 1:
        return ExtensionState::enabled;
    case 3: // error
    case 4: // out of date
        return ExtensionState::failed;
    case 99: // "uninstalled", what the shell answers for an id it has forgotten
        return ExtensionState::absent;
    default:
        return ExtensionState::disabled;
    }
}

ShellExtensions::ShellExtensions(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {}

void ShellExtensions::query(const QStringList& uuids, std::function<void(Answer)> done)
{
    // Even without a bus, `done` runs on a later event-loop turn, as it does after real answers.
    if (!m_bus.isConnected()) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    ask(uuids, {}, std::move(done));
}

// Asks one uuid at a time; each answer appends to `found` and the next call carries the rest. For
// [a, b], if a answers and b errs, the whole answer is nullopt and a's state is discarded. With an
// empty list, `done` runs at once, inside this call.
void ShellExtensions::ask(QStringList left, std::vector<ExtensionInfo> found, std::function<void(Answer)> done)
{
    if (left.isEmpty()) {
        done(std::move(found));
        return;
    }
    const QString uuid = left.takeFirst();
    auto* pending =
        new QDBusPendingCallWatcher(m_bus.asyncCall(shellCall(QStringLiteral("GetExtensionInfo"), uuid)), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, uuid, left = std::move(left), found = std::move(found),
             done = std::move(done)](QDBusPendingCallWatcher* finished) mutable {
                // The watcher is still emitting `finished`, so it is deleted later.
                finished->deleteLater();
                if (finished->isError()) {
                    done(std::nullopt);
                    return;
                }
                // A reply that names no extension is kept, as absent.
                found.push_back({uuid, extensionState(infoOf(finished->reply()))});
                ask(std::move(left), std::move(found), std::move(done));
            });
}

ShellExtensions::Answer ShellExtensions::queryNow(const QDBusConnection& bus, const QStringList& uuids)
{
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    std::vector<ExtensionInfo> found;
    for (const QString& uuid : uuids) {
        const QDBusMessage reply =
            bus.call(shellCall(QStringLiteral("GetExtensionInfo"), uuid), QDBus::Block, kReportTimeoutMs);
        // An error or timeout on any uuid voids the whole report.
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return std::nullopt;
        }
        found.push_back({uuid, extensionState(infoOf(reply))});
    }
    return found;
}

void ShellExtensions::enable(const QString& uuid, std::function<void(bool, QString)> done)
{
    auto* pending =
        new QDBusPendingCallWatcher(m_bus.asyncCall(shellCall(QStringLiteral("EnableExtension"), uuid)), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<bool> reply = *finished;
                if (reply.isError()) {
                    done(false, reply.error().message());
                } else if (!reply.value()) {
                    done(false, QStringLiteral("the shell does not know the extension"));
                } else {
                    done(true, QString());
                }
            });
}

} // namespace corvane
