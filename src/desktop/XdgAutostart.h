// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/LoginItemService.h"

#include <QString>

namespace corvane {

// Launch at login as an XDG autostart entry: `<config home>/autostart/corvane.desktop`, which every desktop
// that follows the freedesktop autostart spec starts at login.
class XdgAutostart final : public LoginItemService
{
public:
    // `configHome`: $XDG_CONFIG_HOME (~/.config when unset). `executable`: the absolute path of the program to
    // start; empty when it can't be determined.
    XdgAutostart(QString configHome, QString executable);

    // For the running program: its own path, and the entry under `configHome` (empty when there is none).
    static XdgAutostart forThisProgram(const QString& configHome);

    [[nodiscard]] LoginItemStatus status() const override;
    bool registerItem() override;
    bool unregisterItem() override;

    [[nodiscard]] QString entryPath() const;

    // What an autostart entry at `path` says, read only: enabled when it is there and neither hidden nor
    // disabled, else not registered.
    static LoginItemStatus entryStatus(const QString& path);

    // One argument of an Exec line, quoted by the Desktop Entry rules ("%" doubled; reserved characters
    // inside double quotes, with ", `, $ and \ escaped) and then escaped as a key-file string value.
    static QString execArgument(const QString& argument);

private:
    QString m_configHome;
    QString m_executable;
};

} // namespace corvane
