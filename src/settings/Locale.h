// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <unicode/locid.h>

namespace corvane {

// The locale the interface's texts are in: a language, with a script and a region where given, and the
// user's other regional settings (calendar, numbering system…) where they were carried over.
class Locale
{
public:
    Locale() = default; // the root locale: no language, texts stay as their keys
    explicit Locale(icu::Locale locale) : m_locale(std::move(locale)) {}

    // The locale a language identifier names, such as "ko", "pt-BR" or "zh-Hant", with nothing added. An
    // identifier that is not a well-formed language tag (the settings file can hold anything) gives the root
    // locale, so no file name or lookup is ever built from it.
    static Locale fromIdentifier(const QString& identifier);
    // The same, but also in the spellings people copy from elsewhere: a POSIX locale name as in LANG ("ja_JP",
    // "de_DE.UTF-8@euro": '_' for '-', the codeset and modifier dropped), in any letter case.
    static Locale fromName(const QString& name);

    // BCP 47: "ja", "pt-BR", "zh-Hans-JP"; "und" for the root locale.
    [[nodiscard]] QString identifier() const;
    [[nodiscard]] QString language() const { return QString::fromLatin1(m_locale.getLanguage()); }
    [[nodiscard]] QString script() const { return QString::fromLatin1(m_locale.getScript()); }
    [[nodiscard]] QString region() const { return QString::fromLatin1(m_locale.getCountry()); }
    [[nodiscard]] const icu::Locale& icu() const { return m_locale; }

    bool operator==(const Locale& other) const { return m_locale == other.m_locale; }

private:
    icu::Locale m_locale = icu::Locale::getRoot();
};

// The ICU locale of a POSIX locale name such as "de_DE.UTF-8@euro" (codeset and modifier dropped); "C" and
// "POSIX" are en_US_POSIX.
icu::Locale localeFromPosixName(const QByteArray& name);

// The user's regional format: the locale of LC_ALL, else LC_NUMERIC, else LANG, read afresh at every call.
// Numbers are written in it, and the system language takes its region from it.
icu::Locale regionalFormatLocale();

// What "system" depends on: the user's preferred languages, most preferred first, and the user's regional
// format. Read from the environment by default; tests make their own.
struct SystemLanguages
{
    QStringList preferred;
    icu::Locale current;

    // preferred: the LANGUAGE list (as gettext uses it), then the messages locale (LC_ALL, LC_MESSAGES,
    // LANG); current: regionalFormatLocale().
    static SystemLanguages fromSystem();
};

} // namespace corvane
