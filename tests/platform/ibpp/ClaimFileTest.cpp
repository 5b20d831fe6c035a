// The claim files of the machine's lock folder met by several operating-
// system users: a process killed under a service's umask, a refused claim,
// a FIFO or a stranger's file in a claim file's place, a read lock that any
// user can take, a private folder made first by another user. Each user is
// a process of its own started as that user (this process must be root).

#include "tests/platform/ibpp/TestDatabase.h"
#include "tests/support/ChildProcess.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ibpp_test {
namespace {

using calytest::ChildProcess;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kLockFolder = "/tmp/calyra-firebird-lock";

// Users without an account: setpriv needs none, and no file of the
// machine belongs to them.
constexpr uid_t kFirst = 64101;
constexpr uid_t kSecond = 64102;
constexpr uid_t kStranger = 64103;

// The helper run as `uid` (group of the same number, and the engine's group
// "firebird" where the system has one, as the users of the program have) with
// the umask `umask`, and the environment a desktop session or the system
// gives a program (no FIREBIRD or FIREBIRD_LOCK).
ChildProcess AsUser(uid_t uid, const std::vector<std::string>& args, const std::string& umask = "022",
                    const std::vector<std::string>& environment = {"XDG_RUNTIME_DIR"}) {
    std::string script = "umask " + umask + "; exec /usr/bin/setpriv --reuid=" + std::to_string(uid) +
                         " --regid=" + std::to_string(uid) +
                         (getgrnam("firebird") != nullptr ? " --groups=firebird " : " --clear-groups ") +
                         IBPP_TEST_HELPER;
    for (const std::string& arg : args) {
        script += " '" + arg + "'";
    }
    std::vector<std::string> settings{"HOME=/tmp", "FIREBIRD", "FIREBIRD_LOCK", "TMPDIR"};
    settings.insert(settings.end(), environment.begin(), environment.end());
    return ChildProcess("/bin/sh", {"-c", script}, settings);
}

// The names in the lock folder that begin with `prefix`.
std::vector<std::string> FilesStartingWith(const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(kLockFolder)) {
        while (const dirent* entry = readdir(dir)) {
            if (std::string(entry->d_name).rfind(prefix, 0) == 0) {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    return names;
}

class IbppClaimFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
            GTEST_SKIP() << "other users need root and setpriv";
        }
        // Every user may reach the folder and write the file.
        chmod(folder_.Path().c_str(), 0755);
        path_ = folder_.File("test.fdb");
        std::ofstream(path_) << "a database file";
        chmod(path_.c_str(), 0666);
        mkdir(kLockFolder, 01777);
        struct stat st {};
        ASSERT_EQ(0, stat(path_.c_str(), &st));
        stem_ = "claim-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
    }
    void TearDown() override {
        for (const std::string& name : FilesStartingWith(stem_)) {
            unlink((std::string(kLockFolder) + "/" + name).c_str());
        }
    }

    // The claim files of the database, by name.
    std::vector<std::string> Claims() const { return FilesStartingWith(stem_); }
    // The name part of the engine's lock files of the database: the bytes
    // of its device and inode numbers in hexadecimal.
    std::string EngineId() const {
        struct stat st {};
        stat(path_.c_str(), &st);
        const std::uint64_t numbers[2] = {st.st_dev, st.st_ino};
        const auto* bytes = reinterpret_cast<const unsigned char*>(numbers);
        std::string id;
        for (std::size_t i = 0; i < sizeof numbers; ++i) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
            id += digits;
        }
        return id;
    }

    TempFolder folder_;
    std::string path_;
    std::string stem_;
};

TEST_F(IbppClaimFileTest, AClaimLeftByAProcessKilledUnderAServicesUmaskLocksNobodyOut) {
    {
        // A service's umask (0027) would leave its claim unreadable.
        ChildProcess service = AsUser(kFirst, {"claim", path_}, "027");
        ASSERT_EQ("claimed", service.ReadLine());
        kill(service.Pid(), SIGKILL);
        service.Wait();
    }
    for (const std::string& name : Claims()) {
        struct stat st {};
        ASSERT_EQ(0, stat((std::string(kLockFolder) + "/" + name).c_str(), &st));
        EXPECT_EQ(0644u, st.st_mode & 07777) << name << ": readable by every user";
    }
    // Another user's program meets the stale claim and goes on.
    {
        ChildProcess program = AsUser(kSecond, {"claim", path_});
        EXPECT_EQ("claimed", program.ReadLine());
        program.CloseInput();
        EXPECT_EQ(0, program.Wait());
    }
    // The killed process's own user clears it at its next claim.
    {
        ChildProcess again = AsUser(kFirst, {"claim", path_}, "027");
        EXPECT_EQ("claimed", again.ReadLine());
        again.CloseInput();
        EXPECT_EQ(0, again.Wait());
    }
    EXPECT_THAT(Claims(), ::testing::IsEmpty());
}

TEST_F(IbppClaimFileTest, ARefusedClaimLeavesNoClaimBehind) {
    ChildProcess holder = AsUser(kFirst, {"claim", path_});
    ASSERT_EQ("claimed", holder.ReadLine());
    const std::vector<std::string> held = Claims();
    {
        ChildProcess refused = AsUser(kSecond, {"claim", path_});
        EXPECT_THAT(refused.ReadLine(), HasSubstr("is open by another user of this computer (user " +
                                                  std::to_string(kFirst) + ")"));
        EXPECT_EQ(2, refused.Wait());
    }
    EXPECT_EQ(held, Claims()) << "only the holder's claim is left";
    holder.CloseInput();
    EXPECT_EQ(0, holder.Wait());
    EXPECT_THAT(Claims(), ::testing::IsEmpty());
}

TEST_F(IbppClaimFileTest, AClaimRefusedForTheEnginesLockFileIsRemovedAndTheFileNamed) {
    // The engine's lock file of this database, made by a user outside the
    // engine's group.
    const std::string engineFile = std::string(kLockFolder) + "/fb_lock_" + EngineId();
    {
        std::ofstream(engineFile) << "";
    }
    ASSERT_EQ(0, chmod(engineFile.c_str(), 0600));
    ASSERT_EQ(0, chown(engineFile.c_str(), kStranger, kStranger));
    {
        ChildProcess program = AsUser(kFirst, {"claim", path_});
        const std::string answer = program.ReadLine();
        EXPECT_THAT(answer, HasSubstr("belong to another user of this computer (user " + std::to_string(kStranger) +
                                      ": \"" + engineFile + "\")"));
        EXPECT_EQ(2, program.Wait());
    }
    unlink(engineFile.c_str());
    EXPECT_THAT(Claims(), ::testing::IsEmpty()) << "the claim made for the refused attachment";
}

TEST_F(IbppClaimFileTest, AFifoInAClaimFilesPlaceIsNamedNotWaitedFor) {
    // Wherever a claim of this database could be named for the user.
    const std::vector<std::string> traps{std::string(kLockFolder) + "/" + stem_,
                                         std::string(kLockFolder) + "/" + stem_ + "-" + std::to_string(kFirst)};
    for (const std::string& trap : traps) {
        ASSERT_EQ(0, mkfifo(trap.c_str(), 0666));
        ASSERT_EQ(0, chown(trap.c_str(), kStranger, kStranger));
    }
    ChildProcess program = AsUser(kFirst, {"claim", path_});
    const std::string answer = program.ReadLine();
    if (answer.empty()) {
        kill(program.Pid(), SIGKILL);
    }
    EXPECT_THAT(answer, HasSubstr("The file \"" + traps[1] + "\" is in the way"));
    EXPECT_THAT(answer, HasSubstr("it is not a regular file. Remove it"));
    EXPECT_EQ(2, program.Wait());
}

TEST_F(IbppClaimFileTest, AStrangersReadLockIsNoClaim) {
    // A user who can read claim files locks them, and files of its own
    // named as claims.
    const std::string own = std::string(kLockFolder) + "/" + stem_ + "-" + std::to_string(kStranger);
    ChildProcess stranger = AsUser(kStranger, {"readlock", std::string(kLockFolder) + "/" + stem_, own});
    ASSERT_EQ("locked", stranger.ReadLine());
    ChildProcess program = AsUser(kFirst, {"claim", path_});
    EXPECT_EQ("claimed", program.ReadLine());
    // A real claim is still seen, and named.
    ChildProcess second = AsUser(kSecond, {"claim", path_});
    EXPECT_THAT(second.ReadLine(), HasSubstr("is open by another user of this computer (user " +
                                             std::to_string(kFirst) + ")"));
    program.CloseInput();
    EXPECT_EQ(0, program.Wait());
    EXPECT_EQ(2, second.Wait());
    stranger.CloseInput();
    EXPECT_EQ(0, stranger.Wait());
}

TEST_F(IbppClaimFileTest, AnEngineLockFileOfAStrangerStopsNobody) {
    const std::string stray = std::string(kLockFolder) + "/fb_x";
    {
        std::ofstream(stray) << "";
    }
    ASSERT_EQ(0, chmod(stray.c_str(), 0600));
    ASSERT_EQ(0, chown(stray.c_str(), kStranger, kStranger));
    ChildProcess program = AsUser(kFirst, {"claim", path_});
    EXPECT_EQ("claimed", program.ReadLine());
    program.CloseInput();
    EXPECT_EQ(0, program.Wait());
    unlink(stray.c_str());
}

TEST_F(IbppClaimFileTest, APrivateFolderMadeFirstByAnotherUserIsNotTaken) {
    const std::string fixed = "/tmp/calyra-firebird-" + std::to_string(kFirst);
    std::filesystem::remove_all(fixed);
    ASSERT_EQ(0, mkdir(fixed.c_str(), 0777));
    ASSERT_EQ(0, chown(fixed.c_str(), kStranger, kStranger));
    {
        ChildProcess program = AsUser(kFirst, {"env"});
        const std::string root = program.ReadLine();
        EXPECT_THAT(root, StartsWith(fixed + "-"));
        EXPECT_EQ(0, program.Wait());
        struct stat st {};
        ASSERT_EQ(0, lstat(root.substr(0, root.rfind('/')).c_str(), &st));
        EXPECT_EQ(kFirst, st.st_uid);
        EXPECT_EQ(0u, st.st_mode & 077);
        std::filesystem::remove_all(root.substr(0, root.rfind('/')));
    }
    // In the user's runtime folder, which only the system makes for it.
    TempFolder runtime;
    ASSERT_EQ(0, chown(runtime.Path().c_str(), kFirst, kFirst));
    {
        ChildProcess program = AsUser(kFirst, {"env"}, "022", {"XDG_RUNTIME_DIR=" + runtime.Path()});
        EXPECT_EQ(runtime.Path() + "/calyra-firebird/root", program.ReadLine());
        EXPECT_EQ(0, program.Wait());
    }
    std::filesystem::remove_all(fixed);
}

} // namespace
} // namespace ibpp_test
