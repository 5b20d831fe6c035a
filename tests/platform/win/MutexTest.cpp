// Named mutexes: the first object holds the name for its life, in this
// process and for other processes; names cannot leave the runtime folder.

#include "platform/win/Mutex.h"
#include "platform/win/RuntimeFolder.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Points the runtime folder at a fresh private folder for one test.
class RuntimeFolderScope {
private:
    calytest::ScratchFolder Scratch;

public:
    const std::string Folder = Scratch.Path().string();

private:
    calytest::EnvironmentScope Runtime{"XDG_RUNTIME_DIR", Folder};
};

// Whether a child process finds the mutex existing.
bool ExistsForAnotherProcess(const char* name) {
    const pid_t pid = fork();
    if (pid == 0) {
        OWL::TMutex mutex(name);
        _exit(mutex.AlreadyExisted() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(MutexTest, FirstObjectHoldsTheNameForItsLife) {
    RuntimeFolderScope scope;
    {
        OWL::TMutex first("Calyra_App_Mutex");
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        EXPECT_FALSE(first.AlreadyExisted());
        EXPECT_TRUE(first.IsOwner());

        OWL::TMutex second("Calyra_App_Mutex");
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        EXPECT_TRUE(second.AlreadyExisted());
        EXPECT_FALSE(second.IsOwner());

        EXPECT_TRUE(ExistsForAnotherProcess("Calyra_App_Mutex"));
        EXPECT_FALSE(ExistsForAnotherProcess("Other_Mutex"));
    }
    EXPECT_FALSE(ExistsForAnotherProcess("Calyra_App_Mutex"));
    OWL::TMutex again("Calyra_App_Mutex");
    EXPECT_FALSE(again.AlreadyExisted());
}

TEST(MutexTest, RuntimeFolderIsPrivateAndNamesStayInside) {
    RuntimeFolderScope scope;
    const std::string folder = scope.Folder + "/calyra/";
    EXPECT_EQ(win::UserRuntimeFolder(), folder);
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"Calyra_App_Mutex", "mutex-Calyra_App_Mutex"},
        {"../../etc/passwd", "mutex-%2E%2E%2F%2E%2E%2Fetc%2Fpasswd"},
        {"a/b", "mutex-a%2Fb"},
        {"a%2Fb", "mutex-a%252Fb"}, // differs from "a/b"
        {"..", "mutex-%2E%2E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::RuntimeObjectPath("mutex", c.name), folder + c.file) << c.name;
    }
    EXPECT_EQ(win::RuntimeObjectPath("mutex", ""), "");
    EXPECT_EQ(win::RuntimeObjectPath("mutex", std::string(300, 'x')), "");
    OWL::TMutex unnamed("");
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_FALSE(unnamed.IsOwner());
}

TEST(MutexTest, SharedRuntimeFolderIsNotUsed) {
    RuntimeFolderScope scope;
    chmod(scope.Folder.c_str(), 0755); // readable by others: not private
    const std::string folder = win::UserRuntimeFolder();
    EXPECT_NE(folder.rfind(scope.Folder, 0), 0u) << folder;
    EXPECT_FALSE(folder.empty()); // the private temporary folder instead
}

} // namespace
