// SPDX-License-Identifier: GPL-3.0-or-later
#include "Locale.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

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
    const icu::Locale locale =
        icu::Locale::forLanguageTag(icu::StringPiece(tag.constData(), static_cast<int32_t>(tag.size())), status);
    if (U_FAILURE(status) || locale.isBogus()) {
        return {};
    }
    return Locale(locale);
}

Locale Locale::fromName(const QString& name)
{
    // A language tag holds neither '.' nor '@': what follows either is a POSIX codeset or modifier.
    const auto* const end = std::find_if(name.begin(), name.end(), [](QChar c) { return c == u'.' || c == u'@'; });
    return fromIdentifier(name.left(end - name.begin()).replace(u'_', u'-'));
}

QString Locale::identifier() const
{
    UErrorCode status = U_ZERO_ERROR;
    const auto tag = m_locale.toLanguageTag<std::string>(status);
    return U_SUCCESS(status) ? QString::fromStdString(tag) : QStringLiteral("und");
}

namespace {

// The value of the first of these variables that is set and not empty.
QByteArray firstSet(std::initializer_list<const char*> variables)
{
    for (const char* variable : variables) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty()) {
            return value;
        }
    }
    return {};
}

QByteArray withoutCodesetAndModifier(QByteArray name)
{
    const auto cut = name.indexOf('.') >= 0 ? name.indexOf('.') : name.indexOf('@');
    if (cut >= 0) {
        name.truncate(cut);
    }
    return name;
}

bool isPosixDefault(const QByteArray& name)
{
    const QByteArray bare = withoutCodesetAndModifier(name);
    return bare.isEmpty() || bare == "C" || bare == "POSIX";
}

} // namespace

icu::Locale localeFromPosixName(const QByteArray& name)
{
    // Asked at every label refresh, for a name that almost never changes: ICU's parsing of a locale costs far more
    // than comparing the name with the last one.
    thread_local QByteArray lastName;
    thread_local std::optional<icu::Locale> last;
    if (last && name == lastName) {
        return *last;
    }
    icu::Locale locale("en_US_POSIX");
    if (!isPosixDefault(name)) {
        const icu::Locale parsed(withoutCodesetAndModifier(name).constData());
        if (!parsed.isBogus()) {
            locale = parsed;
        }
    }
    lastName = name;
    last = locale;
    return locale;
}

namespace {

// The variables the system's languages and formats are read from, as they are now. Both are asked for at every
// label refresh and the variables almost never change: comparing them costs less than reading them into
// lists and locales again.
using LocaleVariables = std::array<std::string, 5>;

LocaleVariables localeVariables()
{
    static constexpr std::array names{"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANG", "LANGUAGE"};
    LocaleVariables values;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (const char* value = std::getenv(names[i])) {
            values[i] = value;
        }
    }
    return values;
}

SystemLanguages systemLanguagesAnew()
{
    SystemLanguages system;
    const QByteArray messages = firstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    // gettext ignores LANGUAGE when the messages locale is C; so does the choice of language here.
    if (!isPosixDefault(messages)) {
        const QList<QByteArray> languages = qgetenv("LANGUAGE").split(':');
        for (const QByteArray& language : languages) {
            const QByteArray bare = withoutCodesetAndModifier(language);
            if (!bare.isEmpty()) {
                system.preferred << QString::fromLatin1(bare).replace(u'_', u'-');
            }
        }
        system.preferred << QString::fromLatin1(withoutCodesetAndModifier(messages)).replace(u'_', u'-');
    }
    system.current = regionalFormatLocale();
    return system;
}

} // namespace

icu::Locale regionalFormatLocale()
{
    thread_local std::optional<std::pair<LocaleVariables, icu::Locale>> last;
    LocaleVariables now = localeVariables();
    if (!last || last->first != now) {
        last.emplace(std::move(now), localeFromPosixName(firstSet({"LC_ALL", "LC_NUMERIC", "LANG"})));
    }
    return last->second;
}

SystemLanguages SystemLanguages::fromSystem()
{
    thread_local std::optional<std::pair<LocaleVariables, SystemLanguages>> last;
    LocaleVariables now = localeVariables();
    if (!last || last->first != now) {
        last.emplace(std::move(now), systemLanguagesAnew());
    }
    return last->second;
}

} // namespace corvane
