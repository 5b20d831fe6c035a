// A restore run by a user of the practice over a database that the
// practice shares through its group (the automatic backup reads it so): the
// restored database keeps the group and the permissions, or, when this user
// cannot give it that group, the database is left as it was and the user is
// told why. The restore runs in a process of that user (this process must
// be root).

#include "tests/database/DatabaseContents.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/ChildProcess.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dbtest {
namespace {

using ::testing::HasSubstr;

// A user of the practice and the group the database is shared through
// (numbers without accounts: setpriv needs none).
constexpr uid_t kPracticeUser = 64111;
constexpr gid_t kSharingGroup = 64150;

class RestoreAccessTest : public DatabaseTest {
protected:
    void SetUp() override {
        if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "another user needs root and setpriv";
        DatabaseTest::SetUp();
        AddPatientsWithTraces(*database, 2, 1);
        backedUp = ContentsOf(*database);
        backup = folder->Path() / "patients.fbk";
        ASSERT_TRUE(database->Backup(backup.string(), nullptr));
        AddPatientsWithTraces(*database, 1, 1); // not in the backup
        current = ContentsOf(*database);
        database->Disconnect();
        // The user's own folder and database, shared with the group.
        ASSERT_EQ(chown(folder->Path().c_str(), kPracticeUser, kPracticeUser), 0);
        ASSERT_EQ(chmod(folder->Path().c_str(), 0755), 0);
        ASSERT_EQ(chown(path.c_str(), kPracticeUser, kSharingGroup), 0);
        ASSERT_EQ(chmod(path.c_str(), 0660), 0);
        ASSERT_EQ(chmod(backup.c_str(), 0644), 0);
    }

    // The restore as the practice's user, in the groups `groups` besides
    // the engine's (where the system has it); its answer, one line each.
    std::vector<std::string> RestoreAsUser(const std::string& groups) {
        std::string all = getgrnam("firebird") != nullptr ? "firebird" : "";
        if (!groups.empty())
            all += (all.empty() ? "" : ",") + groups;
        std::vector<std::string> args{"--reuid=" + std::to_string(kPracticeUser),
                                      "--regid=" + std::to_string(kPracticeUser)};
        args.push_back(all.empty() ? "--clear-groups" : "--groups=" + all);
        args.insert(args.end(), {DATABASE_RESTORE_HELPER, path.string(), backup.string()});
        calytest::ChildProcess helper("/usr/bin/setpriv", args,
                                      {"HOME=/tmp", "FIREBIRD", "FIREBIRD_LOCK", "TMPDIR", "XDG_RUNTIME_DIR"});
        std::vector<std::string> lines;
        for (std::string line = helper.ReadLine(); !line.empty(); line = helper.ReadLine())
            lines.push_back(line);
        helper.Wait();
        return lines;
    }

    struct stat Stat() const {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        return st;
    }

    std::string ContentsNow() {
        database->Connect();
        return ContentsOf(*database);
    }

    fs::path backup;
    std::string backedUp;
    std::string current;
};

TEST_F(RestoreAccessTest, TheRestoredDatabaseKeepsItsGroupAndPermissions) {
    const std::vector<std::string> answer = RestoreAsUser(std::to_string(kSharingGroup));
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0], "restored") << ::testing::PrintToString(answer);
    const struct stat st = Stat();
    EXPECT_EQ(st.st_gid, kSharingGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(ContentsNow(), backedUp);
}

TEST_F(RestoreAccessTest, AUserWhoCannotKeepTheGroupIsToldAndTheDatabaseStays) {
    const ino_t inode = Stat().st_ino;
    const std::vector<std::string> answer = RestoreAsUser("");
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0], "failed");
    ASSERT_EQ(answer.size(), 2u) << ::testing::PrintToString(answer);
    EXPECT_THAT(answer[1], HasSubstr("the database belongs to the group \"" + std::to_string(kSharingGroup) +
                                     "\", which cannot be given to the new file"));
    EXPECT_THAT(answer[1], HasSubstr("the database was left as it was"));
    // The system's reason, read before the group's name was looked up.
    EXPECT_THAT(answer[1], HasSubstr("(" + std::string(std::strerror(EPERM)) + ")"));
    const struct stat st = Stat();
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_gid, kSharingGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(ContentsNow(), current);
}

} // namespace
} // namespace dbtest
