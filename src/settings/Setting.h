// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingsStore.h"

#include <QString>
#include <optional>

namespace corvane {

// One setting of the settings file, declared once: its key, its default, and how its text in the file is read
// (`fromRaw`: nothing for a text that is not one of its values) and written (`toRaw`). An absent key, or a text
// that isn't one of its values, means the default; the text stays in the file as it is until the setting is set.
template <typename T> struct Setting
{
    QString key;
    T defaultValue;
    std::optional<T> (*fromRaw)(const QString& raw);
    QString (*toRaw)(T value);

    [[nodiscard]] T read(const SettingsStore& store) const
    {
        const std::optional<QString> stored = store.string(key);
        return stored ? fromRaw(*stored).value_or(defaultValue) : defaultValue;
    }
    void write(SettingsStore& store, T value) const { store.setString(key, toRaw(std::move(value))); }
};

} // namespace corvane
