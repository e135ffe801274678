// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;

namespace corvane {

// The light or dark style the user asked the desktop for.
enum class ColorScheme
{
    noPreference,
    dark,
    light,
};

// The desktop's colour scheme as the Settings portal tells it (`org.freedesktop.appearance` `color-scheme`,
// which GNOME, KDE Plasma and the GTK portal used by XFCE all answer), followed while the program runs. Without a
// portal it stays "no preference", and the platform's own palette is used as it is.
class ColorSchemePortal : public QObject
{
    Q_OBJECT

public:
    explicit ColorSchemePortal(QDBusConnection bus, QObject* parent = nullptr);

    [[nodiscard]] ColorScheme scheme() const { return m_scheme; }

    // The portal's value: 1 prefers dark, 2 prefers light, anything else none.
    static ColorScheme fromPortalValue(const QVariant& value);

signals:
    void schemeChanged(corvane::ColorScheme scheme);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void take(ColorScheme scheme);

    QDBusConnection m_bus;
    ColorScheme m_scheme = ColorScheme::noPreference;
};

} // namespace corvane
