// The service manager of the embedded engine: version, backup and restore,
// shutdown and online, write mode, validation and repair, accounts.

#include "tests/platform/ibpp/TestDatabase.h"
#include "tests/support/FirebirdTestServer.h"

#include <ibase.h>

#include <fstream>
#include <optional>
#include <unistd.h>

namespace ibpp_test {
namespace {

class IbppServiceTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Run("create table T (ID integer not null primary key, DATA blob sub_type 0)");
        Insert(1);
        service_ = IBPP::ServiceFactory("", kUser, "");
        service_->Connect();
    }

    void TearDown() override {
        service_->Disconnect();
        DatabaseTest::TearDown();
    }

    void Insert(int32_t id) {
        IBPP::Transaction tr = Begin();
        IBPP::Blob blob = IBPP::BlobFactory(db_, tr);
        blob->Save(std::string(100000, static_cast<char>('a' + id)));
        IBPP::Statement st = IBPP::StatementFactory(db_, tr, "insert into T values (?, ?)");
        st->Set(1, id);
        st->Set(2, blob);
        st->Execute();
        tr->Commit();
    }

    // Row IDs and the first byte and size of each blob, in ID order.
    std::string Contents(IBPP::Database db) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr, "select ID, DATA from T order by ID");
        st->Execute();
        std::string text;
        while (st->Fetch()) {
            int32_t id = 0;
            IBPP::Blob blob;
            std::string data;
            st->Get(1, id);
            st->Get(2, blob);
            blob->Load(data);
            text +=
                std::to_string(id) + ":" + data.substr(0, 1) + std::to_string(data.size()) + ";";
        }
        return text;
    }

    void Backup(const std::string& file) {
        service_->StartBackup(path_, file, IBPP::BRF(IBPP::brVerbose | IBPP::brNoGarbageCollect));
        service_->Wait();
    }

    IBPP::Service service_;
};

TEST_F(IbppServiceTest, ReportsTheEngineVersion) {
    std::string version;
    service_->GetVersion(version);
    // For example "LI-V3.0.11.33637 Firebird 3.0": platform and kind first.
    ASSERT_GE(version.size(), 8u);
    EXPECT_EQ("LI-V3.0.", version.substr(0, 8));
}

TEST_F(IbppServiceTest, BackupRestoresIntoANewFile) {
    const std::string backup = folder_.File("copy.fbk");
    Backup(backup);
    ASSERT_TRUE(FileExists(backup));

    const std::string restored = folder_.File("restored.fdb");
    service_->StartRestore(backup, restored);
    service_->Wait();
    IBPP::Database copy = IBPP::DatabaseFactory("", restored, kUser, "", "", "WIN1252");
    copy->Connect();
    EXPECT_EQ("1:b100000;", Contents(copy));
    copy->Disconnect();
}

TEST_F(IbppServiceTest, VerboseJobOutputArrivesLineByLine) {
    service_->StartBackup(path_, folder_.File("copy.fbk"), IBPP::brVerbose);
    int lines = 0;
    bool namesTable = false;
    while (const char* line = service_->WaitMsg()) {
        ++lines;
        namesTable = namesTable || std::string(line).find("table T") != std::string::npos;
    }
    EXPECT_GT(lines, 10);
    EXPECT_TRUE(namesTable);
    EXPECT_EQ(nullptr, service_->WaitMsg()); // the job has ended
}

TEST_F(IbppServiceTest, RestoreReplacesAShutDownDatabase) {
    // The sequence of a restore over the working database: detach, shut the
    // file down, restore over it, bring it back online.
    const std::string backup = folder_.File("copy.fbk");
    Backup(backup);
    Insert(2);
    EXPECT_EQ("1:b100000;2:c100000;", Contents(db_));

    db_->Disconnect();
    service_->Shutdown(path_, IBPP::dsForce, 0);
    service_->StartRestore(backup, path_, 0, IBPP::brReplace);
    service_->Wait();
    // The restored file is online already, so bringing it online is refused.
    EXPECT_THROW(service_->Restart(path_), IBPP::SQLException);

    db_->Connect();
    EXPECT_EQ("1:b100000;", Contents(db_));
}

TEST_F(IbppServiceTest, ShutdownKeepsOthersOutUntilOnline) {
    service_->Shutdown(path_, IBPP::dsForce, 0);
    IBPP::Database other = IBPP::DatabaseFactory("", path_, "SOMEONE", "", "", "WIN1252");
    try {
        other->Connect();
        FAIL() << "attached a shut-down database";
    } catch (const IBPP::SQLException& e) {
        EXPECT_EQ(isc_shutdown, e.EngineCode());
    }
    service_->Restart(path_);
    other->Connect();
    EXPECT_TRUE(other->Connected());
    other->Disconnect();
}

TEST_F(IbppServiceTest, FullShutdownIsRefusedWhileAttachedAndKeepsEvenTheAdministratorOut) {
    const auto mode = IBPP::DSM(IBPP::dsDenyAttach | IBPP::dsFull);
    // The test's own attachment is there: refused at once.
    EXPECT_THROW(service_->Shutdown(path_, mode, 0), IBPP::SQLException);
    db_->Disconnect();
    service_->Shutdown(path_, mode, 0);
    IBPP::Database admin = IBPP::DatabaseFactory("", path_, kUser, "", "", "WIN1252");
    try {
        admin->Connect();
        FAIL() << "attached a database in full shutdown";
    } catch (const IBPP::SQLException& e) {
        EXPECT_EQ(isc_shutdown, e.EngineCode());
    }
    service_->Restart(path_);
    db_->Connect();
    EXPECT_EQ("1:b100000;", Contents(db_));
}

TEST_F(IbppServiceTest, FailedJobsAreSqlExceptions) {
    // The engine reports a job's failure to whichever call talks to it next:
    // the start of the job or the wait for its end.

    // A backup of a file that does not exist.
    EXPECT_THROW(
        {
            service_->StartBackup(folder_.File("missing.fdb"), folder_.File("x.fbk"));
            service_->Wait();
        },
        IBPP::SQLException);

    // A restore of something that is not a backup: the target is not made.
    const std::string garbage = folder_.File("garbage.fbk");
    std::ofstream(garbage) << std::string(5000, 'x');
    try {
        service_->StartRestore(garbage, folder_.File("new.fdb"));
        service_->Wait();
        FAIL() << "restored garbage";
    } catch (const IBPP::SQLException& e) {
        EXPECT_NE(std::string::npos,
                  std::string(e.ErrorMessage()).find("expected backup description record"));
    }
    EXPECT_FALSE(FileExists(folder_.File("new.fdb")));

    // The service connection is still usable.
    std::string version;
    service_->GetVersion(version);
    EXPECT_FALSE(version.empty());
}

TEST_F(IbppServiceTest, WriteModeFollowsSetSyncWrite) {
    // Each attachment reads the mode when it attaches.
    auto forced = [&] {
        db_->Disconnect();
        db_->Connect();
        return CountOf("select MON$FORCED_WRITES from MON$DATABASE");
    };
    service_->SetSyncWrite(path_, false);
    EXPECT_EQ(0, forced());
    service_->SetSyncWrite(path_, true);
    EXPECT_EQ(1, forced());
}

TEST_F(IbppServiceTest, ValidationAndRepairLeaveAHealthyDatabaseAlone) {
    db_->Disconnect(); // validation needs the file to itself
    service_->Repair(path_, IBPP::rpValidateFull);
    service_->Shutdown(path_, IBPP::dsForce, 0);
    service_->Repair(
        path_, IBPP::RPF(IBPP::rpMendRecords | IBPP::rpIgnoreChecksums | IBPP::rpKillShadows));
    service_->Restart(path_);
    db_->Connect();
    EXPECT_EQ("1:b100000;", Contents(db_));
    EXPECT_THROW(service_->Repair(path_, IBPP::rpKillShadows), IBPP::LogicException);
}

TEST_F(IbppServiceTest, DropDeletesTheFile) {
    ASSERT_TRUE(FileExists(path_));
    db_->Drop();
    EXPECT_FALSE(db_->Connected());
    EXPECT_FALSE(FileExists(path_));
}

TEST(IbppServiceUseTest, NeedsAUserAndAConnection) {
    EXPECT_THROW(IBPP::ServiceFactory("", "", "")->Connect(), IBPP::LogicException);
    IBPP::Service service = IBPP::ServiceFactory("", kUser, "");
    std::string version;
    EXPECT_THROW(service->GetVersion(version), IBPP::LogicException);
    EXPECT_THROW(service->Wait(), IBPP::LogicException);
    service->Connect();
    EXPECT_TRUE(service->Connected());
    EXPECT_EQ(nullptr, service->WaitMsg()); // no job running
    service->Disconnect();
    EXPECT_FALSE(service->Connected());
}

// Accounts live in the engine's security database, which belongs to the
// Firebird installation; only a user allowed to write it (root or a member
// of the firebird group) can manage them.
class IbppAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/var/lib/firebird/3.0/system/security3.fdb", W_OK) != 0) {
            GTEST_SKIP() << "the security database is not writable by this user";
        }
        securityLock_.emplace();
        service_ = IBPP::ServiceFactory("", kUser, "");
        service_->Connect();
        name_ = "CLY_TEST_" + std::to_string(getpid());
    }

    void TearDown() override {
        if (service_.intf() != nullptr) {
            try {
                service_->RemoveUser(name_);
            } catch (const IBPP::Exception&) {
                // Already removed by the test.
            }
        }
    }

    // Held from before the service connects until after it is gone.
    std::optional<calytest::SecurityDatabaseLock> securityLock_;
    IBPP::Service service_;
    std::string name_;
};

TEST_F(IbppAccountTest, AddChangeListAndRemove) {
    IBPP::User user;
    user.username = name_;
    user.password = "Pa55word";
    user.firstname = "Mary";
    user.middlename = "Ann";
    user.lastname = "Smith";
    service_->AddUser(user);
    EXPECT_THROW(service_->AddUser(user), IBPP::SQLException); // exists already

    IBPP::User read;
    read.username = name_;
    service_->GetUser(read);
    EXPECT_EQ("Mary", read.firstname);
    EXPECT_EQ("Ann", read.middlename);
    EXPECT_EQ("Smith", read.lastname);

    IBPP::User change;
    change.username = name_;
    change.lastname = "Jones";
    service_->ModifyUser(change);
    service_->GetUser(read);
    EXPECT_EQ("Mary", read.firstname); // fields left empty stay as they were
    EXPECT_EQ("Jones", read.lastname);

    std::vector<IBPP::User> users;
    service_->GetUsers(users);
    bool listed = false;
    for (const IBPP::User& u : users) {
        listed = listed || (u.username == name_ && u.lastname == "Jones");
    }
    EXPECT_TRUE(listed);

    service_->RemoveUser(name_);
    EXPECT_THROW(service_->GetUser(read), IBPP::LogicException);
    EXPECT_THROW(service_->RemoveUser(name_), IBPP::SQLException);
}

} // namespace
} // namespace ibpp_test
