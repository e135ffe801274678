// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/LabelFiles.h"

#include "panel/RuntimeFolder.h"
#include "support/ManualTimer.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(none)");
}

ino_t inodeOf(const fs::path& path)
{
    struct stat info
    {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Whether a process other than the holder could take the lock now (flock locks belong to open files: another
// open of the same file stands for another process).
bool lockFree(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(RuntimeFolder, ReplaceSwapsWholeFilesThroughTheDescriptor)
{
    test::TempTree tree;
    const RuntimeFolder folder(QString::fromStdString(tree.root().string()));
    ASSERT_TRUE(folder.usable());
    const fs::path dir = tree.root() / "corvane";

    ASSERT_TRUE(folder.replace("label.txt", "first\n"));
    EXPECT_EQ(contentOf(dir / "label.txt"), "first\n");
    // A new file each time, renamed into place: a reader holding the old one reads it whole.
    const int reader = ::open((dir / "label.txt").c_str(), O_RDONLY | O_CLOEXEC);
    const ino_t before = inodeOf(dir / "label.txt");
    ASSERT_TRUE(folder.replace("label.txt", "second, longer\n"));
    EXPECT_NE(inodeOf(dir / "label.txt"), before);
    EXPECT_EQ(contentOf(dir / "label.txt"), "second, longer\n");
    std::array<char, 32> old{};
    EXPECT_EQ(::read(reader, old.data(), old.size()), 6);
    EXPECT_EQ(std::string(old.data()), "first\n");
    ::close(reader);
    EXPECT_EQ((fs::status(dir / "label.txt").permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);

    // A symlink planted in the file's place is replaced, never written through; one at the temporary name is
    // removed, not followed.
    tree.write("outside", "untouched");
    fs::remove(dir / "label.txt");
    fs::create_symlink(tree.root() / "outside", dir / "label.txt");
    fs::create_symlink(tree.root() / "outside", dir / (".label.json." + std::to_string(::getpid()) + "~"));
    ASSERT_TRUE(folder.replace("label.txt", "third\n"));
    ASSERT_TRUE(folder.replace("label.json", "{}\n"));
    EXPECT_EQ(contentOf(tree.root() / "outside"), "untouched");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "label.txt")));
    EXPECT_EQ(contentOf(dir / "label.json"), "{}\n");

    // The folder's name moved elsewhere and a stranger's folder in its place: writes still reach ours.
    fs::rename(dir, tree.root() / "moved");
    fs::create_directory(dir);
    ASSERT_TRUE(folder.replace("label.txt", "fourth\n"));
    EXPECT_EQ(contentOf(tree.root() / "moved" / "label.txt"), "fourth\n");
    EXPECT_FALSE(fs::exists(dir / "label.txt"));

    // No temporary file is left behind, and names that aren't plain file names are refused.
    for (const auto& entry : fs::directory_iterator(tree.root() / "moved")) {
        EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
    }
    EXPECT_FALSE(folder.replace("../escape", "x"));
    EXPECT_FALSE(folder.replace("", "x"));
    EXPECT_FALSE(RuntimeFolder(QString()).replace("label.txt", "x"));
}

TEST(RuntimeFolder, LockIsExclusiveAndRefusesSymlinks)
{
    test::TempTree tree;
    const RuntimeFolder folder(QString::fromStdString(tree.root().string()));
    const fs::path dir = tree.root() / "corvane";
    const int held = folder.lock("label.lock");
    ASSERT_GE(held, 0);
    EXPECT_FALSE(lockFree(dir / "label.lock"));
    EXPECT_LT(folder.lock("label.lock"), 0) << "a second holder is refused";
    ::close(held);
    EXPECT_TRUE(lockFree(dir / "label.lock")) << "the lock goes with its holder";

    fs::create_symlink(tree.root() / "elsewhere", dir / "other.lock");
    EXPECT_LT(folder.lock("other.lock"), 0);
    EXPECT_FALSE(fs::exists(tree.root() / "elsewhere"));
}

// A reader's open of a file in the folder, as a command plugin makes it: seen by the watch, not acted on yet.
void openIn(const fs::path& dir, const char* name)
{
    const int fd = ::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
    }
}

struct Spell
{
    test::ManualClock clock;
    test::ManualTimer* timer = nullptr;

    std::unique_ptr<SingleShotTimer> make()
    {
        auto made = std::make_unique<test::ManualTimer>(clock);
        timer = made.get();
        return made;
    }
};

TEST(LabelFiles, WrittenOnChangeOnlyAndGoneAtTheEnd)
{
    test::TempTree tree;
    const fs::path dir = tree.root() / "corvane";
    Spell spell;
    {
        LabelFiles files(QString::fromStdString(tree.root().string()), spell.make());
        ASSERT_TRUE(files.usable());
        EXPECT_FALSE(lockFree(dir / labelfile::lock)) << "held while the files are ours";
        openIn(dir, labelfile::lock);
        files.takeEvents();
        ASSERT_TRUE(files.wanted());

        ASSERT_TRUE(files.write(labelfile::text, "CPU 5%\n"));
        ASSERT_TRUE(files.write(labelfile::json, "{}\n"));
        const ino_t written = inodeOf(dir / labelfile::text);
        ASSERT_TRUE(files.write(labelfile::text, "CPU 5%\n"));
        EXPECT_EQ(inodeOf(dir / labelfile::text), written) << "the same content is not written again";
        ASSERT_TRUE(files.write(labelfile::text, "CPU 6%\n"));
        EXPECT_EQ(contentOf(dir / labelfile::text), "CPU 6%\n");

        // Another instance in the same folder (not possible beside the one-instance check, but a shared
        // runtime folder may hold one) writes nothing.
        LabelFiles second(QString::fromStdString(tree.root().string()), spell.make());
        EXPECT_FALSE(second.usable());
        EXPECT_FALSE(second.write(labelfile::text, "other\n"));
        EXPECT_EQ(contentOf(dir / labelfile::text), "CPU 6%\n");
    }
    EXPECT_FALSE(fs::exists(dir / labelfile::text));
    EXPECT_FALSE(fs::exists(dir / labelfile::json));
    EXPECT_FALSE(fs::exists(dir / labelfile::lock));
    EXPECT_TRUE(fs::exists(dir)) << "the folder itself stays: others keep files there";

    // Without a usable folder: nothing, and no failure beyond that.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    LabelFiles refused(QString::fromStdString(tree.root().string()), spell.make());
    EXPECT_FALSE(refused.usable());
    EXPECT_FALSE(refused.wanted());
    EXPECT_FALSE(refused.write(labelfile::text, "x\n"));
}

TEST(LabelFiles, KeptOnlyWhileSomeoneReadsThem)
{
    test::TempTree tree;
    const fs::path dir = tree.root() / "corvane";
    Spell spell;
    LabelFiles files(QString::fromStdString(tree.root().string()), spell.make());
    int asked = 0;
    files.setOnWanted([&] { ++asked; });
    ASSERT_TRUE(files.usable());

    // No reader yet: nothing is written, and the folder holds the lock alone.
    EXPECT_FALSE(files.wanted());
    EXPECT_FALSE(files.write(labelfile::text, "CPU 5%\n"));
    EXPECT_FALSE(fs::exists(dir / labelfile::text));

    // Opens of names that are no reader's: our own temporary files, the panel's icon files, the folder itself.
    tree.write("corvane/label-1.png", "");
    openIn(dir, "label-1.png");
    tree.write("corvane/.label.txt.1~", "");
    openIn(dir, ".label.txt.1~");
    openIn(dir, ".");
    openIn(dir, "label.txt.missing");
    files.takeEvents();
    EXPECT_FALSE(files.wanted());
    EXPECT_EQ(asked, 0);

    // --print opens the lock first: the files are asked for at once, and written from then on.
    openIn(dir, labelfile::lock);
    files.takeEvents();
    EXPECT_TRUE(files.wanted());
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(files.write(labelfile::text, "CPU 5%\n"));
    ASSERT_TRUE(files.write(labelfile::genmon, "<txt>CPU 5%</txt>\n"));

    // Each read of a file renews the spell: 59 s, a read, 59 s more, the files are still kept.
    spell.timer->advanceBy(std::chrono::seconds(59));
    openIn(dir, labelfile::genmon);
    files.takeEvents();
    spell.timer->advanceBy(std::chrono::seconds(59));
    EXPECT_TRUE(files.wanted());
    EXPECT_EQ(contentOf(dir / labelfile::genmon), "<txt>CPU 5%</txt>\n");
    EXPECT_EQ(asked, 1) << "asked for only when they were not kept";

    // A minute without a reader: the files go (the lock stays), and changes are no longer written.
    spell.timer->advanceBy(std::chrono::seconds(1));
    EXPECT_FALSE(files.wanted());
    EXPECT_FALSE(fs::exists(dir / labelfile::text));
    EXPECT_FALSE(fs::exists(dir / labelfile::genmon));
    EXPECT_TRUE(fs::exists(dir / labelfile::lock));
    EXPECT_FALSE(lockFree(dir / labelfile::lock));
    EXPECT_FALSE(files.write(labelfile::text, "CPU 7%\n"));
    EXPECT_FALSE(fs::exists(dir / labelfile::text));

    // The next reader asks again; the same content as before the spell ended is written again, as the file is gone.
    openIn(dir, labelfile::lock);
    files.takeEvents();
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(files.write(labelfile::text, "CPU 5%\n"));
    EXPECT_EQ(contentOf(dir / labelfile::text), "CPU 5%\n");

    // Withdrawn (a write that failed halfway): none is left to read.
    files.withdraw();
    EXPECT_FALSE(fs::exists(dir / labelfile::text));
    EXPECT_TRUE(files.wanted());
}

TEST(LabelFiles, TheEventLoopDeliversTheReadersOpen)
{
    test::TempTree tree;
    const fs::path dir = tree.root() / "corvane";
    Spell spell;
    LabelFiles files(QString::fromStdString(tree.root().string()), spell.make());
    bool asked = false;
    files.setOnWanted([&] { asked = true; });
    openIn(dir, labelfile::lock);
    // Events come when the loop runs, woken at least every 10 ms; bounded, so that a lost one fails rather than
    // hangs.
    QTimer tick;
    tick.start(10);
    const QDeadlineTimer limit(10'000);
    while (!asked && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_TRUE(asked);
}

} // namespace
} // namespace corvane
