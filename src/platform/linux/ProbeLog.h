// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace corvane::platform {

// "corvane.probes": a debug line wherever a source is skipped (a GPU without load figures, an unreadable
// sensor, a zram device gone). Off by default; QT_LOGGING_RULES="corvane.probes.debug=true" turns it on. Lines
// come only from the rare scans, never from the sample cycle itself.
Q_DECLARE_LOGGING_CATEGORY(lcProbes)

} // namespace corvane::platform
