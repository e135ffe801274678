// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Preferences.h"

#include "settings/Catalog.h"
#include "settings/SettingsStore.h"
#include "settings/StatusItemPlace.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::TempTree;

// Member order matters: store's initializer calls tree.root(), so tree must be declared first and
// constructed before it.
struct Settings
{
    TempTree tree;
    SettingsStore store{QString::fromStdString((tree.root() / "corvane.conf").string())};
};

TEST(Preferences, StoredSizeAndPosition)
{
    Settings s;
    // With nothing stored, size reads as medium and position as left.
    EXPECT_EQ(setting::menuBarSize.read(s.store), MenuBarSize::medium) << "absent";
    EXPECT_EQ(setting::menuBarPosition.read(s.store), MenuBarPosition::left) << "absent";
    // Only the exact lowercase names are accepted. Other letter case, a leading space, an empty
    // text and unknown words all read as the default, medium.
    const std::pair<const char*, MenuBarSize> sizes[] = {
        {"small", MenuBarSize::small},  {"medium", MenuBarSize::medium}, {"large", MenuBarSize::large},
        {"Large", MenuBarSize::medium}, {"SMALL", MenuBarSize::medium},  {"", MenuBarSize::medium},
        {"huge", MenuBarSize::medium},  {" small", MenuBarSize::medium},
    };
    for (const auto& [raw, expected] : sizes) {
        // The raw text goes straight into the store, bypassing the setting's writer, so read()
        // sees exactly this string.
        s.store.setString(setting::menuBarSize.key, raw);
        EXPECT_EQ(setting::menuBarSize.read(s.store), expected) << '"' << raw << '"';
    }
    // Only exact "custom" gives custom. Everything else reads as left, including "Custom" and
    // "right".
    const std::pair<const char*, MenuBarPosition> positions[] = {
        {"custom", MenuBarPosition::custom}, {"left", MenuBarPosition::left},  {"Custom", MenuBarPosition::left},
        {"", MenuBarPosition::left},         {"right", MenuBarPosition::left},
    };
    for (const auto& [raw, expected] : positions) {
        s.store.setString(setting::menuBarPosition.key, raw);
        EXPECT_EQ(setting::menuBarPosition.read(s.store), expected) << '"' << raw << '"';
    }
    // Raw values round-trip, and in the order of the settings' segments.
    for (const auto size : allMenuBarSizes) {
        // toRaw followed by fromRaw must return each size unchanged.
        EXPECT_EQ(setting::menuBarSize.fromRaw(setting::menuBarSize.toRaw(size)), size);
    }
    // The second entry of allMenuBarPositions must be the one whose raw text is "custom".
    EXPECT_EQ(rawValue(allMenuBarPositions[1]), "custom");
}

// A setting's key and default, each value as written in the file, and unknown texts read as the default.
template <typename T>
void checkSetting(SettingsStore& store, const Setting<T>& setting, const char* key, const T& fallback,
                  const std::vector<std::pair<const char*, T>>& texts)
{
    // Each value written through the setting must appear in the store as its listed text and read
    // back as the same value. Then three texts that no setting here accepts must read as the
    // fallback.
    EXPECT_EQ(setting.key, key);
    EXPECT_EQ(setting.read(store), fallback) << key << " absent";
    for (const auto& [text, value] : texts) {
        setting.write(store, value);
        EXPECT_EQ(store.string(key), text) << key;
        EXPECT_EQ(setting.read(store), value) << key << '=' << text;
    }
    for (const char* unknown : {"", "unknown", " x"}) {
        store.setString(key, unknown);
        EXPECT_EQ(setting.read(store), fallback) << key << "=\"" << unknown << '"';
    }
}

TEST(Preferences, EachSettingsKeyDefaultAndTexts)
{
    // The file's format: these keys and texts are what users and their dotfiles hold.
    Settings s;
    // appLanguage keeps tags exactly as written, including a region tag like de-AT and an
    // underscore form like zh_TW.
    checkSetting<QString>(s.store, setting::appLanguage, "appLanguage", "system",
                          {{"system", "system"},
                           {"ja", "ja"},
                           {"pt-BR", "pt-BR"},
                           {"zh-Hant", "zh-Hant"},
                           {"de-AT", "de-AT"},
                           {"zh_TW", "zh_TW"}});
    checkSetting<MenuBarSize>(
        s.store, setting::menuBarSize, "menuBarSize", MenuBarSize::medium,
        {{"small", MenuBarSize::small}, {"medium", MenuBarSize::medium}, {"large", MenuBarSize::large}});
    checkSetting<MenuBarPosition>(s.store, setting::menuBarPosition, "menuBarPosition", MenuBarPosition::left,
                                  {{"left", MenuBarPosition::left}, {"custom", MenuBarPosition::custom}});
    // The automatic style is spelled "auto" in the file, not "automatic".
    checkSetting<PanelItemStyle>(s.store, setting::panelItemStyle, "panelItemStyle", PanelItemStyle::automatic,
                                 {{"auto", PanelItemStyle::automatic},
                                  {"image", PanelItemStyle::image},
                                  {"text", PanelItemStyle::text},
                                  {"meter", PanelItemStyle::meter}});
    s.store.setString("panelItemStyle", "Meter");
    EXPECT_EQ(setting::panelItemStyle.read(s.store), PanelItemStyle::automatic) << "case counts";
}

TEST(Preferences, TheItemsNameAndPlace)
{
    Settings s;
    // With no stored autosave name, the item is known by the fixed legacy name.
    EXPECT_EQ(statusItemName(s.store), "LanterlyStatusItem") << "the name kept before names were fresh";
    EXPECT_FALSE(statusItemMovedAway(s.store)) << "no place stored";
    // A stored preferred position and visibility under the legacy name mean the item counts as
    // moved away.
    s.store.setInteger("NSStatusItem Preferred Position LanterlyStatusItem", 42);
    s.store.setString("NSStatusItem Visible LanterlyStatusItem", "1");
    EXPECT_TRUE(statusItemMovedAway(s.store));

    // placeStatusItemAtLeftEnd stores a fresh name starting with "CorvaneStatusItem-" and gives it
    // position 10000. It also removes both keys of the legacy name.
    placeStatusItemAtLeftEnd(s.store);
    const QString name = statusItemName(s.store);
    EXPECT_EQ(s.store.string("statusItemAutosaveName"), name);
    EXPECT_TRUE(name.startsWith("CorvaneStatusItem-")) << name.toStdString();
    EXPECT_EQ(s.store.integer("NSStatusItem Preferred Position " + name), 10000);
    EXPECT_FALSE(s.store.integer("NSStatusItem Preferred Position LanterlyStatusItem"));
    EXPECT_FALSE(s.store.string("NSStatusItem Visible LanterlyStatusItem"));

    // Only 10000 or a text that doesn't parse as a number counts as not moved. Any other integer,
    // including 250 and -1, counts as moved away.
    const std::pair<const char*, bool> places[] = {{"10000", false}, {"250", true}, {"far", false}, {"-1", true}};
    for (const auto& [place, moved] : places) {
        s.store.setString("NSStatusItem Preferred Position " + name, place);
        EXPECT_EQ(statusItemMovedAway(s.store), moved) << place;
    }
    // A second placement picks yet another name and drops the first name's position key.
    placeStatusItemAtLeftEnd(s.store);
    EXPECT_NE(statusItemName(s.store), name);
    EXPECT_FALSE(s.store.string("NSStatusItem Preferred Position " + name)) << "the old name's keys go";
}

TEST(Preferences, LanguageChoices)
{
    // The picker's entries in their fixed order, each language named in its own language.
    const char* const expected[][2] = {
        {"en", "English"},       {"ja", "日本語"},  {"de", "Deutsch"},
        {"fr", "Français"},      {"es", "Español"}, {"pt-BR", "Português (Brasil)"},
        {"it", "Italiano"},      {"ru", "Русский"}, {"zh-Hans", "简体中文"},
        {"zh-Hant", "繁體中文"}, {"pl", "Polski"},  {"ko", "한국어"},
    };
    // The sizes are compared first, so a missing or extra entry fails before the indexed loop
    // could read past either array.
    ASSERT_EQ(languageChoices.size(), std::size(expected));
    for (std::size_t i = 0; i < languageChoices.size(); ++i) {
        EXPECT_STREQ(languageChoices[i].id, expected[i][0]);
        EXPECT_STREQ(languageChoices[i].name, expected[i][1]);
    }
}

TEST(Preferences, AnExplicitLanguageGetsNoRegion)
{
    // The system is Korean in Korea, so any region or language that leaks from it shows in the
    // results.
    const SystemLanguages korea{{"ko-KR"}, icu::Locale("ko_KR")};
    struct Case
    {
        const char* setting;
        const char* identifier;
        const char* region;
    };
    // An explicit choice keeps only what it names: "ja" gives ja with no region, although the
    // system is ko-KR. An unknown tag falls back to the whole system locale, region included.
    const Case cases[] = {
        {"ja", "ja", ""},           {"pt-BR", "pt-BR", "BR"}, {"ko", "ko", ""}, // whatever the user's region
        {"zh-Hant", "zh-Hant", ""}, {"xx-YY", "ko-KR", "KR"},                   // unknown: the system's
    };
    for (const auto& c : cases) {
        const Locale locale = localeForLanguage(c.setting, korea);
        EXPECT_EQ(locale.identifier(), c.identifier) << c.setting;
        EXPECT_EQ(locale.region(), c.region) << c.setting;
    }
    // language() returns only the language subtag: "pt" for pt-BR.
    EXPECT_EQ(localeForLanguage("pt-BR", korea).language(), "pt");
}

TEST(Preferences, AnUnknownLanguageSettingMeansTheSystemLanguage)
{
    const SystemLanguages system{{"de-DE"}, icu::Locale("de_DE")};
    // Empty text, unknown codes, path-like texts, a very long string, a language name in its own
    // script, a text with an embedded header, other spellings of "system", a language with no
    // translation and a POSIX form with a space.
    const QString strange[] = {"",
                               "xx",
                               "xx-YY",
                               "klingon",
                               "../../etc",
                               "../../../../etc/passwd",
                               QString(10000, u'x'),
                               QStringLiteral("日本語"),
                               "en\n[General]",
                               "SYSTEM",
                               "System",
                               "uk",
                               "de_DE UTF-8"};
    for (const QString& setting : strange) {
        EXPECT_FALSE(isLanguageSetting(setting)) << setting.left(40).toStdString();
        const Locale locale = localeForLanguage(setting, system);
        // Each rejected setting must give exactly the resolved system locale, de-DE here.
        EXPECT_EQ(locale, resolveSystemLocale(system)) << setting.left(40).toStdString();
        // The texts are translated, never left as their keys.
        EXPECT_EQ(localizedString("設定", locale), "Einstellungen") << setting.left(40).toStdString();
    }
    // Every offered id is accepted as a setting, and so is "system".
    for (const LanguageChoice& choice : languageChoices) {
        EXPECT_TRUE(isLanguageSetting(choice.id)) << choice.id;
    }
    EXPECT_TRUE(isLanguageSetting("system"));

    Settings s;
    s.store.setString(setting::appLanguage.key, "xx");
    // The stored "xx" is rejected, so interfaceLocale gives the system's de-DE.
    EXPECT_EQ(interfaceLocale(s.store, system).identifier(), "de-DE");
}

TEST(Preferences, ALanguageSettingIsALocaleMatchedAsTheSystemsLanguagesAre)
{
    // A Korean user, so that a value no translation fits shows: it means the system's language, Korean in Korea.
    const SystemLanguages korea{{"ko-KR"}, icu::Locale("ko_KR")};
    struct Case
    {
        const char* setting;
        const char* locale;  // the locale it gives (nothing: the system's)
        const char* catalog; // the translation the texts come from, and the picker's entry
    };
    const Case cases[] = {
        // A region is kept as the setting names it; the texts are in its language.
        {"de-AT", "de-AT", "de"},
        {"fr-CA", "fr-CA", "fr"},
        {"es-419", "es-419", "es"},
        {"ru-UA", "ru-UA", "ru"},
        {"it-CH", "it-CH", "it"},
        {"pl-PL", "pl-PL", "pl"},
        {"ko-KP", "ko-KP", "ko"},
        {"en-GB", "en-GB", "en"},
        {"de-CH-1996", "de-CH-1996", "de"},
        // Chinese by script, or by the region that implies one.
        {"zh-TW", "zh-TW", "zh-Hant"},
        {"zh-HK", "zh-HK", "zh-Hant"},
        {"zh-MO", "zh-MO", "zh-Hant"},
        {"zh-Hant-HK", "zh-Hant-HK", "zh-Hant"},
        {"zh-CN", "zh-CN", "zh-Hans"},
        {"zh-SG", "zh-SG", "zh-Hans"},
        {"zh", "zh", "zh-Hans"},
        {"zh-Hans-TW", "zh-Hans-TW", "zh-Hans"},
        // Portuguese is Brazilian, the one shipped.
        {"pt", "pt", "pt-BR"},
        {"pt-PT", "pt-PT", "pt-BR"},
        // Letter case and POSIX spellings, as LANG holds them.
        {"PT-br", "pt-BR", "pt-BR"},
        {"EN", "en", "en"},
        {"zh-hant", "zh-Hant", "zh-Hant"},
        {"ja_JP", "ja-JP", "ja"},
        {"pt_BR", "pt-BR", "pt-BR"},
        {"zh_TW", "zh-TW", "zh-Hant"},
        {"en_GB.UTF-8", "en-GB", "en"},
        {"de_DE.UTF-8@euro", "de-DE", "de"},
        {"de_AT@euro", "de-AT", "de"},
        {"ja_JP.eucJP", "ja-JP", "ja"},
        // No translation fits, or no language at all: the system's.
        {"", nullptr, nullptr},
        {"xx", nullptr, nullptr},
        {"klingon", nullptr, nullptr},
        {"tlh", nullptr, nullptr},
        {"uk", nullptr, nullptr}, // no Russian for Ukrainian
        {"uk_UA.UTF-8", nullptr, nullptr},
        {"ca_ES@valencia", nullptr, nullptr}, // nor Spanish for Catalan
        {"nl-NL", nullptr, nullptr},
        {"und", nullptr, nullptr},
        {"und-TW", nullptr, nullptr},
        {"x-private", nullptr, nullptr},
        {"C", nullptr, nullptr},
        {"POSIX", nullptr, nullptr},
        {".UTF-8", nullptr, nullptr},
        {"de-", nullptr, nullptr},
        {"de--AT", nullptr, nullptr},
        {" de", nullptr, nullptr},
        {"de_DE UTF-8", nullptr, nullptr},
    };
    Settings s;
    for (const Case& c : cases) {
        // A null locale marks a rejected setting. Everything then falls back to the system: the
        // ko-KR locale, the ko catalog, and "system" in the picker.
        const bool matched = c.locale != nullptr;
        const std::string what = '"' + std::string(c.setting) + '"';
        EXPECT_EQ(isLanguageSetting(c.setting), matched) << what;
        const Locale locale = localeForLanguage(c.setting, korea);
        EXPECT_EQ(locale.identifier(), matched ? c.locale : "ko-KR") << what;
        const QString catalog = matched ? c.catalog : "ko";
        // bestLocalization picks the shipped catalog for the locale. For example de-AT gives de,
        // zh-TW gives zh-Hant, and pt-PT gives pt-BR.
        EXPECT_EQ(bestLocalization(locale.icu()), catalog) << what;
        // Translating with the setting's locale must give the same text as translating with the
        // catalog's own locale, so a region never changes the texts.
        EXPECT_EQ(localizedString("設定", locale), localizedString("設定", Locale::fromIdentifier(catalog))) << what;
        // A matched setting shows its catalog's entry in the picker. Both "de-AT" and "de" select
        // the de entry.
        EXPECT_EQ(languageChoiceFor(c.setting), matched ? catalog : "system") << what;

        // Read from the file as written, so the picker can leave it there until the user picks.
        s.store.setString(setting::appLanguage.key, c.setting);
        // A matched setting reads back exactly as stored, so "en_GB.UTF-8" stays as written rather
        // than becoming en-GB. A rejected one reads as "system".
        EXPECT_EQ(setting::appLanguage.read(s.store), matched ? c.setting : "system") << what;
        // Reading through the store must give the same locale as calling localeForLanguage on the
        // same text.
        EXPECT_EQ(interfaceLocale(s.store, korea), locale) << what;
    }
    // Each offered language is its own entry.
    for (const LanguageChoice& choice : languageChoices) {
        // Each id in languageChoices maps to itself.
        EXPECT_EQ(languageChoiceFor(choice.id), choice.id);
    }
    EXPECT_EQ(languageChoiceFor("system"), "system");
}

TEST(Preferences, InterfaceLocaleReadsTheSettingEveryTime)
{
    Settings s;
    const SystemLanguages system{{"fr-FR", "en-US"}, icu::Locale("fr_FR")};
    // With no stored value, the result equals the one for an explicit "system".
    EXPECT_EQ(interfaceLocale(s.store, system), localeForLanguage("system", system)) << "absent means system";
    EXPECT_EQ(interfaceLocale(s.store, system).identifier(), "fr-FR");
    // Each call reads the store again, so a change takes effect at the next call with nothing
    // cached.
    s.store.setString(setting::appLanguage.key, "ja");
    EXPECT_EQ(interfaceLocale(s.store, system).identifier(), "ja");
    s.store.setString(setting::appLanguage.key, "system");
    EXPECT_EQ(interfaceLocale(s.store, system).identifier(), "fr-FR");
}

TEST(Preferences, ResolvingTheSystemLanguage)
{
    struct Case
    {
        const char* what;
        QStringList preferred;
        const char* current;
        const char* expected;
    };
    // The first preferred language with a translation is chosen, or English if none has one, and
    // the current locale's region is added. For example fr-CA with current de_DE gives fr-DE. A
    // preference that picks its own catalog keeps that catalog's subtags: pt-PT gives pt-BR, and
    // zh-CN gives zh-Hans with the JP region.
    const Case cases[] = {
        {"a shipped language takes the user's region", {"fr-CA", "en"}, "de_DE", "fr-DE"},
        {"the user's order decides", {"it-IT", "de-DE"}, "it_IT", "it-IT"},
        {"an unshipped first choice gives way", {"nl-NL", "de-DE"}, "nl_NL", "de-NL"},
        {"a region of its own stays", {"pt-PT"}, "ja_JP", "pt-BR"},
        {"a script of its own stays, the region is filled in", {"zh-CN"}, "ja_JP", "zh-Hans-JP"},
        {"Taiwan reads Traditional Chinese", {"zh-TW"}, "zh_TW", "zh-Hant-TW"},
        {"nothing fits: English", {"xx", "tlh"}, "de_DE", "en-DE"},
        {"no preferences: English", {}, "sv_SE", "en-SE"},
        {"no region anywhere", {"ja"}, "ja", "ja"},
        {"a related language is no match", {"uk-UA"}, "uk_UA", "en-UA"},
        {"nor is its neighbour", {"ca-ES", "gl"}, "ca_ES", "en-ES"},
    };
    for (const auto& c : cases) {
        const SystemLanguages system{c.preferred, icu::Locale(c.current)};
        EXPECT_EQ(resolveSystemLocale(system).identifier(), c.expected) << c.what;
    }

    // The user's other regional settings are kept.
    const SystemLanguages buddhist{{"ko"}, icu::Locale("th_TH@calendar=buddhist;numbers=thai")};
    // The result takes the current locale's region and its calendar and numbering keywords, but
    // its language comes from the preference.
    const Locale resolved = resolveSystemLocale(buddhist);
    EXPECT_EQ(resolved.language(), "ko");
    EXPECT_EQ(resolved.region(), "TH");
    // ICU returns errors through an in-out code, and one variable serves both lookups.
    UErrorCode status = U_ZERO_ERROR;
    EXPECT_EQ(resolved.icu().getKeywordValue<std::string>("calendar", status), "buddhist");
    EXPECT_EQ(resolved.icu().getKeywordValue<std::string>("numbers", status), "thai");
}

TEST(Preferences, TheSystemsLanguagesComeFromTheEnvironment)
{
    using test::ScopedEnv;
    struct Case
    {
        const char* language; // LANGUAGE
        const char* messages; // LC_MESSAGES
        const char* lang;     // LANG
        const char* numeric;  // LC_NUMERIC
        QStringList preferred;
        const char* resolved;
    };
    // The preferred list is built from LANGUAGE's colon-separated entries, then the messages
    // locale from LC_MESSAGES, or from LANG when LC_MESSAGES is unset. LC_NUMERIC is never used.
    // Underscores become hyphens and encoding suffixes are dropped, so ja_JP.UTF-8 becomes ja-JP.
    const Case cases[] = {
        {"fr:en", nullptr, "ja_JP.UTF-8", nullptr, {"fr", "en", "ja-JP"}, "fr-JP"},
        {"de", nullptr, "en_US.UTF-8", nullptr, {"de", "en-US"}, "de-US"},
        {nullptr, "pt_BR.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", {"pt-BR"}, "pt-BR"},
        {"uk:ru", nullptr, "uk_UA.UTF-8", nullptr, {"uk", "ru", "uk-UA"}, "ru-UA"},
        {"fr", nullptr, "C", nullptr, {}, "en-US-u-va-posix"}, // gettext ignores LANGUAGE under the C locale
        {nullptr, nullptr, "zh_TW.UTF-8", nullptr, {"zh-TW"}, "zh-Hant-TW"},
    };
    for (const auto& c : cases) {
        // LC_ALL is unset for every case, so only the four variables in the case decide the
        // result.
        const ScopedEnv all("LC_ALL", nullptr);
        const ScopedEnv language("LANGUAGE", c.language);
        const ScopedEnv messages("LC_MESSAGES", c.messages);
        const ScopedEnv lang("LANG", c.lang);
        const ScopedEnv numeric("LC_NUMERIC", c.numeric);
        // fromSystem reads the environment when it is called, so it must run while the scoped
        // values are set.
        const SystemLanguages system = SystemLanguages::fromSystem();
        EXPECT_EQ(system.preferred, c.preferred) << c.lang;
        EXPECT_EQ(resolveSystemLocale(system).identifier(), c.resolved) << c.lang;
    }
}

} // namespace
} // namespace corvane
