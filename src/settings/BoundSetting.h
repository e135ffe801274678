// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Setting.h"

#include <QObject>
#include <QString>
#include <functional>

namespace corvane {

// What every BoundSetting shares: following the store, and saying when the value read changes.
class SettingBinding : public QObject
{
    Q_OBJECT

signals:
    // The value read changed, whoever changed the store: this program, or an edit of the file.
    void valueChanged();

protected:
    SettingBinding(SettingsStore& store, QObject* parent);
    // Starts following the store; `current` gives the value read now, as its text.
    void follow(std::function<QString()> current);

    SettingsStore& m_store;

private:
    void storeChanged();

    std::function<QString()> m_current;
    QString m_last;
};

// A view's property bound to one setting: it reads the stored value (or the setting's default), setting it stores
// the value at once, and valueChanged() comes whenever the value it reads changes.
template <typename T> class BoundSetting final : public SettingBinding
{
public:
    BoundSetting(SettingsStore& store, Setting<T> setting, QObject* parent = nullptr)
        : SettingBinding(store, parent), m_setting(std::move(setting))
    {
        follow([this] { return m_setting.toRaw(value()); });
    }

    [[nodiscard]] T value() const { return m_setting.read(m_store); }
    void setValue(T value) { m_setting.write(m_store, std::move(value)); }

private:
    Setting<T> m_setting;
};

} // namespace corvane
