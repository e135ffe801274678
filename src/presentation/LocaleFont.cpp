// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocaleFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace corvane {

namespace {

struct CjkScript
{
    QFontDatabase::WritingSystem writingSystem;
    // How font families name their regional variant: Noto Sans CJK JP, Source Han Sans KR…
    const char16_t* regionalSuffix;
};

std::optional<CjkScript> cjkScript(const Locale& locale)
{
    const QString language = locale.language();
    if (language == u"ja") {
        return CjkScript{QFontDatabase::Japanese, u"JP"};
    }
    if (language == u"ko") {
        return CjkScript{QFontDatabase::Korean, u"KR"};
    }
    if (language == u"zh") {
        const QString script = locale.script();
        const QString region = locale.region();
        if (region == u"HK" || region == u"MO") {
            return CjkScript{QFontDatabase::TraditionalChinese, u"HK"};
        }
        if (script == u"Hant" || (script.isEmpty() && region == u"TW")) {
            return CjkScript{QFontDatabase::TraditionalChinese, u"TC"};
        }
        return CjkScript{QFontDatabase::SimplifiedChinese, u"SC"};
    }
    return std::nullopt;
}

bool isSans(const QString& family)
{
    return (family.contains(u"Sans") || family.contains(u"Gothic") || family.contains(u"Hei")) &&
           !family.contains(u"Mono") && !QFontDatabase::isFixedPitch(family);
}

} // namespace

QFont fontForLocale(QFont base, const Locale& locale)
{
    const auto script = cjkScript(locale);
    if (!script) {
        return base;
    }
    const QStringList families = QFontDatabase::families(script->writingSystem);
    if (families.contains(base.family())) {
        return base;
    }
    // Families of every CJK variant claim every CJK script, but draw some characters in their own region's
    // forms: prefer the sans-serif family of the locale's own variant, then any sans-serif one.
    const QString suffix = QString::fromUtf16(script->regionalSuffix);
    QString chosen;
    for (const QString& family : families) {
        if (isSans(family) && (family.endsWith(u' ' + suffix) || family.contains(u' ' + suffix + u' '))) {
            chosen = family;
            break;
        }
    }
    for (const QString& family : families) {
        if (chosen.isEmpty() && isSans(family)) {
            chosen = family;
        }
    }
    if (chosen.isEmpty() && !families.isEmpty()) {
        chosen = families.front();
    }
    if (!chosen.isEmpty()) {
        base.setFamilies({chosen, base.family()});
    }
    return base;
}

} // namespace corvane
