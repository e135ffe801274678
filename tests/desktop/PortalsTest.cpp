// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop portals the program uses, against a stand-in portal on a private bus: the Background portal for
// launch at login inside a Flatpak sandbox, and the Settings portal's colour scheme.
#include "desktop/BackgroundPortal.h"
#include "desktop/ColorSchemePortal.h"
#include "support/Eventually.h"
#include "support/PrivateBus.h"
#include "support/TempTree.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::eventually;
using test::TempTree;

QString pathOf(const TempTree& tree)
{
    return QString::fromStdString(tree.root().string());
}

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// What xdg-desktop-portal does with a RequestBackground: hand back the request's handle at once, then answer on
// that handle a moment later, as the user's choice comes in.
class FakeBackground : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Background")

public:
    // `caller`: the unique name of the program's connection, which names its handles.
    FakeBackground(QObject* portal, QDBusConnection bus, QString caller)
        : QDBusAbstractAdaptor(portal), m_bus(std::move(bus)), m_caller(std::move(caller))
    {}

    uint response = 0;        // 0 allowed, 1 refused, 2 other
    bool ownHandle = false;   // answer on a handle of its own choosing, as portals before 0.9 did
    QList<QVariantMap> asked; // the options of each request
    QStringList handles;      // the handle each was answered on

public slots:
    QDBusObjectPath RequestBackground(const QString& /*parentWindow*/, const QVariantMap& options)
    {
        asked << options;
        QString sender = m_caller.mid(1);
        sender.replace(u'.', u'_');
        const QString token = ownHandle ? QStringLiteral("portal%1").arg(asked.size())
                                        : options.value(QStringLiteral("handle_token")).toString();
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
        handles << handle;
        const bool autostart = options.value(QStringLiteral("autostart")).toBool();
        // A handle of its own is known to the caller only from this reply, so it can listen only once the reply is
        // in: old portals answered after the user's choice, which is later still.
        QTimer::singleShot(ownHandle ? 100 : 0, this, [this, handle, autostart] {
            QDBusMessage answer =
                QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"), "Response");
            answer << response
                   << QVariantMap{{QStringLiteral("background"), response == 0},
                                  {QStringLiteral("autostart"), response == 0 && autostart}};
            m_bus.send(answer);
        });
        return QDBusObjectPath(handle);
    }

private:
    QDBusConnection m_bus;
    QString m_caller;
};

// The Settings portal's two calls that matter here.
class FakeSettings : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakeSettings(QObject* portal) : QDBusAbstractAdaptor(portal) {}

    QVariant colorScheme = QVariant::fromValue(1u);

public slots:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme")) {
            // Read answers a variant inside a variant.
            return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
        }
        return QDBusVariant(QVariant());
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

class Portals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!bus.running()) {
            GTEST_SKIP() << "dbus-daemon is not available";
        }
        portalBus = bus.connect(QStringLiteral("portal"));
        program = bus.connect(QStringLiteral("program"));
        background = new FakeBackground(&portal, portalBus, program.baseService());
        settings = new FakeSettings(&portal);
        ASSERT_TRUE(portalBus.registerObject(kPortalPath, &portal, QDBusConnection::ExportAdaptors));
        ASSERT_TRUE(portalBus.registerService(kPortal));
    }

    PrivateBus bus;
    QDBusConnection portalBus{QString()};
    QDBusConnection program{QString()};
    QObject portal;
    FakeBackground* background = nullptr;
    FakeSettings* settings = nullptr;
};

TEST(FlatpakAppId, ReadFromTheSandboxInfoAndOnlyWhenItIsAnId)
{
    struct Case
    {
        const char* info; // nullptr: no file
        std::optional<QString> id;
    };
    const Case cases[] = {
        {nullptr, std::nullopt},
        {"[Application]\nname=org.corvane.Corvane\nruntime=runtime/org.kde.Platform/x86_64/6.6\n",
         QStringLiteral("org.corvane.Corvane")},
        {"[Application]\nruntime=runtime/org.kde.Platform/x86_64/6.6\n", std::nullopt},
        {"[Application]\nname=../../.config/autostart/evil\n", std::nullopt},
        {"[Application]\nname=org.corvane/Corvane\n", std::nullopt},
        {"[Application]\nname=corvane\n", std::nullopt},
        {"[Runtime]\nname=org.corvane.Corvane\n", std::nullopt},
    };
    for (const Case& c : cases) {
        TempTree root;
        if (c.info) {
            root.write(".flatpak-info", c.info);
        }
        EXPECT_EQ(BackgroundPortal::flatpakAppId(pathOf(root)), c.id) << (c.info ? c.info : "(no file)");
    }
}

TEST_F(Portals, LaunchAtLoginFollowsThePortalsAnswers)
{
    BackgroundPortal portal(program, {QStringLiteral("/app/bin/corvane")}, QString());
    int heard = 0;
    portal.setStatusObserver([&] { ++heard; });
    EXPECT_EQ(portal.status(), LoginItemStatus::notRegistered);

    // Allowed: the entry is written, and the status says so once the answer is in.
    ASSERT_TRUE(portal.registerItem());
    ASSERT_TRUE(eventually([&] { return heard == 1; }));
    EXPECT_EQ(portal.status(), LoginItemStatus::enabled);
    ASSERT_EQ(background->asked.size(), 1);
    const QVariantMap& options = background->asked[0];
    EXPECT_TRUE(options.value("autostart").toBool());
    EXPECT_EQ(options.value("commandline").toStringList(), QStringList{"/app/bin/corvane"});
    EXPECT_FALSE(options.value("dbus-activatable").toBool());
    EXPECT_TRUE(background->handles[0].endsWith(u'/' + options.value("handle_token").toString()));

    // Off again: the portal removes it.
    ASSERT_TRUE(portal.unregisterItem());
    ASSERT_TRUE(eventually([&] { return heard == 2; }));
    EXPECT_EQ(portal.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(background->asked[1].value("autostart").toBool());

    // Refused: only the user can allow it now, so the toggle stays off.
    background->response = 1;
    ASSERT_TRUE(portal.registerItem());
    ASSERT_TRUE(eventually([&] { return heard == 3; }));
    EXPECT_EQ(portal.status(), LoginItemStatus::requiresApproval);

    // Turning it off after a refusal: the portal removes the entry all the same.
    ASSERT_TRUE(portal.unregisterItem());
    ASSERT_TRUE(eventually([&] { return heard == 4; }));
    EXPECT_EQ(portal.status(), LoginItemStatus::notRegistered);

    // Some other failure changes nothing.
    background->response = 0;
    ASSERT_TRUE(portal.registerItem());
    ASSERT_TRUE(eventually([&] { return heard == 5; }));
    background->response = 2;
    ASSERT_TRUE(portal.unregisterItem());
    ASSERT_TRUE(eventually([&] { return heard == 6; }));
    EXPECT_EQ(portal.status(), LoginItemStatus::enabled);
}

TEST_F(Portals, AnAnswerOnAHandleThePortalChoseCounts)
{
    background->ownHandle = true;
    BackgroundPortal portal(program, {QStringLiteral("corvane")}, QString());
    int heard = 0;
    portal.setStatusObserver([&] { ++heard; });
    ASSERT_TRUE(portal.registerItem());
    ASSERT_TRUE(eventually([&] { return heard == 1; }));
    EXPECT_EQ(portal.status(), LoginItemStatus::enabled);
}

TEST_F(Portals, WithoutAPortalNothingChanges)
{
    portalBus.unregisterService(kPortal);
    BackgroundPortal portal(program, {QStringLiteral("corvane")}, QString());
    int heard = 0;
    portal.setStatusObserver([&] { ++heard; });
    portal.registerItem();
    ASSERT_TRUE(eventually([&] { return heard == 1; }));
    EXPECT_EQ(portal.status(), LoginItemStatus::notRegistered);

    // Nor without a bus at all.
    BackgroundPortal unconnected(QDBusConnection(QStringLiteral("no such bus")), {QStringLiteral("corvane")},
                                 QString());
    EXPECT_FALSE(unconnected.registerItem());
    EXPECT_EQ(unconnected.status(), LoginItemStatus::notRegistered);
}

TEST_F(Portals, TheFirstStatusIsTheHostsEntryWhenTheSandboxCanSeeIt)
{
    struct Case
    {
        const char* entry; // nullptr: no file
        LoginItemStatus status;
    };
    const Case cases[] = {
        {nullptr, LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nType=Application\nExec=flatpak run org.corvane.Corvane\nX-Flatpak=org.corvane.Corvane\n",
         LoginItemStatus::enabled},
        {"[Desktop Entry]\nType=Application\nHidden=true\n", LoginItemStatus::notRegistered},
    };
    for (const Case& c : cases) {
        TempTree home;
        if (c.entry) {
            home.write(".config/autostart/org.corvane.Corvane.desktop", c.entry);
        }
        BackgroundPortal portal(program, {QStringLiteral("corvane")},
                                pathOf(home) + QStringLiteral("/.config/autostart/org.corvane.Corvane.desktop"));
        EXPECT_EQ(portal.status(), c.status) << (c.entry ? c.entry : "(no file)");
    }
}

TEST(ColorScheme, ThePortalsValues)
{
    const std::pair<QVariant, ColorScheme> cases[] = {
        {QVariant::fromValue(0u), ColorScheme::noPreference},
        {QVariant::fromValue(1u), ColorScheme::dark},
        {QVariant::fromValue(2u), ColorScheme::light},
        {QVariant::fromValue(7u), ColorScheme::noPreference},
        {QVariant::fromValue(1), ColorScheme::dark},
        {QVariant(QStringLiteral("1")), ColorScheme::noPreference},
        {QVariant(), ColorScheme::noPreference},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u))))),
         ColorScheme::light},
    };
    for (const auto& [value, scheme] : cases) {
        EXPECT_EQ(ColorSchemePortal::fromPortalValue(value), scheme) << value.typeName();
    }
}

TEST_F(Portals, TheColorSchemeIsReadThenFollowed)
{
    ColorSchemePortal scheme(program);
    EXPECT_EQ(scheme.scheme(), ColorScheme::noPreference); // not waited for
    ASSERT_TRUE(eventually([&] { return scheme.scheme() == ColorScheme::dark; }));

    QList<ColorScheme> heard;
    QObject::connect(&scheme, &ColorSchemePortal::schemeChanged, [&](ColorScheme s) { heard << s; });
    emit settings->SettingChanged("org.gnome.desktop.interface", "color-scheme", QDBusVariant(2u));
    emit settings->SettingChanged("org.freedesktop.appearance", "accent-color", QDBusVariant(2u));
    emit settings->SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(2u));
    ASSERT_TRUE(eventually([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard, QList<ColorScheme>{ColorScheme::light});
    EXPECT_EQ(scheme.scheme(), ColorScheme::light);
}

TEST_F(Portals, WithoutASettingsPortalThereIsNoPreference)
{
    portalBus.unregisterService(kPortal);
    ColorSchemePortal scheme(program);
    QTest::qWait(100);
    EXPECT_EQ(scheme.scheme(), ColorScheme::noPreference);
}

} // namespace
} // namespace corvane

#include "PortalsTest.moc"
