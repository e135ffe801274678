// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/Formatting.h"

#include "support/DigitSystems.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace corvane {
namespace {

const icu::Locale enUS("en_US");

TEST(Formatting, WorkedExamplesInUsEnglish)
{
    struct Case
    {
        QString actual;
        QString expected;
    };
    const Case cases[] = {
        {formatPercent(0.374), "37%"},
        {formatPercent(0.125), "13%"},
        {formatPercent(0.005), "1%"},
        {formatPercent(0.0049), "0%"},
        {formatPercent(1.0), "100%"},
        {formatLocalizedPercent(0.374, enUS), "37%"},
        {formatLocalizedPercent(0.125, enUS), "12%"}, // ties to even, unlike formatPercent
        {formatWholeGigabytes(17'179'869'184), "16GB"},
        {formatWholeGigabytes(25'769'803'776), "24GB"},
        {formatCompactMemory(0, enUS), "0.00MB"},
        {formatCompactMemory(5'242'880, enUS), "5.00MB"},
        {formatCompactMemory(10'480'000, enUS), "9.99MB"},
        {formatCompactMemory(10'484'000, enUS), "10.0MB"},
        {formatCompactMemory(524'288'000, enUS), "500MB"},
        {formatCompactMemory(1'048'000'000, enUS), "999MB"},
        {formatCompactMemory(1'048'400'000, enUS), "1000MB"},
        {formatCompactMemory(1'048'576'000, enUS), "0.98GB"},
        {formatCompactMemory(13'250'000'000, enUS), "12.3GB"},
        {formatCompactMemory(17'179'869'184, enUS), "16.0GB"},
        {formatCompactMemory(107'350'000'000, enUS), "100GB"},
        {formatCompactMemory(1'099'511'627'776, enUS), "1024GB"},
        {thermalLabelKey(ThermalState::serious), "高"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Formatting, TemperaturesInWholeDegreesTheLocalesWay)
{
    struct Case
    {
        std::int64_t milliCelsius;
        const char* locale;
        QString expected;
    };
    const Case cases[] =
        {
            {47000, "en_US", "47°C"},       {47499, "en_US", "47°C"},
            {47500, "en_US", "48°C"}, // halves away from zero
            {-500, "en_US", "-1°C"},        {0, "en_US", "0°C"},
            {105000, "en_US", "105°C"},     {47500, "de_DE", "48 °C"},
            {47000, "fr_FR", "47\u202f°C"}, {47000, "ja_JP", "47°C"},
            {47000, "ar_EG", "٤٧°م"}, // Arabic-Indic digits, and the unit as Egypt writes it
            {105000, "fa_IR", "۱۰۵°C"},
        };
    for (const auto& c : cases) {
        const QString text = formatTemperature(c.milliCelsius, icu::Locale(c.locale));
        EXPECT_EQ(text, c.expected) << c.locale << ' ' << c.milliCelsius << ": " << text.toStdString();
    }
    // Whatever the locale, one digit system throughout.
    for (const char* name : {"ar_EG", "fa_IR", "bn_BD", "hi_IN@numbers=deva", "my_MM", "de_DE"}) {
        const icu::Locale locale(name);
        EXPECT_EQ(test::digitSystems(formatTemperature(86000, locale)), test::digitSystems(formatPercent(0.86, locale)))
            << name;
    }
}

TEST(Formatting, ThermalKeys)
{
    EXPECT_EQ(thermalLabelKey(ThermalState::nominal), "正常");
    EXPECT_EQ(thermalLabelKey(ThermalState::fair), "やや高");
    EXPECT_EQ(thermalLabelKey(ThermalState::critical), "危険");
    EXPECT_EQ(thermalLabelKey(static_cast<ThermalState>(4)), missingValueText);
    EXPECT_EQ(thermalLabelKey(static_cast<ThermalState>(-1)), missingValueText);
    EXPECT_EQ(thermalLabelKey(std::optional<ThermalState>()), missingValueText) << "no sensor at all";
    EXPECT_EQ(thermalLabelKey(std::optional(ThermalState::fair)), "やや高");
    EXPECT_EQ(missingValueText, QString(QChar(0x2013)));
}

TEST(Formatting, TheSystemLocaleWritesTheNumbers)
{
    struct Case
    {
        const char* locale;
        QString compact; // formatCompactMemory(13'250'000'000)
        QString retried; // formatCompactMemory(10'484'000): a digit too many, written again
        QString percent; // formatLocalizedPercent(0.374)
        QString plain;   // formatPercent(0.374)
    };
    const Case cases[] = {
        {"de_DE", "12,3GB", "10,0MB", "37\u00a0%", "37%"},
        {"fr_FR", "12,3GB", "10,0MB", "37\u00a0%", "37%"},
        // Digits of other scripts count as digits when the figure is cut to three.
        {"ar_EG", "١٢٫٣GB", "١٠٫٠MB", "٣٧٪؜", "٣٧%"},
        {"hi_IN@numbers=deva", "१२.३GB", "१०.०MB", "३७%", "३७%"},
    };
    for (const auto& c : cases) {
        const icu::Locale locale(c.locale);
        EXPECT_EQ(formatCompactMemory(13'250'000'000, locale), c.compact) << c.locale;
        EXPECT_EQ(formatCompactMemory(10'484'000, locale), c.retried) << c.locale;
        EXPECT_EQ(formatLocalizedPercent(0.374, locale), c.percent) << c.locale;
        // The plain forms take the locale's digits and nothing else of it: no separator, no percent pattern.
        EXPECT_EQ(formatPercent(0.374, locale), c.plain) << c.locale;
    }
    EXPECT_EQ(formatCompactMemory(107'350'000'000, icu::Locale("ar_EG")), "١٠٠GB");
}

// Every figure of a locale in one digit system, its numbering system's: the ICU-formatted ones and the plain ones
// alike, so that a label or a table that puts them side by side never mixes two.
TEST(Formatting, OneDigitSystemPerLocale)
{
    struct Case
    {
        const char* locale;
        char32_t zero;
    };
    const Case cases[] = {
        {"ar_EG", U'\u0660'},                       // Arabic-Indic
        {"ar_SA", U'\u0660'}, {"fa_IR", U'\u06F0'}, // Extended Arabic-Indic
        {"ps_AF", U'\u06F0'}, {"bn_BD", U'\u09E6'}, // Bengali
        {"mr_IN", U'\u0966'},                       // Devanagari
        {"ne_NP", U'\u0966'}, {"my_MM", U'\u1040'}, // Myanmar
        {"dz_BT", U'\u0F20'},                       // Tibetan
        {"ar_MA", U'0'},                            // Arabic written with Latin digits
        {"en_US", U'0'},      {"de_DE", U'0'},      {"ja_JP", U'0'},
    };
    for (const Case& c : cases) {
        const icu::Locale locale(c.locale);
        const QString figures[] = {
            formatByteCount(1, locale),
            formatByteCount(1023, locale),
            formatByteCount(1'572'864, locale),
            formatByteCount(13'250'000'000, locale),
            formatByteCount(1'099'511'627'776, locale),
            formatCompactMemory(10'484'000, locale),
            formatCompactMemory(13'250'000'000, locale),
            formatCompactMemory(107'350'000'000, locale),
            formatLocalizedPercent(0.374, locale),
            formatLocalizedPercent(1.0, locale),
            formatPercent(0.0, locale),
            formatPercent(0.374, locale),
            formatPercent(1.0, locale),
            formatWholeGigabytes(25'769'803'776, locale),
            formatWholeNumber(1'234'567'890, locale),
        };
        for (const QString& figure : figures) {
            EXPECT_EQ(test::digitSystems(figure), std::set<char32_t>{c.zero})
                << c.locale << ": " << figure.toStdString();
        }
        // Zero bytes is a word where the language has one, else the locale's own zero.
        const std::set<char32_t> zero = test::digitSystems(formatByteCount(0, locale));
        EXPECT_TRUE(zero.empty() || zero == std::set<char32_t>{c.zero}) << c.locale;
    }
    EXPECT_EQ(formatWholeGigabytes(25'769'803'776, icu::Locale("fa_IR")), "۲۴GB");
    EXPECT_EQ(formatWholeNumber(1234, icu::Locale("bn_BD")), "১২৩৪");
    EXPECT_EQ(formatWholeNumber(12, icu::Locale("en_US")), "12");
}

TEST(Formatting, ByteCounts)
{
    struct Case
    {
        const char* locale;
        std::uint64_t bytes;
        QString expected;
    };
    const Case cases[] = {
        {"en_US", 0, "zero bytes"}, // zero is spelled out
        {"en_US", 1, "1 byte"},
        {"en_US", 1023, "1,023 bytes"},
        {"en_US", 1536, "2 kB"},
        {"en_US", 1'048'575, "1 MB"}, // 1023.999 kB rounds to 1024 kB: the next unit instead
        {"en_US", 1'572'864, "1.5 MB"},
        {"en_US", 13'250'000'000, "12.34 GB"},
        {"en_US", 17'179'869'184, "16 GB"},
        {"en_US", 1'099'511'627'776, "1 TB"},
        {"de_DE", 0, "null Byte"},
        {"de_DE", 1'572'864, "1,5 MB"},
        {"fr_FR", 0, "zéro\u00a0octet"},
        {"fr_FR", 17'179'869'184, "16\u202fGo"},
        {"ru_RU", 0, "ноль байт"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatByteCount(c.bytes, icu::Locale(c.locale)), c.expected) << c.locale << ' ' << c.bytes;
    }
}

TEST(Formatting, DigitsOfEveryScriptAndZeroWithoutSpellOutRules)
{
    // Han decimal digits are letters to Unicode, yet digits of the figure.
    EXPECT_EQ(formatCompactMemory(10'484'000, icu::Locale("zh@numbers=hanidec")), "一〇.〇MB");
    // ICU has no spell-out rules for Bengali: the locale's own zero digit, not the English word.
    const QString bengali = formatByteCount(0, icu::Locale("bn_BD"));
    EXPECT_FALSE(bengali.contains("zero")) << bengali.toStdString();
    EXPECT_TRUE(bengali.contains(QChar(0x09E6))) << bengali.toStdString();
    EXPECT_EQ(formatPercent(std::numeric_limits<double>::quiet_NaN()), missingValueText);
    EXPECT_EQ(formatPercent(std::numeric_limits<double>::infinity()), missingValueText);
}

TEST(Formatting, TheRegionalFormatComesFromTheEnvironment)
{
    using test::ScopedEnv;
    struct Case
    {
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        const char* expected; // formatCompactMemory(13'250'000'000)
    };
    const Case cases[] = {
        {nullptr, "de_DE.UTF-8", "en_US.UTF-8", "12,3GB"},       // the number format, not the language
        {nullptr, nullptr, "fr_FR.UTF-8", "12,3GB"},             // LANG alone
        {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "12.3GB"}, // LC_ALL over everything
        {nullptr, "de_DE.UTF-8@euro", nullptr, "12,3GB"},        // codeset and modifier dropped
        {nullptr, nullptr, "C", "12.3GB"},
        {nullptr, nullptr, nullptr, "12.3GB"},
    };
    for (const auto& c : cases) {
        // The messages language and LANGUAGE pick the interface language; they never change numbers.
        const ScopedEnv messages("LC_MESSAGES", "ru_RU.UTF-8");
        const ScopedEnv language("LANGUAGE", "pl:ru");
        const ScopedEnv all("LC_ALL", c.lcAll);
        const ScopedEnv numeric("LC_NUMERIC", c.lcNumeric);
        const ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(formatCompactMemory(13'250'000'000), c.expected)
            << (c.lcAll ? c.lcAll : "-") << ' ' << (c.lcNumeric ? c.lcNumeric : "-") << ' ' << (c.lang ? c.lang : "-");
    }
}

} // namespace
} // namespace corvane
