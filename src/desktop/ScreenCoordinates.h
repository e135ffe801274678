// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

namespace corvane {

// A point in the host's device pixels (what panels and X11 report), in Qt's device-independent ones: they differ
// on HiDPI screens. A point on no screen comes back as it is.
[[nodiscard]] QPoint logicalFromNative(QPoint native);

} // namespace corvane
