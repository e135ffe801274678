// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preferences.h"

#include "Catalog.h"
#include "SettingsStore.h"

#include <optional>
#include <unicode/localebuilder.h>
#include <utility>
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

namespace {

// The one of `values` written as `raw`, exactly.
template <typename T, std::size_t N> std::optional<T> oneOf(const std::array<T, N>& values, const QString& raw)
{
    for (const T value : values) {
        if (raw == rawValue(value)) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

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

QString rawValue(MenuBarPosition position)
{
    return position == MenuBarPosition::custom ? QStringLiteral("custom") : QStringLiteral("left");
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

namespace setting {

const Setting<QString> appLanguage{
    QStringLiteral("appLanguage"),
    systemLanguage,
    [](const QString& raw) { return isLanguageSetting(raw) ? std::optional(raw) : std::nullopt; },
    [](QString value) { return value; },
};
const Setting<MenuBarSize> menuBarSize{
    QStringLiteral("menuBarSize"),
    MenuBarSize::medium,
    [](const QString& raw) { return oneOf(allMenuBarSizes, raw); },
    [](MenuBarSize value) { return rawValue(value); },
};
const Setting<MenuBarPosition> menuBarPosition{
    QStringLiteral("menuBarPosition"),
    MenuBarPosition::left,
    [](const QString& raw) { return oneOf(allMenuBarPositions, raw); },
    [](MenuBarPosition value) { return rawValue(value); },
};
const Setting<PanelItemStyle> panelItemStyle{
    QStringLiteral("panelItemStyle"),
    PanelItemStyle::automatic,
    [](const QString& raw) { return oneOf(allPanelItemStyles, raw); },
    [](PanelItemStyle value) { return rawValue(value); },
};

} // namespace setting

Locale interfaceLocale(const SettingsStore& store, const SystemLanguages& system)
{
    return localeForLanguage(setting::appLanguage.read(store), system);
}

namespace {

// The shipped translation a language setting other than "system" asks for: the one that fits the locale the
// setting names, as the system's languages are matched ("de-AT" and "de_DE.UTF-8" German, "zh-TW" Traditional
// Chinese, "pt" Brazilian Portuguese). Nothing when none fits ("uk", "xx", "").
std::optional<QString> catalogForSetting(const QString& setting)
{
    // The offered identifiers are the catalogs' own: no matching needed for what the picker stores.
    for (const LanguageChoice& choice : languageChoices) {
        if (setting == QLatin1String(choice.id)) {
            return setting;
        }
    }
    return bestLocalization(Locale::fromName(setting).icu());
}

} // namespace

bool isLanguageSetting(const QString& value)
{
    return value == systemLanguage || catalogForSetting(value).has_value();
}

QString languageChoiceFor(const QString& setting)
{
    if (setting == systemLanguage) {
        return systemLanguage;
    }
    return catalogForSetting(setting).value_or(systemLanguage);
}

Locale localeForLanguage(const QString& setting, const SystemLanguages& system)
{
    // A language no translation fits would show the texts' keys: the system's languages are better.
    if (setting == systemLanguage || !catalogForSetting(setting)) {
        return resolveSystemLocale(system);
    }
    // The locale as the setting names it, region included ("de-AT"): nothing of the user's is added.
    return Locale::fromName(setting);
}

namespace {

Locale resolveSystemLocaleAnew(const SystemLanguages& system)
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

} // namespace

Locale resolveSystemLocale(const SystemLanguages& system)
{
    // Asked at every label refresh with the same languages: matching them against the catalogs and building the
    // locale are done again only when they change.
    thread_local std::optional<std::pair<SystemLanguages, Locale>> last;
    if (last && last->first.preferred == system.preferred && last->first.current == system.current) {
        return last->second;
    }
    Locale resolved = resolveSystemLocaleAnew(system);
    last.emplace(system, resolved);
    return resolved;
}

} // namespace corvane
