// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsStore.h"

#include "settings/BoundSetting.h"
#include "settings/Preferences.h"
#include "settings/SettingsFile.h"
#include "support/Eventually.h"
#include "support/StderrCapture.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace corvane {
namespace {

using test::StderrCapture;
using test::TempTree;

QByteArray readBytes(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the file as editors do: write a new file beside it, then rename it over the old one.
void replaceAtomically(const std::filesystem::path& path, const std::string& text)
{
    const auto temporary = path.string() + ".new";
    std::ofstream(temporary, std::ios::trunc) << text;
    std::filesystem::rename(temporary, path);
}

struct StoreInTree
{
    TempTree tree;
    std::filesystem::path file = tree.root() / "corvane" / "corvane.conf";
    SettingsStore store{QString::fromStdString(file.string())};
};

TEST(SettingsStore, ReadsWhatItWrites)
{
    StoreInTree s;
    SettingsStore& store = s.store;
    EXPECT_FALSE(store.string("appLanguage")) << "a key never written is absent";
    EXPECT_FALSE(store.integer("appLanguage"));

    store.setString("appLanguage", "ja");
    store.setInteger("NSStatusItem Preferred Position CorvaneStatusItem-1", 10000);
    EXPECT_EQ(store.string("appLanguage"), "ja");
    EXPECT_EQ(store.integer("NSStatusItem Preferred Position CorvaneStatusItem-1"), 10000);
    EXPECT_FALSE(store.integer("appLanguage")) << "not a number";

    store.remove("appLanguage");
    EXPECT_FALSE(store.string("appLanguage"));

    // A second store on the same file, as at the next launch, reads the same.
    SettingsStore again(store.filePath());
    EXPECT_FALSE(again.string("appLanguage"));
    EXPECT_EQ(again.integer("NSStatusItem Preferred Position CorvaneStatusItem-1"), 10000);
}

TEST(SettingsStore, OneChangeSignalPerChangeWhoeverMadeIt)
{
    StoreInTree s;
    QSignalSpy changed(&s.store, &SettingsStore::changed);
    s.store.setString("menuBarSize", "large");
    EXPECT_EQ(changed.count(), 1) << "signalled at once, after the value is stored";
    s.store.setInteger("n", 3);
    s.store.remove("n");
    EXPECT_EQ(changed.count(), 3);

    // An edit from outside, renamed over the file: signalled once the file is read again. The store's own
    // writes before it must not have been signalled a second time by the file watch.
    // (QSettings tells a changed file by its size and time stamp, which alone can't tell two writes of the same
    // length within one clock tick apart; a hand edit right after the program's own write is not that fast.)
    replaceAtomically(s.file, "[General]\nmenuBarSize=small\neditedBy=hand\n");
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(s.store.string("menuBarSize"), "small");

    // The watch survived the rename.
    replaceAtomically(s.file, "[General]\nmenuBarSize=medium\n");
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(s.store.string("menuBarSize"), "medium");
}

TEST(SettingsStore, SeesTheFileAppearLater)
{
    TempTree tree;
    const auto folder = tree.root() / "config" / "corvane";
    std::filesystem::create_directories(folder.parent_path());
    SettingsStore store(QString::fromStdString((folder / "corvane.conf").string()));
    QSignalSpy changed(&store, &SettingsStore::changed);

    // Another instance creates the folder and the file.
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "corvane.conf") << "[General]\nappLanguage=de\n";
    for (int i = 0; i < 3 && !store.string("appLanguage"); ++i) {
        changed.wait(10000);
    }
    EXPECT_EQ(store.string("appLanguage"), "de");
    EXPECT_GE(changed.count(), 1);
}

// The files beside the settings file that hold unreadable ones moved aside, by name.
std::vector<std::filesystem::path> setAside(const std::filesystem::path& settingsFile)
{
    std::vector<std::filesystem::path> found;
    const std::string prefix = settingsFile.filename().string() + ".unreadable-";
    for (const auto& entry : std::filesystem::directory_iterator(settingsFile.parent_path())) {
        if (entry.path().filename().string().starts_with(prefix)) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(SettingsStore, AnUnreadableFileReadsAsEmptyAndIsMovedAsideBeforeTheFirstWrite)
{
    static const char binaryBytes[] = "\x7f"
                                      "ELF\x02\x01\x01\0\0\0appLanguage=ja\nmenuBarSize=large\n\0\xff\xfe";
    const std::string binary(binaryBytes, sizeof binaryBytes - 1);
    const std::string latin1 = "# R\xe9glages\n[General]\nappLanguage=fr\nmenuBarSize=large\n";
    const std::string brokenSection = "[General\nappLanguage=ja\nmenuBarSize=large\n";
    // Lines QSettings would drop when writing, or swallow into the value before them.
    const std::string notAKey = "[General]\nappLanguage=ja\njust some words\nmenuBarSize=large\n";
    const std::string openQuote = "[General]\nappLanguage=\"ja\nmenuBarSize=large\n";
    const std::string continued = "[General]\nappLanguage=ja\\\nmenuBarSize=large\n";
    // QSettings reads a "#" line as a line without a key, not as a comment: its quote runs on too.
    const std::string semicolonInKey = "[General]\nappLanguage=ja\nmenu;BarSize=large\n";
    const std::string quoteInKey = "[General]\nna\"me=1\nappLanguage=ja\nmenuBarSize=large\n";
    const std::string quoteInHashLine = "# \"notes\n[General]\nappLanguage=ja\nmenuBarSize=\"large\"\n";
    // Valid INI, but over the size limit: not read at all.
    std::string huge = "[General]\nappLanguage=fr\nmenuBarSize=large\n";
    while (huge.size() <= SettingsStore::kMaxFileSize) {
        huge += "; padding padding padding padding padding padding padding padding padding\n";
    }
    for (const auto& contents : {binary, latin1, brokenSection, notAKey, openQuote, continued, semicolonInKey,
                                 quoteInKey, quoteInHashLine, huge}) {
        TempTree tree;
        const auto file = tree.root() / "corvane.conf";
        std::ofstream(file, std::ios::binary) << contents;
        SettingsStore store(QString::fromStdString(file.string()));
        EXPECT_FALSE(store.string("appLanguage"));
        EXPECT_FALSE(store.string("menuBarSize"));
        store.remove("menuBarSize");
        EXPECT_EQ(readBytes(file), QByteArray::fromStdString(contents)) << "a removal leaves it as it is";
        EXPECT_TRUE(setAside(file).empty());

        // The first write (at start, the item's autosave name): the user's file goes aside, whole, first.
        store.setString("statusItemAutosaveName", "CorvaneStatusItem-1");
        const auto aside = setAside(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), QByteArray::fromStdString(contents)) << "nothing of the user's file is lost";
        EXPECT_EQ(store.string("statusItemAutosaveName"), "CorvaneStatusItem-1");
        EXPECT_FALSE(store.string("menuBarSize"));
        SettingsStore again(store.filePath());
        EXPECT_EQ(again.string("statusItemAutosaveName"), "CorvaneStatusItem-1");

        // Once the store has seen its own new file, later changes add to it: nothing else is lost, and
        // nothing more is moved aside. (inotify queues the events as the file is written, so they are all
        // there to be handled now.)
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        store.setString("menuBarSize", "small");
        EXPECT_EQ(store.string("statusItemAutosaveName"), "CorvaneStatusItem-1");
        EXPECT_EQ(SettingsStore(store.filePath()).string("statusItemAutosaveName"), "CorvaneStatusItem-1");
        EXPECT_EQ(setAside(file).size(), 1u);
    }
}

TEST(SettingsStore, ASecondUnreadableFileOnTheSameDayKeepsTheFirst)
{
    TempTree tree;
    const auto file = tree.root() / "corvane.conf";
    for (const std::string contents : {"first \xff", "second \xff"}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;
        SettingsStore store(QString::fromStdString(file.string()));
        store.setString("menuBarSize", "large");
    }
    const auto aside = setAside(file);
    ASSERT_EQ(aside.size(), 2u);
    std::vector<QByteArray> kept{readBytes(aside[0]), readBytes(aside[1])};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<QByteArray>{"first \xff", "second \xff"}));
}

TEST(SettingsStore, AnUnreadableFileThatCantBeMovedAsideIsNeverWrittenOver)
{
    TempTree tree;
    const auto file = tree.root() / "corvane.conf";
    const std::string contents = "appLanguage=\xe9\n";
    std::ofstream(file, std::ios::binary) << contents;
    // Every name it could be moved to is taken.
    const std::string base = file.string() + ".unreadable-" + QDate::currentDate().toString(Qt::ISODate).toStdString();
    std::filesystem::create_directory(base);
    for (int n = 2; n < 100; ++n) {
        std::filesystem::create_directory(base + "-" + std::to_string(n));
    }
    SettingsStore store(QString::fromStdString(file.string()));
    QSignalSpy changed(&store, &SettingsStore::changed);
    store.setString("menuBarSize", "large");
    store.setInteger("count", 3);
    EXPECT_EQ(store.string("menuBarSize"), "large") << "kept for the session";
    EXPECT_EQ(store.integer("count"), 3);
    store.remove("count");
    EXPECT_FALSE(store.integer("count"));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(readBytes(file), QByteArray::fromStdString(contents));
}

TEST(SettingsStore, AWriteKeepsEveryKeyOfAReadableFile)
{
    StoreInTree s;
    std::filesystem::create_directories(s.file.parent_path());
    // (A byte-order mark and "#" comments make QSettings flag a format error, though it reads every key.)
    std::ofstream(s.file) << "\xef\xbb\xbf; the user's notes, with a \" in them\n# more notes\n"
                             "[General]\nappLanguage=fr\nmenuBarSize=large\nfutureSetting=on\nlist=a, b\n"
                             "quoted=\"x;y\"\ncommented=x ; a \" in a comment\nescaped=\\\"q\\\\\n"
                             "NSStatusItem%20Visible%20Old=true\n"
                             "[Elsewhere]\nkept=1\n";
    SettingsStore store(QString::fromStdString(s.file.string()));
    store.setString("statusItemAutosaveName", "CorvaneStatusItem-2");
    store.setInteger("NSStatusItem Preferred Position CorvaneStatusItem-2", 10000);

    SettingsStore again(store.filePath());
    EXPECT_EQ(again.string("appLanguage"), "fr");
    EXPECT_EQ(again.string("menuBarSize"), "large");
    EXPECT_EQ(again.string("futureSetting"), "on");
    EXPECT_EQ(again.string("quoted"), "x;y");
    EXPECT_EQ(again.string("commented"), "x");
    EXPECT_EQ(again.string("escaped"), "\"q\\");
    EXPECT_EQ(again.string("NSStatusItem Visible Old"), "true");
    EXPECT_EQ(again.integer("Elsewhere/kept"), 1);
    EXPECT_EQ(again.integer("NSStatusItem Preferred Position CorvaneStatusItem-2"), 10000);
    QSettings raw(store.filePath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("list").toStringList(), (QStringList{"a", "b"}));
    EXPECT_TRUE(setAside(s.file).empty());
}

TEST(SettingsStore, AFileMadeUnreadableWhileRunningIsNotWrittenOver)
{
    // Whether or not the store has handled the file's change before it writes.
    for (const bool changeHandled : {true, false}) {
        StoreInTree s;
        s.store.setString("menuBarSize", "large");
        QSignalSpy changed(&s.store, &SettingsStore::changed);
        replaceAtomically(s.file, "[General]\nappLanguage=\xe9\n");
        if (changeHandled) {
            ASSERT_TRUE(changed.wait(10000));
            EXPECT_FALSE(s.store.string("menuBarSize")) << "an unreadable file reads as empty";
        }

        s.store.setString("appLanguage", "de");
        const auto aside = setAside(s.file);
        ASSERT_EQ(aside.size(), 1u) << changeHandled;
        EXPECT_EQ(readBytes(aside[0]), "[General]\nappLanguage=\xe9\n");
        EXPECT_EQ(SettingsStore(s.store.filePath()).string("appLanguage"), "de");
    }
}

TEST(SettingsStore, AnUnwritableFolderKeepsChangesForTheRun)
{
    TempTree tree;
    // A plain file where the folder should be: no one, not even root, can create the settings file.
    tree.write("corvane", "not a folder");
    SettingsStore store(QString::fromStdString((tree.root() / "corvane" / "corvane.conf").string()));
    QSignalSpy changed(&store, &SettingsStore::changed);
    store.setString("appLanguage", "fr");
    store.setInteger("count", 7);
    EXPECT_EQ(store.string("appLanguage"), "fr");
    EXPECT_EQ(store.integer("count"), 7);
    EXPECT_EQ(changed.count(), 2);
    store.remove("count");
    EXPECT_FALSE(store.integer("count"));
}

TEST(BoundSetting, ReadsWritesAndFollowsItsKey)
{
    StoreInTree s;
    BoundSetting<MenuBarSize> size(s.store, setting::menuBarSize);
    BoundSetting<QString> language(s.store, setting::appLanguage);
    QSignalSpy sizeChanged(&size, &SettingBinding::valueChanged);
    QSignalSpy languageChanged(&language, &SettingBinding::valueChanged);
    EXPECT_EQ(size.value(), MenuBarSize::medium);

    size.setValue(MenuBarSize::large);
    EXPECT_EQ(s.store.string("menuBarSize"), "large");
    EXPECT_EQ(size.value(), MenuBarSize::large);
    ASSERT_EQ(sizeChanged.count(), 1);
    EXPECT_EQ(languageChanged.count(), 0) << "another key's change is no change of this value";

    s.store.setString("menuBarSize", "Large"); // not a size: the default shows
    EXPECT_EQ(size.value(), MenuBarSize::medium);
    EXPECT_EQ(sizeChanged.count(), 2);
    s.store.setString("menuBarSize", "huge"); // another text, the same default
    s.store.setString("menuBarSize", "medium");
    EXPECT_EQ(sizeChanged.count(), 2) << "the value read stayed medium";

    replaceAtomically(s.file, "[General]\nappLanguage=ko\n");
    ASSERT_TRUE(languageChanged.wait(10000));
    EXPECT_EQ(language.value(), "ko");
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Lets the store handle the file events that are queued by now.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// A writer that saves in place, as a shell's ">" or an editor without backups does: it truncates the file,
// then writes, and the program may look or write in between.
class InPlaceWriter
{
public:
    explicit InPlaceWriter(const std::filesystem::path& path)
        : m_fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0644))
    {}
    ~InPlaceWriter() { close(); }
    void write(const std::string& text) { ASSERT_EQ(::write(m_fd, text.data(), text.size()), ssize_t(text.size())); }
    void close()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd;
};

TEST(SettingsStoreOutsideWriters, AWriterStillAtWorkIsNeitherReadNorWrittenOver)
{
    const std::string before = "[General]\nappLanguage=ja\nmenuBarPosition=custom\nmyKey=old\n";
    const std::string after = "[General]\nappLanguage=de\nmenuBarPosition=custom\nmenuBarSize=large\nmyKey=keep\n";
    // Where the writer is when the program looks at the file and writes its own key: just after the
    // truncation (a shell's "(sleep 0.3; cat new.conf) > file"), or paused in the middle of a key.
    for (const std::size_t written : {std::size_t(0), after.find("myKey") + 4}) {
        SCOPED_TRACE(written);
        StoreInTree s;
        s.tree.write("corvane/corvane.conf", before);
        SettingsStore store(QString::fromStdString(s.file.string()));
        ASSERT_EQ(store.string("menuBarPosition"), "custom");
        {
            InPlaceWriter writer(s.file);
            writer.write(after.substr(0, written));
            settle();
            EXPECT_EQ(store.string("appLanguage"), "ja") << "the half-written file is not the truth";
            EXPECT_EQ(store.string("menuBarPosition"), "custom");
            // The placement's re-creation writes the item's name meanwhile: it waits for the writer.
            store.setString("statusItemAutosaveName", "CorvaneStatusItem-7");
            EXPECT_EQ(store.string("statusItemAutosaveName"), "CorvaneStatusItem-7");
            settle();
            writer.write(after.substr(written));
        }
        test::eventually([&] { return store.string("appLanguage") == "de"; });
        EXPECT_EQ(store.string("appLanguage"), "de");
        EXPECT_EQ(store.string("menuBarSize"), "large");
        EXPECT_EQ(store.string("statusItemAutosaveName"), "CorvaneStatusItem-7");
        EXPECT_TRUE(setAside(s.file).empty());
        EXPECT_EQ(readBytes(s.file).toStdString(),
                  "[General]\nappLanguage=de\nmenuBarPosition=custom\nmenuBarSize=large\nmyKey=keep\n"
                  "statusItemAutosaveName=CorvaneStatusItem-7\n")
            << "the writer's whole save, and the program's key after it";
    }
}

TEST(SettingsStoreOutsideWriters, NoEditIsMissedHoweverQuicklyTheyFollow)
{
    StoreInTree s;
    s.tree.write("corvane/corvane.conf", "[General]\nappLanguage=ja\n");
    SettingsStore store(QString::fromStdString(s.file.string()));
    // Two edits of the same size in the same millisecond, many times over: the second is always the one read.
    for (int round = 0; round < 200; ++round) {
        const std::string first = round % 2 ? "en" : "ko";
        const std::string second = round % 2 ? "ja" : "de";
        InPlaceWriter(s.file).write("[General]\nappLanguage=" + first + "\n");
        InPlaceWriter(s.file).write("[General]\nappLanguage=" + second + "\n");
        settle();
        ASSERT_EQ(store.string("appLanguage"), QString::fromStdString(second)) << "round " << round;
    }
    // The program's next write keeps the last edit.
    store.setString("menuBarSize", "small");
    EXPECT_EQ(readBytes(s.file), "[General]\nappLanguage=ja\nmenuBarSize=small\n");
}

TEST(SettingsStoreOutsideWriters, AnEditWinsOverAChangeThatIsStillWaiting)
{
    StoreInTree s;
    s.tree.write("corvane/corvane.conf", "[General]\nappLanguage=ja\nmenuBarSize=small\n");
    SettingsStore store(QString::fromStdString(s.file.string()));
    {
        InPlaceWriter writer(s.file);
        store.setString("appLanguage", "fr"); // waits for the writer
        store.setString("menuBarPosition", "custom");
        writer.write("[General]\nappLanguage=ko\nmenuBarSize=small\n");
    }
    settle();
    EXPECT_EQ(store.string("appLanguage"), "ko") << "the later edit";
    EXPECT_EQ(store.string("menuBarPosition"), "custom");
    EXPECT_EQ(readBytes(s.file), "[General]\nappLanguage=ko\nmenuBarSize=small\nmenuBarPosition=custom\n");
}

// The read buffer starts at the size the file states: a file that holds more (files under /proc state 0 bytes; a
// file may grow between its size and the read) is still read whole, and the limit still holds for it.
TEST(SettingsStoreFile, AFileLargerThanItsStatedSizeIsReadWholeWithinTheLimit)
{
    const QString path = QStringLiteral("/proc/self/cmdline");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    ASSERT_GT(whole.size(), 2);
    const settingsfile::Contents read = settingsfile::read(path, SettingsStore::kMaxFileSize);
    EXPECT_EQ(read.state, settingsfile::Contents::State::readable);
    EXPECT_EQ(read.bytes, whole);
    EXPECT_EQ(settingsfile::read(path, whole.size()).bytes, whole) << "exactly at the limit";
    EXPECT_EQ(settingsfile::read(path, whole.size() - 1).state, settingsfile::Contents::State::unreadable);
}

TEST(SettingsStoreFile, AWriteChangesOnlyItsOwnLines)
{
    StoreInTree s;
    const std::string original = "; written by hand\r\n[General]\r\nappLanguage = fr ; French for now\r\n"
                                 "# a note\r\nmenuBarSize=large\r\n\r\n[Other]\r\nx=1\r\n";
    s.tree.write("corvane/corvane.conf", original);
    SettingsStore store(QString::fromStdString(s.file.string()));
    store.setString("appLanguage", "de");
    store.setInteger("NSStatusItem Preferred Position CorvaneStatusItem-1", 10000);
    store.remove("menuBarSize");
    store.setString("Other/y", "a;b");
    EXPECT_EQ(readBytes(s.file).toStdString(),
              "; written by hand\r\n[General]\r\nappLanguage = de ; French for now\r\n# a note\r\n"
              "NSStatusItem%20Preferred%20Position%20CorvaneStatusItem-1=10000\r\n\r\n[Other]\r\nx=1\r\ny=\"a;b\"\r\n");
    // QSettings reads what was written as the store does.
    QSettings qt(store.filePath(), QSettings::IniFormat);
    EXPECT_EQ(qt.value("appLanguage").toString(), "de");
    EXPECT_EQ(qt.value("NSStatusItem Preferred Position CorvaneStatusItem-1").toInt(), 10000);
    EXPECT_EQ(qt.value("Other/y").toString(), "a;b");
    EXPECT_FALSE(qt.contains("menuBarSize"));
}

TEST(SettingsStoreFile, ALinkIsWrittenThroughEvenToATargetNotThereYet)
{
    for (const bool targetExists : {false, true}) {
        TempTree tree;
        const auto target = tree.root() / "dotfiles" / "corvane.conf";
        const auto link = tree.root() / "config" / "corvane" / "corvane.conf";
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_directories(target.parent_path());
        if (targetExists) {
            tree.write("dotfiles/corvane.conf", "[General]\nmine=1\n");
        }
        std::filesystem::create_symlink("../../dotfiles/corvane.conf", link);
        SettingsStore store(QString::fromStdString(link.string()));
        store.setString("appLanguage", "pl");
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
        EXPECT_TRUE(setAside(link).empty());
        EXPECT_EQ(readBytes(target),
                  targetExists ? "[General]\nmine=1\nappLanguage=pl\n" : "[General]\nappLanguage=pl\n");

        // An edit of the target, made through its own folder, is seen through the link.
        replaceAtomically(target, "[General]\nappLanguage=it\n");
        test::eventually([&] { return store.string("appLanguage") == "it"; });
        EXPECT_EQ(store.string("appLanguage"), "it");
    }
}

TEST(SettingsStoreFile, NoHomeKeepsChangesForTheSessionAndSaysSo)
{
    StderrCapture err;
    SettingsStore store(QString{});
    EXPECT_FALSE(store.saveProblem().isEmpty());
    store.setString("appLanguage", "fr");
    EXPECT_EQ(store.string("appLanguage"), "fr");
    EXPECT_EQ(occurrences(err.text(), "settings last for this session"), 1u);
}

// A folder on a file system a few KiB large, when this process may mount one (root in a mount namespace of
// its own); else none, and the test uses an injected limit instead.
std::optional<std::filesystem::path> smallFileSystem(const std::filesystem::path& where)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::nullopt;
    }
    std::filesystem::create_directories(where);
    if (::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=8k") != 0) {
        return std::nullopt;
    }
    return where;
}

TEST(SettingsStoreFile, AFailedSaveLeavesTheFileWholeAndSaysWhyOnce)
{
    TempTree tree;
    const std::optional<std::filesystem::path> small = smallFileSystem(tree.root() / "small");
    const auto folder = small ? *small : tree.root();
    const auto file = folder / "corvane.conf";
    const std::string original = "[General]\nappLanguage=ja\n";
    std::ofstream(file) << original;
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit saved = limit;
    if (small) {
        // Fill the file system.
        std::ofstream(folder / "filler", std::ios::binary) << std::string(64 * 1024, 'x');
    } else {
        // No mount here: a file size limit makes the write fail instead, with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        limit.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    StderrCapture err;
    {
        SettingsStore store(QString::fromStdString(file.string()));
        QSignalSpy problem(&store, &SettingsStore::saveProblemChanged);
        store.setString("menuBarSize", "large");
        store.setString("appLanguage", "ko");
        EXPECT_EQ(store.string("menuBarSize"), "large") << "kept for the session";
        EXPECT_EQ(store.string("appLanguage"), "ko");
        EXPECT_FALSE(store.saveProblem().isEmpty());
        EXPECT_EQ(problem.count(), 1);
        EXPECT_EQ(readBytes(file).toStdString(), original) << "the old file, whole";

        ::setrlimit(RLIMIT_FSIZE, &saved);
        if (small) {
            std::filesystem::remove(folder / "filler");
        }
        store.setString("menuBarSize", "small"); // room again: everything waiting is saved
        EXPECT_TRUE(store.saveProblem().isEmpty());
        EXPECT_EQ(problem.count(), 2);
    }
    EXPECT_EQ(readBytes(file).toStdString(), "[General]\nappLanguage=ko\nmenuBarSize=small\n");
    EXPECT_EQ(occurrences(err.text(), "could not be saved"), 1u) << "one line per cause: " << err.text();
    if (small) {
        ::umount(folder.c_str());
    }
}

// What stands in the settings file's place and isn't a file: the node's type and identity, to tell it was left
// exactly as it was.
struct Node
{
    std::filesystem::file_type type;
    ino_t inode;
    friend bool operator==(const Node&, const Node&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Node& node)
    {
        return out << "type " << static_cast<int>(node.type) << ", inode " << node.inode;
    }
};

Node nodeAt(const std::filesystem::path& path)
{
    struct stat info
    {};
    ::lstat(path.c_str(), &info);
    return {std::filesystem::symlink_status(path).type(), info.st_ino};
}

TEST(SettingsStoreFile, WhatIsNotAFileIsNeverOpenedMovedNorReplaced)
{
    enum class Place
    {
        inPlace,  // the node is where the file should be
        linkedTo, // corvane.conf is a link to the node beside it (the dotfiles trick "-> /dev/null")
    };
    enum class Kind
    {
        device,
        fifo,
        folder,
    };
    struct Case
    {
        Place place;
        Kind kind;
    };
    for (const Case c :
         {Case{Place::linkedTo, Kind::device}, Case{Place::linkedTo, Kind::fifo}, Case{Place::linkedTo, Kind::folder},
          Case{Place::inPlace, Kind::device}, Case{Place::inPlace, Kind::fifo}, Case{Place::inPlace, Kind::folder}}) {
        SCOPED_TRACE(static_cast<int>(c.place) * 10 + static_cast<int>(c.kind));
        TempTree tree;
        const auto file = tree.root() / "corvane.conf";
        const auto node = c.place == Place::inPlace ? file : tree.root() / "x";
        switch (c.kind) {
        case Kind::device:
            // /dev/null's numbers, where this process may make a device node (root); a FIFO otherwise.
            if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
                ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
            }
            break;
        case Kind::fifo:
            ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
            break;
        case Kind::folder:
            std::filesystem::create_directory(node);
            break;
        }
        if (c.place == Place::linkedTo) {
            std::filesystem::create_symlink("x", file);
        }
        const Node fileBefore = nodeAt(file);
        const Node nodeBefore = nodeAt(node);

        StderrCapture err;
        {
            // Opening a FIFO would wait for a writer for ever: a hang here is the failure.
            SettingsStore store(QString::fromStdString(file.string()));
            EXPECT_FALSE(store.string("appLanguage"));
            EXPECT_FALSE(store.saveProblem().isEmpty()) << "the settings window says changes aren't saved";
            store.setString("appLanguage", "ko");
            store.setString("menuBarSize", "large");
            EXPECT_EQ(store.string("appLanguage"), "ko") << "kept for the session";
            settle();
            EXPECT_EQ(nodeAt(file), fileBefore);
            EXPECT_EQ(nodeAt(node), nodeBefore);
            EXPECT_TRUE(setAside(file).empty());
            EXPECT_TRUE(setAside(node).empty());
            EXPECT_FALSE(store.saveProblem().isEmpty());
        }
        EXPECT_EQ(occurrences(err.text(), "not a regular file"), 1u) << err.text();
    }
}

TEST(SettingsStoreFile, ChangesWaitingBehindANonFileAreSavedOnceAFileCanBeWritten)
{
    TempTree tree;
    const auto file = tree.root() / "corvane.conf";
    ASSERT_EQ(::mkfifo((tree.root() / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("fifo", file);
    StderrCapture err;
    SettingsStore store(QString::fromStdString(file.string()));
    store.setString("appLanguage", "ko");
    QSignalSpy problem(&store, &SettingsStore::saveProblemChanged);

    // The user takes the link away: the change made meanwhile is saved, and the window's line goes.
    std::filesystem::remove(file);
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::is_regular_file(file); }));
    EXPECT_EQ(readBytes(file), "[General]\nappLanguage=ko\n");
    EXPECT_TRUE(store.saveProblem().isEmpty());
    EXPECT_TRUE(std::filesystem::is_fifo(tree.root() / "fifo"));
}

// Replaces a folder on the way to the settings file, or re-points a link on it, as a user or a dotfiles manager
// does, and edits the file found at the path afterwards: the store reads both.
TEST(SettingsStoreFile, FollowsTheFoldersOnTheWayWhenTheyAreReplaced)
{
    enum class Move
    {
        folderReplaced, // mv config/corvane away; mkdir config/corvane; a new file
        parentReplaced, // mv config config.away; mkdir -p config/corvane; a new file
        linkRepointed,  // config/corvane -> dotfiles/A, then re-pointed to dotfiles/B with a rename
        linkReplaced,   // config/corvane -> dotfiles/A, then the link removed and a folder made in its place
    };
    for (const Move move : {Move::folderReplaced, Move::parentReplaced, Move::linkRepointed, Move::linkReplaced}) {
        SCOPED_TRACE(static_cast<int>(move));
        TempTree tree;
        const auto config = tree.root() / "config";
        const auto folder = config / "corvane";
        const bool linked = move == Move::linkRepointed || move == Move::linkReplaced;
        if (linked) {
            tree.write("dotfiles/A/corvane.conf", "[General]\nappLanguage=de\n");
            tree.write("dotfiles/B/corvane.conf", "[General]\nappLanguage=es\n");
            std::filesystem::create_directories(config);
            std::filesystem::create_symlink("../dotfiles/A", folder);
        } else {
            tree.write("config/corvane/corvane.conf", "[General]\nappLanguage=de\n");
        }
        SettingsStore store(QString::fromStdString((folder / "corvane.conf").string()));
        ASSERT_EQ(store.string("appLanguage"), "de");

        switch (move) {
        case Move::folderReplaced:
            std::filesystem::rename(folder, config / "corvane.away");
            tree.write("config/corvane/corvane.conf", "[General]\nappLanguage=es\n");
            break;
        case Move::parentReplaced:
            std::filesystem::rename(config, tree.root() / "config.away");
            tree.write("config/corvane/corvane.conf", "[General]\nappLanguage=es\n");
            break;
        case Move::linkRepointed:
            std::filesystem::create_symlink("../dotfiles/B", config / ".cv");
            std::filesystem::rename(config / ".cv", folder);
            break;
        case Move::linkReplaced:
            std::filesystem::remove(folder);
            tree.write("config/corvane/corvane.conf", "[General]\nappLanguage=es\n");
            break;
        }
        ASSERT_TRUE(test::eventually([&] { return store.string("appLanguage") == "es"; }))
            << store.string("appLanguage").value_or("(none)").toStdString();

        // An in-place edit of the new file, as sed -i does it (a new file renamed over), and one as a shell's ">".
        const auto now =
            linked && move == Move::linkRepointed ? tree.root() / "dotfiles/B/corvane.conf" : folder / "corvane.conf";
        replaceAtomically(now, "[General]\nappLanguage=ru\n");
        ASSERT_TRUE(test::eventually([&] { return store.string("appLanguage") == "ru"; }));
        std::ofstream(now, std::ios::trunc) << "[General]\nappLanguage=pt\n";
        ASSERT_TRUE(test::eventually([&] { return store.string("appLanguage") == "pt"; }));

        // And the store's own changes go to the file the path leads to now.
        store.setString("menuBarSize", "large");
        EXPECT_EQ(readBytes(now), "[General]\nappLanguage=pt\nmenuBarSize=large\n");
    }
}

} // namespace
} // namespace corvane
