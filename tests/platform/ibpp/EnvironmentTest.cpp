// The Firebird environment every process sets up before its first
// attachment.

#include "platform/ibpp/Environment.h"
#include "tests/platform/ibpp/TestDatabase.h"
#include "tests/support/ChildProcess.h"

#include <csignal>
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

bool Exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

const std::string kOwnBase = "/tmp/calyra-firebird-" + std::to_string(geteuid());

TEST(IbppEnvironmentTest, ProcessGetsAClassicRootAndTheMachinesLockFolder) {
    // Run in a child with no settings of its own, whatever this test runner
    // was given.
    ChildProcess child(IBPP_TEST_HELPER, {"env"}, {"FIREBIRD", "FIREBIRD_LOCK", "XDG_RUNTIME_DIR"});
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
                          {"FIREBIRD", "FIREBIRD_LOCK=" + folder.File("locks"), "XDG_RUNTIME_DIR"});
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

// The folder right below /tmp that holds `path`, or "" when it is elsewhere.
std::string TopFolderBelowTmp(const std::string& path) {
    if (path.rfind("/tmp/", 0) != 0)
        return {};
    return path.substr(0, path.find('/', 5));
}

// The helper's "env" in a /tmp of its own that holds a machine lock folder
// of the owner `owner` (sticky, open to all), as root; its exit code. A
// build below /tmp (a clone in a temporary folder) stays reachable: the
// shell works in its folder while the new /tmp covers the old one, and
// mounts that folder back in place from there.
int EnvWithLockFolderOwnedBy(const std::string& owner) {
    const std::string build = TopFolderBelowTmp(IBPP_TEST_HELPER);
    std::string script = "set -e; mount --make-rprivate /; ";
    if (!build.empty())
        script += "cd '" + build + "'; ";
    script += "mount -t tmpfs tmpfs /tmp; mkdir -m 1777 /tmp/calyra-firebird-lock; chown " + owner +
              " /tmp/calyra-firebird-lock; ";
    if (!build.empty())
        script += "mkdir '" + build + "'; mount --no-canonicalize --rbind /proc/self/cwd '" + build + "'; ";
    script += std::string("exec ") + IBPP_TEST_HELPER + " env";
    ChildProcess child("/usr/bin/unshare", {"--mount", "--", "/bin/sh", "-c", script}, {"FIREBIRD", "FIREBIRD_LOCK"});
    return child.Wait();
}

TEST(IbppEnvironmentTest, AnExistingLockFolderIsTrustedOnlyWhenRootOrTheUserOwnsIt) {
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) {
        GTEST_SKIP() << "a /tmp of its own needs root and unshare";
    }
    // Made by another user, it could be emptied or swapped under everyone
    // else's engines.
    EXPECT_EQ(2, EnvWithLockFolderOwnedBy("nobody"));
    // Made by the system at boot (tmpfiles.d), or by this user.
    EXPECT_EQ(0, EnvWithLockFolderOwnedBy("root"));
}

// This user's claim file in the machine's lock folder for the database file
// `path`.
std::string ClaimFileOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return {};
    }
    return "/tmp/calyra-firebird-lock/claim-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + "-" +
           std::to_string(geteuid());
}

class IbppClaimTest : public DatabaseTest {};

TEST_F(IbppClaimTest, TheClaimOfAKilledProcessIsRemovedOnceNobodyHoldsIt) {
    Run("create table T (ID integer)");
    const std::string claim = ClaimFileOf(path_);
    EXPECT_TRUE(Exists(claim)) << "held by this process";
    db_->Disconnect();
    EXPECT_FALSE(Exists(claim)) << "released and removed";
    {
        ChildProcess other(IBPP_TEST_HELPER, {"attach", path_});
        ASSERT_EQ("attached", other.ReadLine());
        EXPECT_TRUE(Exists(claim));
        kill(other.Pid(), SIGKILL);
        other.Wait();
        // Killed, it released nothing itself.
        EXPECT_TRUE(Exists(claim));
    }
    // The next attachment and detachment here clear it.
    db_->Connect();
    EXPECT_TRUE(Exists(claim));
    EXPECT_EQ(1, CountOf("select count(*) from T"));
    db_->Disconnect();
    EXPECT_FALSE(Exists(claim));
}

} // namespace
} // namespace ibpp_test
