#include "PanelMenu.h"

#include <QDBusMetaType>
#include <QGuiApplication>

namespace corvane {

namespace {

constexpr int kRootId = 0;
constexpr int kSeparatorId = 2;

// dbusmenu labels take "_" as the mnemonic mark: a literal one is doubled.
QString menuLabel(const QString& text)
{
    QString label = text;
    return label.replace(u'_', QStringLiteral("__"));
}

QVariantMap onlyAsked(const QVariantMap& properties, const QStringList& names)
{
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
    if (titles == m_titles) {
        return;
    }
    m_titles = titles;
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
    const int index = id - kFirstEntryId;
    if (index >= 0 && index < m_titles.size()) {
        return {{QStringLiteral("label"), menuLabel(m_titles.at(index))}};
    }
    return {};
}

bool PanelMenu::exists(int id) const
{
    return id >= kRootId && id < kFirstEntryId + m_titles.size();
}

DBusMenuLayoutItem PanelMenu::layout() const
{
    DBusMenuLayoutItem root{kRootId, propertiesOf(kRootId), {}};
    for (int id = kShowId; exists(id); ++id) {
        root.children.append({id, propertiesOf(id), {}});
    }
    return root;
}

void PanelMenu::clicked(int id)
{
    if (id == kShowId) {
        emit showRequested();
    } else if (id >= kFirstEntryId && id < kFirstEntryId + m_titles.size()) {
        emit entryTriggered(id - kFirstEntryId);
    }
}

DBusMenuAdaptor::DBusMenuAdaptor(PanelMenu* menu) : QDBusAbstractAdaptor(menu), m_menu(menu)
{
    setAutoRelaySignals(false);
    connect(menu, &PanelMenu::layoutChanged, this, [this](uint revision) { emit LayoutUpdated(revision, kRootId); });
}

QString DBusMenuAdaptor::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuLayoutItem& layout)
{
    // Two levels at most: the root and its entries.
    DBusMenuLayoutItem whole = m_menu->layout();
    if (parentId != kRootId) {
        layout = {parentId, onlyAsked(m_menu->propertiesOf(parentId), propertyNames), {}};
        return m_menu->revision();
    }
    whole.properties = onlyAsked(whole.properties, propertyNames);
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
    for (const int id : ids) {
        if (m_menu->exists(id)) {
            result.append({id, onlyAsked(m_menu->propertiesOf(id), propertyNames)});
        }
    }
    return result;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name)
{
    return QDBusVariant(m_menu->propertiesOf(id).value(name, QString()));
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp)
{
    (void)data;
    (void)timestamp;
    if (eventId == QLatin1String("clicked")) {
        // After the call returns: the panel closes its menu first, and the popup then keeps the focus.
        QMetaObject::invokeMethod(
            m_menu, [menu = m_menu, id] { menu->clicked(id); }, Qt::QueuedConnection);
    }
}

QList<int> DBusMenuAdaptor::EventGroup(const DBusMenuEventList& events)
{
    QList<int> unknown;
    for (const DBusMenuEvent& event : events) {
        if (!m_menu->exists(event.id)) {
            unknown.append(event.id);
            continue;
        }
        Event(event.id, event.eventId, event.data, event.timestamp);
    }
    return unknown;
}

bool DBusMenuAdaptor::AboutToShow(int id)
{
    (void)id;
    return false; // the layout is always current
}

void registerDBusMenuTypes()
{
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
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children) {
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
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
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
