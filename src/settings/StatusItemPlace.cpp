// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusItemPlace.h"

#include "SettingsStore.h"

#include <QUuid>

namespace corvane {

namespace {

// Every name made afresh is this prefix followed by an upper-case UUID without braces, so it can
// never equal the older fixed default name.
const QString kNamePrefix = QStringLiteral("CorvaneStatusItem-");
// The item's name is appended directly after the trailing space to form the key for the place
// asked for.
const QString kPlaceKey = QStringLiteral("NSStatusItem Preferred Position ");
const QString kVisibleKey = QStringLiteral("NSStatusItem Visible ");
// The stored place that counts as the left end; any other whole number counts as a move.
constexpr qint64 kLeftEnd = 10000;

} // namespace

namespace setting {

// The second argument is read when no name is stored, as the custom-position test relies on; any
// stored text is taken as the name unchanged.
const Setting<QString> statusItemAutosaveName{
    QStringLiteral("statusItemAutosaveName"),
    QStringLiteral("LanterlyStatusItem"),
    [](const QString& raw) { return std::optional(raw); },
    [](QString value) { return value; },
};

} // namespace setting

QString statusItemName(const SettingsStore& store)
{
    return setting::statusItemAutosaveName.read(store);
}

void placeStatusItemAtLeftEnd(SettingsStore& store)
{
    const QString old = statusItemName(store);
    const QString fresh = kNamePrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The new name is stored before the place is written, so anything reading the name on
    // `changed` already finds the new place key.
    setting::statusItemAutosaveName.write(store, fresh);
    // Removing keys that are not there is harmless; the old name's place and visibility go so that
    // names do not pile up.
    store.remove(kPlaceKey + old);
    store.remove(kVisibleKey + old);
    store.setInteger(kPlaceKey + fresh, kLeftEnd);
}

bool statusItemMovedAway(const SettingsStore& store)
{
    // A text value such as "far" reads as no number, which counts as not moved.
    const std::optional<qint64> stored = store.integer(kPlaceKey + statusItemName(store));
    return stored && *stored != kLeftEnd;
}

} // namespace corvane
