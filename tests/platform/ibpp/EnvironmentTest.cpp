// The Firebird environment every process sets up before its first
// attachment.

#include "platform/ibpp/Environment.h"
#include "tests/platform/ibpp/TestDatabase.h"
#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ibpp_test {
namespace {

using calytest::ChildProcess;

std::string Contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kOwnBase = "/tmp/calyra-firebird-" + std::to_string(geteuid());

TEST(IbppEnvironmentTest, ProcessGetsAClassicRootAndTheMachinesLockFolder) {
    // Run in a child with no settings of its own, whatever this test runner
    // was given.
    ChildProcess child(IBPP_TEST_HELPER, {"env"}, {"FIREBIRD", "FIREBIRD_LOCK"});
    const std::string root = child.ReadLine();
    const std::string lock = child.ReadLine();
    ASSERT_EQ(0, child.Wait());
    EXPECT_EQ(kOwnBase + "/root", root);
    // One lock folder for every user of the machine, so no two users'
    // engines write one file unaware of each other.
    EXPECT_EQ("/tmp/calyra-firebird-lock", lock);

    EXPECT_NE(std::string::npos, Contents(root + "/firebird.conf").find("ServerMode = Classic"));
    for (const std::string& folder : {kOwnBase, root}) {
        struct stat st {};
        ASSERT_EQ(0, lstat(folder.c_str(), &st)) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
        EXPECT_EQ(geteuid(), st.st_uid) << folder;
        EXPECT_EQ(0u, st.st_mode & 077) << folder;
    }
    struct stat shared {};
    ASSERT_EQ(0, lstat(lock.c_str(), &shared));
    EXPECT_TRUE(S_ISDIR(shared.st_mode));
    EXPECT_EQ(01777u, shared.st_mode & 07777) << "open to all, sticky";
    // The character-set module is a copy (see Environment.cpp); the rest
    // links to the installation.
    struct stat module {};
    ASSERT_EQ(0, lstat((root + "/intl/libfbintl.so").c_str(), &module));
    EXPECT_TRUE(S_ISREG(module.st_mode));
    char target[4096] = {};
    ASSERT_GT(readlink((root + "/plugins").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ("/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins", target);
}

TEST(IbppEnvironmentTest, SettingsGivenByTheUserAreKept) {
    TempFolder folder;
    ChildProcess child(IBPP_TEST_HELPER, {"env"},
                       {"FIREBIRD=" + folder.Path(), "FIREBIRD_LOCK=" + folder.File("locks")});
    EXPECT_EQ(folder.Path(), child.ReadLine());
    EXPECT_EQ(folder.File("locks"), child.ReadLine());
    EXPECT_EQ(0, child.Wait());

    ChildProcess onlyLock(IBPP_TEST_HELPER, {"env"},
                          {"FIREBIRD", "FIREBIRD_LOCK=" + folder.File("locks")});
    EXPECT_EQ(kOwnBase + "/root", onlyLock.ReadLine());
    EXPECT_EQ(folder.File("locks"), onlyLock.ReadLine());
    EXPECT_EQ(0, onlyLock.Wait());
}

TEST(IbppEnvironmentTest, ThisProcessUsesWhatItReports) {
    const IBPP::EnvironmentInfo& info = IBPP::PrepareEnvironment();
    EXPECT_EQ(&info, &IBPP::PrepareEnvironment());
    ASSERT_NE(nullptr, std::getenv("FIREBIRD"));
    ASSERT_NE(nullptr, std::getenv("FIREBIRD_LOCK"));
    EXPECT_EQ(info.root, std::getenv("FIREBIRD"));
    EXPECT_EQ(info.lockFolder, std::getenv("FIREBIRD_LOCK"));
}

} // namespace
} // namespace ibpp_test
