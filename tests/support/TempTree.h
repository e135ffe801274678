// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace corvane::test {

inline std::string fixture(const std::string& name)
{
    return std::string(CORVANE_FIXTURES) + "/" + name;
}

// A scratch directory tree that tests can change between readings; removed when done.
class TempTree
{
public:
    TempTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
    }
    ~TempTree()
    {
        std::error_code ignored;
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }

    // Replaces the tree's content with a copy of a fixture tree.
    void copyFixture(const std::string& name)
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_root)) {
            std::filesystem::remove_all(entry.path());
        }
        // Symlinks are copied as links: fixtures hold /proc fd links whose targets (/dev/dri/…) need not exist.
        std::filesystem::copy(fixture(name), m_root,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    }

    void write(const std::string& relativePath, const std::string& text)
    {
        const auto path = m_root / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

private:
    std::filesystem::path m_root;
};

} // namespace corvane::test
