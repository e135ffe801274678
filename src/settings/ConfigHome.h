// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace corvane {

// The folder for per-user settings, as the XDG base-directory spec gives it: $XDG_CONFIG_HOME when it is an
// absolute path (a relative one is ignored), else <home>/.config. The home is $HOME when it is an absolute
// path, else the one the password database gives the user. Absent when there is no home at all: the program
// must then not write under "/" or the current folder.
std::optional<QString> configHomeFrom(const QString& xdgConfigHome, const QString& home,
                                      const std::optional<QString>& passwordDatabaseHome);

// The same for this process: its environment and its user's entry in the password database.
std::optional<QString> configHome();

} // namespace corvane
