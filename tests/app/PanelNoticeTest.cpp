// SPDX-License-Identifier: GPL-3.0-or-later
// Telling the user that no panel shows the item: against a private bus with a stand-in notification server, a
// stand-in GNOME Shell, a panel's watcher that comes when the shell's extension is turned on, and the real panel
// item; time is the test's.
#include "app/PanelNotice.h"

#include "app/PanelAdvice.h"
#include "panel/PanelHost.h"
#include "panel/PanelStatusItem.h"
#include "panel/RuntimeFolder.h"
#include "settings/Catalog.h"
#include "support/DesktopStandIns.h"
#include "support/Eventually.h"
#include "support/ManualClock.h"
#include "support/ManualTimer.h"
#include "support/PrivateBus.h"
#include "support/TempTree.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::eventually;
using test::StandInNotifications;
using test::StandInShell;
using test::StandInWatcher;
using Stage = PanelNotice::Stage;
using Kind = PanelAdvice::Kind;

// The first two ids in appIndicatorExtensionIds are the ones the shell is asked about. The table
// below expects the first one to be advised when both are only disabled.
const QString kDebian = appIndicatorExtensionIds.at(0);
const QString kUpstream = appIndicatorExtensionIds.at(1);
// This is the entry name in the runtime folder that records that the user has been told in this
// login. The later tests check for it to see whether anything was said.
const QString kMarker = QString::fromLatin1(PanelNotice::kMarker);

TEST(PanelAdvice, FromWhatTheShellSays)
{
    // This builds a shell answer that lists both extensions with the given states. A std::nullopt
    // answer stands for no shell on the bus.
    const auto shell = [](ExtensionState debian, ExtensionState upstream) {
        return ShellExtensions::Answer(std::vector<ExtensionInfo>{{kDebian, debian}, {kUpstream, upstream}});
    };
    using S = ExtensionState;
    // These cases set the order of preference. A disabled extension is advised over repairing a
    // failed one, as in the failed-plus-disabled case that names kUpstream. No shell at all means
    // addTray, while a shell with an empty extension list means installExtension.
    const struct
    {
        ShellExtensions::Answer shell;
        PanelAdvice expected;
    } cases[] = {
        {std::nullopt, {Kind::addTray, {}}},
        {shell(S::absent, S::absent), {Kind::installExtension, {}}},
        {shell(S::disabled, S::absent), {Kind::enableExtension, kDebian}},
        {shell(S::absent, S::disabled), {Kind::enableExtension, kUpstream}},
        {shell(S::disabled, S::disabled), {Kind::enableExtension, kDebian}},
        {shell(S::failed, S::disabled), {Kind::enableExtension, kUpstream}},
        {shell(S::failed, S::absent), {Kind::repairExtension, {}}},
        // On, yet no watcher came: not running as it should.
        {shell(S::enabled, S::absent), {Kind::repairExtension, {}}},
        {ShellExtensions::Answer(std::vector<ExtensionInfo>{}), {Kind::installExtension, {}}},
    };
    // The kind is printed as an int, so a failing EXPECT names the case it came from.
    for (const auto& c : cases) {
        const PanelAdvice advice = adviceFor(c.shell);
        EXPECT_EQ(advice.kind, c.expected.kind) << static_cast<int>(c.expected.kind);
        EXPECT_EQ(advice.extension, c.expected.extension) << static_cast<int>(c.expected.kind);
    }
}

TEST(PanelAdvice, SaidInEveryLanguage)
{
    const Kind kinds[] = {Kind::enableExtension, Kind::installExtension, Kind::repairExtension, Kind::addTray};
    for (const QString& language : shippedLocalizations()) {
        const Locale locale = Locale::fromIdentifier(language);
        // The Japanese texts are the reference. Every other shipped language must give a different
        // summary and meanwhile, which would not happen if that language fell back to the same
        // texts.
        const AdviceTexts japanese = adviceTexts({Kind::enableExtension, kDebian}, Locale::fromIdentifier("ja"));
        for (const Kind kind : kinds) {
            const AdviceTexts texts = adviceTexts({kind, kDebian}, locale);
            const std::string what = language.toStdString() + " " + std::to_string(static_cast<int>(kind));
            for (const QString& text : {texts.summary, texts.advice, texts.meanwhile}) {
                EXPECT_FALSE(text.trimmed().isEmpty()) << what;
                // Servers that read markup would take these for tags or entities.
                EXPECT_FALSE(text.contains(u'<') || text.contains(u'>') || text.contains(u'&')) << what;
            }
            if (language != u"ja") {
                EXPECT_NE(texts.summary, japanese.summary) << what << ": translated";
                EXPECT_NE(texts.meanwhile, japanese.meanwhile) << what << ": translated";
            }
            // Only enableExtension has a button label. Every other kind must leave action empty,
            // so its notification carries no action.
            EXPECT_EQ(texts.action.isEmpty(), kind != Kind::enableExtension) << what;
            // The advice names the package to install only where installing it is the remedy,
            // which is for installExtension and repairExtension.
            EXPECT_EQ(texts.advice.contains("gnome-shell-extension-appindicator"),
                      kind == Kind::installExtension || kind == Kind::repairExtension)
                << what << ": the package, by its name";
            EXPECT_TRUE(texts.summary.contains("Corvane") && texts.meanwhile.contains("Corvane")) << what;
        }
    }
    // The English, as stderr and --diagnose say it.
    EXPECT_EQ(adviceLine({Kind::enableExtension, kDebian}),
              "Corvane can't show its item on the panel. GNOME Shell's AppIndicator extension is disabled. Once it is "
              "enabled, Corvane shows in the top bar. Until then, start Corvane again to open its window.");
    // The button label follows the locale: "Enable" in English and "Aktivieren" in German.
    EXPECT_EQ(adviceTexts({Kind::enableExtension, kDebian}, Locale::fromIdentifier("en")).action, "Enable");
    EXPECT_EQ(adviceTexts({Kind::enableExtension, kDebian}, Locale::fromIdentifier("de")).action, "Aktivieren");
}

// The program's side of the bus, the services around it, the runtime folder and the test's clock.
class PanelNoticeTest : public ::testing::Test
{
protected:
    // Every PanelNoticeTest case needs a real dbus-daemon. Without one, the case is skipped rather
    // than failed.
    void SetUp() override
    {
        if (!bus.running()) {
            GTEST_SKIP() << "dbus-daemon is not available";
        }
        // This is the connection the notice under test uses. The services below live on
        // connections of their own, so their messages cross the bus.
        program = bus.connect(QStringLiteral("program"));
        // The notification server is registered before any notice starts. Only the
        // WithoutANotificationService test takes it away again.
        ASSERT_TRUE(notifications.serve(bus.connect(QStringLiteral("notifications"))));
        // Turning the extension on brings its watcher, as GNOME Shell's AppIndicator extension does.
        shell.onEnable = [this](const QString& uuid) {
            if (!shell.extensions.contains(uuid)) {
                return false;
            }
            shell.extensions[uuid] = StandInShell::info(1);
            EXPECT_TRUE(watcher.serve(bus.connect(QStringLiteral("panel"))));
            return true;
        };
    }

    [[nodiscard]] QString runtimeDir(const test::TempTree& tree) const
    {
        return QString::fromStdString(tree.root().string());
    }

    // Each call replaces this->timer with the new notice's timer. That timer is owned by the
    // notice, and the tests use the pointer only while that notice is alive.
    std::unique_ptr<PanelNotice> makeNotice(const RuntimeFolder& folder, const char* language = "en")
    {
        auto timer = std::make_unique<test::ManualTimer>(clock);
        this->timer = timer.get();
        PanelNotice::Hooks hooks;
        hooks.locale = [language] { return Locale::fromIdentifier(QString::fromLatin1(language)); };
        // The hook reads the fixture field at call time, so a test can flip trayAvailable around a
        // start.
        hooks.trayAvailable = [this] { return trayAvailable; };
        // Complaints are collected here instead of going to stderr, so the tests can count the
        // lines and check their text.
        hooks.complain = [this](const QString& line) { complaints << line; };
        return std::make_unique<PanelNotice>(program, folder, std::move(timer), hooks);
    }

    // For absent, the extension is left out of the shell's map entirely. The shell is then served
    // on the "shell" connection either way.
    void serveShell(ExtensionState debian)
    {
        if (debian != ExtensionState::absent) {
            shell.extensions[kDebian] = StandInShell::info(debian == ExtensionState::disabled ? 6 : 3);
        }
        ASSERT_TRUE(shell.serve(bus.connect(QStringLiteral("shell"))));
    }

    // Ends the grace period: the notice has decided once its stage moves on from asking the shell.
    void graceOver(const PanelNotice& notice)
    {
        // Advancing by exactly kGrace fires the notice's timer. The decision may wait for the
        // shell's reply over the bus, hence the eventually.
        timer->advanceBy(PanelNotice::kGrace);
        ASSERT_TRUE(eventually([&] { return notice.stage() != Stage::asking; }));
    }

    // Whatever was on its way has arrived and been handled: what the services and other programs sent to the
    // program (a round trip to the bus on each of their connections, then on the program's), and what the program
    // sent to the services (a call to each, which they answer in order, and only while the loop runs).
    void drain()
    {
        // Each service's connection does one round trip to the bus daemon. Anything it sent to the
        // program earlier has then reached the daemon ahead of the later messages.
        for (const char* name : {"notifications", "shell", "panel", "other"}) {
            bus.connect(QString::fromLatin1(name))
                .interface()
                ->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        }
        // The program's own round trip follows those of the services. After it, everything they
        // sent is queued at the program.
        program.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        program.call(QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                    "org.freedesktop.Notifications", "GetCapabilities"),
                     QDBus::BlockWithGui);
        QDBusMessage info = QDBusMessage::createMethodCall("org.gnome.Shell", "/org/gnome/Shell",
                                                           "org.gnome.Shell.Extensions", "GetExtensionInfo");
        // GetExtensionInfo needs a string argument. Only the arrival of the reply matters here,
        // not its contents.
        info << QString();
        program.call(info, QDBus::BlockWithGui);
        // This delivers to their handlers whatever the program received during the blocking calls.
        QCoreApplication::processEvents();
    }

    // With Activation::none, nothing is started on demand. A service exists only if a test serves
    // it.
    PrivateBus bus{PrivateBus::Activation::none};
    // This is replaced in SetUp once the bus is known to be running.
    QDBusConnection program{QString()};
    StandInNotifications notifications;
    StandInShell shell;
    StandInWatcher watcher;
    test::TempTree runtime;
    // folder is built from runtime, so runtime must stay declared above it. Members are
    // initialised in declaration order.
    RuntimeFolder folder{runtimeDir(runtime)};
    test::ManualClock clock;
    test::ManualTimer* timer = nullptr;
    bool trayAvailable = false;
    QStringList complaints;
};

TEST_F(PanelNoticeTest, NothingIsSaidWhileAPanelCanShowTheItem)
{
    // A watcher already there: nothing to wait for.
    {
        // When a watcher is already on the bus, start() settles synchronously. It reaches done and
        // no grace timer is left pending.
        StandInWatcher early;
        ASSERT_TRUE(early.serve(bus.connect(QStringLiteral("early"))));
        const auto notice = makeNotice(folder);
        notice->start();
        EXPECT_EQ(notice->stage(), Stage::done);
        EXPECT_FALSE(timer->isPending());
        // The name is released so the next block starts with no watcher on the bus.
        bus.connect(QStringLiteral("early")).unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    // A watcher within the grace period (a panel that starts after the program).
    {
        const auto notice = makeNotice(folder);
        notice->start();
        EXPECT_EQ(notice->stage(), Stage::waiting);
        // One millisecond short of kGrace, the notice is still waiting when the late watcher
        // appears.
        timer->advanceBy(PanelNotice::kGrace - std::chrono::milliseconds(1));
        StandInWatcher late;
        ASSERT_TRUE(late.serve(bus.connect(QStringLiteral("late"))));
        ASSERT_TRUE(eventually([&] { return notice->stage() == Stage::done; }));
        EXPECT_FALSE(timer->isPending());
        bus.connect(QStringLiteral("late")).unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    // An XEmbed tray holds the fallback icon.
    {
        // With a tray available, the grace period ends in done without asking anyone.
        // trayAvailable is reset afterwards for the later checks.
        trayAvailable = true;
        const auto notice = makeNotice(folder);
        notice->start();
        timer->advanceBy(PanelNotice::kGrace);
        EXPECT_EQ(notice->stage(), Stage::done);
        trayAvailable = false;
    }
    drain();
    EXPECT_TRUE(notifications.shown.isEmpty());
    EXPECT_TRUE(complaints.isEmpty());
    // The marker is written only when something is actually said. A silent outcome must leave the
    // next start free to speak.
    EXPECT_FALSE(folder.entries().contains(kMarker)) << "nothing said, nothing to remember";
}

TEST_F(PanelNoticeTest, OnGnomeItsButtonTurnsTheExtensionOnAndTheItemShows)
{
    serveShell(ExtensionState::disabled);
    // The item, as the program has it: on the tray's path while no watcher is there.
    test::TempTree labels;
    // The item is created before any watcher exists, so it starts on the tray path. It should move
    // to the status notifier once the enable brings the watcher.
    PanelStatusItem item(bus.connect(QStringLiteral("item")), runtimeDir(labels), 1, clock,
                         std::make_unique<test::ManualTimer>(clock));
    EXPECT_FALSE(item.usesStatusNotifier());

    const auto notice = makeNotice(folder, "de");
    notice->start();
    // At one millisecond short of the grace period, nothing may be shown yet, even after drain().
    timer->advanceBy(PanelNotice::kGrace - std::chrono::milliseconds(1));
    drain();
    EXPECT_TRUE(notifications.shown.isEmpty()) << "not before the grace period is over";
    graceOver(*notice);
    ASSERT_TRUE(eventually([&] { return notice->stage() == Stage::shown; }));
    ASSERT_EQ(notifications.shown.size(), 1);
    const StandInNotifications::Notification shown = notifications.shown.front();
    const AdviceTexts german = adviceTexts({Kind::enableExtension, kDebian}, Locale::fromIdentifier("de"));
    EXPECT_EQ(shown.summary, german.summary);
    EXPECT_EQ(shown.body, german.advice + "\n" + german.meanwhile);
    // Actions come in key and label pairs, following the notification spec. The key "enable" is
    // what an invocation has to carry.
    EXPECT_EQ(shown.actions, QStringList({"enable", "Aktivieren"}));
    EXPECT_EQ(shown.hints.value("desktop-entry").toString(), "org.corvane.Corvane");
    EXPECT_TRUE(folder.entries().contains(kMarker));

    // Not the button: another notification's, another program's claim to be the server.
    notifications.invoke(shown.id + 1, "enable");
    QDBusMessage fake = QDBusMessage::createTargetedSignal(program.baseService(), "/org/freedesktop/Notifications",
                                                           "org.freedesktop.Notifications", "ActionInvoked");
    fake << shown.id << QStringLiteral("enable");
    bus.connect(QStringLiteral("other")).send(fake);
    notifications.invoke(shown.id, "open-settings");
    drain();
    EXPECT_TRUE(shell.enableCalls.isEmpty());

    // The button: the extension goes on, its watcher comes, the item registers with it, and the notification is
    // taken away.
    notifications.invoke(shown.id, "enable");
    ASSERT_TRUE(eventually([&] { return item.usesStatusNotifier(); }));
    EXPECT_EQ(shell.enableCalls, QStringList{kDebian});
    EXPECT_EQ(watcher.registered, QStringList{item.serviceName()});
    ASSERT_TRUE(eventually([&] { return notifications.closed == QList<uint>{shown.id}; }));
    EXPECT_EQ(notice->stage(), Stage::done);
    // Once the notice is done, a repeated invocation is ignored. There is no second
    // EnableExtension call and no new notification.
    notifications.invoke(shown.id, "enable");
    drain();
    EXPECT_EQ(shell.enableCalls.size(), 1);
    EXPECT_EQ(notifications.shown.size(), 1);
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join('\n').toStdString();
}

TEST_F(PanelNoticeTest, AfterAFailedEnableOrADismissalNothingMoreIsAsked)
{
    serveShell(ExtensionState::disabled);
    const struct
    {
        const char* what;
        QString enableRefusal; // the shell's error for EnableExtension; empty: the user dismisses instead
    } cases[] = {
        {"the shell refuses", QStringLiteral("org.gnome.Shell.Error.Refused")},
        {"the user dismisses it", QString()},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh runtime folder, so the marker left by the earlier case cannot
        // silence this one.
        test::TempTree otherLogin;
        const RuntimeFolder login(runtimeDir(otherLogin));
        shell.refusal = c.enableRefusal;
        shell.enableCalls.clear();
        notifications.shown.clear();
        notifications.closed.clear();
        complaints.clear();
        const auto notice = makeNotice(login);
        notice->start();
        graceOver(*notice);
        ASSERT_TRUE(eventually([&] { return notice->stage() == Stage::shown; })) << c.what;
        const uint id = notifications.shown.front().id;
        if (c.enableRefusal.isEmpty()) {
            notifications.dismiss(id);
        } else {
            notifications.invoke(id, "enable");
        }
        // Both a dismissal and a refused enable bring the notice to done. After that, a later
        // "enable" invocation is ignored.
        ASSERT_TRUE(eventually([&] { return notice->stage() == Stage::done; })) << c.what;
        notifications.invoke(id, "enable");
        drain();
        EXPECT_EQ(shell.enableCalls.size(), c.enableRefusal.isEmpty() ? 0 : 1) << c.what;
        EXPECT_EQ(notifications.shown.size(), 1) << c.what;
        if (c.enableRefusal.isEmpty()) {
            EXPECT_TRUE(complaints.isEmpty()) << c.what;
            // A notification the user dismissed is gone already, so the program closes nothing.
            EXPECT_TRUE(notifications.closed.isEmpty()) << c.what << ": gone already";
        } else {
            // The refusal shows up as exactly one complaint line. That line carries the shell's
            // error message.
            ASSERT_EQ(complaints.size(), 1) << c.what;
            EXPECT_TRUE(complaints.front().startsWith("corvane: GNOME Shell did not enable"));
            EXPECT_TRUE(complaints.front().contains("refused by the test"));
            EXPECT_FALSE(complaints.front().contains('\n'));
            EXPECT_TRUE(eventually([&] { return notifications.closed == QList<uint>{id}; }))
                << c.what << ": its button is of no more use";
        }
    }
}

TEST_F(PanelNoticeTest, WhatEachDesktopIsToldAndAWatcherLaterTakesItAway)
{
    const struct
    {
        const char* what;
        std::optional<ExtensionState> debian; // none: not GNOME
        Kind kind;
    } cases[] = {
        {"another desktop", std::nullopt, Kind::addTray},
        {"GNOME without the extension", ExtensionState::absent, Kind::installExtension},
        {"GNOME with a broken extension", ExtensionState::failed, Kind::repairExtension},
    };
    for (const auto& c : cases) {
        test::TempTree otherLogin;
        const RuntimeFolder login(runtimeDir(otherLogin));
        // Each case gets its own shell. For "another desktop" it is never served, so adviceFor
        // gets no answer and yields addTray.
        StandInShell gnome;
        QDBusConnection gnomeBus = bus.connect(QStringLiteral("gnome"));
        if (c.debian) {
            if (*c.debian != ExtensionState::absent) {
                gnome.extensions[kDebian] = StandInShell::info(*c.debian == ExtensionState::failed ? 4 : 6);
            }
            ASSERT_TRUE(gnome.serve(gnomeBus));
        }
        notifications.shown.clear();
        notifications.closed.clear();
        const auto notice = makeNotice(login);
        notice->start();
        graceOver(*notice);
        ASSERT_TRUE(eventually([&] { return notice->stage() == Stage::shown; })) << c.what;
        ASSERT_TRUE(notice->advice());
        EXPECT_EQ(notice->advice()->kind, c.kind) << c.what;
        // The texts are built without an extension id. None of these three kinds names one.
        const AdviceTexts english = adviceTexts({c.kind, {}}, Locale::fromIdentifier("en"));
        ASSERT_EQ(notifications.shown.size(), 1);
        EXPECT_EQ(notifications.shown.front().body, english.advice + "\n" + english.meanwhile) << c.what;
        EXPECT_TRUE(notifications.shown.front().actions.isEmpty()) << c.what << ": nothing to turn on";

        // A panel comes after all.
        StandInWatcher panel;
        // When a watcher arrives after the notice is shown, the notification is closed and the
        // notice becomes done.
        QDBusConnection panelBus = bus.connect(QStringLiteral("late-panel"));
        ASSERT_TRUE(panel.serve(panelBus));
        ASSERT_TRUE(eventually([&] { return !notifications.closed.isEmpty(); })) << c.what;
        EXPECT_EQ(notifications.closed, QList<uint>{notifications.shown.front().id});
        EXPECT_EQ(notice->stage(), Stage::done);
        // The names and objects are released so the next case can serve a new watcher and shell on
        // the same connections.
        panelBus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        panelBus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        gnomeBus.unregisterService(QStringLiteral("org.gnome.Shell"));
        gnomeBus.unregisterObject(QStringLiteral("/org/gnome/Shell"));
        drain();
    }
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join('\n').toStdString();
}

TEST_F(PanelNoticeTest, OncePerLogin)
{
    // Told once in this login: a later start says nothing, whatever happens.
    {
        // The first start in this login shows the notice and writes the marker.
        const auto notice = makeNotice(folder);
        notice->start();
        graceOver(*notice);
        ASSERT_TRUE(eventually([&] { return notice->stage() == Stage::shown; }));
    }
    ASSERT_EQ(notifications.shown.size(), 1);
    // When the notice is destroyed at the end of the scope, its notification is closed.
    EXPECT_TRUE(eventually([&] { return notifications.closed.size() == 1; }))
        << "the program quit: the notification went with it";
    {
        // The same folder now holds the marker. start() settles at once to done, with no timer
        // pending.
        const auto notice = makeNotice(folder);
        notice->start();
        EXPECT_EQ(notice->stage(), Stage::done);
        EXPECT_FALSE(timer->isPending());
    }
    // The marker appears while a start is waiting (another instance, a moment before): it stays silent.
    {
        test::TempTree otherLogin;
        const RuntimeFolder login(runtimeDir(otherLogin));
        const auto notice = makeNotice(login);
        notice->start();
        // The marker is created during the grace period. It is read when the notice decides, not
        // only at start, so this start stays silent too.
        ASSERT_TRUE(login.create(kMarker, "told\n"));
        graceOver(*notice);
        EXPECT_EQ(notice->stage(), Stage::done);
    }
    // Without a runtime folder nothing can be remembered: said at every start rather than never.
    {
        // This folder has no path, so no marker can be written. Each start speaks, which makes
        // three notifications in all: one from the first block and two from this loop.
        const RuntimeFolder none{QString()};
        for (int start = 0; start < 2; ++start) {
            const auto notice = makeNotice(none);
            notice->start();
            graceOver(*notice);
            ASSERT_TRUE(eventually([&] { return notice->stage() == Stage::shown; }));
        }
    }
    drain();
    EXPECT_EQ(notifications.shown.size(), 3);
}

TEST_F(PanelNoticeTest, WithoutANotificationServiceOneLineOnStderr)
{
    // With no notification server on the bus, the advice goes out as a single complaint line
    // instead.
    notifications.leave();
    const auto notice = makeNotice(folder);
    notice->start();
    graceOver(*notice);
    ASSERT_TRUE(eventually([&] { return notice->stage() == Stage::done; }));
    ASSERT_EQ(complaints.size(), 1);
    // No shell is served in this test, so the line carries the addTray advice. It also names the
    // missing service to explain why it was written here.
    EXPECT_TRUE(complaints.front().startsWith("corvane: " + adviceLine({Kind::addTray, {}})))
        << complaints.front().toStdString();
    EXPECT_TRUE(complaints.front().contains("org.freedesktop.Notifications")) << "why it says so here";
    EXPECT_FALSE(complaints.front().contains('\n'));
    EXPECT_TRUE(folder.entries().contains(kMarker)) << "said once per login, here too";
}

} // namespace
} // namespace corvane
