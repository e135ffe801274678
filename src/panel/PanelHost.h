// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PanelRendering.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace corvane {

// Which panel hosts the item, told from the process that owns org.kde.StatusNotifierWatcher (its bus pid, then
// /proc), and on gnome-shell from the AppIndicator extension's version. Asynchronous, like everything on the bus
// here: a slow panel never stalls the label. Until an answer comes, and with no watcher at all, the host is
// unknown and gets the meter (the XEmbed tray squares every icon).
class PanelHost : public QObject
{
    Q_OBJECT

public:
    // The host's process is looked up under `root` (/proc there).
    PanelHost(QDBusConnection bus, QString root, QObject* parent = nullptr);

    // Looks the host up afresh: the watcher changed hands. Answers to an older lookup are dropped.
    void identify();
    // The host is an XApp status applet, whose monitor owns `monitor` (org.x.StatusIconMonitor.*): it draws the
    // label as text beside the icon, whichever program it runs in.
    void identifyXApp(const QString& monitor);
    // No watcher: no host to ask.
    void forget();

    // The program the panel's watcher runs as ("gnome-shell", "xfce4-panel"…); empty while unknown.
    [[nodiscard]] QString program() const { return m_program; }
    // The rendering that panel draws best.
    [[nodiscard]] PanelRendering rendering() const { return m_rendering; }
    // The size, in logical pixels, at which that panel draws a square icon, where known.
    [[nodiscard]] std::optional<int> iconSize() const;

signals:
    void renderingChanged();

private:
    // Looks up the program that owns `service`, then hands it to `settled` (empty when unknown).
    void lookUpOwner(quint64 query, const QString& service, std::function<void(const QString&)> settled);
    void askExtensionVersion(quint64 query, qsizetype extension);
    void settle(quint64 query, const QString& program, PanelRendering rendering);

    QDBusConnection m_bus;
    QString m_root;
    QString m_program;
    PanelRendering m_rendering = PanelRendering::meter;
    quint64 m_query = 0; // the newest lookup
};

// What the lookup is made of.

// The name of the program running as `pid`, read under `root` (/ on a real system): the base name of its
// argv[0] (/proc/PID/cmdline), else its comm (at most 15 characters). Empty when the process can't be seen
// or belongs to another user: a host we can't identify.
QString hostProgram(const QString& root, qint64 pid);

// GNOME's AppIndicator extension, under Debian's and upstream's ids: its version tells whether it draws a
// wide IconName image.
inline const QStringList appIndicatorExtensionIds{QStringLiteral("ubuntu-appindicators@ubuntu.com"),
                                                  QStringLiteral("appindicatorsupport@rgcjonas.gmail.com")};
// The first version of that extension that draws an IconName PNG at its natural width.
inline constexpr double firstExtensionDrawingWideIcons = 57;

// Whether a host program draws an item's icon from IconName only, never from IconPixmap.
bool drawsIconsOnlyFromNames(const QString& program);

// Whether a host program reads the item's tooltip again after NewToolTip. GNOME's AppIndicator extension shows no
// tooltip and reads none back (its NewToolTip handling only wakes the shell for a timer that finds nothing to
// do), so there the signal is left out.
bool readsToolTips(const QString& program);

// The largest meter, in logical pixels, worth sending a host program, where that is known. GNOME's AppIndicator
// extension unpacks every pixmap of the item, all sizes, at each NewIcon, which cost the shell tens of
// milliseconds each time; its icons are 16 px unless the user raises its setting, so up to twice that is drawn.
std::optional<int> largestUsefulIconSize(const QString& program);

// Whether a host program's Activate(x, y) gives offsets inside the item rather than a point on the screen
// (waybar: a click at screen x 1090 on an item whose left edge is at 920 gave Activate(170, 15)).
bool reportsPointsInsideItem(const QString& program);

// Whether a host program draws its bar in colours of a style sheet of the user's that the bus doesn't tell
// (waybar: a dark `#tray` is as likely as a light one).
bool drawsInUnknownColours(const QString& program);

// The rendering a host program draws best. `extensionVersion` is the AppIndicator extension's on gnome-shell,
// when it answered. Hosts we don't know get the meter: every host draws a square icon.
PanelRendering renderingForHost(const QString& program, std::optional<double> extensionVersion = std::nullopt);

} // namespace corvane
