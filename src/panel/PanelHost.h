#pragma once

#include "StatusItem.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

// Which panel hosts the item, told from the process that owns org.kde.StatusNotifierWatcher.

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

// The rendering a host program draws best. `extensionVersion` is the AppIndicator extension's on gnome-shell,
// when it answered. Hosts we don't know get the meter: every host draws a square icon.
PanelRendering renderingForHost(const QString& program, std::optional<double> extensionVersion = std::nullopt);

} // namespace corvane
