// SPDX-License-Identifier: GPL-3.0-or-later
#include "Formatting.h"

#include "settings/Locale.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/numsys.h>
#include <unicode/rbnf.h>
#include <unicode/uchar.h>

namespace corvane {

namespace {

namespace number = icu::number;

QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The number as the formatter writes it, and how many digits it has: the characters of its integer and
// fraction parts, whatever the script (Arabic-Indic, Devanagari, Han…).
icu::UnicodeString formatted(const number::LocalizedNumberFormatter& formatter, double value, int* digits = nullptr)
{
    UErrorCode status = U_ZERO_ERROR;
    const number::FormattedNumber result = formatter.formatDouble(value, status);
    icu::UnicodeString text = result.toString(status);
    if (U_FAILURE(status)) {
        return {};
    }
    if (digits) {
        // The characters with a numeric value: the separators have none. (Asking the result for its fields
        // instead loads ICU's sets of number symbols, which then stay on the heap.)
        *digits = 0;
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
            if (u_getNumericValue(text.char32At(i)) != U_NO_NUMERIC_VALUE) {
                ++*digits;
            }
        }
    }
    return text;
}

// The locale's word for zero, as its spell-out rules write it ("zero", "null", "zéro"); empty when ICU has
// no spell-out rules for the locale's language, which would otherwise give the English word.
icu::UnicodeString spelledOutZero(const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::RuleBasedNumberFormat spellOut(icu::URBNF_SPELLOUT, locale, status);
    if (U_FAILURE(status)) {
        return {};
    }
    const icu::Locale rules = spellOut.getLocale(ULOC_ACTUAL_LOCALE, status);
    if (U_FAILURE(status) || std::strcmp(rules.getLanguage(), locale.getLanguage()) != 0) {
        return {};
    }
    // The cardinal rules where the locale has them: 零 rather than the numbering form 〇 in Chinese.
    UErrorCode cardinal = U_ZERO_ERROR;
    spellOut.setDefaultRuleSet(u"%spellout-cardinal", cardinal);
    icu::UnicodeString word;
    spellOut.format(int32_t{0}, word);
    return word;
}

// "0 bytes" in the locale, with the number's digits replaced by the locale's word for zero.
QString zeroBytes(const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto formatter = number::NumberFormatter::withLocale(locale)
                               .unit(icu::MeasureUnit::getByte())
                               .unitWidth(UNUM_UNIT_WIDTH_FULL_NAME);
    const number::FormattedNumber result = formatter.formatInt(0, status);
    icu::UnicodeString text = result.toString(status);
    const icu::UnicodeString word = spelledOutZero(locale);
    icu::ConstrainedFieldPosition position;
    position.constrainField(UFIELD_CATEGORY_NUMBER, UNUM_INTEGER_FIELD);
    if (U_SUCCESS(status) && !word.isEmpty() && result.nextPosition(position, status) && U_SUCCESS(status)) {
        text.replace(position.getStart(), position.getLimit() - position.getStart(), word);
    }
    return toQString(text);
}

// Building a formatter loads the locale's data, which costs far more than formatting one number; the label
// formats several numbers every cycle. Formatters are kept per locale and settings (main thread only).
template <class Make>
const number::LocalizedNumberFormatter& cachedFormatter(const icu::Locale& locale, int variant, Make&& make)
{
    static std::map<std::pair<std::string, int>, number::LocalizedNumberFormatter> cache;
    auto key = std::make_pair(std::string(locale.getName()), variant);
    auto found = cache.find(key);
    if (found == cache.end()) {
        if (cache.size() > 64) {
            cache.clear();
        }
        found = cache.emplace(std::move(key), make()).first;
    }
    return found->second;
}

// The ten digits of the locale's numbering system, zero first, each one code point (some lie outside the BMP);
// empty for Latin digits, and for the rare systems that are not positional (Roman, Hebrew), which have no digits
// to swap in.
const QStringList& numberingDigits(const icu::Locale& locale)
{
    static std::map<std::string, QStringList> cache;
    auto found = cache.find(locale.getName());
    if (found == cache.end()) {
        if (cache.size() > 64) {
            cache.clear();
        }
        QStringList digits;
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::NumberingSystem> system(icu::NumberingSystem::createInstance(locale, status));
        if (U_SUCCESS(status) && system && !system->isAlgorithmic() && system->getRadix() == 10) {
            const icu::UnicodeString description = system->getDescription();
            for (int32_t i = 0; i < description.length(); i = description.moveIndex32(i, 1)) {
                const auto digit = static_cast<char32_t>(description.char32At(i));
                digits << QString::fromUcs4(&digit, 1);
            }
            if (digits.size() != 10 || digits.join(QString()) == QLatin1String("0123456789")) {
                digits.clear();
            }
        }
        found = cache.emplace(locale.getName(), std::move(digits)).first;
    }
    return found->second;
}

// ASCII text with its digits written in the locale's numbering system.
QString withLocaleDigits(const QString& ascii, const icu::Locale& locale)
{
    const QStringList& digits = numberingDigits(locale);
    if (digits.isEmpty()) {
        return ascii;
    }
    QString text;
    text.reserve(ascii.size());
    for (const QChar c : ascii) {
        if (c >= u'0' && c <= u'9') {
            text += digits[c.unicode() - u'0'];
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

icu::Locale systemNumberLocale()
{
    return regionalFormatLocale();
}

QString formatByteCount(std::uint64_t bytes, const icu::Locale& locale)
{
    if (bytes == 0) {
        return zeroBytes(locale);
    }
    // Binary multiples under the usual unit names, as memory sizes are given; fraction digits as the size needs.
    const std::array units{icu::MeasureUnit::getByte(),     icu::MeasureUnit::getKilobyte(),
                           icu::MeasureUnit::getMegabyte(), icu::MeasureUnit::getGigabyte(),
                           icu::MeasureUnit::getTerabyte(), icu::MeasureUnit::getPetabyte()};
    constexpr std::array fractionDigits{0, 0, 1, 2, 2, 2};
    std::size_t unit = 0;
    auto value = static_cast<double>(bytes);
    while (unit + 1 < units.size() && value >= 1024.0) {
        value /= 1024.0;
        ++unit;
    }
    // 1023.97 KB rounds to 1024 KB: write it as 1 MB instead.
    const double scale = std::pow(10.0, fractionDigits[unit]);
    if (unit + 1 < units.size() && std::nearbyint(value * scale) / scale >= 1024.0) {
        value /= 1024.0;
        ++unit;
    }
    const auto formatter = number::NumberFormatter::withLocale(locale)
                               .unit(units[unit])
                               .unitWidth(unit == 0 ? UNUM_UNIT_WIDTH_FULL_NAME : UNUM_UNIT_WIDTH_SHORT)
                               .precision(number::Precision::maxFraction(fractionDigits[unit]))
                               .roundingMode(UNUM_ROUND_HALFEVEN);
    return toQString(formatted(formatter, value));
}

QString formatCompactMemory(std::uint64_t bytes, const icu::Locale& locale)
{
    const bool megabytes = (bytes >> 23) <= 124; // below 1000 MiB
    const double x = static_cast<double>(bytes) / (megabytes ? 1048576.0 : 1073741824.0);
    const auto integerDigits = static_cast<int>(std::to_string(static_cast<std::uint64_t>(x)).size());
    int fraction = std::max(0, 3 - integerDigits);
    icu::UnicodeString text;
    for (;;) {
        const auto& formatter = cachedFormatter(locale, fraction, [&] {
            return number::NumberFormatter::withLocale(locale)
                .precision(number::Precision::fixedFraction(fraction))
                .grouping(UNUM_GROUPING_OFF)
                .roundingMode(UNUM_ROUND_HALFEVEN);
        });
        int digits = 0;
        text = formatted(formatter, x, &digits);
        // Rounding can add a digit (9.996 → 10.00): write it again with one fraction digit fewer.
        if (digits < 4 || fraction == 0) {
            break;
        }
        --fraction;
    }
    return toQString(text) + (megabytes ? QStringLiteral("MB") : QStringLiteral("GB"));
}

QString formatLocalizedPercent(double fraction, const icu::Locale& locale)
{
    const auto& formatter = cachedFormatter(locale, 100, [&] {
        return number::NumberFormatter::withLocale(locale)
            .unit(icu::NoUnit::percent())
            .scale(number::Scale::powerOfTen(2))
            .precision(number::Precision::integer())
            .roundingMode(UNUM_ROUND_HALFEVEN);
    });
    return toQString(formatted(formatter, fraction));
}

QString formatWholeGigabytes(std::uint64_t bytes, const icu::Locale& locale)
{
    const double gigabytes = static_cast<double>(bytes) / 1073741824.0;
    return formatWholeNumber(std::llround(gigabytes), locale) + QStringLiteral("GB");
}

QString formatPercent(double fraction, const icu::Locale& locale)
{
    if (!std::isfinite(fraction)) {
        return missingValueText; // never produced by the monitor; no garbage if it ever were
    }
    return formatWholeNumber(std::llround(fraction * 100.0), locale) + u'%';
}

QString formatWholeNumber(long long value, const icu::Locale& locale)
{
    return withLocaleDigits(QString::number(value), locale);
}

QString formatTemperature(std::int64_t milliCelsius, const icu::Locale& locale)
{
    const auto& formatter = cachedFormatter(locale, -1, [&] {
        return number::NumberFormatter::withLocale(locale)
            .unit(icu::MeasureUnit::getCelsius())
            .unitWidth(UNUM_UNIT_WIDTH_SHORT)
            .precision(number::Precision::integer())
            .roundingMode(UNUM_ROUND_HALFUP);
    });
    return toQString(formatted(formatter, static_cast<double>(milliCelsius) / 1000.0));
}

QString thermalLabelKey(std::optional<ThermalState> state)
{
    return state ? thermalLabelKey(*state) : missingValueText;
}

QString thermalLabelKey(ThermalState state)
{
    switch (state) {
    case ThermalState::nominal:
        return QStringLiteral("正常");
    case ThermalState::fair:
        return QStringLiteral("やや高");
    case ThermalState::serious:
        return QStringLiteral("高");
    case ThermalState::critical:
        return QStringLiteral("危険");
    }
    return missingValueText;
}

} // namespace corvane
