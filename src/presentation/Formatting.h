// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ThermalState.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <unicode/locid.h>

namespace corvane {

// Shown where a value is absent: U+2013 EN DASH.
inline const QString missingValueText = QStringLiteral("\u2013");

// The locale numbers are written in: the user's regional format (LC_ALL, else LC_NUMERIC, else LANG), read
// afresh at every call. The interface language never changes it.
icu::Locale systemNumberLocale();

// Every formatter that writes numbers the user's way takes the locale as its last argument, the system's by
// default, so that tests can fix it.

// A byte count in binary units from bytes upward ("16 GB", "512.5 MB"), zero spelled out ("zero bytes").
QString formatByteCount(std::uint64_t bytes, const icu::Locale& locale = systemNumberLocale());
// Three significant digits with MB below 1000 MiB and GB from there ("12.3GB", "999MB", "0.98GB").
QString formatCompactMemory(std::uint64_t bytes, const icu::Locale& locale = systemNumberLocale());
// The locale's percent format with no fraction digits, rounded half to even ("37%", "37 %").
QString formatLocalizedPercent(double fraction, const icu::Locale& locale = systemNumberLocale());

// Whole gigabytes, rounded half away from zero, no separators ("16GB"). Only the digits follow the locale: its
// numbering system's (Arabic-Indic "١٦GB" in ar_EG), so that a label or a table never mixes two digit systems.
QString formatWholeGigabytes(std::uint64_t bytes, const icu::Locale& locale = systemNumberLocale());
// A whole percent, rounded half away from zero, no separators, "%" right after it ("37%"). Only the digits follow
// the locale, as above.
QString formatPercent(double fraction, const icu::Locale& locale = systemNumberLocale());
// A plain whole number with the locale's digits, as above ("12"; "١٢" in ar_EG): a core's number, say.
QString formatWholeNumber(long long value, const icu::Locale& locale = systemNumberLocale());

// A temperature in whole degrees Celsius, rounded half away from zero, the locale's way ("47°C", "47 °C",
// "٤٧°م" in ar_EG). Sensors are rarely accurate to a degree: a tenth would only flicker.
QString formatTemperature(std::int64_t milliCelsius, const icu::Locale& locale = systemNumberLocale());

// The catalog key of a thermal state's word; missingValueText for a state outside the four known ones, and for
// no state at all (a machine without sensors).
QString thermalLabelKey(ThermalState state);
QString thermalLabelKey(std::optional<ThermalState> state);

} // namespace corvane
