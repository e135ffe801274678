// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelNotice.h"

#include "panel/PanelHost.h"
#include "panel/RuntimeFolder.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <cstdio>

namespace corvane {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The installed .desktop file and icon: servers show the program's name and icon from them.
const QString kAppId = QStringLiteral("org.corvane.Corvane");

} // namespace

PanelNotice::PanelNotice(QDBusConnection bus, const RuntimeFolder& runtime, std::unique_ptr<SingleShotTimer> timer,
                         Hooks hooks, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_runtime(runtime), m_timer(std::move(timer)), m_hooks(std::move(hooks))
{
    if (!m_hooks.locale) {
        m_hooks.locale = [] { return Locale::fromIdentifier(QStringLiteral("en")); };
    }
    if (!m_hooks.trayAvailable) {
        m_hooks.trayAvailable = [] {
            return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
                   QSystemTrayIcon::isSystemTrayAvailable();
        };
    }
    if (!m_hooks.complain) {
        m_hooks.complain = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    }
    m_shell = new ShellExtensions(m_bus, this);
}

PanelNotice::~PanelNotice() = default;

void PanelNotice::start()
{
    if (m_stage != Stage::idle) {
        return;
    }
    // Without a session bus no watcher can come, and the program only runs where an XEmbed tray is there.
    if (!m_bus.isConnected() || m_runtime.entries().contains(QLatin1String(kMarker))) {
        m_stage = Stage::done;
        return;
    }
    m_watcher = new QDBusServiceWatcher(kWatcherService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &PanelNotice::watcherAppeared);
    if (watcherPresent()) {
        finish();
        return;
    }
    m_stage = Stage::waiting;
    m_timer->start(kGrace, [this] { graceOver(); });
}

bool PanelNotice::watcherPresent() const
{
    return m_bus.interface()->isServiceRegistered(kWatcherService).value();
}

void PanelNotice::graceOver()
{
    if (m_stage != Stage::waiting) {
        return;
    }
    if (watcherPresent() || m_hooks.trayAvailable()) {
        finish();
        return;
    }
    m_stage = Stage::asking;
    m_shell->query(appIndicatorExtensionIds, [this](const ShellExtensions::Answer& shell) { decide(shell); });
}

void PanelNotice::decide(const ShellExtensions::Answer& shell)
{
    if (m_stage != Stage::asking) {
        return;
    }
    m_advice = adviceFor(shell);
    // Claimed before anything is said. A folder we can't use can't remember either: then it is said at every
    // start, rather than never.
    if (m_runtime.usable() && !m_runtime.create(QLatin1String(kMarker), QByteArrayLiteral("told\n"))) {
        finish();
        return;
    }
    const AdviceTexts texts = adviceTexts(*m_advice, m_hooks.locale());
    DesktopNotification::Content content;
    content.appName = QStringLiteral("Corvane");
    content.appIcon = kAppId;
    content.desktopEntry = kAppId;
    content.summary = texts.summary;
    content.body = texts.advice + u'\n' + texts.meanwhile;
    if (!texts.action.isEmpty()) {
        content.actions = {{QLatin1String(kEnableAction), texts.action}};
    }
    m_notification = new DesktopNotification(m_bus, this);
    connect(m_notification, &DesktopNotification::shown, this, [this] {
        if (m_stage == Stage::notifying) {
            m_stage = Stage::shown;
        } else {
            m_notification->close(); // a watcher came meanwhile
        }
    });
    connect(m_notification, &DesktopNotification::failed, this, [this](const QString& error) {
        // (A server the bus starts on demand may take long to fail: a watcher may have come meanwhile.)
        if (m_stage != Stage::notifying) {
            return;
        }
        m_hooks.complain(
            QStringLiteral("corvane: %1 (No desktop notification could say so: %2)").arg(adviceLine(*m_advice), error));
        finish();
    });
    connect(m_notification, &DesktopNotification::actionInvoked, this, [this](const QString& key) {
        if (m_stage == Stage::shown && key == QLatin1String(kEnableAction) &&
            m_advice->kind == PanelAdvice::Kind::enableExtension) {
            enableExtension();
        }
    });
    connect(m_notification, &DesktopNotification::closed, this, [this] {
        // Dismissed: nothing more is asked. (After its button, the answer to EnableExtension is still awaited.)
        if (m_stage == Stage::shown) {
            finish();
        }
    });
    m_stage = Stage::notifying;
    m_notification->show(content);
}

void PanelNotice::enableExtension()
{
    m_stage = Stage::enabling;
    m_shell->enable(m_advice->extension, [this](bool ok, const QString& error) {
        if (m_stage != Stage::enabling) {
            return; // the watcher came first
        }
        if (!ok) {
            m_hooks.complain(
                QStringLiteral("corvane: GNOME Shell did not enable its AppIndicator extension %1 (%2). Enable it in "
                               "the Extensions app; the item then shows in the top bar.")
                    .arg(m_advice->extension, error));
            finish();
        }
        // Enabled: the extension's watcher comes, the item registers with it, and watcherAppeared() ends this.
    });
}

void PanelNotice::watcherAppeared()
{
    if (m_stage != Stage::idle && m_stage != Stage::done) {
        finish();
    }
}

void PanelNotice::finish()
{
    m_timer->stop();
    if (m_notification) {
        m_notification->close();
    }
    m_stage = Stage::done;
}

} // namespace corvane
