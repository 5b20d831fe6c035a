/*
 * Checks the functions that replace a whole file in one step: the content and permissions they
 * leave, the error code they return, and that no temporary file stays behind. Each test works in a
 * scratch folder of its own, so counting the folder's entries is enough to notice a leftover.
 */
#include "platform/win/AtomicFile.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/UmaskScope.h"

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

// Counts direct entries, not those inside subfolders.
std::size_t EntriesIn(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

TEST(AtomicFileTest, ReplacesTheWholeFileWithTheGivenMode) {
    calytest::ScratchFolder folder;
    const fs::path file = folder.Path() / "settings";
    // The old content is longer on purpose: writing over it in place without truncating would
    // leave its tail behind.
    std::ofstream(file) << "an older and longer content";
    // The explicit length 8 carries the text past its NUL; without it the view would end after
    // "new".
    ASSERT_EQ(win::WriteFileAtomically(file.string(), std::string_view("new\0text", 8), 0640), 0);
    EXPECT_EQ(ReadFile(file), std::string("new\0text", 8));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(EntriesIn(folder.Path()), 1u) << "no temporary file is left beside it";
}

// A file is written as any file the user makes: the umask takes its bits
// away, so 0666 follows the user's wish and 0600 stays private; only the
// exact form keeps its bits past the umask.
TEST(AtomicFileTest, TheUmaskTakesAwayItsBitsExceptFromTheExactForm) {
    struct Case {
        mode_t Umask;
        mode_t Asked;
        bool Exact;
        mode_t Expected;
    };
    // Without the exact form the result is the asked mode minus the umask's bits: 0666 under 022
    // gives 0644, and under 077 gives 0600. The exact form keeps 0644 even under 077.
    const Case cases[] = {
        {022, 0666, false, 0644}, {077, 0666, false, 0600}, {022, 0600, false, 0600},
        {077, 0600, false, 0600}, {077, 0644, true, 0644},  {022, 0640, true, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.Umask << ", mode " << c.Asked
                                        << (c.Exact ? " exact" : ""));
        calytest::ScratchFolder folder;
        const fs::path file = folder.Path() / "PATINFO.CLY";
        std::ofstream(file) << "the file is replaced";
        // Set after the old file is made, so this umask affects just the call under test, and it
        // is put back before the folder is removed.
        const calytest::UmaskScope mask(c.Umask);
        const int error = c.Exact ? win::WriteFileWithExactMode(file.string(), "text", c.Asked)
                                  : win::WriteFileAtomically(file.string(), "text", c.Asked);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(calytest::PermissionsOf(file), c.Expected);
        EXPECT_EQ(ReadFile(file), "text");
        EXPECT_EQ(EntriesIn(folder.Path()), 1u);
    }
}

TEST(AtomicFileTest, FailureReportsTheErrorAndLeavesTheOldFile) {
    calytest::ScratchFolder folder;
    // A missing folder fails at the temporary file; a folder in the file's
    // place fails at the rename, after the bytes were written.
    const fs::path missing = folder.Path() / "no-such-folder" / "settings";
    EXPECT_EQ(win::WriteFileAtomically(missing.string(), "x", 0600), ENOENT);

    const fs::path inTheWay = folder.Path() / "settings";
    // A file cannot be renamed over a folder, and the subfolder inside shows afterwards that the
    // target was left alone.
    fs::create_directories(inTheWay / "kept");
    // Any error will do here, while the missing folder above must give exactly ENOENT.
    EXPECT_NE(win::WriteFileAtomically(inTheWay.string(), "x", 0600), 0);
    EXPECT_TRUE(fs::is_directory(inTheWay / "kept"));
    EXPECT_EQ(EntriesIn(folder.Path()), 1u) << "the temporary file is removed again";
}

} // namespace
