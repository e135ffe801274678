// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelMenu.h"

#include "bus/BusCallers.h"

#include <QDBusMetaType>
#include <QGuiApplication>

namespace corvane {

namespace {

// Ids run 0 (root), kShowId (the program's name), 2 (separator), then one per title from
// kFirstEntryId up, with no gaps; exists and layout rely on this order.
constexpr int kRootId = 0;
constexpr int kSeparatorId = 2;

// dbusmenu labels take "_" as the mnemonic mark: a literal one is doubled.
QString menuLabel(const QString& text)
{
    QString label = text;
    // Example: a title "Save_as" goes out as "Save__as", so the host shows an underscore rather
    // than taking "a" as the mnemonic.
    return label.replace(u'_', QStringLiteral("__"));
}

QVariantMap onlyAsked(const QVariantMap& properties, const QStringList& names)
{
    // An empty list asks for every property; a name the item lacks is left out rather than
    // answered with an empty value.
    if (names.isEmpty()) {
        return properties;
    }
    QVariantMap asked;
    for (const QString& name : names) {
        if (properties.contains(name)) {
            asked.insert(name, properties.value(name));
        }
    }
    return asked;
}

} // namespace

PanelMenu::PanelMenu(QObject* parent) : QObject(parent) {}

void PanelMenu::setEntryTitles(const QStringList& titles)
{
    // Equal titles announce nothing, so the revision moves only when the layout really changes.
    if (titles == m_titles) {
        return;
    }
    m_titles = titles;
    // The revision starts at 1, so the first change announces 2; GetLayout returns that same
    // number afterwards.
    emit layoutChanged(++m_revision);
}

QVariantMap PanelMenu::propertiesOf(int id) const
{
    if (id == kRootId) {
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    }
    if (id == kShowId) {
        return {{QStringLiteral("label"), QStringLiteral("Corvane")}};
    }
    if (id == kSeparatorId) {
        return {{QStringLiteral("type"), QStringLiteral("separator")}};
    }
    if (const auto index = entryIndex(id)) {
        return {{QStringLiteral("label"), menuLabel(m_titles.at(*index))}};
    }
    // Unknown ids, negative ones included, get an empty map; GetProperty tells this apart from a
    // missing property with exists.
    return {};
}

std::optional<qsizetype> PanelMenu::entryIndex(int id) const
{
    // Compared before the offset is taken: INT_MIN less the first id would not fit an int.
    if (id < kFirstEntryId) {
        return std::nullopt;
    }
    // Example with two titles: id 4 gives index 1, the second title; id 5 gives index 2, which is
    // not below the size 2, so nothing.
    const qsizetype index = qsizetype(id) - kFirstEntryId;
    return index < m_titles.size() ? std::optional(index) : std::nullopt;
}

bool PanelMenu::exists(int id) const
{
    // The root, the name and the separator exist whatever the titles are; entries exist only while
    // a title covers them.
    return (id >= kRootId && id < kFirstEntryId) || entryIndex(id);
}

DBusMenuLayoutItem PanelMenu::layout() const
{
    DBusMenuLayoutItem root{kRootId, propertiesOf(kRootId), {}};
    // Walks up from the name until the first id that does not exist: with no titles the children
    // are 1 and 2; with three titles they end at 5.
    for (int id = kShowId; exists(id); ++id) {
        root.children.append({id, propertiesOf(id), {}});
    }
    return root;
}

void PanelMenu::opened()
{
    emit shown();
}

void PanelMenu::clicked(int id)
{
    if (id == kShowId) {
        emit showRequested();
    } else if (const auto index = entryIndex(id)) {
        emit entryTriggered(int(*index));
    }
}

DBusMenuAdaptor::DBusMenuAdaptor(PanelMenu* menu, BusCallers& callers)
    : QDBusAbstractAdaptor(menu), m_menu(menu), m_callers(callers)
{
    // LayoutUpdated is sent by the connection below instead, which adds the root id as the parent.
    setAutoRelaySignals(false);
    // The menu has one level, so every change is announced on the root.
    connect(menu, &PanelMenu::layoutChanged, this, [this](uint revision) { emit LayoutUpdated(revision, kRootId); });
}

QString DBusMenuAdaptor::textDirection() const // NOLINT(readability-convert-member-functions-to-static)
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuLayoutItem& layout)
{
    if (!m_menu->exists(parentId)) {
        // An unknown parent gets an error reply and an empty layout, but still the current
        // revision.
        refuse(QStringLiteral("No menu item has the id %1").arg(parentId));
        layout = {};
        return m_menu->revision();
    }
    // Two levels at most: the root and its entries.
    DBusMenuLayoutItem whole = m_menu->layout();
    // Any other item has no children, so it comes back alone, whatever the depth asked for.
    if (parentId != kRootId) {
        layout = {parentId, onlyAsked(m_menu->propertiesOf(parentId), propertyNames), {}};
        return m_menu->revision();
    }
    whole.properties = onlyAsked(whole.properties, propertyNames);
    // Any depth but none (0) reaches the entries, the deepest there are; a negative one means all.
    if (recursionDepth == 0) {
        whole.children.clear();
    }
    for (auto& child : whole.children) {
        child.properties = onlyAsked(child.properties, propertyNames);
    }
    layout = whole;
    return m_menu->revision();
}

DBusMenuItemPropertiesList DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
{
    DBusMenuItemPropertiesList result;
    // Ids the menu does not have are skipped without an error. Example: ids {0, 9} with no titles
    // return only the root.
    for (const int id : ids) {
        if (m_menu->exists(id)) {
            result.append({id, onlyAsked(m_menu->propertiesOf(id), propertyNames)});
        }
    }
    return result;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name)
{
    const QVariantMap properties = m_menu->propertiesOf(id);
    const auto found = properties.constFind(name);
    if (found == properties.constEnd()) {
        refuse(m_menu->exists(id) ? QStringLiteral("Menu item %1 has no such property").arg(id)
                                  : QStringLiteral("No menu item has the id %1").arg(id));
        // When the call came over the bus, the error reply sent by refuse is what the peer gets.
        return {};
    }
    return QDBusVariant(*found);
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp)
{
    (void)data;
    (void)timestamp;
    // An event from a caller that m_callers does not admit is dropped unread.
    if (m_callers.admit(*m_menu)) {
        take(id, eventId);
    }
}

void DBusMenuAdaptor::take(int id, const QString& eventId)
{
    // An unknown id is ignored later, in PanelMenu::clicked.
    if (eventId == QLatin1String("clicked")) {
        // After the call returns: the panel closes its menu first, and the popup then keeps the focus.
        QMetaObject::invokeMethod(
            m_menu, [menu = m_menu, id] { menu->clicked(id); }, Qt::QueuedConnection);
    } else if (eventId == QLatin1String("opened") && id == kRootId) {
        m_menu->opened();
    }
}

QList<int> DBusMenuAdaptor::EventGroup(const DBusMenuEventList& events)
{
    // A caller that is not admitted gets an empty list, and none of its events are taken.
    if (!m_callers.admit(*m_menu)) {
        return {};
    }
    QList<int> unknown;
    for (const DBusMenuEvent& event : events) {
        // Unknown ids are returned, and the known ones are still taken in order. Example: with no
        // titles, events on 1 and 9 queue the click on 1 and return {9}.
        if (!m_menu->exists(event.id)) {
            unknown.append(event.id);
            continue;
        }
        take(event.id, event.eventId);
    }
    return unknown;
}

bool DBusMenuAdaptor::AboutToShow(int id)
{
    (void)id;
    // The menu about to open, as a host tells it: from the session's user alone, as its events are.
    (void)m_callers.admit(*m_menu);
    // Returning false tells the host that it need not fetch the layout again before showing the
    // menu.
    return false; // the layout is always current
}

void DBusMenuAdaptor::refuse(const QString& message) const
{
    // sendErrorReply is only valid inside a bus call. A direct C++ caller just gets the empty
    // value.
    if (m_menu->calledFromDBus()) {
        m_menu->sendErrorReply(QDBusError::InvalidArgs, message);
    }
}

void registerDBusMenuTypes()
{
    // These registrations must run before any adaptor marshals these types; PanelStatusItem does
    // this before it creates DBusMenuAdaptor.
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEventList>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // The children form an av. The element type is given up front, so an entry with no children
    // still marshals as an empty av.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children) {
        // Each child is wrapped in a variant, so it is written through this same operator, one
        // level down.
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // Cleared first, so reading into a reused item does not add to its old children.
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // Each variant holds an unread QDBusArgument, which qdbus_cast decodes through this same
        // operator.
        item.children.append(qdbus_cast<DBusMenuLayoutItem>(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    // This order must match the (isvu) signature and the reader below.
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

} // namespace corvane
