// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlasmaPanels.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>

namespace corvane {

namespace {

// Plasma's desktop scripting: each panel's location and thickness ("height" for every form factor), and the
// geometry of its screen in Plasma's logical pixels (Qt's too on Wayland).
const QString kScript = QStringLiteral("var lines = [];"
                                       "panels().forEach(function (p) {"
                                       "  var g = screenGeometry(p.screen);"
                                       "  lines.push([p.location, p.height, g.x, g.y, g.width, g.height].join(' '));"
                                       "});"
                                       "print(lines.join('\\n'));");

} // namespace

// Reads one panel per line as "location thickness x y width height". The screen rectangle is taken
// from the last four numbers. For example, "top 44 0 0 1920 1080" gives screen QRect(0, 0, 1920,
// 1080), Qt::TopEdge and thickness 44.
QList<PanelRoom> parsePlasmaPanels(const QString& text)
{
    constexpr std::array<std::pair<const char*, Qt::Edge>, 4> kLocations{{
        {"top", Qt::TopEdge},
        {"bottom", Qt::BottomEdge},
        {"left", Qt::LeftEdge},
        {"right", Qt::RightEdge},
    }};
    constexpr qsizetype kFields = 6;
    QList<PanelRoom> panels;
    // Blank lines and a trailing newline are dropped. Empty text gives an empty list.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // A line without exactly six fields is skipped, whatever it holds.
        if (fields.size() != kFields) {
            continue;
        }
        const auto* const location = std::ranges::find_if(
            kLocations, [&](const auto& known) { return fields[0] == QLatin1String(known.first); });
        std::array<int, kFields - 1> numbers{};
        // For an unknown location the loop below never runs. The line is then skipped before
        // `location` is dereferenced.
        bool allNumbers = location != kLocations.end();
        for (qsizetype i = 1; i < kFields && allNumbers; ++i) {
            // toInt clears allNumbers on the first field that is not an integer, which ends the
            // loop; the numbers after it stay 0.
            numbers[static_cast<std::size_t>(i - 1)] = fields[i].toInt(&allNumbers);
        }
        const QRect screen(numbers[1], numbers[2], numbers[3], numbers[4]);
        // A thickness of zero or less, or a screen with no width or height, is skipped.
        if (!allNumbers || numbers[0] <= 0 || screen.isEmpty()) {
            continue;
        }
        panels.append({screen, location->second, numbers[0]});
    }
    return panels;
}

// Panels are matched to screens by exact geometry, so a panel whose screen rectangle differs from
// every screen's changes nothing. Each edge only ever moves inward, so the deepest panel on an
// edge sets its room.
void reservePanelRoom(QList<LayerScreen>& screens, const QList<PanelRoom>& panels)
{
    for (const PanelRoom& panel : panels) {
        for (LayerScreen& screen : screens) {
            if (screen.geometry != panel.screen) {
                continue;
            }
            const QRect& all = screen.geometry;
            QRect& free = screen.available;
            const int across = panel.edge == Qt::TopEdge || panel.edge == Qt::BottomEdge ? all.height() : all.width();
            // Thickness is capped at half the screen across. For example, a 900-pixel top panel on
            // a 1080-high screen reserves 540.
            const int thickness = std::min(panel.thickness, across / 2);
            switch (panel.edge) {
            case Qt::TopEdge:
                free.setTop(std::max(free.top(), all.top() + thickness));
                break;
            case Qt::BottomEdge:
                // QRect::bottom() is y + height - 1. On QRect(0, 0, 1920, 1080), a 44-pixel bottom
                // panel sets the bottom to 1079 - 44 = 1035, which leaves 1036 free rows.
                free.setBottom(std::min(free.bottom(), all.bottom() - thickness));
                break;
            case Qt::LeftEdge:
                free.setLeft(std::max(free.left(), all.left() + thickness));
                break;
            case Qt::RightEdge:
                free.setRight(std::min(free.right(), all.right() - thickness));
                break;
            }
        }
    }
}

PlasmaPanels::PlasmaPanels(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {}

void PlasmaPanels::refresh()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                       QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << kScript;
    // The watcher is parented to this object, so a reply still pending when the object is
    // destroyed goes with it.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        // deleteLater is used because the watcher is still inside its own finished signal.
        finished->deleteLater();
        const QDBusPendingReply<QString> reply = *finished;
        if (reply.isError()) {
            return; // no Plasma (yet): what was known stays
        }
        // The whole list is replaced, and the signal is sent even when nothing changed.
        m_panels = parsePlasmaPanels(reply.value());
        emit panelsChanged();
    });
}

} // namespace corvane
