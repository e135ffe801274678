// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/IconFiles.h"

#include "panel/SniTypes.h"
#include "support/TempTree.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane {
namespace {

TEST(IconFiles, NewNamesTheNewestThreeKeptAndNothingLeft)
{
    test::TempTree tree;
    const QString runtime = QString::fromStdString(tree.root().string());
    QStringList paths;
    {
        IconFiles files(runtime);
        ASSERT_TRUE(files.usable());
        QFileInfo folder(files.folder());
        // The folder must grant no group read and no read or enter to others: the masked bits must
        // be empty.
        EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
        for (int i = 0; i < 5; ++i) {
            QImage image(40, 18, QImage::Format_ARGB32);
            // Alpha 0, 40, 80, 120 and 160 make five different images.
            image.fill(QColor(0, 0, 0, i * 40));
            paths << files.pathFor(image);
            EXPECT_EQ(files.pathFor(image), paths.back()) << "an unchanged image keeps its file";
        }
        EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 5) << "every new image, a new name";
        for (int i = 0; i < 5; ++i) {
            // Only paths 2, 3 and 4 remain: each new file beyond three removes the oldest.
            EXPECT_EQ(QFile::exists(paths[i]), i >= 2) << i;
        }
        EXPECT_EQ(QImage(paths.back()).size(), QSize(40, 18));
    }
    // Destroying the IconFiles object removed every file it had made.
    for (const QString& path : paths) {
        EXPECT_FALSE(QFile::exists(path));
    }

    // Files of an instance that was killed go; those of a live process (another instance) stay.
    const pid_t child = ::fork();
    // The child exits at once and the parent reaps it. Its pid then names a process that is gone,
    // for the dead-instance file below.
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const QString folder = runtime + "/corvane/";
    const QString dead = folder + QStringLiteral("label-%1-7.png").arg(child);
    const QString live = folder + "label-1-7.png"; // init, always there
    for (const QString& path : {dead, live}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    {
        // Constructing IconFiles sweeps the folder. The file named after the reaped pid goes,
        // while the one named after pid 1 stays.
        IconFiles files(runtime);
        EXPECT_FALSE(QFile::exists(dead));
        EXPECT_TRUE(QFile::exists(live));
    }

    // No runtime folder, or one that others could enter: no files at all.
    EXPECT_FALSE(IconFiles(QString()).usable());
    // A runtime path whose parents don't exist gives an unusable folder rather than creating them.
    EXPECT_FALSE(IconFiles(runtime + "/missing/deeper").usable());
    tree.write("shared/corvane/x", "");
    ::chmod((tree.root() / "shared/corvane").c_str(), 0755);
    EXPECT_FALSE(IconFiles(runtime + "/shared").usable());
    // A symlink planted where the folder goes, even to a private folder, is not followed.
    tree.write("elsewhere/private/x", "");
    ::chmod((tree.root() / "elsewhere/private").c_str(), 0700);
    std::filesystem::create_directories(tree.root() / "linked");
    // The target is 0700 and otherwise acceptable. Only the symlink in the folder's place makes it
    // unusable.
    std::filesystem::create_directory_symlink(tree.root() / "elsewhere/private", tree.root() / "linked/corvane");
    EXPECT_FALSE(IconFiles(runtime + "/linked").usable());
}

TEST(IconFiles, AFolderSwappedAfterTheStartGetsNothingWrittenOrRemoved)
{
    test::TempTree tree;
    const QString runtime = QString::fromStdString(tree.root().string());
    const auto ours = tree.root() / "corvane";
    const auto moved = tree.root() / "corvane-moved";
    // Someone else's folder, with a file under the name our next label would take.
    const auto theirs = tree.root() / "theirs";
    std::filesystem::create_directories(theirs);
    // The decoy name uses this process's pid and counter 1.
    const std::string decoy = "label-" + std::to_string(::getpid()) + "-1.png";
    tree.write("theirs/" + decoy, "theirs");

    QImage image(40, 18, QImage::Format_ARGB32);
    image.fill(Qt::black);
    // The folder's name is taken over twice: once by a symlink to the stranger's folder, once by a
    // new empty directory.
    for (const bool asSymlink : {true, false}) {
        {
            IconFiles files(runtime);
            ASSERT_TRUE(files.usable());
            const QString first = files.pathFor(image);
            ASSERT_FALSE(first.isEmpty());
            ASSERT_EQ(std::filesystem::path(first.toStdString()).parent_path(), ours);
            // Renamed while IconFiles is alive, with its first file inside.
            std::filesystem::rename(ours, moved);
            if (asSymlink) {
                std::filesystem::create_directory_symlink(theirs, ours);
            } else {
                std::filesystem::create_directory(ours);
            }
            image.fill(asSymlink ? Qt::red : Qt::blue);
            EXPECT_TRUE(files.pathFor(image).isEmpty()) << "no name that leads somewhere else";
            // A null image gives an empty path too.
            EXPECT_TRUE(files.pathFor(QImage()).isEmpty());
        }
        // Our files went from our folder, wherever it is now; theirs stayed, and got nothing new.
        EXPECT_TRUE(std::filesystem::is_empty(moved));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(theirs), {}), 1);
        EXPECT_TRUE(std::filesystem::exists(theirs / decoy));
        // Both are removed so the next round's IconFiles finds no folder and starts afresh.
        std::filesystem::remove(ours);
        std::filesystem::remove(moved);
    }
}

TEST(IconFiles, StoredPngDecodesToTheSamePixels)
{
    // Many colours, and one colour at many alphas (a label), at sizes around deflate's 65535-byte stored
    // block: one block, one exactly full ((64 × 4 + 1) × 255 = 65535), and several.
    const QList<QSize> sizes = {{1, 1}, {40, 18}, {64, 255}, {64, 256}, {64, 510}, {400, 60}, {1200, 44}};
    for (const bool oneColour : {false, true}) {
        for (const QSize size : sizes) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    // (x × 31 + y) mod 256 spreads alpha over the whole range, 0 included, across
                    // neighbouring pixels.
                    const int alpha = (x * 31 + y) % 256;
                    image.setPixel(x, y,
                                   oneColour ? qPremultiply(qRgba(0x20, 0x40, 0xe0, alpha))
                                             : qPremultiply(qRgba(x * 7, y * 13, (x + y) * 3, alpha)));
                }
            }
            const std::string what =
                std::to_string(oneColour) + ' ' + std::to_string(size.width()) + 'x' + std::to_string(size.height());
            QImage decoded;
            // The decoder checks the critical chunks' CRCs and the stream's Adler-32.
            ASSERT_TRUE(decoded.loadFromData(storedPng(image), "PNG")) << what;
            // Both sides are converted to RGBA8888, so a decoder returning another pixel format
            // still compares equal.
            EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGBA8888), image.convertToFormat(QImage::Format_RGBA8888))
                << what;
        }
    }
    // A null image gives an empty byte array.
    EXPECT_TRUE(storedPng(QImage()).isEmpty());
}

TEST(SniPixmap, ArgbInNetworkByteOrder)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0xff, 0x00, 0x00, 0x80));
    image.setPixel(1, 0, qRgba(0x12, 0x34, 0x56, 0xff));
    const SniPixmap pixmap = SniPixmap::fromImage(image);
    EXPECT_EQ(pixmap.width, 2);
    EXPECT_EQ(pixmap.height, 1);
    // Each pixel is alpha, red, green, blue, most significant first: 0x80 then ff 00 00 for the
    // first pixel.
    EXPECT_EQ(pixmap.pixels, QByteArray::fromHex("80ff0000ff123456"));
}

} // namespace
} // namespace corvane
