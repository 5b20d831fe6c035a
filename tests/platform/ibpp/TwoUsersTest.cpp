// Two operating-system users and one database file opened through their
// embedded engines. The engine's lock files serve their owner (and the
// "firebird" group) only, so the two cannot share the file: the second user
// is refused with a clear message, and the file stays sound.

#include "tests/platform/ibpp/TestDatabase.h"
#include "platform/ibpp/Environment.h"
#include "tests/support/ChildProcess.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ibpp_test {
namespace {

using calytest::ChildProcess;
using ::testing::HasSubstr;

// The lock folder this process's engine uses, which the other user shares
// as two users share the machine's lock folder.
std::string SharedLockFolder() {
    const std::string folder = IBPP::PrepareEnvironment().lockFolder;
    chmod(folder.c_str(), 01777);
    return folder;
}

// The helper, run as the user "nobody" (this process must be root).
ChildProcess AttachAsNobody(const std::string& path) {
    return ChildProcess("/usr/bin/setpriv",
                        {"--reuid=nobody", "--regid=nogroup", "--clear-groups", IBPP_TEST_HELPER, "attach", path},
                        {"HOME=/tmp", "FIREBIRD", "FIREBIRD_LOCK=" + SharedLockFolder(), "TMPDIR"});
}

class IbppTwoUsersTest : public DatabaseTest {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "a second user needs root to start a process as \"nobody\"";
        }
        if (access("/usr/bin/setpriv", X_OK) != 0) {
            GTEST_SKIP() << "setpriv (util-linux) is not installed";
        }
        DatabaseTest::SetUp();
        // Both users may reach and write the folder and the file.
        chmod(folder_.Path().c_str(), 0777);
        chmod(path_.c_str(), 0666);
        Run("create table T (ID integer)");
        Run("insert into T (ID) values (1)");
    }
};

TEST_F(IbppTwoUsersTest, TheSecondUserIsRefusedWhileTheFirstHasTheFileOpen) {
    {
        ChildProcess other = AttachAsNobody(path_);
        EXPECT_THAT(other.ReadLine(),
                    HasSubstr("is open by another user of this computer (root)"));
        EXPECT_EQ(2, other.Wait());
    }
    // This user's work goes on undisturbed.
    Run("insert into T (ID) values (2)");
    EXPECT_EQ(2, CountOf("select count(*) from T"));

    // Closed here, the file is still refused to the other user: the
    // engine's lock files of this user are no use to it, which it is told.
    db_->Disconnect();
    {
        ChildProcess other = AttachAsNobody(path_);
        const std::string answer = other.ReadLine();
        EXPECT_THAT(answer, HasSubstr("refused: "));
        EXPECT_THAT(answer, HasSubstr("belong to another user of this computer"));
        EXPECT_EQ(2, other.Wait());
    }

    // Every row is there, and the file reads through.
    db_->Connect();
    EXPECT_EQ(2, CountOf("select count(*) from T"));
    EXPECT_EQ(1 + 2, CountOf("select sum(ID) from T"));
}

} // namespace
} // namespace ibpp_test
