#include "Preferences.h"

#include "Catalog.h"
#include "SettingsStore.h"

#include <unicode/localebuilder.h>
#include <unicode/localematcher.h>
#include <vector>

namespace corvane {

const std::array<LanguageChoice, 12> languageChoices{{
    {"en", "English"},
    {"ja", "日本語"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"es", "Español"},
    {"pt-BR", "Português (Brasil)"},
    {"it", "Italiano"},
    {"ru", "Русский"},
    {"zh-Hans", "简体中文"},
    {"zh-Hant", "繁體中文"},
    {"pl", "Polski"},
    {"ko", "한국어"},
}};

QString rawValue(MenuBarSize size)
{
    switch (size) {
    case MenuBarSize::small:
        return QStringLiteral("small");
    case MenuBarSize::medium:
        return QStringLiteral("medium");
    case MenuBarSize::large:
        return QStringLiteral("large");
    }
    return {};
}

std::optional<MenuBarSize> menuBarSizeFromRaw(const QString& raw)
{
    for (const auto size : allMenuBarSizes) {
        if (raw == rawValue(size)) {
            return size;
        }
    }
    return std::nullopt;
}

QString rawValue(MenuBarPosition position)
{
    return position == MenuBarPosition::custom ? QStringLiteral("custom") : QStringLiteral("left");
}

std::optional<MenuBarPosition> menuBarPositionFromRaw(const QString& raw)
{
    for (const auto position : allMenuBarPositions) {
        if (raw == rawValue(position)) {
            return position;
        }
    }
    return std::nullopt;
}

MenuBarSize storedMenuBarSize(const SettingsStore& store)
{
    const auto stored = store.string(menuBarSizeKey);
    return stored ? menuBarSizeFromRaw(*stored).value_or(MenuBarSize::medium) : MenuBarSize::medium;
}

MenuBarPosition storedMenuBarPosition(const SettingsStore& store)
{
    return store.string(menuBarPositionKey) == QStringLiteral("custom") ? MenuBarPosition::custom
                                                                        : MenuBarPosition::left;
}

Locale interfaceLocale(const SettingsStore& store, const SystemLanguages& system)
{
    return localeForLanguage(store.string(appLanguageKey).value_or(systemLanguage), system);
}

Locale localeForLanguage(const QString& setting, const SystemLanguages& system)
{
    if (setting == systemLanguage) {
        return resolveSystemLocale(system);
    }
    return Locale::fromIdentifier(setting);
}

Locale resolveSystemLocale(const SystemLanguages& system)
{
    // 1–3: the shipped translation that best fits the user's languages, in the user's order.
    const QStringList shipped = shippedLocalizations();
    std::vector<icu::Locale> supported;
    for (const QString& id : shipped) {
        UErrorCode status = U_ZERO_ERROR;
        supported.push_back(icu::Locale::forLanguageTag(id.toStdString(), status));
    }
    std::vector<icu::Locale> desired;
    for (const QString& language : system.preferred) {
        const Locale locale = Locale::fromIdentifier(language);
        if (!locale.language().isEmpty()) {
            desired.push_back(locale.icu());
        }
    }
    icu::Locale best("en");
    UErrorCode status = U_ZERO_ERROR;
    const icu::LocaleMatcher matcher = icu::LocaleMatcher::Builder()
                                           .setSupportedLocales(supported.begin(), supported.end())
                                           .setNoDefaultLocale()
                                           .build(status);
    if (U_SUCCESS(status) && !desired.empty()) {
        icu::Locale::RangeIterator<std::vector<icu::Locale>::iterator> wanted(desired.begin(), desired.end());
        if (const icu::Locale* match = matcher.getBestMatch(wanted, status); U_SUCCESS(status) && match) {
            best = *match;
        }
    }

    // 4–6: its language and script, its region or else the user's, on top of the user's own locale.
    const char* region = best.getCountry()[0] != '\0' ? best.getCountry() : system.current.getCountry();
    status = U_ZERO_ERROR;
    icu::LocaleBuilder builder;
    builder.setLocale(system.current).setLanguage(best.getLanguage()).setScript(best.getScript()).setRegion(region);
    icu::Locale resolved = builder.build(status);
    if (U_FAILURE(status)) {
        // The user's own locale could not be combined (an odd variant, say): the language and region alone.
        status = U_ZERO_ERROR;
        resolved = icu::LocaleBuilder()
                       .setLanguage(best.getLanguage())
                       .setScript(best.getScript())
                       .setRegion(region)
                       .build(status);
    }
    return U_SUCCESS(status) ? Locale(resolved) : Locale(best);
}

} // namespace corvane
