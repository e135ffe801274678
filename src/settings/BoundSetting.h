#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace corvane {

class SettingsStore;

// A view's property bound to one settings key: it reads the stored value, or the default when the key is
// absent or its value is not one the property accepts; setting it stores the value at once; and it signals
// whenever the value it reads changes, whoever changed the store.
class BoundSetting : public QObject
{
    Q_OBJECT

public:
    using Accepts = std::function<bool(const QString&)>;

    BoundSetting(SettingsStore& store, QString key, QString defaultValue, Accepts accepts = {},
                 QObject* parent = nullptr);

    [[nodiscard]] QString value() const;
    void setValue(const QString& value);

signals:
    void valueChanged(const QString& value);

private:
    void storeChanged();

    SettingsStore& m_store;
    QString m_key;
    QString m_default;
    Accepts m_accepts;
    QString m_last;
};

} // namespace corvane
