// SPDX-License-Identifier: GPL-3.0-or-later
#include "SniAdaptor.h"

#include "PanelHost.h"
#include "PanelStatusItem.h"

#include <algorithm>

namespace corvane {

SniAdaptor::SniAdaptor(PanelStatusItem* item) : QDBusAbstractAdaptor(item), m_item(item)
{
    setAutoRelaySignals(false);
}

QString SniAdaptor::iconName() const
{
    // Only the wide label needs a file (newer GNOME extensions draw it at full width only from a path); a
    // square meter goes as pixmaps. Written when a host asks for it, not at every new image: hosts that
    // draw from the pixmaps then cost no file writes at all.
    const auto& images = m_item->m_images;
    if (images.empty()) {
        return {};
    }
    if (m_item->m_rendering == PanelRendering::image) {
        return m_item->m_files.pathFor(images.back());
    }
    // The Ayatana indicator service and MATE's notification area draw an icon only from IconName: the meter
    // at about their icon size, as a file. Every other host draws it from the pixmaps.
    if (!drawsIconsOnlyFromNames(m_item->hostProgram())) {
        return {};
    }
    const auto fitting = std::find_if(images.begin(), images.end(), [](const QImage& image) {
        return image.width() / image.devicePixelRatio() >= 24;
    });
    return m_item->m_files.pathFor(fitting != images.end() ? *fitting : images.back());
}

SniPixmapList SniAdaptor::iconPixmap() const
{
    return m_item->m_pixmaps;
}

SniToolTip SniAdaptor::toolTip() const
{
    // The whole label as the title: the one line every host shows.
    return {QString(), {}, m_item->m_toolTip, QString()};
}

QString SniAdaptor::label() const
{
    return m_item->m_text;
}

QString SniAdaptor::labelGuide() const
{
    return m_item->m_guide;
}

QString SniAdaptor::accessibleDescription() const
{
    return m_item->m_toolTip;
}

bool SniAdaptor::admitted() const
{
    return m_item->m_callers.admit(*m_item);
}

void SniAdaptor::Activate(int x, int y)
{
    if (admitted()) {
        m_item->activate(x, y);
    }
}

void SniAdaptor::ContextMenu(int x, int y)
{
    if (admitted()) {
        m_item->activate(x, y);
    }
}

void SniAdaptor::SecondaryActivate(int x, int y)
{
    if (admitted()) {
        m_item->activate(x, y);
    }
}

void SniAdaptor::Scroll(int /*delta*/, const QString& /*orientation*/)
{
    // Does nothing, but refuses as the others do: every method that acts answers another user alike.
    (void)admitted();
}

void SniAdaptor::ProvideXdgActivationToken(const QString& token)
{
    if (admitted()) {
        emit m_item->activationTokenProvided(token);
    }
}

} // namespace corvane
