// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoundSetting.h"

#include "SettingsStore.h"

namespace corvane {

SettingBinding::SettingBinding(SettingsStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void SettingBinding::follow(std::function<QString()> current)
{
    m_current = std::move(current);
    m_last = m_current();
    connect(&m_store, &SettingsStore::changed, this, &SettingBinding::storeChanged);
}

void SettingBinding::storeChanged()
{
    const QString now = m_current();
    if (now != m_last) {
        m_last = now;
        emit valueChanged();
    }
}

} // namespace corvane
