// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LabelFileWriter.h"
#include "app/LabelWatch.h"
#include "panel/LabelFiles.h"
#include "presentation/StatusImage.h"
#include "print/PrintLabel.h"
#include "support/Eventually.h"
#include "support/ManualTimer.h"
#include "support/MonitorHarness.h"
#include "support/StderrCapture.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace corvane {
namespace {

namespace fs = std::filesystem;
// Bytes in a gibibyte (2^30); the memory readings below are whole multiples of it, e.g. 16 * GiB
// in all.
constexpr std::uint64_t GiB = 1ull << 30;

// A sample cycle, then what it queued on the event loop (the watch's next line).
void cycle(test::MonitorHarness& h)
{
    h.cycle();
    // Delivers what the cycle posted without waiting for anything new, so a check right after
    // `cycle` sees the watch's line or the files' change.
    QCoreApplication::sendPostedEvents();
}

// Takes two sample cycles because a load comes from the difference of two tick readings. The first
// records ticks {0, 0}, the second {cpu * 1000, 1000}. So 0.372 gives 372 of 1000 ticks, shown as
// 37 %.
void setReadings(test::MonitorHarness& h, std::uint64_t used, double cpu, ThermalState thermal)
{
    // 16 GiB in all, split into the rest and `used`; e.g. used = 5 GiB gives 11 GiB and 5 GiB.
    h.sources.memory = MemoryStats{16 * GiB, 16 * GiB - used, used, 0, 0, 0};
    h.sources.cpu = CPUTicks{0, 0};
    h.sources.cores = std::vector<CPUTicks>{};
    h.sources.thermal = thermal;
    cycle(h);
    h.sources.cpu = CPUTicks{static_cast<std::uint64_t>(cpu * 1000), 1000};
    cycle(h);
}

// All a descriptor holds now, without waiting.
std::string drain(int fd)
{
    // Returns what is buffered only if `fd` is non-blocking: then read ends with -1 (EAGAIN) when
    // the pipe is empty, or with 0 once every writer has closed. A blocking descriptor would make
    // this wait.
    std::string text;
    std::array<char, 4096> buffer{};
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text;
}

// What one call of printLabelFile gave: its return status and all it wrote to its output and error
// descriptors.
struct Printed
{
    int status;
    std::string out;
    std::string err;
};

// `waitMs`: how long a running instance's missing file is waited for; short, as no instance answers in these cases.
Printed print(const char* runtimeDir, const char* format, int waitMs = 50)
{
    // Nothing reads these pipes until printLabelFile returns, so its whole output has to fit in a
    // pipe's buffer. The read ends are non-blocking for `drain`.
    std::array<int, 2> out{};
    std::array<int, 2> err{};
    EXPECT_EQ(::pipe2(out.data(), O_NONBLOCK | O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err.data(), O_NONBLOCK | O_CLOEXEC), 0);
    // The write ends are the command's standard output and error. `waitMs` bounds how long it
    // waits for a running instance's file to appear.
    const int status = printLabelFile(runtimeDir, format, out[1], err[1], waitMs);
    ::close(out[1]);
    ::close(err[1]);
    // The write ends are closed first, so each drain ends at the end of the pipe rather than at a
    // momentary gap.
    Printed printed{status, drain(out[0]), drain(err[0])};
    ::close(out[0]);
    ::close(err[0]);
    return printed;
}

// A runtime folder as the program leaves it, set up by hand: what --print finds.
struct RuntimeFixture
{
    // `tree.root()` is what is passed as the runtime directory; `folder` is the program's own
    // folder inside it.
    test::TempTree tree;
    fs::path folder = tree.root() / "corvane";
    // The descriptor holding the flock; -1 while none is held. The destructor closes it, which
    // releases the lock.
    int lock = -1;

    RuntimeFixture()
    {
        fs::create_directory(folder);
        // Mode 0700, which the cases below loosen or replace to get each refusal.
        fs::permissions(folder, fs::perms::owner_all);
    }
    ~RuntimeFixture()
    {
        if (lock >= 0) {
            ::close(lock);
        }
    }
    RuntimeFixture(const RuntimeFixture&) = delete;
    RuntimeFixture& operator=(const RuntimeFixture&) = delete;

    // Takes the exclusive flock that the cases below treat as the sign of a live instance.
    // ASSERT_EQ returns from this function on failure and leaves the case to fail.
    void holdLock()
    {
        lock = ::open((folder / labelfile::lock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    }
    [[nodiscard]] std::string root() const { return tree.root().string(); }
};

// Each case gets a fresh fixture, runs `print` with a 50 ms wait, and checks four things: the
// status, the exact output, a part of the error text, and the error's line count. An empty
// expected error part matches any text, so a success case rests on the line count for "no error".
// Status 0 is success, 3 is no usable instance, and 2 is a format `print` does not know.
TEST(PrintLabel, PrintsOnlyALiveInstancesFile)
{
    const struct
    {
        const char* what;
        std::function<void(RuntimeFixture&)> setUp;
        const char* format;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"a live instance's line",
         [](RuntimeFixture& f) {
             f.holdLock();
             f.tree.write("corvane/label.txt", "In use 5GB\n");
         },
         "text", 0, "In use 5GB\n", ""},
        {"genmon's tags",
         [](RuntimeFixture& f) {
             f.holdLock();
             f.tree.write("corvane/label.genmon", "<txt>x</txt>\n");
         },
         "genmon", 0, "<txt>x</txt>\n", ""},
        {"the JSON form",
         [](RuntimeFixture& f) {
             f.holdLock();
             f.tree.write("corvane/label.json", "{}\n");
         },
         "json", 0, "{}\n", ""},
        {"no instance ever ran", [](RuntimeFixture& f) { fs::remove(f.folder); }, "text", 3, "", "is missing"},
        {"left by a killed instance, lock file and all",
         [](RuntimeFixture& f) {
             // A lock file with no flock held on it is not an instance, even when a label file
             // sits beside it.
             f.tree.write("corvane/label.lock", "");
             f.tree.write("corvane/label.txt", "stale\n");
         },
         "text", 3, "", "not running"},
        {"left without a lock file", [](RuntimeFixture& f) { f.tree.write("corvane/label.txt", "stale\n"); }, "text", 3,
         "", "not running"},
        {"running, but no file comes", [](RuntimeFixture& f) { f.holdLock(); }, "text", 3, "",
         "wrote no label within 50 ms"},
        {"a folder others can enter",
         [](RuntimeFixture& f) {
             f.holdLock();
             f.tree.write("corvane/label.txt", "x\n");
             // owner_all | others_read | others_exec is 0700 | 0005 = 0705. It is refused even
             // though the lock is held and the file is there.
             fs::permissions(f.folder, fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
         },
         "text", 3, "", "corvane has mode 0705, so other users may enter it"},
        {"a symlink in the folder's place",
         [](RuntimeFixture& f) {
             // The folder's path now names a symlink to a real folder elsewhere in the tree.
             fs::rename(f.folder, f.tree.root() / "real");
             fs::create_directory_symlink(f.tree.root() / "real", f.folder);
         },
         "text", 3, "", "corvane is a symbolic link"},
        {"a symlink in the lock's place",
         [](RuntimeFixture& f) {
             f.tree.write("real.lock", "");
             // The lock's path is a symlink to a file outside the folder; no flock is held at all
             // here.
             fs::create_symlink(f.tree.root() / "real.lock", f.folder / "label.lock");
             f.tree.write("corvane/label.txt", "x\n");
         },
         "text", 3, "", "label.lock is a symbolic link, not corvane's lock"},
        {"a symlink in the file's place",
         [](RuntimeFixture& f) {
             f.holdLock();
             f.tree.write("secret", "secret\n");
             // label.txt points at a file outside the folder; the expected output stays empty, so
             // its text must not be printed.
             fs::create_symlink(f.tree.root() / "secret", f.folder / "label.txt");
         },
         "text", 3, "", "label.txt is a symbolic link, not corvane's label"},
        {"a FIFO in the file's place",
         [](RuntimeFixture& f) {
             // A FIFO at the label's path; the case passes only if print returns its status rather
             // than waiting on the FIFO.
             f.holdLock();
             ::mkfifo((f.folder / "label.txt").c_str(), 0600);
         },
         "text", 3, "", "label.txt is not a regular file"},
        {"an unknown format", [](RuntimeFixture& f) { f.holdLock(); }, "waybar", 2, "", "unknown --print format"},
    };
    for (const auto& c : cases) {
        RuntimeFixture fixture;
        c.setUp(fixture);
        const Printed printed = print(fixture.root().c_str(), c.format);
        EXPECT_EQ(printed.status, c.status) << c.what << ": " << printed.err;
        EXPECT_EQ(printed.out, c.out) << c.what;
        EXPECT_NE(printed.err.find(c.err), std::string::npos) << c.what << ": " << printed.err;
        // Every failure is reported in exactly one line, and a success writes nothing to the error
        // pipe.
        EXPECT_EQ(std::count(printed.err.begin(), printed.err.end(), '\n'), c.status == 0 ? 0 : 1) << c.what;
    }
    // No runtime directory and a relative one are both reported with kPrintNoInstance.
    EXPECT_EQ(print(nullptr, "text").status, kPrintNoInstance);
    EXPECT_EQ(print("relative", "text").status, kPrintNoInstance);

    // A folder of another user, where this process may give it away (root).
    RuntimeFixture fixture;
    fixture.holdLock();
    // chown succeeds only for a process allowed to give files away; otherwise this part is
    // skipped. The folder then has uid 65534 as owner, which the message names.
    if (::chown(fixture.folder.c_str(), 65534, 65534) == 0) {
        const Printed printed = print(fixture.root().c_str(), "text");
        EXPECT_EQ(printed.status, kPrintNoInstance);
        EXPECT_NE(printed.err.find("corvane belongs to user 65534"), std::string::npos) << printed.err;
    }
}

// A file system that is full only once the folder and lock exist. That lets the test check two
// things: that --print reports the reason, and that the instance's repeated write failures make a
// single log line.
TEST(LabelFiles, AFullFileSystemIsNamedByTheInstanceAndByPrint)
{
    // A runtime folder a few KiB large, where this process may mount one (root, in a mount namespace of its own).
    test::TempTree tree;
    const fs::path runtime = tree.root() / "run";
    fs::create_directories(runtime);
    // A mount namespace of the test's own, with / made recursively private, keeps the tmpfs mount
    // from reaching other namespaces. Any of the three calls fails without the privilege, and the
    // test is then skipped.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", runtime.c_str(), "tmpfs", 0, "size=16k,mode=0700") != 0) {
        GTEST_SKIP() << "no file system of our own can be mounted here";
    }
    {
        test::ManualClock clock;
        // Created before the filler, so its folder and lock are made while there is still room.
        LabelFiles files(QString::fromStdString(runtime.string()), std::make_unique<test::ManualTimer>(clock));
        ASSERT_TRUE(files.usable());
        // 64 KiB into a 16 KiB tmpfs: the write stops when the space is gone, leaving the file
        // system full. The stream's failure is ignored on purpose.
        std::ofstream(runtime / "filler", std::ios::binary) << std::string(64 * 1024, 'x');

        // --print asks for the files (its open of the lock), finds none, and sees why.
        const Printed printed = print(runtime.c_str(), "text");
        EXPECT_EQ(printed.status, kPrintNoInstance);
        EXPECT_NE(printed.err.find("the file system of " + runtime.string() + "/corvane is full"), std::string::npos)
            << printed.err;

        // The instance tries, fails, and says so once.
        test::StderrCapture err;
        // Picks up print's request, so the files are wanted and `write` tries the disk.
        files.takeEvents();
        ASSERT_TRUE(files.wanted());
        // Both writes fail, but only the first is logged.
        EXPECT_FALSE(files.write(labelfile::text, "CPU 5%\n"));
        EXPECT_FALSE(files.write(labelfile::text, "CPU 6%\n"));
        const std::string said = err.text();
        EXPECT_NE(said.find("can't write the label file " + runtime.string() + "/corvane/label.txt (No space left"),
                  std::string::npos)
            << said;
        // One line for two failed writes.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    ::umount(runtime.c_str());
}

// Each case breaks the folder before LabelFiles is built; the constructor then reports it as
// unusable, and problem() names the path and the fault.
TEST(LabelFiles, TheInstanceSaysWhyItCantWriteItsFiles)
{
    // The folder: what is wrong with which path.
    const struct
    {
        const char* what;
        std::function<void(RuntimeFixture&)> setUp;
        const char* problem;
    } cases[] = {
        {"a folder others can enter",
         [](RuntimeFixture& f) {
             // owner_all | group_read | group_exec is 0750, so group members may enter.
             fs::permissions(f.folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
         },
         "corvane has mode 0750, so other users may enter it"},
        {"a symlink in the folder's place",
         [](RuntimeFixture& f) {
             fs::rename(f.folder, f.tree.root() / "real");
             fs::create_directory_symlink(f.tree.root() / "real", f.folder);
         },
         "corvane is a symbolic link"},
        {"a file in the folder's place",
         [](RuntimeFixture& f) {
             fs::remove(f.folder);
             f.tree.write("corvane", "");
         },
         "corvane is not a folder"},
        {"a symlink in the lock's place",
         [](RuntimeFixture& f) {
             f.tree.write("real.lock", "");
             fs::create_symlink(f.tree.root() / "real.lock", f.folder / "label.lock");
         },
         "label.lock is a symbolic link"},
        {"the lock held by another process", [](RuntimeFixture& f) { f.holdLock(); },
         "label.lock is held by another process"},
    };
    for (const auto& c : cases) {
        RuntimeFixture fixture;
        c.setUp(fixture);
        test::ManualClock clock;
        const LabelFiles files(QString::fromStdString(fixture.root()), std::make_unique<test::ManualTimer>(clock));
        EXPECT_FALSE(files.usable()) << c.what;
        EXPECT_NE(files.problem().toStdString().find(c.problem), std::string::npos)
            << c.what << ": " << files.problem().toStdString();
    }
}

// The program itself, as a panel plugin runs it: the command line, the environment and the exit statuses.
TEST(PrintLabel, TheProgramsCommandLine)
{
    RuntimeFixture fixture;
    fixture.holdLock();
    fixture.tree.write("corvane/label.txt", "CPU 5%\n");
    fixture.tree.write("corvane/label.genmon", "<txt>CPU 5%</txt>\n");
    const struct
    {
        QStringList arguments;
        int status;
        const char* out;
    } cases[] = {
        {{"--print"}, 0, "CPU 5%\n"},
        {{"--print", "text"}, 0, "CPU 5%\n"},
        {{"--print", "genmon"}, 0, "<txt>CPU 5%</txt>\n"},
        {{"--print=genmon"}, 0, "<txt>CPU 5%</txt>\n"},
        {{"--print", "html"}, 2, ""},
        {{"--print", "text", "--cycles", "2"}, 2, ""},
        {{"--cycles", "2", "--print"}, 2, ""},
    };
    // Covers three things: "--print" alone means text, "--print=format" is the same as "--print
    // format", and combining --print with --cycles is a usage error (2) in either order.
    for (const auto& c : cases) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(fixture.root()));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CORVANE_BINARY), c.arguments);
        // A bound of a minute, so a hung program fails the test instead of stalling it.
        ASSERT_TRUE(program.waitForFinished(60'000));
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(program.exitCode(), c.status) << what << ": " << program.readAllStandardError().toStdString();
        EXPECT_EQ(program.readAllStandardOutput().toStdString(), c.out) << what;
    }

    // Once the instance is gone: 3, with one line saying so.
    ::close(fixture.lock);
    // The lock is released by hand; -1 keeps the fixture's destructor from closing the descriptor
    // a second time.
    fixture.lock = -1;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(fixture.root()));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CORVANE_BINARY), {"--print", "genmon"});
    ASSERT_TRUE(program.waitForFinished(60'000));
    EXPECT_EQ(program.exitCode(), 3);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    // Exit 3 with no output and exactly one line of error, as a panel plugin would see it.
    EXPECT_EQ(program.readAllStandardError().count('\n'), 1);
}

TEST(LabelFileWriter, FilesFollowTheLabelWhileRead)
{
    test::TempTree tree;
    test::MonitorHarness h;
    test::ManualClock clock;
    const Locale en = Locale::fromIdentifier("en");
    const fs::path dir = tree.root() / "corvane";
    // The current menu-bar content, built from whatever the harness sampled last.
    const auto contentNow = [&] {
        return makeMenuBarContent(h.monitor, MenuBarSize::medium, en, icu::Locale("en_US"));
    };
    // Returns the file's inode, or 0 if the file is missing. The test treats a new inode as a
    // rewrite and an unchanged one as no write.
    const auto inode = [&dir](const char* name) {
        struct stat info
        {};
        return ::stat((dir / name).c_str(), &info) == 0 ? info.st_ino : 0;
    };
    // "(none)" marks a missing file, so a comparison failure shows absence rather than an empty
    // string.
    const auto textFile = [&dir] {
        QFile text(QString::fromStdString((dir / labelfile::text).string()));
        return text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QStringLiteral("(none)");
    };
    // Opening and closing the lock is how a reader asks for the files. takeEvents then handles
    // that request at once instead of waiting for the event loop.
    const auto reader = [&dir](LabelFiles& files) {
        ::close(::open((dir / labelfile::lock).c_str(), O_RDONLY | O_CLOEXEC));
        files.takeEvents();
    };
    {
        auto timer = std::make_unique<test::ManualTimer>(clock);
        // A reference kept before ownership moves to LabelFiles, so the test can still advance
        // this timer.
        test::ManualTimer& spell = *timer;
        LabelFiles files(QString::fromStdString(tree.root().string()), std::move(timer));
        // A path with a space and an apostrophe, so the genmon click command has to quote it for a
        // shell.
        LabelFileWriter writer(files, QStringLiteral("/opt/it's here/corvane"));
        setReadings(h, 5 * GiB, 0.372, ThermalState::serious);
        writer.show(contentNow());
        // The label changed but no one had asked, so nothing is on disk.
        EXPECT_FALSE(fs::exists(dir / labelfile::text)) << "no reader, no file";

        // A reader comes: all three files at once, from the label shown last.
        reader(files);
        const LabelFields fields = labelFields(contentNow());
        EXPECT_EQ(textFile(), fields.text + u'\n');
        QFile json(QString::fromStdString((dir / labelfile::json).string()));
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        const QJsonObject object = QJsonDocument::fromJson(json.readAll()).object();
        EXPECT_EQ(object.value("tooltip").toString(), statusLabelToolTip(contentNow()));
        // ThermalState::serious shows as the first JSON class.
        EXPECT_EQ(object.value("class").toArray().first().toString(), "serious");
        QFile genmon(QString::fromStdString((dir / labelfile::genmon).string()));
        ASSERT_TRUE(genmon.open(QIODevice::ReadOnly));
        // The path in single quotes, with the apostrophe written as '\'' to close, escape and
        // reopen the quoting.
        EXPECT_TRUE(genmon.readAll().contains(R"(<txtclick>'/opt/it'\''s here/corvane'</txtclick>)"));

        // 37.2 % and 37.4 % both show as 37 %: nothing is written.
        const ino_t before = inode(labelfile::text);
        setReadings(h, 5 * GiB, 0.374, ThermalState::serious);
        writer.show(contentNow());
        // Same inode: the file was not rewritten, since the shown label did not change.
        EXPECT_EQ(inode(labelfile::text), before);
        setReadings(h, 5 * GiB, 0.42, ThermalState::serious);
        writer.show(contentNow());
        EXPECT_NE(inode(labelfile::text), before);

        // No reader for a minute: the files go, and the label's changes meanwhile are kept, not written; the next
        // reader gets the label as it is then, never the one of the spell's end.
        spell.advanceBy(LabelFiles::kReadingSpell);
        EXPECT_FALSE(fs::exists(dir / labelfile::text));
        EXPECT_FALSE(fs::exists(dir / labelfile::genmon));
        EXPECT_FALSE(fs::exists(dir / labelfile::json));
        setReadings(h, 9 * GiB, 0.81, ThermalState::nominal);
        writer.show(contentNow());
        // A change while unread is held in memory, not written.
        EXPECT_FALSE(fs::exists(dir / labelfile::text));
        reader(files);
        // The new reader gets the label shown last, at 81 % and nominal, not the one from before
        // the spell ended.
        EXPECT_EQ(textFile(), labelFields(contentNow()).text + u'\n');
        EXPECT_TRUE(fs::exists(dir / labelfile::genmon));
        EXPECT_TRUE(fs::exists(dir / labelfile::json));
    }
    // Leaving the block destroys LabelFiles, which takes the file with it.
    EXPECT_FALSE(fs::exists(dir / labelfile::text)) << "removed with the files' owner";
}

// Both ends together: --print (on a thread of the test, as another process) finds the instance's lock held but no
// file, and gets the file that its open of the lock asked for from the instance's event loop.
TEST(PrintLabel, AsksAnInstanceWithoutReadersForItsFiles)
{
    test::TempTree tree;
    test::MonitorHarness h;
    test::ManualClock clock;
    // No reader has asked yet, so show() writes nothing; the only request will be print's open of
    // the lock.
    LabelFiles files(QString::fromStdString(tree.root().string()), std::make_unique<test::ManualTimer>(clock));
    LabelFileWriter writer(files, QStringLiteral("/usr/bin/corvane"));
    setReadings(h, 5 * GiB, 0.372, ThermalState::nominal);
    const MenuBarContent content =
        makeMenuBarContent(h.monitor, MenuBarSize::medium, Locale::fromIdentifier("en"), icu::Locale("en_US"));
    writer.show(content);
    ASSERT_FALSE(fs::exists(tree.root() / "corvane" / labelfile::genmon));

    // Set by the command thread and polled by the loop below; `printed` is read only after join,
    // which orders it after the thread's write.
    std::atomic<bool> done = false;
    Printed printed{};
    // Runs print on another thread while this thread runs the instance's event loop; a single
    // thread would have to wait for print before handling its request.
    std::thread command([&] {
        // Long enough for any machine: the wait ends as soon as the file comes.
        printed = print(tree.root().c_str(), "genmon", 60'000);
        done = true;
    });
    // The instance's event loop, woken at least every 10 ms to see whether the command is done; bounded, so that a
    // lost event fails rather than hangs.
    QTimer tick;
    // Fires every 10 ms, so WaitForMoreEvents returns often enough to see `done` even when nothing
    // else happens.
    tick.start(10);
    // A 60 s bound on the loop, matching print's own wait.
    const QDeadlineTimer limit(60'000);
    while (!done && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Runs whether the loop ended by `done` or by the deadline; in the latter case join waits for
    // print's own 60 s wait to end.
    command.join();
    EXPECT_EQ(printed.status, 0) << printed.err;
    // Expected: the genmon line for the shown content, with the click command built from the
    // instance's path, plus a newline.
    EXPECT_EQ(QString::fromStdString(printed.out),
              labelLine(LabelFormat::genmon, labelFields(content), genmonClickCommand("/usr/bin/corvane")) + u'\n');
}

// A pipe standing in the place of a bar reading the watch: the test writes from one end and drains
// the other.
struct WatchPipe
{
    std::array<int, 2> fds{};
    WatchPipe()
    {
        // The write end stays blocking, as the watch's standard output would be.
        EXPECT_EQ(::pipe2(fds.data(), O_CLOEXEC), 0);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK); // read what is there, never wait
    }
    // Closes the ends still open; closeReader leaves -1 behind.
    ~WatchPipe()
    {
        for (const int fd : fds) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    WatchPipe(const WatchPipe&) = delete;
    WatchPipe& operator=(const WatchPipe&) = delete;
    // With no reader left, writes to the pipe fail with EPIPE (and raise SIGPIPE), which is how
    // the watch learns its reader has gone.
    void closeReader()
    {
        ::close(fds[0]);
        fds[0] = -1;
    }
};

// Callbacks that always give English and the medium menu-bar size, for stable text.
LabelWatch::Texts english()
{
    return {[] { return Locale::fromIdentifier("en"); }, [] { return MenuBarSize::medium; }};
}

TEST(LabelWatch, OneLinePerChangeInTheChosenFormat)
{
    test::MonitorHarness h;
    WatchPipe pipe;
    LabelWatch watch(h.monitor, english(), LabelFormat::i3bar, pipe.fds[1]);
    watch.start();
    // start() writes the i3bar header: the version object and the opening of the endless array.
    EXPECT_EQ(drain(pipe.fds[0]), "{\"version\":1}\n[\n");

    // Cycle by cycle, the CPU ticks counting up: no load at the first reading, then 37.2 %, 37.4 %, 37.4 %.
    h.sources.memory = MemoryStats{16 * GiB, 11 * GiB, 5 * GiB, 0, 0, 0};
    h.sources.cores = std::vector<CPUTicks>{};
    h.sources.cpu = CPUTicks{0, 0};
    cycle(h);
    // One cycle gives no difference of ticks, so no load yet.
    EXPECT_EQ(drain(pipe.fds[0]), "") << "the first cycle has no load to show yet: no line that says 0 %";
    h.sources.cpu = CPUTicks{372, 1000};
    cycle(h);
    const std::string line = drain(pipe.fds[0]);
    // A change gives exactly one line.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_NE(line.find(R"("name":"corvane")"), std::string::npos) << line;
    EXPECT_NE(line.find("CPU37%"), std::string::npos) << line;
    // Ticks since the last reading: 374 of 1000, so 37.4 %, still shown as 37 %.
    h.sources.cpu = CPUTicks{746, 2000};
    cycle(h);
    EXPECT_EQ(drain(pipe.fds[0]), "") << "the same label: no line";
    h.sources.cpu = CPUTicks{1120, 3000};
    // Another 374 of 1000, with the state now critical: the line changes only by its colour.
    h.sources.thermal = ThermalState::critical;
    cycle(h);
    EXPECT_NE(drain(pipe.fds[0]).find(R"("color":"#ff5555")"), std::string::npos);
}

TEST(LabelWatch, EndsWhenTheReaderGoes)
{
    // Ignoring SIGPIPE turns a write to the closed pipe into an EPIPE error instead of ending the
    // test process; the earlier handler is restored at the end.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    {
        // Seen at the next line: the write fails with EPIPE.
        test::MonitorHarness h;
        WatchPipe pipe;
        LabelWatch watch(h.monitor, english(), LabelFormat::waybar, pipe.fds[1]);
        QSignalSpy finished(&watch, &LabelWatch::finished);
        watch.start();
        setReadings(h, 5 * GiB, 0.2, ThermalState::nominal);
        // Every non-empty line waybar gets has to be JSON of its own.
        for (const QByteArray& line : QByteArray::fromStdString(drain(pipe.fds[0])).split('\n')) {
            QJsonParseError parsed{};
            QJsonDocument::fromJson(line, &parsed);
            EXPECT_TRUE(line.isEmpty() || parsed.error == QJsonParseError::NoError) << line.toStdString();
        }
        pipe.closeReader();
        setReadings(h, 5 * GiB, 0.6, ThermalState::nominal);
        // The first cycle after the reader left has a changed label to write, and that failed
        // write ends the watch.
        EXPECT_EQ(finished.count(), 1);
        setReadings(h, 5 * GiB, 0.7, ThermalState::nominal);
        // A later cycle does not emit `finished` again.
        EXPECT_EQ(finished.count(), 1) << "said once";
    }
    {
        // Seen while the label stays the same: the pipe reports the error to the loop.
        test::MonitorHarness h;
        WatchPipe pipe;
        // No cycle here, so no write; the error can only come from the watched pipe.
        LabelWatch watch(h.monitor, english(), LabelFormat::text, pipe.fds[1]);
        QSignalSpy finished(&watch, &LabelWatch::finished);
        watch.start();
        QCoreApplication::processEvents();
        // While the reader is there, the event loop finds nothing to report.
        EXPECT_EQ(finished.count(), 0) << "a pipe with its reader is left alone";
        pipe.closeReader();
        // A few rounds of events; it stops as soon as `finished` is seen.
        for (int i = 0; i < 5 && finished.isEmpty(); ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(finished.count(), 1);
    }
    std::signal(SIGPIPE, previous);
}

// Whether the process waits to write its line: in write(2) on its standard output, or in the poll of two
// descriptors (the output and the signals' socket) that waits for room in it. The event loop's own polls watch
// more descriptors than two.
bool waitsToWrite(pid_t pid)
{
    // The file holds the syscall number, then its arguments in hex. While the process is not
    // inside a syscall it reads "running" instead, and the number fails to parse.
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string args[3];
    in >> number >> args[0] >> args[1] >> args[2];
    if (!in) {
        return false; // "running", or gone
    }
    // Arguments are hexadecimal, as in "0x1"; base 16 accepts the prefix.
    const auto arg = [&args](int i) { return std::stoull(args[i], nullptr, 16); };
    if (number == SYS_write) {
        // A write blocked on its standard output: the pipe is full.
        return arg(0) == STDOUT_FILENO;
    }
#ifdef SYS_poll
    if (number == SYS_poll) {
        // poll's second argument is the descriptor count; two means this wait, per the comment
        // above.
        return arg(1) == 2;
    }
#endif
    // ppoll on two descriptors, with a null timeout pointer as third argument, which means a wait
    // without a time limit.
    return number == SYS_ppoll && arg(1) == 2 && arg(2) == 0;
}

TEST(LabelWatch, AnEndSignalEndsTheWatchWhileItsReaderIsNotReading)
{
    // Each end signal is tried with its own process and its own full pipe.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // A bar that stopped reading: a pipe of one page, full before the program writes anything.
        std::array<int, 2> fds{};
        ASSERT_EQ(::pipe2(fds.data(), O_CLOEXEC), 0);
        ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'x');
        while (::write(fds[1], filler.data(), filler.size()) > 0) {
        }
        ::fcntl(fds[1], F_SETFL, 0);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The pipe's write end becomes the spawned program's standard output.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::string binary = CORVANE_BINARY;
        std::string watchOption = "--watch";
        std::array<char*, 3> argv{binary.data(), watchOption.data(), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);

        int status = 0;
        bool ended = false;
        // waitpid can reap a child only once, so the first success is kept in `ended`.
        const auto reap = [&] {
            ended = ended || ::waitpid(pid, &status, WNOHANG) == pid;
            return ended;
        };
        // After its second sample cycle, the program has a line and no room for it.
        EXPECT_TRUE(test::eventually([&] { return waitsToWrite(pid); }));
        QElapsedTimer timer;
        timer.start();
        ::kill(pid, signal);
        EXPECT_TRUE(test::eventually(reap)) << "still waiting to write, the signal ignored";
        const qint64 took = timer.elapsed();
        // A process that ignored the signal is killed and reaped, so no process is left behind for
        // the next case.
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        } else {
            // An end signal is expected to give a normal exit with status 0, not death by the
            // signal.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            std::printf("--watch ended %lld ms after signal %d\n", static_cast<long long>(took), signal);
        }
        ::close(fds[0]);
    }
}

} // namespace
} // namespace corvane
