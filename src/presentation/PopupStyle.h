// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Locale.h"

#include <QColor>
#include <QFont>

namespace corvane::popup {

// The popup is always dark, whatever the desktop's theme.
inline const QColor background{0x24, 0x24, 0x26};
inline const QColor primaryText{0xff, 0xff, 0xff, 0xd9};
inline const QColor secondaryText{0xff, 0xff, 0xff, 0x8c};
inline const QColor plotBackground{0xff, 0xff, 0xff, 0x0d}; // quaternary fill at half opacity
inline const QColor divider{0xff, 0xff, 0xff, 0x1f};

inline constexpr int width = 320;
inline constexpr int inset = 16;

// The system UI font in the popup's two text roles, suited to the locale's script.
QFont bodyFont(const Locale& locale = {});
QFont captionFont(const Locale& locale = {});

} // namespace corvane::popup
