// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LeftEndUpkeep.h"
#include "PanelLabelRenderer.h"
#include "desktop/ColorSchemePortal.h"
#include "desktop/PlacementTriggers.h"
#include "panel/StatusBar.h"
#include "panel/StatusItem.h"
#include "presentation/StatusImage.h"
#include "settings/Preferences.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace corvane {

struct LaunchContext;
class MemoryMonitor;
class PopupRoot;
class PopupWindow;
class SettingsStore;
class SettingsWindow;
class LoginItemService;
class LayerShell;
class PlasmaPanels;

// Owns what the running program shows: the panel item with its label image, the popup window with its
// Settings… and Quit rows, and the reactions to every settings change. Everything runs on the main thread.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    using TimerFactory = LeftEndUpkeep::TimerFactory;

    // What keeping the item at the left end needs (see LeftEndUpkeep): the clock, timers for the delays, and the
    // desktop's triggers. The clock and the triggers must outlive the delegate.
    struct Placement
    {
        const Clock& clock;
        TimerFactory makeTimer;
        PlacementTriggers& triggers;
    };

    AppDelegate(MemoryMonitor& monitor, SettingsStore& settings, StatusBar& statusBar, LoginItemService& loginItems,
                Placement placement, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Builds the panel item and starts listening to settings changes; the popup waits for its first opening.
    void applicationDidFinishLaunching();

    void updateMenuTitles();
    void refreshStatusImage();
    void handleDefaultsChange();
    void menuWillOpen();
    void menuDidClose();
    void openSettings();
    // A second start (from the application menu, say, where the panel can't show the item): the popup opens at
    // the pointer, as a click with no point does, and takes the focus with what the launcher handed over. One
    // already open stays open, to the front.
    void openPopupForLaunch(const corvane::LaunchContext& launch);
    // The desktop's light or dark preference, for the settings window (the popup keeps its own dark look).
    void setColorScheme(ColorScheme scheme);

    void createStatusItem();
    // Tells the left-end upkeep what the settings hold now.
    void checkPlacementSetting();

    [[nodiscard]] StatusItem* statusItem() const { return m_statusItem.get(); }
    // The popup, from its first opening on (none before).
    [[nodiscard]] PopupWindow* popup() const { return m_popup.get(); }
    [[nodiscard]] SettingsWindow* settingsWindow() const { return m_settingsWindow.get(); }
    [[nodiscard]] qint64 imageGeneration() const { return m_imageGeneration; }
    [[nodiscard]] const LeftEndUpkeep& leftEndUpkeep() const { return m_leftEnd; }

    // How the item shows the label now: the panelItemStyle setting, or what its panel draws best.
    [[nodiscard]] PanelRendering panelRendering() const;

    // Called with the label's content whenever the item's label is redrawn (the label files follow it). Set
    // before applicationDidFinishLaunching.
    void setLabelListener(std::function<void(const MenuBarContent&)> listener)
    {
        m_labelListener = std::move(listener);
    }

    // For tests: called with the name of each step of the delegate's work as it runs.
    void setTrace(std::function<void(const char*)> trace) { m_trace = std::move(trace); }

signals:
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The popup, made the first time it is needed.
    PopupWindow& popupWindow();
    // Opens the popup at `at`, a click's point from the panel (in native pixels), or, with none, at the pointer:
    // the one way in for the item's clicks and for second starts.
    void showPopup(std::optional<QPoint> at);
    // Tells the settings window how the item is drawn now, for its size row.
    void showRenderingInSettings();
    // The item's menu (the program's name, Settings…, Quit) drawn by the program, for panels that draw none: at
    // `at` as showPopup takes it, or at the pointer.
    void showItemMenu(std::optional<QPoint> at);
    // A point from the item in Qt's logical pixels, whichever pixels the item's host gives.
    [[nodiscard]] QPoint logicalFromHost(QPoint at) const;
    void trace(const char* step) const
    {
        if (m_trace) {
            m_trace(step);
        }
    }

    MemoryMonitor& m_monitor;
    SettingsStore& m_settings;
    StatusBar& m_statusBar;
    LoginItemService& m_loginItems;
    std::unique_ptr<SettingsWindow> m_settingsWindow; // from the first opening on
    ColorScheme m_colorScheme = ColorScheme::noPreference;
    QString m_activationToken; // the panel's latest, until a window uses it
    std::unique_ptr<StatusItem> m_statusItem;
    PopupRoot* m_popupRoot = nullptr;             // owned by the popup window
    bool m_launched = false;                      // applicationDidFinishLaunching has run
    QStringList m_entryTitles;                    // Settings… and Quit, in the interface's language
    std::unique_ptr<LayerShell> m_layerShell;     // Wayland with layer-shell only; outlives the popup
    std::unique_ptr<PlasmaPanels> m_plasmaPanels; // KWin only; outlives the popup
    std::unique_ptr<PopupWindow> m_popup;
    std::unique_ptr<QMenu> m_itemMenu; // from the first time it is asked for
    qint64 m_imageGeneration = 0;
    LeftEndUpkeep m_leftEnd;
    QElapsedTimer m_popupClosed;
    PanelLabelRenderer m_labels;
    std::function<void(const char*)> m_trace;
    std::function<void(const MenuBarContent&)> m_labelListener;
};

} // namespace corvane
