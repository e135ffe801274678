#include "PanelHost.h"

#include <QFile>
#include <QFileInfo>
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

} // namespace

QString hostProgram(const QString& root, qint64 pid)
{
    if (pid <= 0) {
        return {};
    }
    const QString dir = root + QStringLiteral("/proc/") + QString::number(pid);
    struct stat info
    {};
    // Another user's process (or one hidden from us) is a host we can't vouch for.
    if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || info.st_uid != ::getuid()) {
        return {};
    }
    const QByteArray cmdline = readSmall(dir + QStringLiteral("/cmdline"));
    const QList<QByteArray> argv = cmdline.split('\0');
    if (!argv.isEmpty() && !argv.first().isEmpty()) {
        const QString program = QFileInfo(QString::fromLocal8Bit(argv.first())).fileName();
        // xfce4-panel runs its tray in a plugin wrapper: "wrapper-2.0 …/xfce4/panel/plugins/libsystray.so …".
        if (program.startsWith(u"wrapper-") && argv.size() > 1 && argv.at(1).contains("/xfce4/panel/")) {
            return QStringLiteral("xfce4-panel");
        }
        return program;
    }
    return QString::fromLocal8Bit(readSmall(dir + QStringLiteral("/comm"))).trimmed();
}

bool drawsIconsOnlyFromNames(const QString& program)
{
    for (const auto* name :
         {"notification-area-applet", "ayatana-indicator-application-service", "indicator-application-service"}) {
        if (sameProgram(program, QLatin1StringView(name))) {
            return true;
        }
    }
    return false;
}

PanelRendering renderingForHost(const QString& program, std::optional<double> extensionVersion)
{
    if (sameProgram(program, QLatin1StringView("gnome-shell"))) {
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
    return PanelRendering::meter;
}

} // namespace corvane
