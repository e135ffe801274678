// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <optional>

class QDBusConnection;
class QTextStream;

namespace corvane {

namespace platform {
class LinuxMetricSources;
}

// "corvane 0.1.0", and the commit when the build knows it (`--version`).
QString versionText();

// The platform plugin Qt would start on in `environment`, with why: QT_QPA_PLATFORM when set, else Qt's own order
// for the session (Wayland's first when WAYLAND_DISPLAY is set or the session is Wayland's, then X11's).
QString platformQtWouldPick(const QProcessEnvironment& environment);

// `corvane --diagnose`: the program (version and commit, Qt's version, the platform plugin) and the session it
// runs in (XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP, from `environment`), what each source found (CPUs, memory
// lines, zram, GPUs, thermal sensors), the panel found on the session bus and the rendering chosen for it, and
// the settings file with its values; plain text meant to be pasted into a bug report. `root` is where /proc is
// looked up for the panel's process. `xembedTray`: whether an XEmbed tray runs on the display (none: no X
// display to ask). Where neither a watcher nor such a tray shows the item, it says why, and on GNOME Shell in what
// state the AppIndicator extension is, with the same advice the program's notification gives.
void writeDiagnosis(QTextStream& out, platform::LinuxMetricSources& sources, const QString& settingsPath,
                    const QDBusConnection& bus, const QProcessEnvironment& environment,
                    const QString& root = QStringLiteral("/"), std::optional<bool> xembedTray = std::nullopt);

} // namespace corvane
