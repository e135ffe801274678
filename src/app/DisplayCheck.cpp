// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayCheck.h"

#include "desktop/X11Connection.h"

#include <QDir>
#include <memory>
#include <sys/stat.h>
#include <xcb/xcb.h>

namespace corvane {

namespace {

// The value after the last `-name VALUE` or `--name VALUE`, read as Qt and its X11 plugin read their own options.
std::optional<QString> qtArgument(const QStringList& arguments, const QString& name)
{
    std::optional<QString> value;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1Char('-') + name || arguments[i] == QLatin1String("--") + name) {
            value = arguments[++i];
        }
    }
    return value;
}

std::optional<QString> missingX11(const QStringList& arguments, const QProcessEnvironment& environment,
                                  const DisplayProbes& probes)
{
    const QString display =
        qtArgument(arguments, QStringLiteral("display")).value_or(environment.value(QStringLiteral("DISPLAY")));
    if (display.isEmpty()) {
        return QStringLiteral("DISPLAY is not set");
    }
    if (!probes.x11Opens(display)) {
        return QStringLiteral("the X display %1 can't be opened").arg(display);
    }
    return std::nullopt;
}

// Where libwayland-client looks: WAYLAND_SOCKET (a descriptor handed over), else WAYLAND_DISPLAY (wayland-0 when
// unset), a path of its own or a name in XDG_RUNTIME_DIR.
std::optional<QString> missingWayland(const QProcessEnvironment& environment, const DisplayProbes& probes)
{
    if (!environment.value(QStringLiteral("WAYLAND_SOCKET")).isEmpty()) {
        return std::nullopt;
    }
    QString name = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (name.isEmpty()) {
        name = QStringLiteral("wayland-0");
    }
    QString path = name;
    if (!QDir::isAbsolutePath(name)) {
        const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtime.isEmpty()) {
            return QStringLiteral("XDG_RUNTIME_DIR, where the Wayland display %1 would be, is not set").arg(name);
        }
        path = runtime + QLatin1Char('/') + name;
    }
    if (!probes.isSocket(path)) {
        return QStringLiteral("no Wayland display at %1").arg(path);
    }
    return std::nullopt;
}

} // namespace

DisplayProbes systemDisplayProbes()
{
    // The connection stays open while the probes live: an X server whose last client leaves resets itself, and a
    // connection made while it does (Qt's own, a moment later) fails.
    const auto held =
        std::make_shared<std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>>(nullptr, xcb_disconnect);
    return {
        .x11Opens =
            [held](const QString& display) {
                held->reset(xcb_connect(display.toLocal8Bit().constData(), nullptr));
                return xcb_connection_has_error(held->get()) == 0;
            },
        .isSocket =
            [](const QString& path) {
                struct stat info
                {};
                return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
            },
    };
}

std::optional<QString> missingDisplay(const QStringList& arguments, const QProcessEnvironment& environment,
                                      const DisplayProbes& probes)
{
    std::optional<QString> chosen = qtArgument(arguments, QStringLiteral("platform"));
    QString source = QStringLiteral("-platform");
    if (!chosen) {
        source = QStringLiteral("QT_QPA_PLATFORM");
        if (const QString variable = environment.value(source); !variable.isEmpty()) {
            chosen = variable;
        }
    }

    if (!chosen) {
        // Qt's own order: X11 (always tried last, as the built-in default), Wayland when the session says so.
        const std::optional<QString> x11 = missingX11(arguments, environment, probes);
        if (!x11) {
            return std::nullopt;
        }
        if (!waylandSession(environment)) {
            if (environment.value(QStringLiteral("DISPLAY")).isEmpty() &&
                !qtArgument(arguments, QStringLiteral("display"))) {
                return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
            }
            return *x11;
        }
        const std::optional<QString> wayland = missingWayland(environment, probes);
        if (!wayland) {
            return std::nullopt;
        }
        return *x11 + QStringLiteral(", and ") + *wayland;
    }

    // A list ("wayland;xcb") is tried in order; "xcb:arguments" passes arguments to the plugin.
    QStringList reasons;
    for (const QString& entry : chosen->split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString platform = entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        std::optional<QString> missing;
        if (platform == QLatin1String("xcb")) {
            missing = missingX11(arguments, environment, probes);
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            missing = missingWayland(environment, probes);
        } else {
            return std::nullopt; // offscreen, vnc, eglfs...: no display server to reach
        }
        if (!missing) {
            return std::nullopt;
        }
        reasons << *missing;
    }
    if (reasons.isEmpty()) {
        return std::nullopt; // nothing named: Qt falls back to its default, as it sees fit
    }
    return QStringLiteral("%1 is %2, and %3").arg(source, *chosen, reasons.join(QStringLiteral(", and ")));
}

bool prefersXWayland(const QStringList& arguments, const QProcessEnvironment& environment)
{
    if (qtArgument(arguments, QStringLiteral("platform")) ||
        !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()) {
        return false;
    }
    if (!waylandSession(environment) || environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        return false;
    }
    // A colon-separated list, most specific first: "GNOME", "ubuntu:GNOME", "GNOME-Classic:GNOME".
    const QStringList desktops =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}

} // namespace corvane
