// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ConfigHome.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ConfigHome, FollowsTheBaseDirectorySpecAndNeverARelativePath)
{
    struct Case
    {
        QString xdgConfigHome;
        QString home;
        std::optional<QString> passwordHome;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/home/p", "/cfg"},
        {"/cfg/", "/home/u", std::nullopt, "/cfg"},
        {"", "/home/u", "/home/p", "/home/u/.config"},
        // A relative XDG_CONFIG_HOME is ignored, as the spec says.
        {"relative/cfg", "/home/u", std::nullopt, "/home/u/.config"},
        // HOME unset or relative: the password database's home.
        {"", "", "/home/p", "/home/p/.config"},
        {"", "somewhere", "/home/p", "/home/p/.config"},
        // No home at all: nothing, never "/.config".
        {"", "", std::nullopt, std::nullopt},
        {"", "", QString(), std::nullopt},
        {"cfg", "", "relative", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(configHomeFrom(c.xdgConfigHome, c.home, c.passwordHome), c.expected)
            << c.xdgConfigHome.toStdString() << " | " << c.home.toStdString();
    }
}

} // namespace
} // namespace corvane
