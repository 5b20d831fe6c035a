// Whether any program has a database file attached, whatever program it is:
// a second process of this program, the engine's own command-line tool
// sharing the lock folder, or the tool in its own mode, which keeps the
// file to itself. None of them but the first claims the file in the lock
// folder; every engine locks the file itself.

#include "platform/ibpp/Environment.h"
#include "tests/platform/ibpp/TestDatabase.h"
#include "tests/support/ChildProcess.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace ibpp_test {
namespace {

using calytest::ChildProcess;

constexpr const char* kTool = "/usr/bin/isql-fb";

enum class Holder { kProgram, kToolSharing, kToolAlone };

const char* NameOf(Holder holder) {
    switch (holder) {
    case Holder::kProgram:
        return "a second process of the program";
    case Holder::kToolSharing:
        return "the engine's tool sharing the lock folder";
    case Holder::kToolAlone:
        return "the engine's tool in its own mode";
    }
    return "";
}

// Starts `holder` on `path`; it writes "attached" once attached and ends
// when its input closes.
ChildProcess Start(Holder holder, const std::string& path) {
    if (holder == Holder::kProgram)
        return ChildProcess(IBPP_TEST_HELPER, {"attach", path});
    const std::string script =
        std::string("{ echo 'shell echo attached;'; cat; } | ") + kTool + " -q -user " + kUser + " \"$0\"";
    if (holder == Holder::kToolSharing)
        return ChildProcess("/bin/sh", {"-c", script, path});
    // The installation's own settings: no lock folder shared with this one.
    return ChildProcess("/bin/sh", {"-c", script, path}, {"FIREBIRD", "FIREBIRD_LOCK"});
}

class IbppFileInUseTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Run("create table T (ID integer)");
        db_->Disconnect();
    }
};

TEST_F(IbppFileInUseTest, EveryProgramsAttachmentIsSeenAndNoneIsPossibleWhileTheFileIsHeld) {
    const std::string link = folder_.File("link.fdb");
    std::filesystem::create_symlink(path_, link);
    std::vector<Holder> holders = {Holder::kProgram};
    if (access(kTool, X_OK) == 0) {
        holders.push_back(Holder::kToolSharing);
        holders.push_back(Holder::kToolAlone);
    }
    for (const Holder holder : holders) {
        SCOPED_TRACE(NameOf(holder));
        ASSERT_FALSE(IBPP::DatabaseFileInUse(path_));
        {
            ChildProcess other = Start(holder, path_);
            ASSERT_EQ(other.ReadLine(), "attached");
            EXPECT_TRUE(IBPP::DatabaseFileInUse(path_));
            EXPECT_TRUE(IBPP::DatabaseFileInUse(link));
            EXPECT_EQ(IBPP::HoldDatabaseFileAlone(path_), -1);
            // The probes took nothing from the holder.
            other.CloseInput();
            EXPECT_EQ(other.Wait(), 0);
        }
        EXPECT_FALSE(IBPP::DatabaseFileInUse(path_));
        // Held alone, the file can be attached by no engine, this
        // process's own included; released, it can again.
        const int hold = IBPP::HoldDatabaseFileAlone(link);
        ASSERT_GE(hold, 0);
        EXPECT_THROW(db_->Connect(), IBPP::Exception);
        IBPP::ReleaseDatabaseFileHold(hold);
        db_->Connect();
        EXPECT_EQ(CountOf("select count(*) from T"), holder == Holder::kProgram ? 1 : 0);
        Run("delete from T");
        db_->Disconnect();
    }
    // This process's own attachment is one too.
    db_->Connect();
    EXPECT_TRUE(IBPP::DatabaseFileInUse(path_));
    EXPECT_EQ(IBPP::HoldDatabaseFileAlone(path_), -1);
}

TEST_F(IbppFileInUseTest, NoFileOrAnotherKindOfFileIsNotInUse) {
    EXPECT_FALSE(IBPP::DatabaseFileInUse(folder_.File("missing.fdb")));
    EXPECT_EQ(IBPP::HoldDatabaseFileAlone(folder_.File("missing.fdb")), -1);
    EXPECT_FALSE(IBPP::DatabaseFileInUse(folder_.Path()));
    EXPECT_EQ(IBPP::HoldDatabaseFileAlone(folder_.Path()), -1);
}

} // namespace
} // namespace ibpp_test
