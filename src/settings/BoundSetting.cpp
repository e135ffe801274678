#include "BoundSetting.h"

#include "SettingsStore.h"

namespace corvane {

BoundSetting::BoundSetting(SettingsStore& store, QString key, QString defaultValue, Accepts accepts, QObject* parent)
    : QObject(parent), m_store(store), m_key(std::move(key)), m_default(std::move(defaultValue)),
      m_accepts(std::move(accepts))
{
    m_last = value();
    connect(&m_store, &SettingsStore::changed, this, &BoundSetting::storeChanged);
}

QString BoundSetting::value() const
{
    const auto stored = m_store.string(m_key);
    if (!stored || (m_accepts && !m_accepts(*stored))) {
        return m_default;
    }
    return *stored;
}

void BoundSetting::setValue(const QString& value)
{
    m_store.setString(m_key, value);
}

void BoundSetting::storeChanged()
{
    const QString now = value();
    if (now != m_last) {
        m_last = now;
        emit valueChanged(now);
    }
}

} // namespace corvane
