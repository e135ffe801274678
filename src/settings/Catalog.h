// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Locale.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

// Every text the program shows is a catalog key, the Japanese text itself, translated at run time from the
// Qt Linguist catalogs embedded in the program (translations/corvane_<language>.ts).

// Every key, in the order the catalogs list them.
const QStringList& catalogKeys();

// The languages a catalog is embedded for, as language identifiers ("en", "pt-BR", "zh-Hant"…).
QStringList shippedLocalizations();

// The shipped language that fits `desired` best, if one is of the same language: Ukrainian gets no Russian
// and Catalan no Spanish, while Portuguese gets Brazilian Portuguese and zh-TW Traditional Chinese.
std::optional<QString> bestLocalization(const icu::Locale& desired);

// The translation of `key` for the locale's language, from the best-fitting catalog; the key itself when no
// catalog fits or the catalog has no translation for it.
QString localizedString(const QString& key, const Locale& locale);

} // namespace corvane
