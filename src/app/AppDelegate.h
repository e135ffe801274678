#pragma once

#include "PanelLabelRenderer.h"
#include "desktop/ColorSchemePortal.h"
#include "desktop/PlacementTriggers.h"
#include "model/Clock.h"
#include "model/SingleShotTimer.h"
#include "panel/StatusItem.h"
#include "presentation/StatusImage.h"
#include "settings/Preferences.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class MemoryMonitor;
class PopupRoot;
class PopupWindow;
class SettingsStore;
class SettingsWindow;
class LoginItemService;

// Owns what the running program shows: the panel item with its label image, the popup window with its
// Settings… and Quit rows, and the reactions to every settings change. Everything runs on the main thread.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    using TimerFactory = std::function<std::unique_ptr<SingleShotTimer>()>;

    // What keeping the item at its end of the panel needs: the clock (the spacing of placements is measured on
    // its monotonic time, so a wall clock set back or forward neither delays nor hastens a placement), timers for
    // the delays (precise ones: a delay may come late, never short), and the desktop's triggers. All must outlive
    // the delegate.
    struct Placement
    {
        const Clock& clock;
        TimerFactory makeTimer;
        PlacementTriggers& triggers;
    };

    AppDelegate(MemoryMonitor& monitor, SettingsStore& settings, StatusBar& statusBar, LoginItemService& loginItems,
                Placement placement, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Builds the popup and the panel item and starts listening to settings changes, in that order.
    void applicationDidFinishLaunching();

    void updateMenuTitles();
    void refreshStatusImage();
    void handleDefaultsChange();
    void menuWillOpen();
    void menuDidClose();
    void openSettings();
    // The desktop's light or dark preference, for the settings window (the popup keeps its own dark look).
    void setColorScheme(ColorScheme scheme);

    [[nodiscard]] QString currentAutosaveName() const;
    void rotateAutosaveName();
    void createStatusItem();

    // Keeping the item at the left end (menuBarPosition "left"): whatever may have pushed it away leads to its
    // re-creation, at least kPlacementInterval after the last placement and never while the popup is open.
    static constexpr std::chrono::milliseconds kPlacementInterval{3000}; // on the monotonic clock
    static constexpr std::chrono::milliseconds kRecreateDelay{100};
    static constexpr std::chrono::milliseconds kAfterOtherItem{1000};
    static constexpr std::chrono::milliseconds kAfterWaking{2000};
    static constexpr std::chrono::milliseconds kAfterScreenChange{1000};
    static constexpr std::chrono::milliseconds kAfterSuperRelease{500};
    // The least height of a screen's panel band, for panels that reserve no room of their own.
    static constexpr int kPanelThickness = 24;

    void recreateStatusItem();
    void repositionIfNeeded();
    void requestReposition(std::chrono::milliseconds delay);
    void checkPlacementSetting();
    void installPlacementObservers();
    void handleMouseUp(QPoint at, bool superHeld);
    // Whether a point (global, device-independent pixels) lies in the panel band of one of Qt's screens.
    [[nodiscard]] bool isInMenuBarBand(QPoint at) const;
    [[nodiscard]] bool needsReposition() const { return m_needsReposition; }

    [[nodiscard]] StatusItem* statusItem() const { return m_statusItem.get(); }
    [[nodiscard]] PopupWindow* popup() const { return m_popup.get(); }
    [[nodiscard]] SettingsWindow* settingsWindow() const { return m_settingsWindow.get(); }
    [[nodiscard]] qint64 imageGeneration() const { return m_imageGeneration; }
    [[nodiscard]] std::optional<MenuBarPosition> placedPosition() const { return m_placedPosition; }

    // The colour the label is drawn in: the panel's text colour.
    [[nodiscard]] static QColor labelColor();

    // How the item shows the label now: the panelItemStyle setting, or what its panel draws best.
    [[nodiscard]] PanelRendering panelRendering() const;

    // For tests: called with the name of each step of the delegate's work as it runs.
    void setTrace(std::function<void(const char*)> trace) { m_trace = std::move(trace); }

signals:
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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
    PopupRoot* m_popupRoot = nullptr; // owned by the popup window
    std::unique_ptr<PopupWindow> m_popup;
    qint64 m_imageGeneration = 0;
    // Runs `task` after `delay` on the main thread; several may wait at once. Gone with the delegate.
    void after(std::chrono::milliseconds delay, std::function<void()> task);

    Placement m_placement;
    struct Task
    {
        std::unique_ptr<SingleShotTimer> timer;
        bool done = false;
    };
    std::vector<std::unique_ptr<Task>> m_tasks;
    std::optional<MenuBarPosition> m_placedPosition;
    std::optional<std::chrono::nanoseconds> m_lastPlacement; // monotonic; none: the distant past
    bool m_needsReposition = false;
    QElapsedTimer m_popupClosed;
    PanelLabelRenderer m_labels;
    std::function<void(const char*)> m_trace;
};

} // namespace corvane
