#include "platform/win/TempFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <sys/stat.h>

namespace fs = std::filesystem;

class TempFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("clytmp-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_);
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        setenv("TMPDIR", root_.c_str(), 1);
    }
    void TearDown() override {
        if (hadTmp_) {
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        fs::remove_all(root_);
    }
    fs::path root_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

TEST_F(TempFileTest, FolderIsPrivateAndFilesAreUniqueAndEmpty) {
    char folder[MAX_PATH];
    ASSERT_GT(GetTempPath(MAX_PATH, folder), 0u);
    struct stat st {};
    ASSERT_EQ(stat(folder, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        char name[MAX_PATH];
        const UINT n = GetTempFileName(folder, "CLYDATA", 0, name);
        ASSERT_NE(n, 0u);
        const std::string path = name;
        EXPECT_EQ(fs::path(path).filename().string().substr(0, 3), "CLY");
        EXPECT_NE(path.find(".tmp"), std::string::npos);
        EXPECT_TRUE(fs::exists(path));
        EXPECT_EQ(fs::file_size(path), 0u);
        EXPECT_TRUE(names.insert(path).second);
    }
    for (const auto& p : names) {
        EXPECT_TRUE(DeleteFile(p.c_str()));
    }
}

// A folder under the usual name that is not this user's private one (open
// to others, or a link to elsewhere) is never used: the process works in a
// private folder of its own instead, made once and kept.
TEST_F(TempFileTest, AFolderThatIsNotPrivateGivesWayToOneOfTheProcesssOwn) {
    const fs::path usual = root_ / ("calyra-" + std::to_string(geteuid()));
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    chmod(elsewhere.c_str(), 0700);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"open to others", [&] { fs::create_directories(usual); chmod(usual.c_str(), 0777); }},
        {"a link to a folder", [&] { fs::create_directory_symlink(elsewhere, usual); }},
    };
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(usual);
        arrange();
        const std::string folder = win::UserTempFolder();
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.rfind(usual.string() + "-", 0), 0u) << folder;
        struct stat st {};
        ASSERT_EQ(lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(win::UserTempFolder(), folder) << "made once";
        const std::string file = win::CreateTempFile(folder, "CLY");
        EXPECT_FALSE(file.empty());
        EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing goes through the link";
        EXPECT_TRUE(DeleteFile(file.c_str()));
    }
}

TEST_F(TempFileTest, NoFolderAtAllWhenNoneCanBeMade) {
    // The temporary root is a plain file: nothing can be made under it.
    const fs::path file = root_ / "plain";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    setenv("TMPDIR", file.c_str(), 1);
    char folder[MAX_PATH];
    EXPECT_EQ(GetTempPath(MAX_PATH, folder), 0u);
    EXPECT_EQ(win::UserTempFolder(), "");
}
