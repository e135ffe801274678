#pragma once

#include <QString>

class QDBusConnection;
class QTextStream;

namespace corvane {

namespace platform {
class LinuxMetricSources;
}

// `corvane --diagnose`: what each source found (CPUs, memory lines, zram, GPUs, thermal sensors), the panel
// found on the session bus and the rendering chosen for it, and the settings file with its values; plain text
// meant to be pasted into a bug report. `root` is where /proc is looked up for the panel's process.
void writeDiagnosis(QTextStream& out, platform::LinuxMetricSources& sources, const QString& settingsPath,
                    const QDBusConnection& bus, const QString& root = QStringLiteral("/"));

} // namespace corvane
