// SPDX-License-Identifier: GPL-3.0-or-later
// Plasma's panels as its shell tells them, and what their room does to the popup's layer placement on KWin.
#include "desktop/PlasmaPanels.h"

#include "support/Eventually.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::eventually;

TEST(PlasmaPanels, WhatTheScriptPrints)
{
    const QRect hd(0, 0, 1920, 1080);
    struct Case
    {
        const char* text;
        QList<PanelRoom> expected;
    };
    const Case cases[] = {
        {"bottom 44 0 0 1920 1080", {{hd, Qt::BottomEdge, 44}}},
        {"top 30 0 0 1920 1080\nleft 48 1920 0 1280 1024\n",
         {{hd, Qt::TopEdge, 30}, {QRect(1920, 0, 1280, 1024), Qt::LeftEdge, 48}}},
        {"right 36 -1280 0 1280 720", {{QRect(-1280, 0, 1280, 720), Qt::RightEdge, 36}}},
        {"  bottom\t44  0 0 1920 1080  ", {{hd, Qt::BottomEdge, 44}}},
        // What is skipped: a floating (edgeless) panel, missing or extra fields, words for numbers, no thickness,
        // no screen (a panel on a screen that went away).
        {"floating 44 0 0 1920 1080", {}},
        {"bottom 44 0 0 1920", {}},
        {"bottom 44 0 0 1920 1080 7", {}},
        {"bottom forty 0 0 1920 1080", {}},
        {"bottom 0 0 0 1920 1080", {}},
        {"bottom 44 0 0 0 0", {}},
        {"", {}},
        {"TypeError: panels is not a function", {}},
        {"bottom 44 0 0 1920 1080\nnonsense\ntop 26 0 0 1920 1080", {{hd, Qt::BottomEdge, 44}, {hd, Qt::TopEdge, 26}}},
    };
    for (const Case& c : cases) {
        const QList<PanelRoom> panels = parsePlasmaPanels(QString::fromUtf8(c.text));
        ASSERT_EQ(panels.size(), c.expected.size()) << c.text;
        for (qsizetype i = 0; i < panels.size(); ++i) {
            EXPECT_EQ(panels[i].screen, c.expected[i].screen) << c.text;
            EXPECT_EQ(panels[i].edge, c.expected[i].edge) << c.text;
            EXPECT_EQ(panels[i].thickness, c.expected[i].thickness) << c.text;
        }
    }
}

TEST(PlasmaPanels, TheirRoomTakenFromTheirScreensOnly)
{
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 720);
    QList<LayerScreen> screens{{left, left, 1}, {right, right, 2}};
    reservePanelRoom(screens, {
                                  {left, Qt::BottomEdge, 44},
                                  {left, Qt::LeftEdge, 60},
                                  {right, Qt::TopEdge, 5000},               // at most half the screen
                                  {QRect(0, 0, 800, 600), Qt::TopEdge, 30}, // a screen that isn't there
                              });
    EXPECT_EQ(screens[0].available, QRect(60, 0, 1860, 1036));
    EXPECT_EQ(screens[1].available, QRect(1920, 360, 1280, 360));
    EXPECT_EQ(screens[1].scale, 2);

    // Room the screen already left (from elsewhere) is not reserved twice.
    QList<LayerScreen> known{{left, QRect(0, 0, 1920, 1036), 1}};
    reservePanelRoom(known, {{left, Qt::BottomEdge, 44}});
    EXPECT_EQ(known[0].available, QRect(0, 0, 1920, 1036));
}

TEST(PlasmaPanels, OnKWinThePopupStepsOverThePanel)
{
    // KWin lays a layer surface over Plasma's panel: the margin is the panel's thickness, found this way.
    const QRect hd(0, 0, 1600, 900);
    QList<LayerScreen> screens{{hd, hd, 1}};
    reservePanelRoom(screens, parsePlasmaPanels(QStringLiteral("bottom 44 0 0 1600 900")));
    const LayerPlacement placement =
        layerPlacement({QPoint(1383, 878), HostPoint::screen, std::nullopt, screens, QSize(320, 638), false});
    EXPECT_EQ(placement.anchors, Qt::BottomEdge | Qt::LeftEdge);
    EXPECT_EQ(placement.margins, QMargins(1223, 0, 0, 44));
}

// Plasma's shell, as far as the panels' question goes: evaluateScript answers with what the script printed.
class FakePlasmaShell : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    explicit FakePlasmaShell(QObject* object) : QDBusAbstractAdaptor(object) {}
    QString printed;
    QStringList scripts;

public slots:
    QString evaluateScript(const QString& script)
    {
        scripts << script;
        return printed;
    }
};

TEST(PlasmaPanels, AskedOfPlasmasShellOnTheBus)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.running());
    QDBusConnection mine = bus.connect(QStringLiteral("program"));
    QDBusConnection plasma = bus.connect(QStringLiteral("plasma"));

    PlasmaPanels panels(mine);
    int changes = 0;
    QObject::connect(&panels, &PlasmaPanels::panelsChanged, [&] { ++changes; });
    // The bus answers in order: once a later call is answered, the earlier answer is in and only waits for the
    // event loop.
    const auto settle = [&] {
        (void)mine.interface()->isServiceRegistered(QStringLiteral("org.kde.plasmashell"));
        QCoreApplication::processEvents();
    };
    // No Plasma: nothing known, and nothing breaks.
    panels.refresh();
    settle();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(panels.panels().isEmpty());

    QObject shellObject;
    auto& shell = *new FakePlasmaShell(&shellObject); // the object owns its adaptor

    shell.printed = QStringLiteral("bottom 44 0 0 1600 900");
    ASSERT_TRUE(plasma.registerObject(QStringLiteral("/PlasmaShell"), &shellObject, QDBusConnection::ExportAdaptors));
    ASSERT_TRUE(plasma.registerService(QStringLiteral("org.kde.plasmashell")));
    panels.refresh();
    ASSERT_TRUE(eventually([&] { return changes == 1; }));
    ASSERT_EQ(panels.panels().size(), 1);
    EXPECT_EQ(panels.panels().front().thickness, 44);
    EXPECT_TRUE(shell.scripts.front().contains(QStringLiteral("panels()")));

    // The panel moved to the top: the next answer replaces the last.
    shell.printed = QStringLiteral("top 30 0 0 1600 900");
    panels.refresh();
    ASSERT_TRUE(eventually([&] { return changes == 2; }));
    EXPECT_EQ(panels.panels().front().edge, Qt::TopEdge);

    // Plasma gone: what was known stays.
    plasma.unregisterService(QStringLiteral("org.kde.plasmashell"));
    panels.refresh();
    settle();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(panels.panels().size(), 1);
}

} // namespace
} // namespace corvane

#include "PlasmaPanelsTest.moc"
