#include "platform/win/TempFile.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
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

TEST_F(TempFileTest, RefusesAFolderOthersCanReach) {
    const fs::path shared = root_ / ("calyra-" + std::to_string(geteuid()));
    fs::create_directories(shared);
    chmod(shared.c_str(), 0777);
    char folder[MAX_PATH];
    EXPECT_EQ(GetTempPath(MAX_PATH, folder), 0u);
    EXPECT_EQ(win::UserTempFolder(), "");
}

TEST_F(TempFileTest, RefusesASymlinkedFolder) {
    const fs::path target = root_ / "elsewhere";
    fs::create_directories(target);
    chmod(target.c_str(), 0700);
    fs::create_directory_symlink(target, root_ / ("calyra-" + std::to_string(geteuid())));
    EXPECT_EQ(win::UserTempFolder(), "");
}
