// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProbeLog.h"

namespace corvane::platform {

Q_LOGGING_CATEGORY(lcProbes, "corvane.probes", QtInfoMsg)

} // namespace corvane::platform
