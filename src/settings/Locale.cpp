#include "Locale.h"

#include <algorithm>

namespace corvane {

Locale Locale::fromIdentifier(const QString& identifier)
{
    // Language tags are short ASCII; anything longer or stranger is no language.
    const bool ascii =
        std::ranges::all_of(identifier, [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
    if (identifier.isEmpty() || identifier.size() > 64 || !ascii) {
        return {};
    }
    const QByteArray tag = identifier.toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    // Fails unless the whole text is a well-formed tag.
    const icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(tag.constData(), tag.size()), status);
    if (U_FAILURE(status) || locale.isBogus()) {
        return {};
    }
    return Locale(locale);
}

QString Locale::identifier() const
{
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = m_locale.toLanguageTag<std::string>(status);
    return U_SUCCESS(status) ? QString::fromStdString(tag) : QStringLiteral("und");
}

icu::Locale icuLocaleOf(const QLocale& locale)
{
    if (locale.language() == QLocale::C) {
        return icu::Locale("en_US_POSIX");
    }
    QString id = QLocale::languageToCode(locale.language());
    if (locale.script() != QLocale::AnyScript) {
        id += u'_' + QLocale::scriptToCode(locale.script());
    }
    if (locale.territory() != QLocale::AnyTerritory) {
        id += u'_' + QLocale::territoryToCode(locale.territory());
    }
    return icu::Locale(id.toLatin1().constData());
}

SystemLanguages SystemLanguages::fromSystem()
{
    const QLocale system = QLocale::system();
    return {system.uiLanguages(), icuLocaleOf(system)};
}

} // namespace corvane
