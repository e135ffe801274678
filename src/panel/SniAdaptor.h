// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SniTypes.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QString>

namespace corvane {

class PanelStatusItem;

// org.kde.StatusNotifierItem on the session bus, for PanelStatusItem.
class SniAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(corvane::SniPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyString)
    Q_PROPERTY(corvane::SniPixmapList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyString)
    Q_PROPERTY(corvane::SniPixmapList AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyString)
    Q_PROPERTY(QString IconThemePath READ emptyString)
    Q_PROPERTY(corvane::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    // A small menu (the program's name, Settings…, Quit) for panels that open a menu rather than call Activate.
    // GNOME's AppIndicator extension drops an item without this property, hides one whose Menu is the
    // customary "/NO_DBUSMENU", and opens nothing on a click without a menu.
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    // The label as text, for hosts that draw it beside the icon (GNOME's extension, MATE, Ayatana).
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    // Read by GNOME's extension after every NewIcon: the whole label, for screen readers.
    Q_PROPERTY(QString IconAccessibleDesc READ accessibleDescription)
    Q_PROPERTY(QString AttentionAccessibleDesc READ emptyString)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    explicit SniAdaptor(PanelStatusItem* item);

    // The properties' getters are members, as the interface's properties are the item's, even where the answer
    // is the same for every item.
    // NOLINTBEGIN(readability-convert-member-functions-to-static)
    [[nodiscard]] QString category() const { return QStringLiteral("ApplicationStatus"); }
    [[nodiscard]] QString id() const { return QStringLiteral("corvane"); }
    [[nodiscard]] QString title() const { return QStringLiteral("Corvane"); }
    [[nodiscard]] QString status() const { return QStringLiteral("Active"); }
    [[nodiscard]] int windowId() const { return 0; }
    [[nodiscard]] QString iconName() const;
    [[nodiscard]] SniPixmapList iconPixmap() const;
    [[nodiscard]] SniToolTip toolTip() const;
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString labelGuide() const;
    [[nodiscard]] QString accessibleDescription() const;
    [[nodiscard]] uint orderingIndex() const { return 0; }
    [[nodiscard]] bool itemIsMenu() const { return false; }
    [[nodiscard]] QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/MenuBar")); }
    [[nodiscard]] QString emptyString() const { return {}; }
    [[nodiscard]] SniPixmapList noPixmaps() const { return {}; }
    // NOLINTEND(readability-convert-member-functions-to-static)

    // The methods that act answer this session's user alone, and AccessDenied to anyone else on the bus.
public slots:
    void Activate(int x, int y);
    void ContextMenu(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);
    // KDE Plasma's hosts call this before Activate on Wayland.
    void ProvideXdgActivationToken(const QString& token);

signals:
    void NewIcon();
    void NewToolTip();
    void NewTitle();
    void NewStatus(const QString& status);
    // Carries the text, so hosts need not read it back.
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    // For the methods that act: whether the caller may (this session's user); a refusal is answered here.
    [[nodiscard]] bool admitted() const;

    PanelStatusItem* m_item;
};

} // namespace corvane
