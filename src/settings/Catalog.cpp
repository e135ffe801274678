// SPDX-License-Identifier: GPL-3.0-or-later
#include "Catalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unicode/localematcher.h>
#include <vector>

namespace corvane {

namespace {

constexpr const char* kContext = "Corvane";

// The keys, marked for lupdate (the update_translations target) in the one place they are listed.
constexpr std::array kKeys{
    QT_TRANSLATE_NOOP("Corvane", "正常"),
    QT_TRANSLATE_NOOP("Corvane", "やや高"),
    QT_TRANSLATE_NOOP("Corvane", "高"),
    QT_TRANSLATE_NOOP("Corvane", "危険"),
    QT_TRANSLATE_NOOP("Corvane", "使用中"),
    QT_TRANSLATE_NOOP("Corvane", "温度"),
    QT_TRANSLATE_NOOP("Corvane", "GPU詳細"),
    QT_TRANSLATE_NOOP("Corvane", "CPUコア別"),
    QT_TRANSLATE_NOOP("Corvane", "メモリ詳細"),
    QT_TRANSLATE_NOOP("Corvane", "メモリ"),
    QT_TRANSLATE_NOOP("Corvane", "搭載メモリ"),
    QT_TRANSLATE_NOOP("Corvane", "空き"),
    QT_TRANSLATE_NOOP("Corvane", "アクティブ"),
    QT_TRANSLATE_NOOP("Corvane", "圧縮"),
    QT_TRANSLATE_NOOP("Corvane", "非アクティブ"),
    QT_TRANSLATE_NOOP("Corvane", "時刻"),
    QT_TRANSLATE_NOOP("Corvane", "値"),
    QT_TRANSLATE_NOOP("Corvane", "設定"),
    QT_TRANSLATE_NOOP("Corvane", "アプリの終了"),
    QT_TRANSLATE_NOOP("Corvane", "ログイン時に起動"),
    QT_TRANSLATE_NOOP("Corvane", "言語"),
    QT_TRANSLATE_NOOP("Corvane", "システムの言語"),
    QT_TRANSLATE_NOOP("Corvane", "メニューバーの表示"),
    QT_TRANSLATE_NOOP("Corvane", "小"),
    QT_TRANSLATE_NOOP("Corvane", "中"),
    QT_TRANSLATE_NOOP("Corvane", "大"),
    QT_TRANSLATE_NOOP("Corvane", "メニューバーの位置"),
    QT_TRANSLATE_NOOP("Corvane", "左端"),
    QT_TRANSLATE_NOOP("Corvane", "⌘ドラッグで移動"),
    QT_TRANSLATE_NOOP("Corvane", "CPU"),
    QT_TRANSLATE_NOOP("Corvane", "GPU"),
    QT_TRANSLATE_NOOP("Corvane", "設定を保存できません。変更は終了するまで有効です。"),
    // Under the label's size, where the panel draws the label its own way: as text, or as the meter.
    QT_TRANSLATE_NOOP("Corvane", "このパネルはラベルを独自のフォントで表示するため、ここではサイズを変更できません。"),
    QT_TRANSLATE_NOOP("Corvane",
                      "このパネルはラベルの代わりに小さなメーターを表示します。数値はツールチップで確認できます。"),
    QT_TRANSLATE_NOOP("Corvane", "%lld"),
    // A panel that can't show the item: the notification (and --diagnose) saying what to do.
    QT_TRANSLATE_NOOP("Corvane", "Corvane をパネルに表示できません"),
    QT_TRANSLATE_NOOP("Corvane", "GNOME Shell の AppIndicator 拡張機能が無効になっています。有効にすると、トップバーに "
                                 "Corvane が表示されます。"),
    QT_TRANSLATE_NOOP("Corvane", "有効にする"),
    QT_TRANSLATE_NOOP(
        "Corvane",
        "GNOME Shell は AppIndicator 拡張機能がないとステータス項目を表示しません。gnome-shell-extension-appindicator "
        "パッケージをインストールして、ログインし直してください。"),
    QT_TRANSLATE_NOOP("Corvane", "GNOME Shell の AppIndicator "
                                 "拡張機能はインストールされていますが、動作していません。gnome-shell-extension-"
                                 "appindicator パッケージを更新または再インストールして、ログインし直してください。"),
    QT_TRANSLATE_NOOP(
        "Corvane",
        "このパネルにはシステムトレイ（ステータス通知領域）がありません。パネルにシステムトレイを追加してください。"),
    QT_TRANSLATE_NOOP("Corvane", "それまでは、Corvane をもう一度起動するとウィンドウが開きます。"),
    // Not shown by the program: the generic name and the summary of the installed .desktop file and metainfo,
    // which the build takes from each catalog by their English text (cmake/LocalizeDesktopFiles.cmake).
    QT_TRANSLATE_NOOP("Corvane", "システムモニター"),
    QT_TRANSLATE_NOOP("Corvane", "パネルにメモリ、CPU・GPUの負荷、温度の状態を表示"),
};

const QString kCatalogDir = QStringLiteral(":/i18n");

// "corvane_pt_BR.qm" → "pt-BR".
QString identifierOfCatalog(const QString& fileName)
{
    QString id = fileName.mid(8); // after "corvane_"
    id.chop(3);                   // ".qm"
    return id.replace(u'_', u'-');
}

struct Shipped
{
    QStringList ids;
    std::vector<icu::Locale> locales;
};

// The catalogs are part of the program and never change while it runs: listed and indexed once.
const Shipped& shipped()
{
    static const Shipped catalogs = [] {
        Shipped s;
        const QStringList files =
            QDir(kCatalogDir).entryList({QStringLiteral("corvane_*.qm")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const QString id = identifierOfCatalog(file);
            UErrorCode status = U_ZERO_ERROR;
            const icu::Locale locale = icu::Locale::forLanguageTag(id.toStdString(), status);
            if (U_SUCCESS(status)) {
                s.ids << id;
                s.locales.push_back(locale);
            }
        }
        return s;
    }();
    return catalogs;
}

// ICU's matcher, made at its first use: its data (likely subtags, language distances) stay on the heap, some
// 100 KB, and most languages don't need it.
const icu::LocaleMatcher* matcher()
{
    static const std::optional<icu::LocaleMatcher> made = []() -> std::optional<icu::LocaleMatcher> {
        const Shipped& catalogs = shipped();
        UErrorCode status = U_ZERO_ERROR;
        icu::LocaleMatcher built = icu::LocaleMatcher::Builder()
                                       .setSupportedLocales(catalogs.locales.begin(), catalogs.locales.end())
                                       .setNoDefaultLocale()
                                       .build(status);
        if (U_FAILURE(status)) {
            return std::nullopt;
        }
        return built;
    }();
    return made ? &*made : nullptr;
}

} // namespace

const QStringList& catalogKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const char* key : kKeys) {
            list << QString::fromUtf8(key);
        }
        return list;
    }();
    return keys;
}

QStringList shippedLocalizations()
{
    return shipped().ids;
}

std::optional<QString> bestLocalization(const icu::Locale& desired)
{
    const Shipped& catalogs = shipped();
    if (desired.getLanguage()[0] == '\0') {
        return std::nullopt;
    }
    // Only a catalog of the same language will do (below). Where there is none, or just one named by the language
    // alone ("de" for de-AT) and no script is asked for, the answer needs no matcher.
    if (desired.getScript()[0] == '\0') {
        std::vector<std::size_t> sameLanguage;
        for (std::size_t i = 0; i < catalogs.locales.size(); ++i) {
            if (std::strcmp(catalogs.locales[i].getLanguage(), desired.getLanguage()) == 0) {
                sameLanguage.push_back(i);
            }
        }
        if (sameLanguage.empty()) {
            return std::nullopt;
        }
        const icu::Locale& only = catalogs.locales[sameLanguage.front()];
        if (sameLanguage.size() == 1 && only.getScript()[0] == '\0' && only.getCountry()[0] == '\0') {
            return catalogs.ids.value(static_cast<qsizetype>(sameLanguage.front()));
        }
    }
    const icu::LocaleMatcher* const languages = matcher();
    if (!languages) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale* best = languages->getBestMatch(desired, status);
    // ICU's matcher also offers a related language (Russian for Ukrainian): only the same language will do.
    if (U_FAILURE(status) || !best || std::strcmp(best->getLanguage(), desired.getLanguage()) != 0) {
        return std::nullopt;
    }
    const auto index = std::find(catalogs.locales.begin(), catalogs.locales.end(), *best) - catalogs.locales.begin();
    return catalogs.ids.value(static_cast<qsizetype>(index));
}

QString localizedString(const QString& key, const Locale& locale)
{
    // The label asks for a few texts at every redraw, always for the same locale or two: matching a locale
    // against the catalogs costs more than the lookup itself, so the answers are remembered (main thread only).
    static std::map<std::string, std::optional<QString>> matched;
    const std::string name = locale.icu().getName();
    auto found = matched.find(name);
    if (found == matched.end()) {
        if (matched.size() >= 64) {
            matched.clear();
        }
        found = matched.emplace(name, bestLocalization(locale.icu())).first;
    }
    const std::optional<QString>& catalog = found->second;
    if (!catalog) {
        return key;
    }
    // Catalogs are loaded once each. Texts are only ever looked up on the main thread.
    static std::map<QString, std::unique_ptr<QTranslator>> translators;
    auto& translator = translators[*catalog];
    if (!translator) {
        translator = std::make_unique<QTranslator>();
        const QString file = QStringLiteral("corvane_") + QString(*catalog).replace(u'-', u'_');
        if (!translator->load(file, kCatalogDir)) {
            return key;
        }
    }
    const QString translated = translator->translate(kContext, key.toUtf8().constData());
    return translated.isEmpty() ? key : translated;
}

} // namespace corvane
