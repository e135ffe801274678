#include "settings/Preferences.h"

#include "settings/Catalog.h"
#include "settings/SettingsStore.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::TempTree;

struct Settings
{
    TempTree tree;
    SettingsStore store{QString::fromStdString((tree.root() / "corvane.conf").string())};
};

TEST(Preferences, StoredSizeAndPosition)
{
    Settings s;
    EXPECT_EQ(storedMenuBarSize(s.store), MenuBarSize::medium) << "absent";
    EXPECT_EQ(storedMenuBarPosition(s.store), MenuBarPosition::left) << "absent";
    const std::pair<const char*, MenuBarSize> sizes[] = {
        {"small", MenuBarSize::small},  {"medium", MenuBarSize::medium}, {"large", MenuBarSize::large},
        {"Large", MenuBarSize::medium}, {"SMALL", MenuBarSize::medium},  {"", MenuBarSize::medium},
        {"huge", MenuBarSize::medium},  {" small", MenuBarSize::medium},
    };
    for (const auto& [raw, expected] : sizes) {
        s.store.setString(menuBarSizeKey, raw);
        EXPECT_EQ(storedMenuBarSize(s.store), expected) << '"' << raw << '"';
    }
    const std::pair<const char*, MenuBarPosition> positions[] = {
        {"custom", MenuBarPosition::custom}, {"left", MenuBarPosition::left},  {"Custom", MenuBarPosition::left},
        {"", MenuBarPosition::left},         {"right", MenuBarPosition::left},
    };
    for (const auto& [raw, expected] : positions) {
        s.store.setString(menuBarPositionKey, raw);
        EXPECT_EQ(storedMenuBarPosition(s.store), expected) << '"' << raw << '"';
    }
    // Raw values round-trip, and in the order of the settings' segments.
    for (const auto size : allMenuBarSizes) {
        EXPECT_EQ(menuBarSizeFromRaw(rawValue(size)), size);
    }
    EXPECT_EQ(rawValue(allMenuBarPositions[1]), "custom");
}

TEST(Preferences, LanguageChoices)
{
    const char* const expected[][2] = {
        {"en", "English"},       {"ja", "日本語"},  {"de", "Deutsch"},
        {"fr", "Français"},      {"es", "Español"}, {"pt-BR", "Português (Brasil)"},
        {"it", "Italiano"},      {"ru", "Русский"}, {"zh-Hans", "简体中文"},
        {"zh-Hant", "繁體中文"}, {"pl", "Polski"},  {"ko", "한국어"},
    };
    ASSERT_EQ(languageChoices.size(), std::size(expected));
    for (std::size_t i = 0; i < languageChoices.size(); ++i) {
        EXPECT_STREQ(languageChoices[i].id, expected[i][0]);
        EXPECT_STREQ(languageChoices[i].name, expected[i][1]);
    }
}

TEST(Preferences, AnExplicitLanguageGetsNoRegion)
{
    const SystemLanguages korea{{"ko-KR"}, icu::Locale("ko_KR")};
    struct Case
    {
        const char* setting;
        const char* identifier;
        const char* region;
    };
    const Case cases[] = {
        {"ja", "ja", ""},           {"pt-BR", "pt-BR", "BR"}, {"ko", "ko", ""}, // whatever the user's region
        {"zh-Hant", "zh-Hant", ""}, {"xx-YY", "ko-KR", "KR"},                   // unknown: the system's
    };
    for (const auto& c : cases) {
        const Locale locale = localeForLanguage(c.setting, korea);
        EXPECT_EQ(locale.identifier(), c.identifier) << c.setting;
        EXPECT_EQ(locale.region(), c.region) << c.setting;
    }
    EXPECT_EQ(localeForLanguage("pt-BR", korea).language(), "pt");
}

TEST(Preferences, AnUnknownLanguageSettingMeansTheSystemLanguage)
{
    const SystemLanguages system{{"de-DE"}, icu::Locale("de_DE")};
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
                               "EN",
                               "pt_BR",
                               "zh"};
    for (const QString& setting : strange) {
        EXPECT_FALSE(isLanguageSetting(setting)) << setting.left(40).toStdString();
        const Locale locale = localeForLanguage(setting, system);
        EXPECT_EQ(locale, resolveSystemLocale(system)) << setting.left(40).toStdString();
        // The texts are translated, never left as their keys.
        EXPECT_EQ(localizedString("設定", locale), "Einstellungen") << setting.left(40).toStdString();
    }
    for (const LanguageChoice& choice : languageChoices) {
        EXPECT_TRUE(isLanguageSetting(choice.id)) << choice.id;
    }
    EXPECT_TRUE(isLanguageSetting("system"));

    Settings s;
    s.store.setString(appLanguageKey, "xx");
    EXPECT_EQ(interfaceLocale(s.store, system).identifier(), "de-DE");
}

TEST(Preferences, InterfaceLocaleReadsTheSettingEveryTime)
{
    Settings s;
    const SystemLanguages system{{"fr-FR", "en-US"}, icu::Locale("fr_FR")};
    EXPECT_EQ(interfaceLocale(s.store, system), localeForLanguage("system", system)) << "absent means system";
    EXPECT_EQ(interfaceLocale(s.store, system).identifier(), "fr-FR");
    s.store.setString(appLanguageKey, "ja");
    EXPECT_EQ(interfaceLocale(s.store, system).identifier(), "ja");
    s.store.setString(appLanguageKey, "system");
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
    const Locale resolved = resolveSystemLocale(buddhist);
    EXPECT_EQ(resolved.language(), "ko");
    EXPECT_EQ(resolved.region(), "TH");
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
    const Case cases[] = {
        {"fr:en", nullptr, "ja_JP.UTF-8", nullptr, {"fr", "en", "ja-JP"}, "fr-JP"},
        {"de", nullptr, "en_US.UTF-8", nullptr, {"de", "en-US"}, "de-US"},
        {nullptr, "pt_BR.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", {"pt-BR"}, "pt-BR"},
        {"uk:ru", nullptr, "uk_UA.UTF-8", nullptr, {"uk", "ru", "uk-UA"}, "ru-UA"},
        {"fr", nullptr, "C", nullptr, {}, "en-US-u-va-posix"}, // gettext ignores LANGUAGE under the C locale
        {nullptr, nullptr, "zh_TW.UTF-8", nullptr, {"zh-TW"}, "zh-Hant-TW"},
    };
    for (const auto& c : cases) {
        const ScopedEnv all("LC_ALL", nullptr);
        const ScopedEnv language("LANGUAGE", c.language);
        const ScopedEnv messages("LC_MESSAGES", c.messages);
        const ScopedEnv lang("LANG", c.lang);
        const ScopedEnv numeric("LC_NUMERIC", c.numeric);
        const SystemLanguages system = SystemLanguages::fromSystem();
        EXPECT_EQ(system.preferred, c.preferred) << c.lang;
        EXPECT_EQ(resolveSystemLocale(system).identifier(), c.resolved) << c.lang;
    }
}

} // namespace
} // namespace corvane
