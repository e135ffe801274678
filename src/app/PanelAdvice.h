// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/ShellExtensions.h"
#include "settings/Locale.h"

#include <QString>

namespace corvane {

// What would let a panel show the item, where none does: no StatusNotifierWatcher and no XEmbed tray.
struct PanelAdvice
{
    enum class Kind
    {
        enableExtension,  // GNOME Shell with the AppIndicator extension installed but off: turn it on
        installExtension, // GNOME Shell without it: install its package
        repairExtension,  // GNOME Shell with it installed, but not running: update or reinstall it
        addTray,          // another desktop: its panel has no tray, add one
    };
    Kind kind = Kind::addTray;
    QString extension; // the uuid to turn on, for enableExtension

    bool operator==(const PanelAdvice&) const = default;
};

// The advice for what GNOME Shell said of the AppIndicator extension under each of its ids, Debian's first (no
// answer: not GNOME). One installed but off is turned on, the first such; one installed but not running (an
// error, another shell version, or enabled without a watcher to show for it) wants a new package.
PanelAdvice adviceFor(const ShellExtensions::Answer& shell);

// The advice in words, in `locale`'s language: what is wrong (`summary`), what to do (`advice`), how to reach
// the program meanwhile (`meanwhile`), and the label of the button that turns the extension on (empty unless
// there is one).
struct AdviceTexts
{
    QString summary;
    QString advice;
    QString meanwhile;
    QString action;
};
AdviceTexts adviceTexts(const PanelAdvice& advice, const Locale& locale);

// The same in English on one line, for stderr and the diagnosis.
QString adviceLine(const PanelAdvice& advice);

} // namespace corvane
