// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QString>

namespace corvane {

class MemoryMonitor;
class SettingsStore;

// Everything the monitor holds, as written to readings.json.
QJsonObject readingsJson(const MemoryMonitor& monitor, const SettingsStore& settings);

// Creates the folder if need be and checks that files can be written into it, before any sampling.
bool prepareSnapshotFolder(const QString& folder, QString& error);

// Writes label-small.png, label-medium.png and label-large.png (at scale 2), popup.png and readings.json into
// `folder`, creating it. False, with `error` set, when something can't be written.
bool writeSnapshot(const MemoryMonitor& monitor, SettingsStore& settings, const QString& folder, QString& error);

} // namespace corvane
