// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace corvane {

class PanelStatusItem;

// The objects an org.freedesktop.DBus.ObjectManager lists: every object's path, its interfaces, and their
// properties. D-Bus type a{oa{sa{sv}}}.
struct ManagedObjects
{
    QMap<QString, QMap<QString, QVariantMap>> objects; // path, then interface, then properties
};

// The XApp status applets (Cinnamon's xapp-status, MATE's and XFCE's XApp plugins) find a status icon through
// its bus name, org.x.StatusIcon.<one more element>, and read its objects from an ObjectManager at
// /org/x/StatusIcon.
inline constexpr auto kXAppManagerPath = "/org/x/StatusIcon";
inline constexpr auto kXAppIconPath = "/org/x/StatusIcon/Icon";
inline constexpr auto kXAppInterface = "org.x.StatusIcon";

// org.freedesktop.DBus.ObjectManager at /org/x/StatusIcon: lists the one icon. (The icon never comes and goes
// while the bus name is held, so no InterfacesAdded or InterfacesRemoved is ever due.)
class XAppManagerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public:
    XAppManagerAdaptor(QObject* object, PanelStatusItem* item);

public slots:
    corvane::ManagedObjects GetManagedObjects();

private:
    PanelStatusItem* m_item;
};

// The object at kXAppIconPath: the context of the calls its adaptor answers, for refusals.
class XAppIconObject : public QObject, public QDBusContext
{
    Q_OBJECT

public:
    using QObject::QObject;
};

// org.x.StatusIcon, as the XApp applets read it: an icon (a path to a PNG, or a themed name), a label drawn
// beside it, a tooltip (Pango markup), and the clicks on it, which the program answers itself.
// Anyone on the bus may read it; the clicks and scrolls are taken from the session's user alone, and AccessDenied
// is the answer to anyone else.
class XAppIconAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.x.StatusIcon")
    Q_PROPERTY(QString Name READ name)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QString TooltipText READ tooltipText)
    Q_PROPERTY(QString Label READ label)
    Q_PROPERTY(bool Visible READ visible)
    // Written by the applet: the size, in its logical pixels, at which it draws the icon's height.
    Q_PROPERTY(int IconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(bool PrimaryMenuIsOpen READ menuIsOpen)
    Q_PROPERTY(bool SecondaryMenuIsOpen READ menuIsOpen)
    Q_PROPERTY(QString Metadata READ metadata)

public:
    XAppIconAdaptor(XAppIconObject* object, PanelStatusItem* item);

    // NOLINTBEGIN(readability-convert-member-functions-to-static)
    [[nodiscard]] QString name() const { return QStringLiteral("corvane"); }
    [[nodiscard]] QString iconName() const;
    [[nodiscard]] QString tooltipText() const;
    [[nodiscard]] QString label() const;
    [[nodiscard]] bool visible() const { return true; }
    [[nodiscard]] int iconSize() const;
    void setIconSize(int size);
    [[nodiscard]] bool menuIsOpen() const { return false; }
    [[nodiscard]] QString metadata() const { return {}; }
    // NOLINTEND(readability-convert-member-functions-to-static)

    // Every property, as GetManagedObjects and a first read give them.
    [[nodiscard]] QVariantMap properties() const;

public slots:
    void ButtonPress(int x, int y, uint button, uint time, int panelPosition);
    void ButtonRelease(int x, int y, uint button, uint time, int panelPosition);
    void Scroll(int delta, int orientation, uint time);

private:
    [[nodiscard]] bool admitted() const;

    XAppIconObject* m_object;
    PanelStatusItem* m_item;
};

void registerXAppTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const ManagedObjects& managed);
const QDBusArgument& operator>>(const QDBusArgument& argument, ManagedObjects& managed);

} // namespace corvane

Q_DECLARE_METATYPE(corvane::ManagedObjects)
