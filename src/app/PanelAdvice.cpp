// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelAdvice.h"

#include "settings/Catalog.h"

#include <algorithm>

namespace corvane {

PanelAdvice adviceFor(const ShellExtensions::Answer& shell)
{
    // With no answer the desktop is not GNOME Shell, so the advice is to add a tray, with no uuid.
    if (!shell) {
        return {PanelAdvice::Kind::addTray, {}};
    }
    const auto withState = [&shell](ExtensionState state) {
        return std::find_if(shell->begin(), shell->end(),
                            [state](const ExtensionInfo& info) { return info.state == state; });
    };
    // The first disabled id, in the answer's order, wins even if another id is enabled or failed,
    // and its uuid is kept for enabling.
    if (const auto off = withState(ExtensionState::disabled); off != shell->end()) {
        return {PanelAdvice::Kind::enableExtension, off->uuid};
    }
    // Enabled or failed both count as installed but not running. An empty answer, or one with only
    // other states, leads to installing.
    const bool installed = std::any_of(shell->begin(), shell->end(), [](const ExtensionInfo& info) {
        return info.state == ExtensionState::enabled || info.state == ExtensionState::failed;
    });
    return {installed ? PanelAdvice::Kind::repairExtension : PanelAdvice::Kind::installExtension, {}};
}

AdviceTexts adviceTexts(const PanelAdvice& advice, const Locale& locale)
{
    // The keys are the Japanese catalog strings, looked up for `locale`.
    const auto text = [&locale](const char* key) { return localizedString(QString::fromUtf8(key), locale); };
    AdviceTexts texts;
    texts.summary = text("Corvane をパネルに表示できません");
    texts.meanwhile = text("それまでは、Corvane をもう一度起動するとウィンドウが開きます。");
    switch (advice.kind) {
    case PanelAdvice::Kind::enableExtension:
        texts.advice = text("GNOME Shell の AppIndicator 拡張機能が無効になっています。有効にすると、トップバーに "
                            "Corvane が表示されます。");
        // Only enableExtension sets `action`. The other kinds leave it empty, so they get no
        // button.
        texts.action = text("有効にする");
        break;
    case PanelAdvice::Kind::installExtension:
        texts.advice =
            text("GNOME Shell は AppIndicator 拡張機能がないとステータス項目を表示しません。"
                 "gnome-shell-extension-appindicator パッケージをインストールして、ログインし直してください。");
        break;
    case PanelAdvice::Kind::repairExtension:
        texts.advice = text("GNOME Shell の AppIndicator 拡張機能はインストールされていますが、動作していません。"
                            "gnome-shell-extension-appindicator パッケージを更新または再インストールして、"
                            "ログインし直してください。");
        break;
    case PanelAdvice::Kind::addTray:
        texts.advice = text("このパネルにはシステムトレイ（ステータス通知領域）がありません。"
                            "パネルにシステムトレイを追加してください。");
        break;
    }
    return texts;
}

QString adviceLine(const PanelAdvice& advice)
{
    // The line is always in English, whatever the interface language.
    const AdviceTexts texts = adviceTexts(advice, Locale::fromIdentifier(QStringLiteral("en")));
    // The parts are joined as summary, ". ", advice, a space and meanwhile, giving "S. A M".
    return texts.summary + QStringLiteral(". ") + texts.advice + u' ' + texts.meanwhile;
}

} // namespace corvane
