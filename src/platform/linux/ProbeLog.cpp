#include "ProbeLog.h"

namespace corvane::platform {

Q_LOGGING_CATEGORY(lcProbes, "corvane.probes", QtInfoMsg)

} // namespace corvane::platform
