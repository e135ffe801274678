// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Catalog.h"

#include "settings/Preferences.h"

#include <QTranslator>
#include <gtest/gtest.h>
#include <set>

namespace corvane {
namespace {

TEST(Catalog, ShipsEveryOfferedLanguage)
{
    std::set<QString> offered;
    for (const auto& choice : languageChoices) {
        offered.insert(choice.id);
    }
    const QStringList shipped = shippedLocalizations();
    EXPECT_EQ(std::set<QString>(shipped.begin(), shipped.end()), offered);
}

// Every key has a finished translation in each of the eleven languages besides Japanese, the keys' own.
TEST(Catalog, EveryKeyIsTranslatedInEveryLanguage)
{
    QStringList missing;
    int translated = 0;
    for (const auto& choice : languageChoices) {
        if (QString(choice.id) == "ja") {
            continue;
        }
        QTranslator translator;
        const QString file = "corvane_" + QString(choice.id).replace('-', '_');
        ASSERT_TRUE(translator.load(file, ":/i18n")) << file.toStdString();
        for (const QString& key : catalogKeys()) {
            const QString text = translator.translate("Corvane", key.toUtf8().constData());
            const bool placeholderKept = !key.contains("%lld") || text.count("%lld") == 1;
            // A translation may equal its key ("CPU", or 正常 in Chinese), but lrelease leaves out missing and
            // unfinished ones, which then read as empty.
            if (text.isEmpty() || !placeholderKept) {
                missing << QString("%1: %2").arg(choice.id, key);
            } else {
                ++translated;
            }
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
    EXPECT_EQ(translated, catalogKeys().size() * 11);
}

TEST(Catalog, LooksUpTheLocalesLanguage)
{
    struct Case
    {
        const char* locale;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"de", "設定", "Einstellungen"},
        {"de-AT", "設定", "Einstellungen"}, // a region the catalogs don't name
        {"en-GB", "アプリの終了", "Quit"},
        {"pt", "設定", "Configurações"}, // Portuguese is Brazilian Portuguese here
        {"zh-Hans-JP", "設定", "设置"},
        {"zh-TW", "設定", "設定"},                   // Traditional Chinese
        {"ja", "設定", "設定"},                      // the key is the Japanese text
        {"ja", "⌘ドラッグで移動", "パネルに任せる"}, // the Linux meaning, in Japanese too
        {"sv", "設定", "設定"},                      // no Swedish catalog: the key
        {"und", "設定", "設定"},
        {"de", "no such key", "no such key"},
        // The thermal words agree with "temperature", a feminine noun in these languages.
        {"fr", "やや高", "Assez élevée"},
        {"fr", "正常", "Normale"},
        {"es", "危険", "Crítica"},
        {"it", "高", "Alta"},
        {"pt-BR", "やや高", "Elevada"},
        {"ru", "小", "Маленький"},
        {"zh-Hant", "空き", "空閒"}, // free, not available (可用)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localizedString(QString::fromUtf8(c.key), Locale::fromIdentifier(c.locale)),
                  QString::fromUtf8(c.expected))
            << c.locale << ' ' << c.key;
    }
    EXPECT_EQ(localizedString("%lld", Locale::fromIdentifier("de")).replace("%lld", QString::number(3)), "3");
}

} // namespace
} // namespace corvane
