// SPDX-License-Identifier: GPL-3.0-or-later
#include "Diagnosis.h"

#include "Commit.h"
#include "DisplayCheck.h"
#include "PanelAdvice.h"
#include "desktop/ShellExtensions.h"
#include "panel/PanelHost.h"
#include "platform/linux/LinuxMetricSources.h"
#include "settings/IniDocument.h"
#include "settings/Preferences.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace corvane {

namespace {

// Divides by 1024 × 1024 and keeps one decimal, so 1572864 bytes prints as "1.5 MiB".
QString bytes(std::uint64_t value)
{
    return QStringLiteral("%1 MiB").arg(static_cast<double>(value) / (1024.0 * 1024.0), 0, 'f', 1);
}

// The reading is in thousandths of a degree: 45500 prints as "45.5 °C", and an empty optional
// prints as a dash.
QString celsius(std::optional<std::int64_t> milliCelsius)
{
    return milliCelsius ? QStringLiteral("%1 °C").arg(static_cast<double>(*milliCelsius) / 1000.0, 0, 'f', 1)
                        : QStringLiteral("–");
}

QString renderingName(PanelRendering rendering)
{
    switch (rendering) {
    case PanelRendering::image:
        return QStringLiteral("image (the wide label image)");
    case PanelRendering::text:
        return QStringLiteral("text (the label as text beside the meter)");
    case PanelRendering::meter:
        return QStringLiteral("meter (a square icon of four bars)");
    }
    // Reached only for a value outside the three listed cases; it yields an empty string.
    return {};
}

void writeProgram(QTextStream& out, const QProcessEnvironment& environment)
{
    out << "Program\n  " << versionText() << '\n';
    // The Qt libraries found at run time can be newer than the ones the program was built against.
    out << "  Qt " << qVersion();
    // Compares the version string loaded at run time with the one compiled in, so the "built with"
    // part appears only when they differ.
    if (qstrcmp(qVersion(), QT_VERSION_STR) != 0) {
        out << " (built with " << QT_VERSION_STR << ')';
    }
    out << '\n';
    // Printing needs no GUI, so there is usually no platform plugin running: say which one Qt would start on.
    // (qGuiApp is a plain cast of the application, whichever it is.)
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        out << "  platform plugin: " << QGuiApplication::platformName() << '\n';
    } else {
        // With no GUI application running, the plugin is worked out from `environment` alone, the
        // same way platformQtWouldPick does for any caller.
        out << "  platform plugin: " << platformQtWouldPick(environment) << '\n';
    }
    out << "Session\n";
    // Uses contains before value, so an unset variable prints "(not set)" while one set to an
    // empty value prints nothing after the colon.
    for (const char* name : {"XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"}) {
        const QString variable = QString::fromLatin1(name);
        out << "  " << variable << ": "
            << (environment.contains(variable) ? environment.value(variable) : QStringLiteral("(not set)")) << '\n';
    }
}

void writeSources(QTextStream& out, platform::LinuxMetricSources& sources)
{
    const auto found = sources.describe();
    out << "CPUs\n";
    // An empty CPU count prints "none readable", and an empty online string prints "?".
    out << "  " << (found.cpus ? QString::number(*found.cpus) : QStringLiteral("none readable"))
        << " in /proc/stat; online: " << (found.onlineCpus.empty() ? "?" : found.onlineCpus.c_str()) << '\n';

    out << "Memory (/proc/meminfo lines used)\n";
    // Two separate messages: the file could not be read at all, or it was read but gave no lines,
    // which is reported as MemTotal or MemFree missing.
    if (!found.memory.meminfoReadable) {
        out << "  /proc/meminfo can't be read: no memory figures\n";
    } else if (found.memory.lines.empty()) {
        out << "  /proc/meminfo lacks MemTotal or MemFree: no memory figures\n";
    }
    for (const auto& [name, value] : found.memory.lines) {
        out << "  " << name.c_str() << ": " << bytes(value) << '\n';
    }
    out << "zram devices\n";
    if (found.memory.zram.empty()) {
        out << "  none\n";
    }
    for (const auto& [name, used] : found.memory.zram) {
        // A device whose used size is empty still gets its own line, so every listed zram device
        // shows up.
        out << "  " << name.c_str() << ": " << (used ? bytes(*used) : QStringLiteral("mm_stat unreadable"))
            << " of RAM\n";
    }

    out << "GPUs (/sys/class/drm)\n";
    if (found.gpus.empty()) {
        out << "  none: the GPU figure shows \"–\"\n";
    }
    for (const auto& gpu : found.gpus) {
        out << "  " << gpu.name.c_str() << ": driver " << gpu.driver.c_str() << ", PCI "
            << (gpu.pciAddress.empty() ? "?" : gpu.pciAddress.c_str()) << "; " << gpu.figure.c_str() << '\n';
    }

    out << "Thermal sensors\n";
    if (found.thermal.sensors.empty()) {
        // With no sensor, the message depends on whether throttle counters exist, because those
        // alone can still give a state.
        out << (found.thermal.throttleCounters.empty()
                    ? "  no temperature sensor: the thermal state shows as \u2013 and its chart stays empty\n"
                    : "  no temperature sensor: the state comes from the throttle counters alone, with no "
                      "temperature\n");
    }
    for (const auto& sensor : found.thermal.sensors) {
        // A sleeping device's reading is not shown. The serious and critical limits go through
        // celsius, so a missing limit prints a dash.
        out << "  " << sensor.path.c_str() << " (" << sensor.name
            << "): " << (sensor.asleep ? QStringLiteral("its device is asleep") : celsius(sensor.milliCelsius))
            << "; serious from " << celsius(sensor.limits.serious) << ", critical at "
            << celsius(sensor.limits.critical) << '\n';
    }
    if (!found.thermal.throttleCounters.empty()) {
        // Only the count and the first counter are printed, to keep the report short.
        out << "  " << found.thermal.throttleCounters.size()
            << " CPU throttle counters (a rise counts as serious), e.g. "
            << found.thermal.throttleCounters.front().c_str() << '\n';
    }
}

QString stateName(ExtensionState state)
{
    switch (state) {
    case ExtensionState::absent:
        return QStringLiteral("not installed");
    case ExtensionState::enabled:
        return QStringLiteral("enabled");
    case ExtensionState::disabled:
        return QStringLiteral("installed, disabled");
    case ExtensionState::failed:
        return QStringLiteral("installed, not running (an error, or made for another GNOME Shell)");
    }
    return {};
}

void writePanel(QTextStream& out, const QDBusConnection& bus, const QString& root, const QString& settingsPath,
                std::optional<bool> xembedTray)
{
    out << "Panel\n";
    // Three cases: an empty optional means there was no X display to ask, true means a tray was
    // found, and false means there was none.
    out << "  XEmbed tray: "
        << (!xembedTray   ? QStringLiteral("no X display to look on")
            : *xembedTray ? QStringLiteral("present (it shows the item as the meter while no watcher is there)")
                          : QStringLiteral("none"))
        << '\n';
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    // Returns early, so without a session bus there are no extension, applet or watcher lines.
    if (!bus.isConnected()) {
        out << "  no session bus: only an XEmbed tray could show the item (as the meter)\n";
        return;
    }
    const ShellExtensions::Answer shell = ShellExtensions::queryNow(bus, appIndicatorExtensionIds);
    // The extension states are listed only when the answer converts to true. The same answer is
    // later passed to adviceFor whether it converted to true or not.
    if (shell) {
        out << "  GNOME Shell's AppIndicator extension:\n";
        for (const ExtensionInfo& extension : *shell) {
            out << "    " << extension.uuid << ": " << stateName(extension.state) << '\n';
        }
    }
    // The settings file is read only to see whether panelItemStyle is anything other than
    // automatic; that is reported but not applied to the rendering printed.
    const SettingsStore settings(settingsPath);
    const PanelItemStyle style = setting::panelItemStyle.read(settings);
    // An XApp status applet (Cinnamon's xapp-status) takes the item as an XApp status icon, before any watcher.
    QStringList monitors;
    // Every bus name with the prefix counts, so several applets each get their own line.
    for (const QString& name : bus.interface()->registeredServiceNames().value()) {
        if (name.startsWith(QLatin1String("org.x.StatusIconMonitor."))) {
            monitors << name;
        }
    }
    for (const QString& monitor : monitors) {
        // An invalid reply prints "?" and skips the process lookup, which then prints "(unknown)".
        const QDBusReply<uint> owner = bus.interface()->servicePid(monitor);
        const QString program = owner.isValid() ? hostProgram(root, owner.value()) : QString();
        out << "  XApp status applet: " << monitor << ", process "
            << (owner.isValid() ? QString::number(owner.value()) : QStringLiteral("?")) << ' '
            << (program.isEmpty() ? QStringLiteral("(unknown)") : program) << '\n';
    }
    // Asked before the branch because both the applet case and the watcher case need it.
    const QDBusReply<uint> pid = bus.interface()->servicePid(watcher);
    // An applet outranks the watcher: the watcher is only mentioned, the rendering is fixed to
    // text whatever the host is, and the function returns.
    if (!monitors.isEmpty()) {
        if (pid.isValid()) {
            const QString program = hostProgram(root, pid.value());
            out << "  watcher: process " << pid.value() << ' '
                << (program.isEmpty() ? QStringLiteral("(unknown)") : program)
                << " (the item stays away from it while the applet is there)\n";
        }
        out << "  the item is an XApp status icon; rendering for this host: " << renderingName(PanelRendering::text)
            << '\n';
        if (style != PanelItemStyle::automatic) {
            out << "  panelItemStyle overrides it\n";
        }
        return;
    }
    if (!pid.isValid()) {
        // value_or(false) treats "no X display to ask" the same as "no tray", so that case also
        // gets the advice.
        if (xembedTray.value_or(false)) {
            out << "  no StatusNotifierWatcher on the session bus: the item falls back to the XEmbed tray\n";
        } else {
            out << "  no StatusNotifierWatcher on the session bus and no XEmbed tray: no panel shows the item\n"
                << "  " << adviceLine(adviceFor(shell)) << '\n';
        }
        return;
    }
    const QString program = hostProgram(root, pid.value());
    out << "  watcher: process " << pid.value() << ' ' << (program.isEmpty() ? QStringLiteral("(unknown)") : program)
        << '\n';
    // The choice follows the host program's name. An unknown host gives an empty name, which is
    // still passed on.
    const PanelRendering chosen = renderingForHost(program);
    out << "  rendering for this host: " << renderingName(chosen);
    // The note appears only for the exact name gnome-shell.
    if (program == QLatin1String("gnome-shell")) {
        out << " (GNOME's extension from version 50 on gets the image, when it tells its version)";
    }
    out << '\n';
    if (style != PanelItemStyle::automatic) {
        out << "  panelItemStyle overrides it\n";
    }
}

void writeSettings(QTextStream& out, const QString& path)
{
    // An empty path stands for no home folder, and nothing is read.
    if (path.isEmpty()) {
        out << "Settings\n  no home folder: every setting at its default, and changes last for the session\n";
        return;
    }
    out << "Settings\n  " << path;
    // The read is capped at the store's own size limit, so the report sees the same contents the
    // store would.
    const settingsfile::Contents contents = settingsfile::read(path, SettingsStore::kMaxFileSize);
    // For an absent file the note goes on the same line as the path; every other state breaks the
    // line first.
    if (contents.state == settingsfile::Contents::State::absent) {
        out << ": absent, every setting at its default\n";
        return;
    }
    out << '\n';
    if (contents.state == settingsfile::Contents::State::notAFile) {
        out << "  is " << settingsfile::nodeKind(path)
            << ", not a regular file: every setting at its default, changes last for the session, and it is left "
               "as it is\n";
        return;
    }
    // Parsing happens only for the readable state. Any other state left at this point, or a parse
    // failure, gives an empty optional and the "can't be read" line.
    const std::optional<IniDocument> document =
        contents.state == settingsfile::Contents::State::readable ? IniDocument::parse(contents.bytes) : std::nullopt;
    if (!document) {
        out << "  can't be read: every setting at its default, and the file is never written over\n";
        return;
    }
    // QMap keeps the keys sorted, so values appear in key order. A value that is not text prints
    // as "(not a string)" instead of its contents.
    const QMap<QString, IniValue> values = document->values();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        out << "  " << it.key() << " = "
            << (it->kind == IniValue::Kind::text ? it->text : QStringLiteral("(not a string)")) << '\n';
    }
}

} // namespace

QString versionText()
{
    // CORVANE_COMMIT may be empty; then only the name and version are given, with no parenthesis.
    const QString commit = QStringLiteral(CORVANE_COMMIT);
    QString text = QStringLiteral("corvane ") + QStringLiteral(CORVANE_VERSION);
    if (!commit.isEmpty()) {
        text += QStringLiteral(" (commit %1)").arg(commit);
    }
    return text;
}

QString platformQtWouldPick(const QProcessEnvironment& environment)
{
    // A non-empty QT_QPA_PLATFORM wins outright, whatever the session is.
    if (const QString chosen = environment.value(QStringLiteral("QT_QPA_PLATFORM")); !chosen.isEmpty()) {
        return QStringLiteral("%1 (QT_QPA_PLATFORM)").arg(chosen);
    }
    // Passes no arguments, so only the environment decides: a Wayland session with DISPLAY set and
    // GNOME in XDG_CURRENT_DESKTOP.
    if (prefersXWayland({}, environment)) {
        return QStringLiteral("xcb, else wayland (XWayland on GNOME's Wayland session, for the popup)");
    }
    // Qt 6 tries Wayland's plugin first when the session looks like Wayland's, then X11's, its built-in default.
    if (environment.contains(QStringLiteral("WAYLAND_DISPLAY"))) {
        return QStringLiteral("wayland, else xcb (Qt's order when WAYLAND_DISPLAY is set)");
    }
    // Reached only when WAYLAND_DISPLAY is absent altogether, because the contains check above
    // counts even an empty value.
    if (environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland")) {
        return QStringLiteral("wayland, else xcb (Qt's order for a Wayland session)");
    }
    return QStringLiteral("xcb (Qt's default)");
}

void writeDiagnosis(QTextStream& out, platform::LinuxMetricSources& sources, const QString& settingsPath,
                    const QDBusConnection& bus, const QProcessEnvironment& environment, const QString& root,
                    std::optional<bool> xembedTray)
{
    // The sections come in a fixed order: program and session, sources, panel, settings. The panel
    // and settings sections both use settingsPath.
    writeProgram(out, environment);
    writeSources(out, sources);
    writePanel(out, bus, root, settingsPath, xembedTray);
    writeSettings(out, settingsPath);
    // Flushing makes sure the whole report has reached the stream's device before the caller goes
    // on, for example to exit.
    out.flush();
}

} // namespace corvane
