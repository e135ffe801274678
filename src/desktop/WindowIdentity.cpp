// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowIdentity.h"

#include "X11Connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPlatformSurfaceEvent>
#include <QSvgRenderer>
#include <QWindow>
#include <cstdlib>
#include <utility>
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

namespace {

// The icon drawn from the SVG at the size asked, when asked: only for the windows the program makes (the popup,
// the settings), which most runs never open. Drawn up front at every size, it kept some 130 KB on the heap.
class DrawnOnDemand final : public QIconEngine
{
public:
    explicit DrawnOnDemand(QString file) : m_file(std::move(file)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        QSvgRenderer(m_file).render(painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QSvgRenderer(m_file).render(&painter);
        painter.end();
        return QPixmap::fromImage(std::move(image));
    }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    }

    bool isNull() override { return !QFile::exists(m_file); }
    [[nodiscard]] QIconEngine* clone() const override { return new DrawnOnDemand(m_file); }
    [[nodiscard]] QString key() const override { return QStringLiteral("corvane-drawn-on-demand"); }

private:
    QString m_file;
};

} // namespace

QIcon WindowIdentity::programIcon()
{
    return QIcon(new DrawnOnDemand(QStringLiteral(":/icons/org.corvane.Corvane.svg")));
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
