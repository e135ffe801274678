// SPDX-License-Identifier: GPL-3.0-or-later
// The dbusmenu handlers called as the bus calls them, with whatever numbers and names a peer may send: the
// entries there are answer as ever, anything else gets nothing back and sets nothing off.
#include "panel/PanelMenu.h"

#include "bus/BusCallers.h"

#include <QCoreApplication>
#include <climits>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace corvane {
namespace {

// Ids no entry has, with two entries (ids 0 to 4): the extremes of int and their neighbours (where an offset
// from them overflows), negatives, and the first ids past the end.
const std::vector<int> kUnknownIds{
    INT_MIN, INT_MIN + 1, INT_MIN + 2, INT_MIN + 3, -3,          -2,          -1,
    5,       6,           42,          INT_MAX - 3, INT_MAX - 2, INT_MAX - 1, INT_MAX,
};
const std::vector<int> kDepths{INT_MIN, -2, -1, 0, 1, 2, INT_MAX};
const QStringList kPropertyNames{
    "label", "type", "children-display", "", "label ", QString(1000, u'x'), QStringLiteral("label\u0000")};

struct Menu
{
    PanelMenu menu;
    // Never asked: the calls here come from this process, not over a bus.
    BusCallers callers{QDBusConnection(QStringLiteral("no bus")), ::getuid()};
    DBusMenuAdaptor* adaptor = new DBusMenuAdaptor(&menu, callers); // the menu's child
    int shown = 0;
    std::vector<int> triggered;

    Menu()
    {
        menu.setEntryTitles({"Settings\u2026", "Quit"});
        QObject::connect(&menu, &PanelMenu::showRequested, [this] { ++shown; });
        QObject::connect(&menu, &PanelMenu::entryTriggered, [this](int index) { triggered.push_back(index); });
    }
    // Clicks are taken once the call has returned.
    void settle() { QCoreApplication::processEvents(); }
};

DBusMenuEvent click(int id)
{
    return {id, QStringLiteral("clicked"), QDBusVariant(QString()), 0};
}

TEST(PanelMenu, UnknownIdsGetNothing)
{
    Menu m;
    for (const int id : kUnknownIds) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(m.menu.exists(id));
        EXPECT_TRUE(m.menu.propertiesOf(id).isEmpty());
        for (const int depth : kDepths) {
            DBusMenuLayoutItem layout{7, {{"label", "stale"}}, {{8, {}, {}}}};
            EXPECT_EQ(m.adaptor->GetLayout(id, depth, {}, layout), m.menu.revision()) << depth;
            EXPECT_TRUE(layout.properties.isEmpty()) << depth;
            EXPECT_TRUE(layout.children.isEmpty()) << depth;
        }
        for (const QString& name : kPropertyNames) {
            EXPECT_FALSE(m.adaptor->GetProperty(id, name).variant().isValid()) << name.left(20).toStdString();
        }
        EXPECT_TRUE(m.adaptor->GetGroupProperties({id}, {}).isEmpty());
        EXPECT_EQ(m.adaptor->EventGroup({click(id)}), QList<int>{id});
        m.adaptor->Event(id, QStringLiteral("clicked"), QDBusVariant(QString()), UINT_MAX);
        m.menu.clicked(id);
        EXPECT_FALSE(m.adaptor->AboutToShow(id));
        m.settle();
        EXPECT_EQ(m.shown, 0);
        EXPECT_TRUE(m.triggered.empty());
    }
    // The entries' ids once there are no entries.
    m.menu.setEntryTitles({});
    for (const int id : {3, 4}) {
        EXPECT_FALSE(m.menu.exists(id));
        EXPECT_FALSE(m.adaptor->GetProperty(id, QStringLiteral("label")).variant().isValid());
    }
}

TEST(PanelMenu, KnownIdsAnswerWhateverTheDepthAndNames)
{
    Menu m;
    for (const int depth : kDepths) {
        SCOPED_TRACE(depth);
        DBusMenuLayoutItem root;
        m.adaptor->GetLayout(0, depth, {}, root);
        EXPECT_EQ(root.id, 0);
        ASSERT_EQ(root.children.size(), depth == 0 ? 0 : 4) << "two levels at most, all of them unless none";
        if (depth != 0) {
            EXPECT_EQ(root.children[2].properties.value("label"), QString("Settings\u2026"));
        }
        DBusMenuLayoutItem entry;
        m.adaptor->GetLayout(4, depth, {}, entry);
        EXPECT_EQ(entry.id, 4);
        EXPECT_EQ(entry.properties.value("label"), "Quit");
        EXPECT_TRUE(entry.children.isEmpty());
        // Names no entry has filter everything out; a known one among them stays.
        DBusMenuLayoutItem named;
        m.adaptor->GetLayout(0, depth, kPropertyNames.mid(3), named);
        EXPECT_TRUE(named.properties.isEmpty());
        for (const DBusMenuLayoutItem& child : named.children) {
            EXPECT_TRUE(child.properties.isEmpty()) << child.id;
        }
        m.adaptor->GetLayout(1, depth, kPropertyNames, named);
        EXPECT_EQ(named.properties, (QVariantMap{{"label", "Corvane"}}));
    }
    EXPECT_EQ(m.adaptor->GetProperty(1, "label").variant(), "Corvane");
    EXPECT_EQ(m.adaptor->GetProperty(2, "type").variant(), "separator");
    for (const QString& name : kPropertyNames.mid(3)) {
        EXPECT_FALSE(m.adaptor->GetProperty(1, name).variant().isValid()) << name.left(20).toStdString();
    }
    EXPECT_FALSE(m.adaptor->GetProperty(1, "type").variant().isValid()) << "an entry's, not the separator's";
}

TEST(PanelMenu, LongGroupsOfIdsAndEvents)
{
    // Every id of the table and every entry, over and over: a group as long as a peer cares to send.
    Menu m;
    QList<int> ids;
    DBusMenuEventList events;
    QList<int> expectedUnknown;
    DBusMenuItemPropertiesList expected;
    for (int round = 0; round < 2000; ++round) {
        for (const int id : kUnknownIds) {
            ids << id;
            events << click(id);
            expectedUnknown << id;
        }
        for (const int id : {0, 2, 3}) {
            ids << id;
            expected.append({id, m.menu.propertiesOf(id)});
        }
        events << click(3);
    }
    const DBusMenuItemPropertiesList properties = m.adaptor->GetGroupProperties(ids, {});
    ASSERT_EQ(properties.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(properties[i].id, expected[i].id);
        EXPECT_EQ(properties[i].properties, expected[i].properties);
    }
    EXPECT_EQ(m.adaptor->EventGroup(events), expectedUnknown);
    m.settle();
    EXPECT_EQ(m.triggered, std::vector<int>(2000, 0)) << "each click on Settings\u2026, and only those";
    EXPECT_EQ(m.shown, 0);
}

} // namespace
} // namespace corvane
