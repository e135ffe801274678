// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowIdentity.h"

#include "X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPlatformSurfaceEvent>
#include <QSvgRenderer>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

namespace corvane {

namespace {

// WM_CLASS is the instance name, then the class, each ended by a NUL.
void setWindowClass(xcb_connection_t* connection, xcb_window_t window, const QByteArray& className)
{
    // Qt's instance name (from -name, RESOURCE_NAME or the program's file name) stays: users' X resources use it.
    QByteArray instance;
    xcb_get_property_reply_t* current = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    if (current && current->format == 8) {
        const auto* value = static_cast<const char*>(xcb_get_property_value(current));
        instance = QByteArray(value, xcb_get_property_value_length(current)).split('\0').constFirst();
    }
    std::free(current);
    if (instance.isEmpty()) {
        instance = QCoreApplication::applicationName().toLocal8Bit();
    }
    const QByteArray value = instance + '\0' + className + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(value.size()), value.constData());
}

} // namespace

WindowIdentity::WindowIdentity(QObject* parent) : QObject(parent)
{
    QGuiApplication::setDesktopFileName(desktopFileName);
    QGuiApplication::setWindowIcon(programIcon());
    qApp->installEventFilter(this);
}

QIcon WindowIdentity::programIcon()
{
    QSvgRenderer svg(QStringLiteral(":/icons/org.corvane.Corvane.svg"));
    QIcon icon;
    if (!svg.isValid()) {
        return icon;
    }
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

bool WindowIdentity::eventFilter(QObject* watched, QEvent* event)
{
    // Each native window as it is made (a window hidden with close() is made anew when shown again), before the
    // window manager sees it mapped: it reads WM_CLASS once, then.
    if (event->type() == QEvent::PlatformSurface && watched->isWindowType() &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
        const auto* window = static_cast<QWindow*>(watched);
        xcb_connection_t* connection = x11Connection();
        if (connection && window->isTopLevel()) {
            setWindowClass(connection, static_cast<xcb_window_t>(window->winId()), desktopFileName.toLatin1());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvane
