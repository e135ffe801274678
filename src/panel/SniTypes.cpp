// SPDX-License-Identifier: GPL-3.0-or-later
#include "SniTypes.h"

#include <QDBusMetaType>
#include <QtEndian>

namespace corvane {

SniPixmap SniPixmap::fromImage(const QImage& image)
{
    // In ARGB32 each pixel is one native quint32 0xAARRGGBB; qToBigEndian stores it as bytes A, R,
    // G, B, so opaque red 0xFFFF0000 becomes FF FF 00 00.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    // The size is computed in qsizetype so that width times height times 4 can't overflow int; the
    // buffer is left uninitialized because the loop writes every pixel.
    SniPixmap pixmap{width, height, QByteArray(qsizetype(width) * height * 4, Qt::Uninitialized)};
    auto* out = reinterpret_cast<quint32*>(pixmap.pixels.data());
    for (int y = 0; y < height; ++y) {
        // Reading one scanline at a time follows the image's row stride.
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            *out++ = qToBigEndian(line[x]);
        }
    }
    return pixmap;
}

void registerSniTypes()
{
    // These registrations must be made before any of these types is sent or received over D-Bus.
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmapList>();
    qDBusRegisterMetaType<SniToolTip>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap)
{
    // The fields go in the order of the D-Bus signature (iiay), and the extraction operator below
    // reads them back in the same order.
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip)
{
    argument.beginStructure();
    // The order matches (sa(iiay)ss): icon name, icons, title, text.
    argument << toolTip.iconName << toolTip.icons << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.icons >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

} // namespace corvane
