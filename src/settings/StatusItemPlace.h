// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Setting.h"

#include <QString>

namespace corvane {

class SettingsStore;

// The panel item's place, as the settings keep it: under the item's name (statusItemAutosaveName), the place
// asked for ("NSStatusItem Preferred Position <name>", the left end being 10000) and whether it is shown
// ("NSStatusItem Visible <name>").
namespace setting {

// The item's name; before names were made afresh, one name served every item.
extern const Setting<QString> statusItemAutosaveName;

} // namespace setting

// The item's name now.
[[nodiscard]] QString statusItemName(const SettingsStore& store);
// Gives the item a fresh name, with the left end as its place; the old name's keys go, so they don't pile up.
void placeStatusItemAtLeftEnd(SettingsStore& store);
// Whether the place stored for the item is a place other than the left end: it was moved.
[[nodiscard]] bool statusItemMovedAway(const SettingsStore& store);

} // namespace corvane
