#include "AppDelegate.h"

#include "PopupWindow.h"
#include "SettingsWindow.h"
#include "desktop/PanelBand.h"
#include "desktop/ScreenCoordinates.h"
#include "model/MemoryMonitor.h"
#include "model/Observation.h"
#include "presentation/Formatting.h"
#include "presentation/PopupRoot.h"
#include "presentation/StatusImage.h"
#include "settings/Catalog.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QUuid>
#include <algorithm>
#include <utility>

namespace corvane {

namespace {

const QString kAutosaveNameKey = QStringLiteral("statusItemAutosaveName");
const QString kLegacyAutosaveName = QStringLiteral("LanterlyStatusItem");
const QString kAutosavePrefix = QStringLiteral("CorvaneStatusItem-");
const QString kPreferredPositionKey = QStringLiteral("NSStatusItem Preferred Position ");
const QString kVisibleKey = QStringLiteral("NSStatusItem Visible ");
constexpr qint64 kLeftEndPosition = 10000;
constexpr qint64 kReopenGuardMs = 300;

} // namespace

AppDelegate::AppDelegate(MemoryMonitor& monitor, SettingsStore& settings, StatusBar& statusBar,
                         LoginItemService& loginItems, Placement placement, QObject* parent)
    : QObject(parent), m_monitor(monitor), m_settings(settings), m_statusBar(statusBar), m_loginItems(loginItems),
      m_placement(std::move(placement))
{}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    // The popup: its content, a separator, Settings… and Quit; always dark (the content draws itself so).
    m_popupRoot = new PopupRoot(m_monitor, m_settings);
    m_popup = std::make_unique<PopupWindow>(m_popupRoot);
    connect(m_popup.get(), &PopupWindow::aboutToShow, this, &AppDelegate::menuWillOpen);
    connect(m_popup.get(), &PopupWindow::hidden, this, &AppDelegate::menuDidClose);
    connect(m_popup.get(), &PopupWindow::closingByOutsideClick, this, [this] { m_popupClosed.start(); });
    connect(m_popup->settingsRow(), &MenuRow::triggered, this, [this] {
        m_popup->close();
        openSettings();
    });
    connect(m_popup->quitRow(), &MenuRow::triggered, this, [this] {
        m_popup->close();
        emit quitRequested();
    });
    updateMenuTitles();

    createStatusItem();
    installPlacementObservers();

    // Every change of the settings, made here or from outside, is handled once, on a later turn of the loop.
    connect(&m_settings, &SettingsStore::changed, this, &AppDelegate::handleDefaultsChange, Qt::QueuedConnection);
    // The label follows the panel's colours.
    qApp->installEventFilter(this);
}

void AppDelegate::updateMenuTitles()
{
    trace("updateMenuTitles");
    if (!m_popup) {
        return;
    }
    const Locale locale = interfaceLocale(m_settings);
    m_popup->settingsRow()->setText(localizedString(QStringLiteral("設定"), locale) + u'\u2026');
    m_popup->quitRow()->setText(localizedString(QStringLiteral("アプリの終了"), locale));
    if (m_settingsWindow) {
        m_settingsWindow->setWindowTitle(localizedString(QStringLiteral("設定"), locale));
    }
    if (m_statusItem) {
        m_statusItem->setEntryTitles({m_popup->settingsRow()->text(), m_popup->quitRow()->text()});
    }
}

void AppDelegate::refreshStatusImage()
{
    trace("refreshStatusImage");
    const qint64 generation = ++m_imageGeneration;
    std::optional<PanelLabel> label;
    withObservationTracking(
        [&] {
            const MenuBarContent content =
                makeMenuBarContent(m_monitor, storedMenuBarSize(m_settings), interfaceLocale(m_settings));
            label = m_labels.update(content, panelRendering(), labelColor(), screenScale(),
                                    m_statusItem ? m_statusItem->hostIconSize() : std::nullopt);
        },
        this,
        [this, generation] {
            // Called just before the first change of what was read: redraw once it is stored, unless a newer
            // redraw has armed its own callback meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    if (m_imageGeneration == generation) {
                        refreshStatusImage();
                    }
                },
                Qt::QueuedConnection);
        });
    if (label && m_statusItem) {
        m_statusItem->setLabel(*label);
    }
}

PanelRendering AppDelegate::panelRendering() const
{
    switch (storedPanelItemStyle(m_settings)) {
    case PanelItemStyle::image:
        return PanelRendering::image;
    case PanelItemStyle::text:
        return PanelRendering::text;
    case PanelItemStyle::meter:
        return PanelRendering::meter;
    case PanelItemStyle::automatic:
        break;
    }
    return m_statusItem ? m_statusItem->hostRendering() : PanelRendering::meter;
}

void AppDelegate::handleDefaultsChange()
{
    trace("handleDefaultsChange");
    refreshStatusImage();
    updateMenuTitles();
    checkPlacementSetting();
}

void AppDelegate::menuWillOpen()
{
    trace("menuWillOpen");
    updateMenuTitles();
    m_monitor.setPopupVisible(true);
}

void AppDelegate::menuDidClose()
{
    trace("menuDidClose");
    m_monitor.setPopupVisible(false);
    QMetaObject::invokeMethod(
        this, [this] { repositionIfNeeded(); }, Qt::QueuedConnection);
}

void AppDelegate::openSettings()
{
    trace("openSettings");
    if (!m_settingsWindow) {
        m_settingsWindow = std::make_unique<SettingsWindow>(m_settings, m_loginItems);
        m_settingsWindow->setColorScheme(m_colorScheme);
    }
    // A token is good for one activation.
    m_settingsWindow->open(localizedString(QStringLiteral("設定"), interfaceLocale(m_settings)),
                           std::exchange(m_activationToken, QString()));
}

void AppDelegate::setColorScheme(ColorScheme scheme)
{
    m_colorScheme = scheme;
    if (m_settingsWindow) {
        m_settingsWindow->setColorScheme(scheme);
    }
}

QString AppDelegate::currentAutosaveName() const
{
    return m_settings.string(kAutosaveNameKey).value_or(kLegacyAutosaveName);
}

void AppDelegate::rotateAutosaveName()
{
    const QString old = currentAutosaveName();
    const QString fresh = kAutosavePrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_settings.setString(kAutosaveNameKey, fresh);
    m_settings.remove(kPreferredPositionKey + old);
    m_settings.remove(kVisibleKey + old);
}

void AppDelegate::createStatusItem()
{
    trace("createStatusItem");
    const MenuBarPosition position = storedMenuBarPosition(m_settings);
    m_placedPosition = position;
    m_lastPlacement = m_placement.clock.monotonicNow();
    if (position != MenuBarPosition::custom) {
        rotateAutosaveName();
        m_settings.setInteger(kPreferredPositionKey + currentAutosaveName(), kLeftEndPosition);
    }
    m_statusItem.reset(); // the old item leaves the bus (and its object path) before the new one takes it
    m_statusItem = m_statusBar.createStatusItem();
    m_labels.invalidate(); // a new item has nothing to show yet
    connect(m_statusItem.get(), &StatusItem::hostRenderingChanged, this, &AppDelegate::refreshStatusImage);
    // The panel's own menu offers the popup's entries, in the order updateMenuTitles gives them.
    connect(m_statusItem.get(), &StatusItem::entryTriggered, this, [this](int index) {
        if (index == 0) {
            openSettings();
        } else if (index == 1) {
            emit quitRequested();
        }
    });
    // Kept for the next window to come to the front: the settings window, opened from that click's popup or menu.
    connect(m_statusItem.get(), &StatusItem::activationTokenProvided, this,
            [this](const QString& token) { m_activationToken = token; });
    connect(m_statusItem.get(), &StatusItem::activated, this, [this](std::optional<QPoint> at) {
        if (!m_popup) {
            return;
        }
        // A click on the item while the popup is open first closes the popup (a click outside it), then
        // arrives here: that click means "close", not "open again".
        if (m_popup->isVisible() || (m_popupClosed.isValid() && m_popupClosed.elapsed() < kReopenGuardMs)) {
            m_popup->close();
            m_popupClosed.invalidate();
            return;
        }
        m_popup->popUp(at ? std::optional(logicalFromNative(*at)) : std::nullopt);
    });
    updateMenuTitles();
    refreshStatusImage();
}

void AppDelegate::after(std::chrono::milliseconds delay, std::function<void()> task)
{
    // Timers whose task has run go now; one whose task is running (it may be what calls this) stays.
    std::erase_if(m_tasks, [](const std::unique_ptr<Task>& waiting) { return waiting->done; });
    auto waiting = std::make_unique<Task>();
    waiting->timer = m_placement.makeTimer();
    Task* raw = waiting.get();
    m_tasks.push_back(std::move(waiting));
    raw->timer->start(delay, [raw, task = std::move(task)] {
        task();
        raw->done = true;
    });
}

void AppDelegate::recreateStatusItem()
{
    trace("recreateStatusItem");
    if (!m_statusItem) {
        return;
    }
    // Off the panel now, back under a fresh name a moment later: the panel puts a new item at its end.
    m_statusItem.reset();
    m_lastPlacement = m_placement.clock.monotonicNow();
    after(kRecreateDelay, [this] {
        if (!m_statusItem) {
            createStatusItem();
        }
    });
}

void AppDelegate::repositionIfNeeded()
{
    trace("repositionIfNeeded");
    if (!m_needsReposition || !m_statusItem || m_monitor.isPopupVisible()) {
        return; // nothing asked; a re-creation under way; or served when the popup closes
    }
    const auto remaining = m_lastPlacement ? kPlacementInterval - (m_placement.clock.monotonicNow() - *m_lastPlacement)
                                           : std::chrono::nanoseconds{0};
    if (remaining <= std::chrono::nanoseconds{0}) {
        m_needsReposition = false;
        recreateStatusItem();
        return;
    }
    after(std::chrono::ceil<std::chrono::milliseconds>(remaining), [this] { repositionIfNeeded(); });
}

void AppDelegate::requestReposition(std::chrono::milliseconds delay)
{
    after(delay, [this] {
        if (m_placedPosition == MenuBarPosition::left) {
            m_needsReposition = true;
            repositionIfNeeded();
        }
    });
}

void AppDelegate::checkPlacementSetting()
{
    trace("checkPlacementSetting");
    const MenuBarPosition position = storedMenuBarPosition(m_settings);
    if (m_placedPosition != position) {
        // To custom: the item stays where it is, and a place the user gives it stays too.
        m_placedPosition = position;
        m_needsReposition = false;
        if (position == MenuBarPosition::left) {
            recreateStatusItem();
        }
        return;
    }
    if (position == MenuBarPosition::custom) {
        return;
    }
    // A place stored for the item other than the left end: it was moved.
    const std::optional<qint64> stored = m_settings.integer(kPreferredPositionKey + currentAutosaveName());
    if (stored && *stored != kLeftEndPosition) {
        m_needsReposition = true;
        repositionIfNeeded();
    }
}

void AppDelegate::installPlacementObservers()
{
    trace("installPlacementObservers");
    PlacementTriggers& triggers = m_placement.triggers;
    connect(&triggers, &PlacementTriggers::otherItemRegistered, this, [this] { requestReposition(kAfterOtherItem); });
    connect(&triggers, &PlacementTriggers::woke, this, [this] { requestReposition(kAfterWaking); });
    connect(&triggers, &PlacementTriggers::screensChanged, this, [this] { requestReposition(kAfterScreenChange); });
    connect(&triggers, &PlacementTriggers::leftButtonReleased, this, &AppDelegate::handleMouseUp);
}

void AppDelegate::handleMouseUp(QPoint at, bool superHeld)
{
    // Any Super-held click or drag that ends in a panel: the user may have moved an item there.
    if (superHeld && isInMenuBarBand(at)) {
        requestReposition(kAfterSuperRelease);
    }
}

bool AppDelegate::isInMenuBarBand(QPoint at) const
{
    const int thickness = std::max(kPanelThickness, m_statusItem ? m_statusItem->hostIconSize().value_or(0) : 0);
    return isInPanelBand(at, screenAreas(), thickness);
}

QColor AppDelegate::labelColor()
{
    // GNOME's and Ubuntu's top bars are dark whatever the theme; elsewhere the panel follows the palette.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(u"GNOME", Qt::CaseInsensitive) || desktop.contains(u"Unity", Qt::CaseInsensitive) ||
        desktop.contains(u"ubuntu", Qt::CaseInsensitive)) {
        return Qt::white;
    }
    QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    text.setAlpha(255);
    return text;
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        m_labels.invalidate();
        refreshStatusImage();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvane
