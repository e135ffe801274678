// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Stand-ins for the desktop's services on a private bus, each served from a connection of its own as the real
// program's would be: a notification server, GNOME Shell's extensions interface, a panel's
// StatusNotifierWatcher, and an XApp status applet (Cinnamon's xapp-status) with its monitor.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace corvane::test {

// org.freedesktop.Notifications as servers answer it: Notify hands out ids and keeps what it was asked to show;
// the test acts as the user through invoke() and dismiss(), which the server emits on its own connection.
class StandInNotifications : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification
    {
        uint id = 0;
        QString appName;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = -1;
    };

    QList<Notification> shown;
    QList<uint> closed; // CloseNotification calls
    QString refusal;    // an error name to answer Notify with; empty: accept

    // Takes the name on `bus`.
    bool serve(QDBusConnection bus)
    {
        m_bus = std::move(bus);
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
               m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    // Leaves the name (the server ends, or another takes over).
    void leave() { m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications")); }

    void invoke(uint id, const QString& key) { emit ActionInvoked(id, key); }
    void dismiss(uint id) { emit NotificationClosed(id, 2); }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        (void)replacesId;
        if (!refusal.isEmpty()) {
            sendErrorReply(refusal, QStringLiteral("refused by the test"));
            return 0;
        }
        shown.append({m_nextId, appName, appIcon, summary, body, actions, hints, timeout});
        return m_nextId++;
    }
    void CloseNotification(uint id)
    {
        closed << id;
        emit NotificationClosed(id, 3);
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

signals:
    void ActionInvoked(uint id, const QString& key);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus{QString()};
    uint m_nextId = 41;
};

// What a panel's watcher does for items: own the name and accept their registration.
class StandInWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

public:
    QStringList registered;

    bool serve(QDBusConnection bus)
    {
        m_bus = std::move(bus);
        return m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
               m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service) { registered << service; }

signals:
    void StatusNotifierItemUnregistered(const QString& service);

private:
    QDBusConnection m_bus{QString()};
};

// GNOME Shell's org.gnome.Shell.Extensions, as the shell serves it at /org/gnome/Shell under org.gnome.Shell:
// GetExtensionInfo answers from `extensions` (an empty a{sv} for an unknown id), and EnableExtension records the
// call and does what `onEnable` says (by default: it answers true and turns the extension on, state 1).
class StandInShell : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.Extensions")

public:
    QMap<QString, QVariantMap> extensions;
    QStringList enableCalls;
    std::function<bool(const QString&)> onEnable;
    QString refusal; // an error name to answer EnableExtension with

    bool serve(QDBusConnection bus)
    {
        m_bus = std::move(bus);
        return m_bus.registerObject(QStringLiteral("/org/gnome/Shell"), this, QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(QStringLiteral("org.gnome.Shell"));
    }

    // An extension as the shell describes it: its version and its state (1 enabled, 2 disabled, 3 error, 4 out
    // of date, 6 initialized: installed, never enabled).
    static QVariantMap info(double state)
    {
        return {{QStringLiteral("version"), 46.0}, {QStringLiteral("state"), state}, {QStringLiteral("type"), 1.0}};
    }

public slots:
    QVariantMap GetExtensionInfo(const QString& uuid) { return extensions.value(uuid); }
    bool EnableExtension(const QString& uuid)
    {
        enableCalls << uuid;
        if (!refusal.isEmpty()) {
            sendErrorReply(refusal, QStringLiteral("refused by the test"));
            return false;
        }
        if (onEnable) {
            return onEnable(uuid);
        }
        if (!extensions.contains(uuid)) {
            return false;
        }
        extensions[uuid] = info(1);
        return true;
    }

private:
    QDBusConnection m_bus{QString()};
};

// An XApp status applet, as libxapp's monitor serves one: it owns org.x.StatusIconMonitor.<name>, finds icons by
// their names (org.x.StatusIcon. and one more element), lists each one's objects through the ObjectManager at
// /org/x/StatusIcon, follows their PropertiesChanged, writes IconSize, and sends the clicks on them.
class StandInXAppApplet : public QObject
{
    Q_OBJECT

public:
    // The properties of the icon at /org/x/StatusIcon/Icon, as the last PropertiesChanged left them.
    QVariantMap properties;
    QList<QStringList> changes; // the names each PropertiesChanged carried

    // Takes the monitor's name on `bus`.
    bool serve(QDBusConnection bus, const QString& name = QStringLiteral("org.x.StatusIconMonitor.test"))
    {
        m_bus = std::move(bus);
        m_name = name;
        return m_bus.connect(QString(), QStringLiteral("/org/x/StatusIcon/Icon"),
                             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                             this, SLOT(propertiesChanged(QString, QVariantMap, QStringList))) &&
               m_bus.registerService(m_name);
    }
    void leave() { m_bus.unregisterService(m_name); }
    bool comeBack() { return m_bus.registerService(m_name); }

    // The status icons' names on the bus, as the monitor looks for them.
    QStringList icons() const
    {
        QStringList found;
        for (const QString& name : m_bus.interface()->registeredServiceNames().value()) {
            if (name.startsWith(QStringLiteral("org.x.StatusIcon.")) && name.count(u'.') == 3) {
                found << name;
            }
        }
        return found;
    }
    // What the ObjectManager of `icon` lists: path, then interface, then properties.
    QMap<QString, QMap<QString, QVariantMap>> managedObjects(const QString& icon) const
    {
        const QDBusMessage reply =
            m_bus.call(QDBusMessage::createMethodCall(icon, QStringLiteral("/org/x/StatusIcon"),
                                                      QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                      QStringLiteral("GetManagedObjects")),
                       QDBus::BlockWithGui);
        QMap<QString, QMap<QString, QVariantMap>> objects;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return objects;
        }
        const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
        argument.beginMap();
        while (!argument.atEnd()) {
            QDBusObjectPath path;
            QMap<QString, QVariantMap> interfaces;
            argument.beginMapEntry();
            argument >> path;
            argument.beginMap();
            while (!argument.atEnd()) {
                QString interface;
                QVariantMap values;
                argument.beginMapEntry();
                argument >> interface >> values;
                argument.endMapEntry();
                interfaces.insert(interface, values);
            }
            argument.endMap();
            argument.endMapEntry();
            objects.insert(path.path(), interfaces);
        }
        argument.endMap();
        return objects;
    }
    // Properties.Set of the icon's IconSize, as the applet does with the panel's icon size.
    QDBusMessage setIconSize(const QString& icon, int size) const
    {
        QDBusMessage set =
            QDBusMessage::createMethodCall(icon, QStringLiteral("/org/x/StatusIcon/Icon"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << QStringLiteral("org.x.StatusIcon") << QStringLiteral("IconSize")
            << QVariant::fromValue(QDBusVariant(size));
        return m_bus.call(set, QDBus::BlockWithGui);
    }
    // A press and a release of `button` on the icon, at (x, y), as ButtonPress and ButtonRelease.
    bool click(const QString& icon, int x, int y, uint button) const
    {
        bool ok = true;
        for (const char* method : {"ButtonPress", "ButtonRelease"}) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(icon, QStringLiteral("/org/x/StatusIcon/Icon"),
                                               QStringLiteral("org.x.StatusIcon"), QString::fromLatin1(method));
            call << x << y << button << 0u << 2; // a top panel: GtkPositionType TOP
            ok = m_bus.call(call, QDBus::BlockWithGui).type() == QDBusMessage::ReplyMessage && ok;
        }
        return ok;
    }

public slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface != QStringLiteral("org.x.StatusIcon")) {
            return;
        }
        changes << changed.keys();
        properties.insert(changed);
    }

private:
    QDBusConnection m_bus{QString()};
    QString m_name;
};

} // namespace corvane::test
