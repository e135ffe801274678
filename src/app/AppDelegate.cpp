// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppDelegate.h"

#include "PopupWindow.h"
#include "SettingsWindow.h"
#include "desktop/ApplicationInterface.h"
#include "desktop/LayerShell.h"
#include "desktop/PlasmaPanels.h"
#include "desktop/ScreenCoordinates.h"
#include "desktop/WindowActivation.h"
#include "model/MemoryMonitor.h"
#include "model/Observation.h"
#include "panel/PanelHost.h"
#include "presentation/Formatting.h"
#include "presentation/PopupRoot.h"
#include "presentation/StatusImage.h"
#include "settings/Catalog.h"
#include "settings/SettingsStore.h"
#include "settings/StatusItemPlace.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <utility>

namespace corvane {

namespace {

constexpr qint64 kReopenGuardMs = 300;

} // namespace

AppDelegate::AppDelegate(MemoryMonitor& monitor, SettingsStore& settings, StatusBar& statusBar,
                         LoginItemService& loginItems, Placement placement, QObject* parent)
    : QObject(parent), m_monitor(monitor), m_settings(settings), m_statusBar(statusBar), m_loginItems(loginItems),
      m_leftEnd(placement.clock, std::move(placement.makeTimer), placement.triggers,
                [this] { return m_statusItem ? m_statusItem->hostIconSize() : std::nullopt; })
{
    connect(&m_leftEnd, &LeftEndUpkeep::removeItemRequested, this, [this] {
        trace("removeStatusItem");
        m_statusItem.reset();
    });
    connect(&m_leftEnd, &LeftEndUpkeep::createItemRequested, this, [this] {
        if (!m_statusItem) {
            createStatusItem();
        }
    });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    m_launched = true;
    // On Wayland, a layer surface where the compositor offers one (KWin, wlroots): a window can't place itself.
    m_layerShell = LayerShell::connectToCompositor();
    if (m_layerShell && m_layerShell->isKWin()) {
        // Asked now, so that the answer is in by the first click.
        m_plasmaPanels = std::make_unique<PlasmaPanels>(QDBusConnection::sessionBus());
        m_plasmaPanels->refresh();
    }
    createStatusItem();

    // Every change of the settings, made here or from outside, is handled once, on a later turn of the loop.
    connect(&m_settings, &SettingsStore::changed, this, &AppDelegate::handleDefaultsChange, Qt::QueuedConnection);
    // The label follows the panel's colours.
    qApp->installEventFilter(this);
}

PopupWindow& AppDelegate::popupWindow()
{
    if (m_popup) {
        return *m_popup;
    }
    // The popup: its content, a separator, Settings… and Quit; always dark (the content draws itself so). Made at
    // its first opening: the panel item needs none of its widgets, charts and fonts, and the program starts
    // without them.
    m_popupRoot = new PopupRoot(m_monitor, m_settings);
    m_popup = std::make_unique<PopupWindow>(m_popupRoot);
    m_popup->setLayerShell(m_layerShell.get(), m_plasmaPanels.get());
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
    return *m_popup;
}

void AppDelegate::updateMenuTitles()
{
    trace("updateMenuTitles");
    const Locale locale = interfaceLocale(m_settings);
    m_entryTitles = {localizedString(QStringLiteral("設定"), locale) + u'\u2026',
                     localizedString(QStringLiteral("アプリの終了"), locale)};
    if (m_popup) {
        m_popup->settingsRow()->setText(m_entryTitles[0]);
        m_popup->quitRow()->setText(m_entryTitles[1]);
    }
    if (m_settingsWindow) {
        m_settingsWindow->setWindowTitle(localizedString(QStringLiteral("設定"), locale));
    }
    if (m_statusItem) {
        m_statusItem->setEntryTitles(m_entryTitles);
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
                makeMenuBarContent(m_monitor, setting::menuBarSize.read(m_settings), interfaceLocale(m_settings));
            label = m_labels.update(content, panelRendering(),
                                    labelInk(m_statusItem ? m_statusItem->hostProgram() : QString(), m_colorScheme),
                                    screenScale(), m_statusItem ? m_statusItem->hostIconSize() : std::nullopt,
                                    m_statusItem ? largestUsefulIconSize(m_statusItem->hostProgram()) : std::nullopt);
            if (m_labelListener) {
                m_labelListener(content);
            }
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
    switch (setting::panelItemStyle.read(m_settings)) {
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

void AppDelegate::showRenderingInSettings()
{
    if (!m_settingsWindow) {
        return;
    }
    switch (panelRendering()) {
    case PanelRendering::image:
        m_settingsWindow->setLabelDrawing(LabelDrawing::image);
        break;
    case PanelRendering::text:
        m_settingsWindow->setLabelDrawing(LabelDrawing::text);
        break;
    case PanelRendering::meter:
        m_settingsWindow->setLabelDrawing(LabelDrawing::meter);
        break;
    }
}

void AppDelegate::handleDefaultsChange()
{
    trace("handleDefaultsChange");
    refreshStatusImage();
    showRenderingInSettings(); // the item's style may have been set in the file
    updateMenuTitles();
    checkPlacementSetting();
}

void AppDelegate::menuWillOpen()
{
    trace("menuWillOpen");
    updateMenuTitles();
    m_monitor.setPopupVisible(true);
    m_leftEnd.setPopupOpen(true);
}

void AppDelegate::menuDidClose()
{
    trace("menuDidClose");
    m_monitor.setPopupVisible(false);
    m_leftEnd.setPopupOpen(false); // what was asked meanwhile is served now
}

void AppDelegate::openSettings()
{
    trace("openSettings");
    if (!m_settingsWindow) {
        m_settingsWindow = std::make_unique<SettingsWindow>(m_settings, m_loginItems);
        m_settingsWindow->setColorScheme(m_colorScheme);
    }
    showRenderingInSettings();
    // A token is good for one activation.
    m_settingsWindow->open(localizedString(QStringLiteral("設定"), interfaceLocale(m_settings)),
                           std::exchange(m_activationToken, QString()));
}

void AppDelegate::openPopupForLaunch(const LaunchContext& launch)
{
    trace("openPopupForLaunch");
    if (!m_launched) {
        return;
    }
    if (!m_popup || !m_popup->isVisible()) {
        showPopup(std::nullopt);
    }
    answerLaunch(m_popup.get(), launch);
}

void AppDelegate::showPopup(std::optional<QPoint> at)
{
    // Hosts give device pixels: on X11, and Plasma on Wayland too (Activate(1166, 856) for a click at logical
    // (583, 428) on a screen scaled 2x). waybar gives offsets inside the item.
    const HostPoint meaning = m_statusItem && reportsPointsInsideItem(m_statusItem->hostProgram())
                                  ? HostPoint::insideItem
                                  : HostPoint::screen;
    popupWindow().popUp(at && meaning == HostPoint::screen ? std::optional(logicalFromHost(*at)) : at, meaning);
}

QPoint AppDelegate::logicalFromHost(QPoint at) const
{
    return m_statusItem && m_statusItem->givesLogicalPoints() ? at : logicalFromNative(at);
}

void AppDelegate::showItemMenu(std::optional<QPoint> at)
{
    trace("showItemMenu");
    if (!m_launched) {
        return;
    }
    if (m_popup && m_popup->isVisible()) {
        m_popup->close(); // it makes way, as for the panel's own menus
    }
    if (!m_itemMenu) {
        m_itemMenu = std::make_unique<QMenu>();
    }
    m_itemMenu->clear();
    // The same entries as the menu the panels draw from the bus (see PanelMenu).
    m_itemMenu->addAction(QStringLiteral("Corvane"), this, [this, at] { showPopup(at); });
    m_itemMenu->addSeparator();
    m_itemMenu->addAction(m_entryTitles.value(0), this, [this] { openSettings(); });
    m_itemMenu->addAction(m_entryTitles.value(1), this, [this] { emit quitRequested(); });
    // (QMenu keeps itself on the screen: from a bottom panel's point it opens upwards.)
    m_itemMenu->popup(at ? logicalFromHost(*at) : QCursor::pos());
}

void AppDelegate::setColorScheme(ColorScheme scheme)
{
    m_colorScheme = scheme;
    if (m_settingsWindow) {
        m_settingsWindow->setColorScheme(scheme);
    }
    refreshStatusImage(); // the label's colours may follow it
}

void AppDelegate::createStatusItem()
{
    trace("createStatusItem");
    const MenuBarPosition position = setting::menuBarPosition.read(m_settings);
    m_leftEnd.itemPlaced(position);
    if (position != MenuBarPosition::custom) {
        placeStatusItemAtLeftEnd(m_settings);
    }
    m_statusItem.reset(); // the old item leaves the bus (and its object path) before the new one takes it
    m_statusItem = m_statusBar.createStatusItem();
    m_labels.invalidate(); // a new item has nothing to show yet
    connect(m_statusItem.get(), &StatusItem::hostRenderingChanged, this, [this] {
        refreshStatusImage();
        showRenderingInSettings();
    });
    // The panel's own menu offers the popup's entries, in the order updateMenuTitles gives them.
    connect(m_statusItem.get(), &StatusItem::entryTriggered, this, [this](int index) {
        if (index == 0) {
            openSettings();
        } else if (index == 1) {
            emit quitRequested();
        }
    });
    // The user turned to the item's menu: the popup makes way, as it does for any click outside it. (Where the
    // popup closes on losing the keyboard, the panel's menu may not take it: GNOME's from XWayland.)
    connect(m_statusItem.get(), &StatusItem::menuShown, this, [this] {
        if (m_popup && m_popup->isVisible()) {
            m_popup->close();
        }
    });
    // Kept for the next window to come to the front: the settings window, opened from that click's popup or menu.
    connect(m_statusItem.get(), &StatusItem::activationTokenProvided, this,
            [this](const QString& token) { m_activationToken = token; });
    connect(m_statusItem.get(), &StatusItem::menuRequested, this, &AppDelegate::showItemMenu);
    connect(m_statusItem.get(), &StatusItem::activated, this, [this](std::optional<QPoint> at) {
        if (!m_launched) {
            return;
        }
        // A click on the item while the popup is open first closes the popup (a click outside it), then
        // arrives here: that click means "close", not "open again".
        if (m_popup &&
            (m_popup->isVisible() || (m_popupClosed.isValid() && m_popupClosed.elapsed() < kReopenGuardMs))) {
            m_popup->close();
            m_popupClosed.invalidate();
            return;
        }
        showPopup(at);
    });
    updateMenuTitles();
    refreshStatusImage();
    showRenderingInSettings(); // a new item may be drawn another way
}

void AppDelegate::checkPlacementSetting()
{
    trace("checkPlacementSetting");
    m_leftEnd.settingsChanged(setting::menuBarPosition.read(m_settings), statusItemMovedAway(m_settings));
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
