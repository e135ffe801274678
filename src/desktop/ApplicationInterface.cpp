// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationInterface.h"

#include <QDBusMessage>
#include <array>
#include <utility>

namespace corvane {

namespace {

// Pairs a platform_data key with the environment variable it comes from.
struct PlatformKey
{
    QLatin1String key;
    const char* variable;
};

// The order matters: launchContextOf reads index 0 as the startup id and index 1 as the activation
// token.
constexpr std::array kPlatformKeys{
    PlatformKey{QLatin1String("desktop-startup-id"), "DESKTOP_STARTUP_ID"},
    PlatformKey{QLatin1String("activation-token"), "XDG_ACTIVATION_TOKEN"},
};

QString stringValue(const QVariantMap& map, QLatin1String key)
{
    const QVariant value = map.value(key);
    // A value of any other type, such as a byte array, gives an empty string, just like a missing
    // key.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

// For example, XDG_ACTIVATION_TOKEN=abc with DESKTOP_STARTUP_ID empty gives {"activation-token":
// "abc"} and no startup id key.
QVariantMap activationPlatformData(const QProcessEnvironment& environment)
{
    QVariantMap data;
    for (const PlatformKey& entry : kPlatformKeys) {
        const QString value = environment.value(QLatin1String(entry.variable));
        if (!value.isEmpty()) {
            data.insert(entry.key, value);
        }
    }
    return data;
}

LaunchContext launchContextOf(const QVariantMap& platformData)
{
    return {stringValue(platformData, kPlatformKeys[0].key), stringValue(platformData, kPlatformKeys[1].key)};
}

ApplicationInterface::ApplicationInterface(QDBusConnection bus, uint user, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_callers(m_bus, user)
{
    // Registration is skipped on a disconnected bus. m_exported then stays false, and the
    // destructor does not unregister.
    m_exported = m_bus.isConnected() && m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots);
}

ApplicationInterface::~ApplicationInterface()
{
    if (m_exported) {
        m_bus.unregisterObject(path);
    }
}

QDBusPendingCall ApplicationInterface::requestActivation(const QDBusConnection& bus, const QString& service,
                                                         const QVariantMap& platformData,
                                                         std::optional<std::chrono::milliseconds> answerLimit)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("Activate"));
    // The map is sent as the one argument Activate takes.
    call << platformData;
    // A timeout of -1 leaves QtDBus's default. Otherwise the milliseconds are narrowed to int, as
    // asyncCall takes them.
    return bus.asyncCall(call, answerLimit ? int(answerLimit->count()) : -1);
}

void ApplicationInterface::Activate(const QVariantMap& platformData)
{
    // admit() has already sent the AccessDenied reply, so the call just returns without emitting
    // activated.
    if (!m_callers.admit(*this)) {
        return;
    }
    emit activated(launchContextOf(platformData));
}

void ApplicationInterface::Open(const QStringList& /*uris*/, const QVariantMap& /*platformData*/)
{
    // Answers over the bus with an error instead of the empty reply a void slot would give.
    sendErrorReply(QDBusError::NotSupported, QStringLiteral("Corvane opens no files"));
}

void ApplicationInterface::ActivateAction(const QString& /*actionName*/, const QVariantList& /*parameter*/,
                                          const QVariantMap& /*platformData*/)
{
    sendErrorReply(QDBusError::NotSupported, QStringLiteral("Corvane has no actions"));
}

} // namespace corvane
