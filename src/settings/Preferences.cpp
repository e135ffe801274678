#include "Preferences.h"

#include "Catalog.h"
#include "SettingsStore.h"

#include <algorithm>
#include <unicode/localebuilder.h>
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

QString rawValue(PanelItemStyle style)
{
    switch (style) {
    case PanelItemStyle::automatic:
        return QStringLiteral("auto");
    case PanelItemStyle::image:
        return QStringLiteral("image");
    case PanelItemStyle::text:
        return QStringLiteral("text");
    case PanelItemStyle::meter:
        return QStringLiteral("meter");
    }
    return {};
}

PanelItemStyle storedPanelItemStyle(const SettingsStore& store)
{
    const QString stored = store.string(panelItemStyleKey).value_or(QString());
    for (const auto style : allPanelItemStyles) {
        if (stored == rawValue(style)) {
            return style;
        }
    }
    return PanelItemStyle::automatic;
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

bool isLanguageSetting(const QString& value)
{
    if (value == systemLanguage) {
        return true;
    }
    return std::any_of(languageChoices.begin(), languageChoices.end(),
                       [&](const LanguageChoice& choice) { return value == QLatin1String(choice.id); });
}

Locale localeForLanguage(const QString& setting, const SystemLanguages& system)
{
    // Only the offered languages are taken at their word: any other text would become a locale with no
    // translation, which shows the texts' keys.
    if (setting == systemLanguage || !isLanguageSetting(setting)) {
        return resolveSystemLocale(system);
    }
    return Locale::fromIdentifier(setting);
}

Locale resolveSystemLocale(const SystemLanguages& system)
{
    // 1–3: the shipped translation that fits the user's languages, taken in the user's order.
    icu::Locale best("en");
    for (const QString& language : system.preferred) {
        const Locale desired = Locale::fromIdentifier(language);
        if (const auto match = bestLocalization(desired.icu())) {
            best = Locale::fromIdentifier(*match).icu();
            break;
        }
    }

    // 4–6: its language and script, its region or else the user's, on top of the user's own locale.
    const char* region = best.getCountry()[0] != '\0' ? best.getCountry() : system.current.getCountry();
    UErrorCode status = U_ZERO_ERROR;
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
