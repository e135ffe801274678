// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/PanelHost.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <string_view>

namespace corvane {
namespace {

TEST(PanelHost, RenderingForEachHostProgram)
{
    // Truncated 15-character comm names must map like the full names. Near misses (a longer name,
    // a trailing dash) and the empty name fall through to meter.
    const struct
    {
        const char* program;
        // Only gnome-shell's rendering depends on this. Below firstExtensionDrawingWideIcons it is
        // text; from it on it is image.
        std::optional<double> extension;
        PanelRendering expected;
    } cases[] = {
        {"gnome-shell", std::nullopt, PanelRendering::text},
        {"gnome-shell", 46, PanelRendering::text},
        {"gnome-shell", firstExtensionDrawingWideIcons - 1, PanelRendering::text},
        {"gnome-shell", firstExtensionDrawingWideIcons, PanelRendering::image},
        {"mate-panel", std::nullopt, PanelRendering::text},
        {"notification-area-applet", std::nullopt, PanelRendering::text},
        {"notification-ar", std::nullopt, PanelRendering::text}, // comm, cut at 15 characters
        {"ayatana-indicator-application-service", std::nullopt, PanelRendering::text},
        {"ayatana-indicat", std::nullopt, PanelRendering::text},
        {"waybar", std::nullopt, PanelRendering::image},
        {"xfce4-panel", std::nullopt, PanelRendering::meter},
        {"kded5", std::nullopt, PanelRendering::meter},
        {"plasmashell", std::nullopt, PanelRendering::meter},
        {"lxqt-panel", std::nullopt, PanelRendering::meter},
        {"", std::nullopt, PanelRendering::meter},
        {"gnome-shell-extension-prefs", std::nullopt, PanelRendering::meter},
        {"waybar-", std::nullopt, PanelRendering::meter},
    };
    for (const auto& c : cases) {
        // The same table checks four host queries; the three after this line compare against a
        // single program.
        EXPECT_EQ(renderingForHost(QString::fromLatin1(c.program), c.extension), c.expected) << c.program;
        // Of these, waybar alone gives offsets inside the item for a click.
        EXPECT_EQ(reportsPointsInsideItem(QString::fromLatin1(c.program)), std::string_view(c.program) == "waybar")
            << c.program;
        // Of these, gnome-shell alone never reads a tooltip back (the extension shows none).
        EXPECT_EQ(readsToolTips(QString::fromLatin1(c.program)), std::string_view(c.program) != "gnome-shell")
            << c.program;
        // And alone gets fewer meter sizes: up to twice its 16 px.
        EXPECT_EQ(largestUsefulIconSize(QString::fromLatin1(c.program)),
                  std::string_view(c.program) == "gnome-shell" ? std::optional(32) : std::nullopt)
            << c.program;
    }
}

TEST(PanelHost, ProgramOfAProcess)
{
    test::TempTree root;
    const QString rootPath = QString::fromStdString(root.root().string());
    // The explicit length keeps the embedded NULs that separate the arguments, which a plain
    // C-string constructor would cut at the first one.
    root.write("proc/10/cmdline", std::string("/usr/libexec/mate-panel/notification-area-applet\0arg\0", 54));
    root.write("proc/10/comm", "notification-ar\n");
    // An empty cmdline makes comm the answer.
    root.write("proc/11/cmdline", ""); // a kernel thread, or argv wiped: comm it is
    root.write("proc/11/comm", "mate-panel\n");
    root.write("proc/12/comm", "xfce4-panel\n");
    // "\0001" is a NUL then '1', since an octal escape takes up to three digits. The sizeof - 1
    // drops the literal's own terminator.
    const char wrapper[] = "/usr/lib/x86_64-linux-gnu/xfce4/panel/wrapper-2.0\0"
                           "/usr/lib/x86_64-linux-gnu/xfce4/panel/plugins/libsystray.so\0001\0systray\0";
    root.write("proc/14/cmdline", std::string(wrapper, sizeof(wrapper) - 1));
    root.write("proc/14/comm", "panel-1-systray\n");
    EXPECT_EQ(hostProgram(rootPath, 10), "notification-area-applet");
    EXPECT_EQ(hostProgram(rootPath, 11), "mate-panel");
    EXPECT_EQ(hostProgram(rootPath, 12), "xfce4-panel");
    // The comm is panel-1-systray, which maps to nothing, yet the wrapper process resolves to
    // xfce4-panel.
    EXPECT_EQ(hostProgram(rootPath, 14), "xfce4-panel") << "the tray in xfce's plugin wrapper";
    // pid 13 has no files under the fake proc root, so the result is an empty string rather than a
    // failure.
    EXPECT_EQ(hostProgram(rootPath, 13), QString()) << "gone";
    EXPECT_EQ(hostProgram(rootPath, 0), QString()) << "no pid from the bus";
    // Non-positive pids give an empty string.
    EXPECT_EQ(hostProgram(rootPath, -1), QString());
}

} // namespace
} // namespace corvane
