// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlacementTriggers.h"

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QString>

class QScreen;

namespace corvane {

// The triggers from what a Linux desktop offers:
// - another program's item: the StatusNotifierWatcher's StatusNotifierItemRegistered, for a service that isn't
//   one of ours (`ownItemPrefix`, or our connection's unique name);
// - waking: logind's PrepareForSleep(false) on the system bus (none without a system bus or logind);
// - screens: Qt's screen added, removed and geometry signals;
// - a left-button release, on X11: XInput 2 raw button events on the root window, with the pointer and Super
//   read when it comes; our own windows through an application event filter where XInput 2 is missing. Wayland
//   gives no global pointer events, so none there.
class DesktopPlacementTriggers final : public PlacementTriggers, private QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    DesktopPlacementTriggers(QDBusConnection session, QDBusConnection system, QString ownItemPrefix,
                             QObject* parent = nullptr);
    ~DesktopPlacementTriggers() override;

    // Whether releases anywhere on the screen are seen (XInput 2 on X11).
    [[nodiscard]] bool seesGlobalReleases() const { return m_xinputOpcode != 0; }

private slots:
    void onItemRegistered(const QString& service);
    void onPrepareForSleep(bool start);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void watchScreen(QScreen* screen);
    void selectRawReleases();
    void reportPointer();

    QDBusConnection m_session;
    QDBusConnection m_system;
    QString m_ownItemPrefix;
    uint8_t m_xinputOpcode = 0;
};

} // namespace corvane
