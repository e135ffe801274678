// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelHost.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

QByteArray readSmall(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// comm holds at most 15 characters: "notification-area-applet" reads "notification-ar".
bool sameProgram(const QString& program, QLatin1StringView known)
{
    constexpr qsizetype kCommLength = 15;
    return program == known || (program.size() == kCommLength && known.startsWith(program));
}

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

PanelHost::PanelHost(QDBusConnection bus, QString root, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_root(std::move(root))
{}

void PanelHost::forget()
{
    // Bumping m_query makes every reply still on its way stale, so a late answer can't bring back
    // the host that was forgotten; the empty program and the meter take effect at once.
    settle(++m_query, QString(), PanelRendering::meter);
}

void PanelHost::identify()
{
    // Each lookup takes a fresh number that its callbacks carry; settle and the reply handlers
    // drop any number but the newest.
    const quint64 query = ++m_query;
    lookUpOwner(query, kWatcherService, [this, query](const QString& program) {
        // On gnome-shell the rendering depends on the extension's version, so settling waits for
        // askExtensionVersion, starting with the first id.
        if (program == u"gnome-shell") {
            askExtensionVersion(query, 0);
            return;
        }
        settle(query, program, renderingForHost(program));
    });
}

void PanelHost::identifyXApp(const QString& monitor)
{
    const quint64 query = ++m_query;
    // Known at once; the program's name follows.
    settle(query, m_program, PanelRendering::text);
    lookUpOwner(query, monitor,
                [this, query](const QString& program) { settle(query, program, PanelRendering::text); });
}

void PanelHost::lookUpOwner(quint64 query, const QString& service, std::function<void(const QString&)> settled)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    call << service;
    // The bus must not start an activatable service just to answer which process owns the name.
    call.setAutoStartService(false);
    // The watcher is a child of this object, and the handler's deleteLater frees it once its reply
    // has been handled.
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, query, settled = std::move(settled)](QDBusPendingCallWatcher* reply) {
                reply->deleteLater();
                if (query != m_query) {
                    return;
                }
                const QDBusMessage answer = reply->reply();
                // An error or an empty reply gives pid 0, which hostProgram turns into an empty
                // program; identify then settles on the meter, since renderingForHost("") falls
                // through to it.
                const qint64 pid = reply->isError() || answer.arguments().isEmpty()
                                       ? 0
                                       : static_cast<qint64>(answer.arguments().constFirst().toUInt());
                settled(hostProgram(m_root, pid));
            });
}

void PanelHost::askExtensionVersion(quint64 query, qsizetype extension)
{
    // The ids are tried in order, Debian's first; extension 2 means neither gave an enabled
    // version.
    if (extension >= appIndicatorExtensionIds.size()) {
        // No version from either id: GNOME's extension as Debian 12 ships it draws text.
        settle(query, QStringLiteral("gnome-shell"), renderingForHost(QStringLiteral("gnome-shell")));
        return;
    }
    // The shell itself answers, as org.gnome.Shell. (The name org.gnome.Shell.Extensions belongs to the
    // Extensions app: never start it for this.)
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("GetExtensionInfo"));
    // Only the id at this index is asked; the reply handler moves on to the next one if needed.
    call << appIndicatorExtensionIds.at(extension);
    call.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, query, extension](QDBusPendingCallWatcher* reply) {
                reply->deleteLater();
                if (query != m_query) {
                    return;
                }
                const QDBusMessage answer = reply->reply();
                std::optional<double> version;
                if (!reply->isError() && !answer.arguments().isEmpty()) {
                    const auto info = qdbus_cast<QVariantMap>(answer.arguments().constFirst().value<QDBusArgument>());
                    bool ok = false;
                    // A missing version fails to convert and leaves ok false; a missing state
                    // reads as 0, so that answer is skipped like a disabled extension.
                    const double number = info.value(QStringLiteral("version")).toDouble(&ok);
                    const int state = info.value(QStringLiteral("state")).toInt();
                    // An answer for an extension that isn't enabled (state 1) says nothing of the one running.
                    if (ok && std::isfinite(number) && state == 1) {
                        version = number;
                    }
                }
                if (!version) {
                    // The next id is asked under the same query, so a newer lookup still cuts this
                    // chain short at the check above.
                    askExtensionVersion(query, extension + 1);
                    return;
                }
                // For example, version 57 gives image and 56 gives text, since the bar is
                // firstExtensionDrawingWideIcons and the comparison is >=.
                settle(query, QStringLiteral("gnome-shell"), renderingForHost(QStringLiteral("gnome-shell"), version));
            });
}

void PanelHost::settle(quint64 query, const QString& program, PanelRendering rendering)
{
    // An answer to a superseded query changes nothing.
    if (query != m_query) {
        return;
    }
    m_program = program;
    // m_program is stored even when the rendering stays the same, so iconSize can change without
    // renderingChanged being emitted.
    if (rendering != m_rendering) {
        m_rendering = rendering;
        emit renderingChanged();
    }
}

std::optional<int> PanelHost::iconSize() const
{
    // The size each panel draws tray icons at by default, as measured: GNOME's top bar 16 px (the extension's
    // default), xfce4-panel's tray and Plasma's system tray 22 px. Elsewhere it isn't known.
    if (m_program == u"gnome-shell") {
        return 16;
    }
    if (m_program == u"xfce4-panel" || m_program == u"kded5" || m_program == u"kded6" || m_program == u"plasmashell") {
        return 22;
    }
    return std::nullopt;
}

QString hostProgram(const QString& root, qint64 pid)
{
    if (pid <= 0) {
        return {};
    }
    // For example, root "" and pid 1234 give "/proc/1234".
    const QString dir = root + QStringLiteral("/proc/") + QString::number(pid);
    struct stat info
    {};
    // Another user's process (or one hidden from us) is a host we can't vouch for.
    if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || info.st_uid != ::getuid()) {
        return {};
    }
    const QByteArray cmdline = readSmall(dir + QStringLiteral("/cmdline"));
    // Arguments are separated by NUL bytes; an empty or unreadable cmdline splits into one empty
    // element, which sends the lookup to comm.
    const QList<QByteArray> argv = cmdline.split('\0');
    if (!argv.isEmpty() && !argv.first().isEmpty()) {
        // Only the base name is kept: "/usr/bin/waybar" gives "waybar".
        const QString program = QFileInfo(QString::fromLocal8Bit(argv.first())).fileName();
        // xfce4-panel runs its tray in a plugin wrapper: "wrapper-2.0 …/xfce4/panel/plugins/libsystray.so …".
        if (program.startsWith(u"wrapper-") && argv.size() > 1 && argv.at(1).contains("/xfce4/panel/")) {
            // A wrapper whose second argument lacks that path is returned under its own name.
            return QStringLiteral("xfce4-panel");
        }
        return program;
    }
    // comm ends in a newline, which trimmed removes; a process hidden from reading yields an empty
    // name.
    return QString::fromLocal8Bit(readSmall(dir + QStringLiteral("/comm"))).trimmed();
}

bool drawsIconsOnlyFromNames(const QString& program)
{
    // These are matched through sameProgram, so a comm of "notification-ar" counts as the first
    // name.
    constexpr std::array names{"notification-area-applet", "ayatana-indicator-application-service",
                               "indicator-application-service"};
    return std::ranges::any_of(names,
                               [&program](const char* name) { return sameProgram(program, QLatin1StringView(name)); });
}

std::optional<int> largestUsefulIconSize(const QString& program)
{
    if (sameProgram(program, QLatin1StringView("gnome-shell"))) {
        return 32;
    }
    return std::nullopt;
}

bool readsToolTips(const QString& program)
{
    // Every other program, the empty name of an unknown host included, is taken to read tooltips.
    return !sameProgram(program, QLatin1StringView("gnome-shell"));
}

bool reportsPointsInsideItem(const QString& program)
{
    return sameProgram(program, QLatin1StringView("waybar"));
}

bool drawsInUnknownColours(const QString& program)
{
    return sameProgram(program, QLatin1StringView("waybar"));
}

PanelRendering renderingForHost(const QString& program, std::optional<double> extensionVersion)
{
    if (sameProgram(program, QLatin1StringView("gnome-shell"))) {
        // A version of 57 or more gives image; a missing version, as when neither id answered,
        // gives text.
        return extensionVersion && *extensionVersion >= firstExtensionDrawingWideIcons ? PanelRendering::image
                                                                                       : PanelRendering::text;
    }
    // Hosts that draw XAyatanaLabel beside the icon: MATE's notification area (in the panel or as an applet
    // process) and the Ayatana / Ubuntu indicator services behind the indicator applets.
    for (const auto* name : {"mate-panel", "notification-area-applet", "ayatana-indicator-application-service",
                             "indicator-application-service"}) {
        if (sameProgram(program, QLatin1StringView(name))) {
            return PanelRendering::text;
        }
    }
    if (sameProgram(program, QLatin1StringView("waybar"))) {
        return PanelRendering::image;
    }
    // An unknown host, including the empty name, ends here.
    return PanelRendering::meter;
}

} // namespace corvane
