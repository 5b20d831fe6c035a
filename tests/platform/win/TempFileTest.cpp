#include "platform/win/TempFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

// Makes the usual folder's name one that is refused (open to others), so
// that the process makes a folder of its own.
void TakeTheUsualName(const fs::path& root) {
    const fs::path usual = root / ("calyra-" + std::to_string(geteuid()));
    fs::create_directories(usual);
    chmod(usual.c_str(), 0777);
}

// The process's own folders under `root`.
std::vector<fs::path> OwnFolders(const fs::path& root) {
    std::vector<fs::path> folders;
    const std::string prefix = "calyra-" + std::to_string(geteuid()) + "-";
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

// Runs `work` in a child process that then exits normally (its exit
// handlers run); the child's exit code.
int InChildThatExits(const std::function<int()>& work) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::exit(work());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// The folder a process made for itself goes when the process exits, with
// the reports and files in it; a file handed to another program (an update
// for its installer) stays, and the folders that hold it.
TEST_F(TempFileTest, TheProcesssOwnFolderGoesWhenItExits) {
    TakeTheUsualName(root_);
    for (const bool handOver : {false, true}) {
        SCOPED_TRACE(handOver ? "with a file handed over" : "nothing handed over");
        const int code = InChildThatExits([&] {
            const std::string folder = win::UserTempFolder();
            if (folder.empty() || win::CreateTempFile(folder, "IMG").empty()) {
                return 1;
            }
            fs::create_directories(folder + "reports/inner");
            std::ofstream(folder + "reports/RPTabcdef") << "%PDF";
            std::ofstream(folder + "reports/inner/x") << "x";
            fs::create_directory_symlink(root_, folder + "reports/link"); // never followed
            fs::create_directories(folder + "updates");
            std::ofstream(folder + "updates/package.deb") << "package";
            if (handOver) {
                win::KeepAtExit(folder + "updates/package.deb");
            }
            return 0;
        });
        ASSERT_EQ(code, 0);
        const std::vector<fs::path> left = OwnFolders(root_);
        if (!handOver) {
            EXPECT_TRUE(left.empty());
        } else {
            ASSERT_EQ(left.size(), 1u);
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(left.front())) {
                files.push_back(entry.path());
            }
            EXPECT_EQ(files, (std::vector<fs::path>{left.front() / "updates", left.front() / "updates" / "package.deb"}));
            fs::remove_all(left.front());
        }
        EXPECT_TRUE(fs::exists(root_ / ("calyra-" + std::to_string(geteuid())))) << "not the process's own";
        EXPECT_TRUE(fs::exists(root_)) << "the link led out of the folder";
    }
}

// A child forked from the process that made the folder leaves it to that
// process when the child exits; the process removes it when asked.
TEST_F(TempFileTest, AForkedChildLeavesTheFolderToItsMaker) {
    TakeTheUsualName(root_);
    const std::string folder = win::UserTempFolder();
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder + "kept-by-maker") << "x";
    EXPECT_EQ(InChildThatExits([] { return 0; }), 0);
    EXPECT_TRUE(fs::exists(folder + "kept-by-maker"));
    win::RemoveOwnTempFolder();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_NE(win::UserTempFolder(), folder) << "a new one is made after";
    win::RemoveOwnTempFolder();
}
