// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColorSchemePortal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace corvane {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

} // namespace

ColorSchemePortal::ColorSchemePortal(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus))
{
    // Without a session bus nothing is subscribed or read, so the scheme stays noPreference for
    // the object's whole life.
    if (!m_bus.isConnected()) {
        return;
    }
    // QtDBus finds the slot's argument types by name, which works only for types already registered.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed before Read goes out, so a change made while the read is still in flight still
    // reaches onSettingChanged.
    m_bus.connect(kPortal, kPortalPath, kSettings, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // Asked without waiting: the program starts at once, and the answer comes a moment later.
    QDBusMessage read = QDBusMessage::createMethodCall(kPortal, kPortalPath, kSettings, QStringLiteral("Read"));
    read << kAppearance << kColorScheme;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        // deleteLater, not delete, because this runs inside the watcher's own finished signal.
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        // An error (no portal, or a portal without this key) leaves the scheme as it is, which is
        // noPreference unless a SettingChanged came first.
        if (!reply.isError()) {
            take(fromPortalValue(reply.value().variant()));
        }
    });
}

ColorScheme ColorSchemePortal::fromPortalValue(const QVariant& value)
{
    // Read wraps the value in a second variant; unwrap however deep it comes.
    QVariant inner = value;
    // At most four levels are unwrapped, and anything still nested after that falls to
    // noPreference below. Example: Read gives variant(variant(uint 1)), two passes leave uint 1,
    // and that becomes dark.
    for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        inner = inner.value<QDBusVariant>().variant();
    }
    const int type = inner.metaType().id();
    // Only integer types count, so a string "1" or a bool gives noPreference rather than being
    // converted.
    if (type != QMetaType::UInt && type != QMetaType::Int) {
        return ColorScheme::noPreference;
    }
    // toLongLong reads both signed and unsigned, so a negative Int or a 0 lands in the default
    // case.
    const qint64 number = inner.toLongLong();
    switch (number) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return ColorScheme::noPreference;
    }
}

void ColorSchemePortal::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // SettingChanged arrives for every group and key the portal knows, and only this one pair is
    // taken.
    if (group == kAppearance && key == kColorScheme) {
        take(fromPortalValue(value.variant()));
    }
}

void ColorSchemePortal::take(ColorScheme scheme)
{
    // Emits only on a real change, so a Read reply equal to the current scheme, or a repeated
    // signal, stays silent.
    if (scheme != m_scheme) {
        m_scheme = scheme;
        emit schemeChanged(scheme);
    }
}

} // namespace corvane
