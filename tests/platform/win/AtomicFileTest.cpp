#include "platform/win/AtomicFile.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t EntriesIn(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

TEST(AtomicFileTest, ReplacesTheWholeFileWithTheGivenMode) {
    calytest::ScratchFolder folder;
    const fs::path file = folder.Path() / "settings";
    std::ofstream(file) << "an older and longer content";
    ASSERT_EQ(win::WriteFileAtomically(file.string(), std::string_view("new\0text", 8), 0640), 0);
    EXPECT_EQ(ReadFile(file), std::string("new\0text", 8));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(EntriesIn(folder.Path()), 1u) << "no temporary file is left beside it";
}

TEST(AtomicFileTest, FailureReportsTheErrorAndLeavesTheOldFile) {
    calytest::ScratchFolder folder;
    // A missing folder fails at the temporary file; a folder in the file's
    // place fails at the rename, after the bytes were written.
    const fs::path missing = folder.Path() / "no-such-folder" / "settings";
    EXPECT_EQ(win::WriteFileAtomically(missing.string(), "x", 0600), ENOENT);

    const fs::path inTheWay = folder.Path() / "settings";
    fs::create_directories(inTheWay / "kept");
    EXPECT_NE(win::WriteFileAtomically(inTheWay.string(), "x", 0600), 0);
    EXPECT_TRUE(fs::is_directory(inTheWay / "kept"));
    EXPECT_EQ(EntriesIn(folder.Path()), 1u) << "the temporary file is removed again";
}

} // namespace
