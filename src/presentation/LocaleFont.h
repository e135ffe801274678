// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Locale.h"

#include <QFont>

namespace corvane {

// The font to draw a locale's texts in. Chinese, Japanese and Korean texts in a font without those glyphs
// would come from a fallback font whose weight, size and baseline don't match the rest, so for them a family
// that has both their glyphs and Latin ones is put first; the base font stays behind it.
QFont fontForLocale(QFont base, const Locale& locale);

} // namespace corvane
