#include "settings/SettingsStore.h"

#include "settings/BoundSetting.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace corvane {
namespace {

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

TEST(SettingsStore, ANonFileInItsPlaceIsNeitherOpenedNorLost)
{
    // Opening a FIFO would wait for a writer for ever.
    TempTree tree;
    const auto file = tree.root() / "corvane.conf";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    SettingsStore store(QString::fromStdString(file.string()));
    EXPECT_FALSE(store.string("appLanguage"));
    store.setString("appLanguage", "ko");
    const auto aside = setAside(file);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_fifo(aside[0]));
    EXPECT_EQ(SettingsStore(store.filePath()).string("appLanguage"), "ko");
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
    const auto isSize = [](const QString& v) { return v == "small" || v == "medium" || v == "large"; };
    BoundSetting size(s.store, "menuBarSize", "medium", isSize);
    BoundSetting language(s.store, "appLanguage", "system");
    QSignalSpy sizeChanged(&size, &BoundSetting::valueChanged);
    QSignalSpy languageChanged(&language, &BoundSetting::valueChanged);
    EXPECT_EQ(size.value(), "medium");

    size.setValue("large");
    EXPECT_EQ(s.store.string("menuBarSize"), "large");
    EXPECT_EQ(size.value(), "large");
    ASSERT_EQ(sizeChanged.count(), 1);
    EXPECT_EQ(sizeChanged.front().front().toString(), "large");
    EXPECT_EQ(languageChanged.count(), 0) << "another key's change is no change of this value";

    s.store.setString("menuBarSize", "Large"); // not a size: the default shows
    EXPECT_EQ(size.value(), "medium");
    EXPECT_EQ(sizeChanged.count(), 2);

    replaceAtomically(s.file, "[General]\nappLanguage=ko\n");
    ASSERT_TRUE(languageChanged.wait(10000));
    EXPECT_EQ(language.value(), "ko");
}

} // namespace
} // namespace corvane
