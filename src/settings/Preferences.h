// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Locale.h"
#include "Setting.h"

#include <QString>
#include <array>
#include <optional>

namespace corvane {

class SettingsStore;

enum class MenuBarSize
{
    small,
    medium,
    large,
};
inline constexpr std::array allMenuBarSizes{MenuBarSize::small, MenuBarSize::medium, MenuBarSize::large};
QString rawValue(MenuBarSize size);

enum class MenuBarPosition
{
    left,
    custom,
};
inline constexpr std::array allMenuBarPositions{MenuBarPosition::left, MenuBarPosition::custom};
QString rawValue(MenuBarPosition position);

// How the panel item shows the label: as its panel draws best (automatic, the default), or as chosen.
enum class PanelItemStyle
{
    automatic, // "auto"
    image,
    text,
    meter,
};
inline constexpr std::array allPanelItemStyles{PanelItemStyle::automatic, PanelItemStyle::image, PanelItemStyle::text,
                                               PanelItemStyle::meter};
QString rawValue(PanelItemStyle style);

// One interface language the settings offer: its identifier, and its name in itself (never translated).
struct LanguageChoice
{
    const char* id;
    const char* name;
};
extern const std::array<LanguageChoice, 12> languageChoices;
// The appLanguage value that follows the user's languages.
inline const QString systemLanguage = QStringLiteral("system");

// The settings, each declared once. A value is taken only as written (case included), save the language, which is
// matched as a locale; any other text means the default. Each read goes to the store afresh, so a change applies at the
// next read.
namespace setting {

// "system", or a language identifier that one of the translations fits (see isLanguageSetting), kept as written.
extern const Setting<QString> appLanguage;
extern const Setting<MenuBarSize> menuBarSize;
extern const Setting<MenuBarPosition> menuBarPosition;
extern const Setting<PanelItemStyle> panelItemStyle;

} // namespace setting

Locale interfaceLocale(const SettingsStore& store, const SystemLanguages& system = SystemLanguages::fromSystem());

// Whether `value` is "system" or a language identifier that one of the shipped translations fits, matched as the
// system's languages are: one of `languageChoices`, or any locale such as "de-AT", "zh-TW", "pt", in BCP 47 or
// POSIX spelling ("ja_JP", "de_DE.UTF-8@euro"), in any letter case. Anything else ("uk", "xx", "") means "system".
bool isLanguageSetting(const QString& value);

// The entry of the language picker that stands for a stored appLanguage: the id in `languageChoices` of the
// translation it is matched to ("de" for "de-AT"), or "system" for "system" and for a value that isn't a language.
QString languageChoiceFor(const QString& setting);

// A language setting (see isLanguageSetting): the locale it names, as written (case and spelling made standard),
// with no region added. "system", and any other value (unrecognised values count as the default):
// resolveSystemLocale().
Locale localeForLanguage(const QString& setting, const SystemLanguages& system = SystemLanguages::fromSystem());

// The best of the shipped translations for the user's preferred languages ("en" when none fits), with the
// user's region where the translation names none, and the user's other regional settings kept.
Locale resolveSystemLocale(const SystemLanguages& system = SystemLanguages::fromSystem());

} // namespace corvane
