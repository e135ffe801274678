// SPDX-License-Identifier: GPL-3.0-or-later
#include "XAppAdaptors.h"

#include "PanelStatusItem.h"

#include <QDBusMetaType>

namespace corvane {

XAppManagerAdaptor::XAppManagerAdaptor(QObject* object, PanelStatusItem* item)
    : QDBusAbstractAdaptor(object), m_item(item)
{}

ManagedObjects XAppManagerAdaptor::GetManagedObjects()
{
    ManagedObjects managed;
    if (m_item->m_xappAdaptor) {
        managed.objects.insert(QString::fromLatin1(kXAppIconPath),
                               {{QString::fromLatin1(kXAppInterface), m_item->m_xappAdaptor->properties()}});
    }
    return managed;
}

XAppIconAdaptor::XAppIconAdaptor(XAppIconObject* object, PanelStatusItem* item)
    : QDBusAbstractAdaptor(object), m_object(object), m_item(item)
{
    setAutoRelaySignals(false);
}

QString XAppIconAdaptor::iconName() const
{
    return m_item->m_xappIconPath;
}

QString XAppIconAdaptor::tooltipText() const
{
    // The applets show it as Pango markup.
    return m_item->m_toolTip.toHtmlEscaped();
}

QString XAppIconAdaptor::label() const
{
    return m_item->m_text;
}

int XAppIconAdaptor::iconSize() const
{
    return m_item->m_xappIconSize;
}

void XAppIconAdaptor::setIconSize(int size)
{
    m_item->setXAppIconSize(size);
}

QVariantMap XAppIconAdaptor::properties() const
{
    return {{QStringLiteral("Name"), name()},
            {QStringLiteral("IconName"), iconName()},
            {QStringLiteral("TooltipText"), tooltipText()},
            {QStringLiteral("Label"), label()},
            {QStringLiteral("Visible"), visible()},
            {QStringLiteral("IconSize"), iconSize()},
            {QStringLiteral("PrimaryMenuIsOpen"), menuIsOpen()},
            {QStringLiteral("SecondaryMenuIsOpen"), menuIsOpen()},
            {QStringLiteral("Metadata"), metadata()}};
}

bool XAppIconAdaptor::admitted() const
{
    return m_item->m_callers.admit(*m_object);
}

void XAppIconAdaptor::ButtonPress(int /*x*/, int /*y*/, uint /*button*/, uint /*time*/, int /*panelPosition*/)
{
    // The release acts: the popup or menu then opens with no button held, and takes the pointer as it does
    // for a click anywhere. Another user is refused here as on the release.
    (void)admitted();
}

void XAppIconAdaptor::ButtonRelease(int x, int y, uint button, uint /*time*/, int panelPosition)
{
    if (admitted()) {
        m_item->xappClicked(x, y, button, panelPosition);
    }
}

void XAppIconAdaptor::Scroll(int /*delta*/, int /*orientation*/, uint /*time*/)
{
    // Does nothing, but refuses as the others do: every method that acts answers another user alike.
    (void)admitted();
}

void registerXAppTypes()
{
    qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
    qDBusRegisterMetaType<ManagedObjects>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const ManagedObjects& managed)
{
    argument.beginMap(QMetaType::fromType<QDBusObjectPath>(), QMetaType::fromType<QMap<QString, QVariantMap>>());
    for (auto it = managed.objects.cbegin(); it != managed.objects.cend(); ++it) {
        argument.beginMapEntry();
        argument << QDBusObjectPath(it.key()) << it.value();
        argument.endMapEntry();
    }
    argument.endMap();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ManagedObjects& managed)
{
    managed.objects.clear();
    argument.beginMap();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        argument.beginMapEntry();
        argument >> path >> interfaces;
        argument.endMapEntry();
        managed.objects.insert(path.path(), interfaces);
    }
    argument.endMap();
    return argument;
}

} // namespace corvane
