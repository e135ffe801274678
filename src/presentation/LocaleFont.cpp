#include "LocaleFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace corvane {

namespace {

std::optional<QFontDatabase::WritingSystem> cjkWritingSystem(const Locale& locale)
{
    const QString language = locale.language();
    if (language == u"ja") {
        return QFontDatabase::Japanese;
    }
    if (language == u"ko") {
        return QFontDatabase::Korean;
    }
    if (language == u"zh") {
        const QString script = locale.script();
        const QString region = locale.region();
        const bool traditional =
            script == u"Hant" || (script.isEmpty() && (region == u"TW" || region == u"HK" || region == u"MO"));
        return traditional ? QFontDatabase::TraditionalChinese : QFontDatabase::SimplifiedChinese;
    }
    return std::nullopt;
}

} // namespace

QFont fontForLocale(QFont base, const Locale& locale)
{
    const auto writingSystem = cjkWritingSystem(locale);
    if (!writingSystem) {
        return base;
    }
    const QStringList families = QFontDatabase::families(*writingSystem);
    if (families.contains(base.family())) {
        return base;
    }
    // A sans-serif family made for that writing system, as desktops configure for it.
    QString chosen;
    for (const QString& family : families) {
        const bool sans = family.contains(u"Sans") || family.contains(u"Gothic") || family.contains(u"Hei");
        if (sans && !family.contains(u"Mono") && !QFontDatabase::isFixedPitch(family)) {
            chosen = family;
            break;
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
