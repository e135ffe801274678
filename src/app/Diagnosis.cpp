#include "Diagnosis.h"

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
#include <QTextStream>

namespace corvane {

namespace {

QString bytes(std::uint64_t value)
{
    return QStringLiteral("%1 MiB").arg(static_cast<double>(value) / (1024.0 * 1024.0), 0, 'f', 1);
}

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
    return {};
}

void writeSources(QTextStream& out, platform::LinuxMetricSources& sources)
{
    const auto found = sources.describe();
    out << "CPUs\n";
    out << "  " << (found.cpus ? QString::number(*found.cpus) : QStringLiteral("none readable"))
        << " in /proc/stat; online: " << (found.onlineCpus.empty() ? "?" : found.onlineCpus.c_str()) << '\n';

    out << "Memory (/proc/meminfo lines used)\n";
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
    if (found.thermal.sensors.empty() && found.thermal.throttleCounters.empty()) {
        out << "  none: the thermal state stays at its first word\n";
    }
    for (const auto& sensor : found.thermal.sensors) {
        out << "  " << sensor.path.c_str() << ": "
            << (sensor.asleep ? QStringLiteral("its device is asleep") : celsius(sensor.milliCelsius))
            << "; serious from " << celsius(sensor.limits.serious) << ", critical at "
            << celsius(sensor.limits.critical) << '\n';
    }
    if (!found.thermal.throttleCounters.empty()) {
        out << "  " << found.thermal.throttleCounters.size()
            << " CPU throttle counters (a rise counts as serious), e.g. "
            << found.thermal.throttleCounters.front().c_str() << '\n';
    }
}

void writePanel(QTextStream& out, const QDBusConnection& bus, const QString& root, const QString& settingsPath)
{
    out << "Panel\n";
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (!bus.isConnected()) {
        out << "  no session bus: only an XEmbed tray could show the item (as the meter)\n";
        return;
    }
    const QDBusReply<uint> pid = bus.interface()->servicePid(watcher);
    if (!pid.isValid()) {
        out << "  no StatusNotifierWatcher on the session bus: the item falls back to an XEmbed tray icon\n";
        return;
    }
    const QString program = hostProgram(root, pid.value());
    out << "  watcher: process " << pid.value() << ' ' << (program.isEmpty() ? QStringLiteral("(unknown)") : program)
        << '\n';
    const SettingsStore settings(settingsPath);
    const PanelItemStyle style = storedPanelItemStyle(settings);
    const PanelRendering chosen = renderingForHost(program);
    out << "  rendering for this host: " << renderingName(chosen);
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
    if (path.isEmpty()) {
        out << "Settings\n  no home folder: every setting at its default, and changes last for the session\n";
        return;
    }
    out << "Settings\n  " << path;
    const settingsfile::Contents contents = settingsfile::read(path, SettingsStore::kMaxFileSize);
    if (contents.state == settingsfile::Contents::State::absent) {
        out << ": absent, every setting at its default\n";
        return;
    }
    out << '\n';
    const std::optional<IniDocument> document =
        contents.state == settingsfile::Contents::State::readable ? IniDocument::parse(contents.bytes) : std::nullopt;
    if (!document) {
        out << "  can't be read: every setting at its default, and the file is never written over\n";
        return;
    }
    const QMap<QString, IniValue> values = document->values();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        out << "  " << it.key() << " = "
            << (it->kind == IniValue::Kind::text ? it->text : QStringLiteral("(not a string)")) << '\n';
    }
}

} // namespace

void writeDiagnosis(QTextStream& out, platform::LinuxMetricSources& sources, const QString& settingsPath,
                    const QDBusConnection& bus, const QString& root)
{
    writeSources(out, sources);
    writePanel(out, bus, root, settingsPath);
    writeSettings(out, settingsPath);
    out.flush();
}

} // namespace corvane
