// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace corvane {

class BusCallers;

// One entry of a com.canonical.dbusmenu layout and the entries under it. D-Bus type (ia{sv}av), the children
// each a variant holding the same structure.
struct DBusMenuLayoutItem
{
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// The properties of one entry: (ia{sv}).
struct DBusMenuItemProperties
{
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

// One event of EventGroup: (isvu).
struct DBusMenuEvent
{
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

// The item's menu: the program's name (opening the popup), a separator, then the popup's own entries (Settings…,
// Quit). Panels that open a menu on a click, rather than calling Activate (GNOME's AppIndicator extension on a
// left click, most panels on a right click, the Ayatana indicator applets on any click), show it.
// The object on the bus: the context of the calls its adaptor answers, for error replies.
class PanelMenu : public QObject, public QDBusContext
{
    Q_OBJECT

public:
    explicit PanelMenu(QObject* parent = nullptr);

    // The popup's entries, as titled now; a change is announced to the panel.
    void setEntryTitles(const QStringList& titles);
    [[nodiscard]] const QStringList& entryTitles() const { return m_titles; }

    [[nodiscard]] uint revision() const { return m_revision; }
    [[nodiscard]] DBusMenuLayoutItem layout() const;
    // Every id may come from any peer on the bus: an id the menu doesn't have gets nothing.
    [[nodiscard]] QVariantMap propertiesOf(int id) const;
    [[nodiscard]] bool exists(int id) const;
    void clicked(int id);
    // The host shows the menu (its "opened" event on the root).
    void opened();

    static constexpr int kShowId = 1;
    static constexpr int kFirstEntryId = 3; // entry N of entryTitles is kFirstEntryId + N

signals:
    // The program's name was chosen: open the popup.
    void showRequested();
    // Entry `index` of entryTitles was chosen.
    void entryTriggered(int index);
    // The host shows the menu.
    void shown();
    void layoutChanged(uint revision);

private:
    // The index in entryTitles of the entry with this id, if it is one.
    [[nodiscard]] std::optional<qsizetype> entryIndex(int id) const;

    QStringList m_titles;
    uint m_revision = 1;
};

// com.canonical.dbusmenu for a PanelMenu. Anyone on the bus may read the menu; its events (a click, the menu
// opened) are taken from `callers` alone, and AccessDenied is the answer to anyone else.
class DBusMenuAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    // `callers` must outlive the adaptor.
    DBusMenuAdaptor(PanelMenu* menu, BusCallers& callers);

    // The properties' getters are members, as the interface's properties are the menu's, even where the answer
    // is the same for every menu.
    // NOLINTBEGIN(readability-convert-member-functions-to-static)
    [[nodiscard]] uint version() const { return 3; }
    [[nodiscard]] QString textDirection() const;
    [[nodiscard]] QString status() const { return QStringLiteral("normal"); }
    [[nodiscard]] QStringList iconThemePath() const { return {}; }
    // NOLINTEND(readability-convert-member-functions-to-static)

    // (Types spelled out in full below: QtDBus finds a slot's types by the names moc records.)
public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   corvane::DBusMenuLayoutItem& layout);
    QList<corvane::DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<corvane::DBusMenuEvent>& events);
    bool AboutToShow(int id);

signals:
    void ItemsPropertiesUpdated(const QList<corvane::DBusMenuItemProperties>& updated,
                                const QList<corvane::DBusMenuItemProperties>& removed);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    // For an id or a property the menu doesn't have: the error libdbusmenu's menus answer with, when a peer on
    // the bus asked (a direct caller gets the empty value returned).
    void refuse(const QString& message) const;
    // An event the caller may send: the menu opened or an entry clicked.
    void take(int id, const QString& eventId);

    PanelMenu* m_menu;
    BusCallers& m_callers;
};

void registerDBusMenuTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

} // namespace corvane

Q_DECLARE_METATYPE(corvane::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(corvane::DBusMenuItemProperties)
Q_DECLARE_METATYPE(corvane::DBusMenuEvent)
