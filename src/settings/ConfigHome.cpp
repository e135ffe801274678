// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigHome.h"

#include <QDir>
#include <QFile>
#include <pwd.h>
#include <unistd.h>

namespace corvane {

namespace {

bool isAbsolute(const QString& path)
{
    // An unset variable reads as an empty string and fails this test, just as a relative path
    // does.
    return path.startsWith(u'/');
}

} // namespace

std::optional<QString> configHomeFrom(const QString& xdgConfigHome, const QString& home,
                                      const std::optional<QString>& passwordDatabaseHome)
{
    if (isAbsolute(xdgConfigHome)) {
        // cleanPath drops doubled and trailing slashes, so "/home/a//cfg/" gives "/home/a/cfg".
        return QDir::cleanPath(xdgConfigHome);
    }
    if (isAbsolute(home)) {
        return QDir::cleanPath(home + QStringLiteral("/.config"));
    }
    if (passwordDatabaseHome && isAbsolute(*passwordDatabaseHome)) {
        return QDir::cleanPath(*passwordDatabaseHome + QStringLiteral("/.config"));
    }
    return std::nullopt;
}

std::optional<QString> configHome()
{
    const QString xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString home = qEnvironmentVariable("HOME");
    std::optional<QString> passwordHome;
    // These are the same two tests configHomeFrom makes first, so the password database is read
    // only when its answer can be used.
    if (!isAbsolute(xdgConfigHome) && !isAbsolute(home)) {
        // Only asked when needed: the lookup may go to a directory service.
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
            // decodeName turns the 8-bit path into a QString with the local file name encoding.
            passwordHome = QFile::decodeName(entry->pw_dir);
        }
    }
    return configHomeFrom(xdgConfigHome, home, passwordHome);
}

} // namespace corvane
