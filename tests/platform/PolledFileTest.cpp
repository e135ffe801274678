// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/FileBuffer.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <vector>

namespace corvane::platform {
namespace {

TEST(PolledFile, KernelFilesAreReadAfreshThroughTheKeptDescriptor)
{
    // /proc/self/stat counts this process's minor page faults, which touching new memory raises.
    PolledFile file("/proc/self/stat");
    FileBuffer buffer;
    ASSERT_TRUE(file.read(buffer));
    const std::string before(buffer.contents());
    // Filling 8 MiB touches new pages and raises the fault count; the check on the last element
    // keeps the vector in use.
    std::vector<char> touched(8 << 20, 1);
    ASSERT_TRUE(file.read(buffer));
    EXPECT_NE(std::string(buffer.contents()), before);
    EXPECT_EQ(touched.back(), 1);
}

TEST(PolledFile, OrdinaryFilesAreReopenedSoReplacementsAreSeen)
{
    test::TempTree tree;
    PolledFile file((tree.root() / "value").string());
    FileBuffer buffer;
    // A missing file fails the read and leaves the buffer empty.
    EXPECT_FALSE(file.read(buffer)) << "missing";
    EXPECT_TRUE(buffer.contents().empty());

    tree.write("value", "first\n");
    ASSERT_TRUE(file.read(buffer)) << "appeared";
    EXPECT_EQ(buffer.contents(), "first\n");

    // Removing the file and writing it again creates a new file, which a read through the old
    // descriptor would not see.
    std::filesystem::remove(tree.root() / "value");
    tree.write("value", std::string(10000, 'x')); // replaced, and larger than the buffer
    ASSERT_TRUE(file.read(buffer));
    EXPECT_EQ(buffer.contents(), std::string(10000, 'x'));

    // An empty file is a successful read with empty contents.
    tree.write("value", "");
    ASSERT_TRUE(file.read(buffer));
    EXPECT_TRUE(buffer.contents().empty());
}

TEST(PolledFile, JoinsPathsUnderARoot)
{
    // A root of "/" leaves the path unchanged, and trailing slashes on the root collapse to one.
    EXPECT_EQ(underRoot("/", "/proc/stat"), "/proc/stat");
    EXPECT_EQ(underRoot("/tmp/machine", "/proc/stat"), "/tmp/machine/proc/stat");
    EXPECT_EQ(underRoot("/tmp/machine//", "/proc/stat"), "/tmp/machine/proc/stat");
}

} // namespace
} // namespace corvane::platform
