// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PanelAdvice.h"
#include "desktop/DesktopNotification.h"
#include "desktop/ShellExtensions.h"
#include "model/SingleShotTimer.h"
#include "settings/Locale.h"

#include <QDBusConnection>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

namespace corvane {

class RuntimeFolder;

// Tells the user when no panel can show the item: no StatusNotifierWatcher has come a few seconds after the
// start, and no XEmbed tray holds the fallback icon. Without it the program would run invisible and say
// nothing (GNOME without its AppIndicator extension, a panel without a tray).
// - A desktop notification says what is missing and what to do (see PanelAdvice); on GNOME with the extension
//   installed but off, its button turns the extension on, and the item then registers with the new watcher.
// - At most once per login: a marker in the private runtime folder, which lasts as long as the login, is made
//   before anything is said. A failed attempt counts too.
// - No notification server: one line on stderr instead.
// - A watcher that comes later ends it all, and takes a notification still shown away.
// - After the button, a failed EnableExtension, or the notification's dismissal, nothing more is asked.
class PanelNotice : public QObject
{
    Q_OBJECT

public:
    // What the notice asks of the program around it; empty ones are the real ones (QSystemTrayIcon, stderr).
    struct Hooks
    {
        std::function<Locale()> locale{};               // the interface's language, read when the texts are made
        std::function<bool()> trayAvailable{};          // an XEmbed tray is there to hold the fallback icon
        std::function<void(const QString&)> complain{}; // one line for stderr, without its newline
    };

    enum class Stage
    {
        idle,      // not started
        waiting,   // for a watcher, until the grace period ends
        asking,    // GNOME Shell about its extension
        notifying, // the notification is on its way
        shown,     // the notification is on screen
        enabling,  // its button was pressed: EnableExtension is on its way
        done,      // nothing more to do
    };

    // How long a watcher may take to come after the start: a panel started with the session may come after us.
    static constexpr std::chrono::seconds kGrace{5};
    // The marker's name in the runtime folder.
    static constexpr const char* kMarker = "panel-notice";
    // The key of the button that turns the extension on.
    static constexpr const char* kEnableAction = "enable";

    // `runtime` must outlive the notice.
    PanelNotice(QDBusConnection bus, const RuntimeFolder& runtime, std::unique_ptr<SingleShotTimer> timer, Hooks hooks,
                QObject* parent = nullptr);
    ~PanelNotice() override;

    // Checks for a watcher and the marker, then waits out the grace period.
    void start();

    [[nodiscard]] Stage stage() const { return m_stage; }
    // What was advised, once decided.
    [[nodiscard]] const std::optional<PanelAdvice>& advice() const { return m_advice; }

private:
    void graceOver();
    void decide(const ShellExtensions::Answer& shell);
    void enableExtension();
    void watcherAppeared();
    [[nodiscard]] bool watcherPresent() const;
    void finish();

    QDBusConnection m_bus;
    const RuntimeFolder& m_runtime;
    std::unique_ptr<SingleShotTimer> m_timer;
    Hooks m_hooks;
    Stage m_stage = Stage::idle;
    std::optional<PanelAdvice> m_advice;
    QDBusServiceWatcher* m_watcher = nullptr;
    ShellExtensions* m_shell = nullptr;
    DesktopNotification* m_notification = nullptr;
};

} // namespace corvane
