// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/XdgAutostart.h"

#include "support/TempTree.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace corvane {
namespace {

namespace fs = std::filesystem;

struct Autostart
{
    test::TempTree tree;
    QString home = QString::fromStdString(tree.root().string());
    fs::path entry = tree.root() / "autostart" / "corvane.desktop";

    XdgAutostart service(const QString& executable = QStringLiteral("/usr/bin/corvane")) const
    {
        return {home, executable};
    }
};

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a Python program using GLib prints, given the entry's path and `arguments` (plain words), split at
// \x1e: each piece as printed, newlines included.
std::vector<std::string> glibOutput(const std::string& program, const fs::path& entry,
                                    const std::string& arguments = {})
{
    const std::string command = "/usr/bin/python3 -c '"
                                "import sys\n"
                                "from gi.repository import GLib\n"
                                "k = GLib.KeyFile()\n"
                                "k.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)\n" +
                                program + "' '" + entry.string() + "' " + arguments;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return {};
    }
    std::string output;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    ::pclose(pipe);
    std::vector<std::string> argv;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\x1e', start)) != std::string::npos; start = end + 1) {
        argv.push_back(output.substr(start, end - start));
    }
    argv.push_back(output.substr(start));
    return argv;
}

// GLib's own reading of an entry's Exec line, as desktops start it: the key file's string, field codes
// expanded (%% is %), then split by the shell rules. One piece per argument.
std::vector<std::string> execAsGlibReadsIt(const fs::path& entry)
{
    return glibOutput("exec_ = k.get_string(\"Desktop Entry\", \"Exec\").replace(\"%%\", \"%\")\n"
                      "ok, argv = GLib.shell_parse_argv(exec_)\n"
                      "sys.stdout.write(\"\\x1e\".join(argv))\n",
                      entry);
}

// The values of the entry's `keys` as GLib's key-file reader gives them (the string escapes undone).
std::vector<std::string> stringsAsGlibReadsThem(const fs::path& entry, const std::string& keys)
{
    return glibOutput("values = [k.get_string(\"Desktop Entry\", key) for key in sys.argv[2:]]\n"
                      "sys.stdout.write(\"\\x1e\".join(values))\n",
                      entry, keys);
}

// Program paths with each character that the Exec quoting or the string escapes must get right.
const char* const kAwkwardPaths[] = {
    "/usr/bin/corvane",
    "/opt/My Apps/corvane",
    "/home/a\"b/corvane",
    "/home/o'neil/corvane",
    "/tmp/$HOME/corvane",
    "/tmp/100%/corvane",
    "/tmp/%f %u/corvane",
    "/tmp/back\\slash/corvane",
    "/tmp/tab\there/corvane",
    "/tmp/new\nline/corvane",
    "/tmp/`tick`/corvane",
    "/tmp/semi;colon&amp|pipe>/corvane",
    "/tmp/~tilde/#hash/(paren)*?/corvane",
    "/tmp/\xc3\xbc\xc3\xb1\xc3\xad \xe6\xbc\xa2\xe5\xad\x97/corvane",
    "/tmp/ends with a space/corvane ",
    "/tmp/return\r/corvane",
};

TEST(XdgAutostart, ExecStartsTheProgramWhateverItsPath)
{
    // Each path, written into the entry, must come back as the one argument GLib gives the program.
    for (const char* path : kAwkwardPaths) {
        Autostart a;
        XdgAutostart service = a.service(QString::fromUtf8(path));
        ASSERT_TRUE(service.registerItem()) << path;
        EXPECT_EQ(execAsGlibReadsIt(a.entry), std::vector<std::string>{path}) << contents(a.entry);
    }
}

TEST(XdgAutostart, OnOffAndWhatTheStatusReads)
{
    Autostart a;
    XdgAutostart service = a.service();
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    // The autostart folder is missing at first: it is made.
    ASSERT_TRUE(service.registerItem());
    EXPECT_EQ(service.status(), LoginItemStatus::enabled);
    const std::string written = contents(a.entry);
    for (const char* line :
         {"[Desktop Entry]\n", "Type=Application\n", "Exec=/usr/bin/corvane\n", "TryExec=/usr/bin/corvane\n",
          "Icon=org.corvane.Corvane\n", "Hidden=false\n", "X-GNOME-Autostart-enabled=true\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line;
    }
    ASSERT_TRUE(service.unregisterItem());
    EXPECT_FALSE(fs::exists(a.entry));
    EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
    EXPECT_TRUE(service.unregisterItem()) << "nothing to remove is no failure";
    // No path to the program: nothing can start it.
    EXPECT_EQ(a.service(QString()).status(), LoginItemStatus::notFound);
    XdgAutostart lost = a.service(QString());
    EXPECT_FALSE(lost.registerItem());
    EXPECT_FALSE(fs::exists(a.entry));
}

TEST(XdgAutostart, TheEntryNamesItsProgramItsIconAndWhatItDoes)
{
    // TryExec, a plain path (no Exec quoting), lets the session skip the entry once the program is gone; the
    // icon and the comment are what a session's list of startup programs shows: the app's own, as in its
    // .desktop file.
    const fs::path desktopFile = fs::path(CORVANE_FIXTURES) / ".." / ".." / "data" / "org.corvane.Corvane.desktop";
    const std::vector<std::string> app = stringsAsGlibReadsThem(desktopFile, "Icon Comment");
    ASSERT_EQ(app.size(), 2U);
    for (const char* path : kAwkwardPaths) {
        Autostart a;
        ASSERT_TRUE(a.service(QString::fromUtf8(path)).registerItem()) << path;
        EXPECT_EQ(stringsAsGlibReadsThem(a.entry, "TryExec Icon Comment"),
                  (std::vector<std::string>{path, app[0], app[1]}))
            << contents(a.entry);
    }
}

TEST(XdgAutostart, TheUsersOwnEntryIsReadNotRewritten)
{
    const struct
    {
        const char* text;
        LoginItemStatus expected;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=corvane --x\nComment[de]=Mein Eintrag\n", LoginItemStatus::enabled},
        {"[Desktop Entry]\nExec=corvane\nHidden=true\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=corvane\nX-GNOME-Autostart-enabled=false\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=corvane\nHidden = true\n", LoginItemStatus::notRegistered},
        {"[Other Group]\nHidden=true\n[Desktop Entry]\nExec=corvane\n", LoginItemStatus::enabled},
    };
    for (const auto& c : cases) {
        Autostart a;
        a.tree.write("autostart/corvane.desktop", c.text);
        EXPECT_EQ(a.service().status(), c.expected) << c.text;
        EXPECT_EQ(contents(a.entry), c.text) << "a status read changes nothing";
    }
}

TEST(XdgAutostart, FoldersLinksAndReadOnlyPlaces)
{
    // The entry's name is a folder: neither on nor off succeeds, and the folder stays.
    {
        Autostart a;
        fs::create_directories(a.entry);
        XdgAutostart service = a.service();
        EXPECT_FALSE(service.registerItem());
        EXPECT_FALSE(service.unregisterItem());
        EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
        EXPECT_TRUE(fs::is_directory(a.entry));
    }
    // A link to someone else's file: off removes the link only; on replaces the link with our file.
    {
        Autostart a;
        a.tree.write("elsewhere/theirs.desktop", "[Desktop Entry]\nExec=theirs\n");
        const fs::path theirs = a.tree.root() / "elsewhere" / "theirs.desktop";
        fs::create_directories(a.entry.parent_path());
        fs::create_symlink(theirs, a.entry);
        XdgAutostart service = a.service();
        ASSERT_TRUE(service.unregisterItem());
        EXPECT_FALSE(fs::exists(fs::symlink_status(a.entry)));
        EXPECT_EQ(contents(theirs), "[Desktop Entry]\nExec=theirs\n");
        fs::create_symlink(theirs, a.entry);
        ASSERT_TRUE(service.registerItem());
        EXPECT_FALSE(fs::is_symlink(a.entry));
        EXPECT_EQ(contents(theirs), "[Desktop Entry]\nExec=theirs\n");
        EXPECT_EQ(service.status(), LoginItemStatus::enabled);
    }
    // The autostart folder can't be made (a file holds its name): on fails, the status stays off.
    {
        Autostart a;
        a.tree.write("autostart", "not a folder");
        XdgAutostart service = a.service();
        EXPECT_FALSE(service.registerItem());
        EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
        EXPECT_EQ(contents(a.tree.root() / "autostart"), "not a folder");
    }
    // A folder that can't be written: on fails and the status stays off. (Root writes anywhere: skipped then.)
    if (::geteuid() != 0) {
        Autostart a;
        fs::create_directories(a.entry.parent_path());
        fs::permissions(a.entry.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
        XdgAutostart service = a.service();
        EXPECT_FALSE(service.registerItem());
        EXPECT_EQ(service.status(), LoginItemStatus::notRegistered);
        fs::permissions(a.entry.parent_path(), fs::perms::owner_all);
    }
}

} // namespace
} // namespace corvane
