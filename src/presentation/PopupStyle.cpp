// SPDX-License-Identifier: GPL-3.0-or-later
#include "PopupStyle.h"

#include "LocaleFont.h"

#include <QApplication>

namespace corvane::popup {

namespace {

// Starts from the application font, puts a family for the locale's CJK script first where one
// applies, then fixes its size in pixels.
QFont systemFontAt(int pixels, const Locale& locale)
{
    QFont font = fontForLocale(QApplication::font(), locale);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

QFont bodyFont(const Locale& locale)
{
    return systemFontAt(13, locale);
}

QFont captionFont(const Locale& locale)
{
    return systemFontAt(11, locale);
}

} // namespace corvane::popup
