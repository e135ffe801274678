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
