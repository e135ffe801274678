// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <utility>

class QDBusMessage;

namespace corvane {

// One desktop notification (org.freedesktop.Notifications): shown, closed, and the answers that belong to it.
// Answers count only from the server that showed it (the unique bus name that replied to Notify) and only for
// its id: another program on the bus, or a notification server started since, can't act in its name.
class DesktopNotification : public QObject
{
    Q_OBJECT

public:
    struct Content
    {
        QString appName;
        QString appIcon;      // a themed icon name
        QString desktopEntry; // the .desktop file's name without the suffix, for the server's app lookup
        QString summary;
        QString body;                               // plain text: no markup characters
        QList<std::pair<QString, QString>> actions; // (key, label): buttons
    };

    explicit DesktopNotification(QDBusConnection bus, QObject* parent = nullptr);
    // Closes a notification still shown: its buttons would call a program that is gone.
    ~DesktopNotification() override;

    // Asks the server to show it (once per object). shown() or failed() follows.
    void show(const Content& content);
    // Takes it off the screen (CloseNotification), when it is shown.
    void close();

    [[nodiscard]] bool isShown() const { return m_id != 0 && !m_closed; }
    [[nodiscard]] uint id() const { return m_id; }
    // The unique bus name of the server that showed it.
    [[nodiscard]] const QString& server() const { return m_server; }

signals:
    void shown();
    // No notification server, or it refused: the D-Bus error's text.
    void failed(const QString& error);
    // The user chose the action with this key.
    void actionInvoked(const QString& key);
    // Gone from the screen: expired (1), dismissed by the user (2), closed by us (3), or otherwise (4).
    void closed(uint reason);

private slots:
    void onActionInvoked(uint id, const QString& key, const QDBusMessage& message);
    void onClosed(uint id, uint reason, const QDBusMessage& message);

private:
    [[nodiscard]] bool ours(uint id, const QDBusMessage& message) const;

    QDBusConnection m_bus;
    QString m_server;
    uint m_id = 0;
    bool m_asked = false;
    bool m_closed = false;
};

} // namespace corvane
