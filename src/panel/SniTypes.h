// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

namespace corvane {

// One icon of a StatusNotifierItem: width, height, ARGB32 pixels in network byte order. D-Bus type (iiay).
struct SniPixmap
{
    int width = 0;
    int height = 0;
    QByteArray pixels;

    static SniPixmap fromImage(const QImage& image);
};
using SniPixmapList = QList<SniPixmap>;

// D-Bus type (sa(iiay)ss): icon name, icons, title, text.
struct SniToolTip
{
    QString iconName;
    SniPixmapList icons;
    QString title;
    QString text;
};

void registerSniTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip);

} // namespace corvane

Q_DECLARE_METATYPE(corvane::SniPixmap)
Q_DECLARE_METATYPE(corvane::SniToolTip)
