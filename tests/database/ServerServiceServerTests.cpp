// The gateway's server services on a real Firebird server: a private server
// of this program's own on a loopback port, started once for every test
// here. The tests fail, with the server's reason, when it cannot start.

#include "database/FirebirdDatabase.h"
#include "platform/win/MessageBox.h"
#include "tests/database/DatabaseContents.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/FirebirdTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace dbtest {
namespace {

// The folder, the server and its start error are shared by the whole suite, while each test gets
// its own database file, gateway and message box recorder.
class ServerServiceOnServerTest : public ::testing::Test {
protected:
    // The folder must exist first, as the server's files go below it. A failed start is only
    // stored here; SetUp then reports the reason in each test.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<ScratchFolder>();
        server_ = std::make_unique<calytest::PrivateFirebirdServer>();
        startError_ = server_->Start(folder_->Path() / "server");
    }

    // The reverse of the start order: the server goes before the folder that holds its files.
    static void TearDownTestSuite() {
        server_.reset();
        folder_.reset();
    }

    void SetUp() override {
        // A fatal failure in SetUp skips the test body but not TearDown, where resetting the still
        // empty pointers does nothing.
        ASSERT_TRUE(startError_.empty()) << "the test server did not start: " << startError_;
        boxes = std::make_unique<win::MessageBoxRecorder>();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // One file for each test name, such as RepairThenDrop.fdb, keeps tests on the same server
        // and folder apart.
        path = folder_->Path() / (std::string(test->name()) + ".fdb");
        // The schema made once by the embedded engine, opened by the server.
        fs::copy_file(SchemaTemplate(), path, fs::copy_options::overwrite_existing);
        database = Gateway(Administrator(), server_->Password());
        database->Connect();
    }

    // The gateway goes first, so the recorder is still in place while it closes.
    void TearDown() override {
        database.reset();
        boxes.reset();
    }

    static const char* Administrator() { return calytest::PrivateFirebirdServer::Administrator; }
    static const std::string& ServerName() { return server_->Name(); }

    // Makes a gateway to this test's file without connecting; the caller chooses how and when to
    // attach.
    std::unique_ptr<FirebirdDatabase> Gateway(const std::string& user, const std::string& password) {
        return std::make_unique<FirebirdDatabase>(ServerName(), path.string(), user, password,
                                                  Charset);
    }

    // True when the server accepts `user` with `password`.
    static bool LoginAccepted(const std::string& user, const std::string& password) {
        // Relies on GetFirebirdEngineVersion giving 0 for a refused login, which
        // EngineVersionNeedsTheServersLogin checks.
        int major = 0;
        int minor = 0;
        GetFirebirdEngineVersion(ServerName(), user, password, major, minor);
        return major != 0;
    }

    fs::path path;
    std::unique_ptr<FirebirdDatabase> database;
    std::unique_ptr<win::MessageBoxRecorder> boxes;

    static std::unique_ptr<ScratchFolder> folder_;
    static std::unique_ptr<calytest::PrivateFirebirdServer> server_;
    // Empty after a good start, otherwise the server's reason.
    static std::string startError_;
};

std::unique_ptr<ScratchFolder> ServerServiceOnServerTest::folder_;
std::unique_ptr<calytest::PrivateFirebirdServer> ServerServiceOnServerTest::server_;
std::string ServerServiceOnServerTest::startError_;

TEST_F(ServerServiceOnServerTest, BackupThenRestoreGivesBackTheSameDatabase) {
    AddPatientsWithTraces(*database, 3, 2);
    const std::string before = ContentsOf(*database);
    const fs::path backup = folder_->Path() / "server.fbk";

    ServiceJob job;
    ASSERT_TRUE(database->Backup(backup.string(), nullptr, &job));
    EXPECT_GT(job.Lines(), 10);
    EXPECT_TRUE(fs::exists(backup));
    // Changes the database after the backup so that the restore has something to undo; the
    // assertion below makes sure that ContentsOf notices the change.
    AddPatientsWithTraces(*database, 1, 1);
    ASSERT_NE(ContentsOf(*database), before);

    ASSERT_TRUE(database->Restore(backup.string(), nullptr));
    // A restore leaves the gateway to be connected again by its caller, whereas after the backup
    // above it could be used at once.
    database->Connect();
    EXPECT_EQ(ContentsOf(*database), before);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(ServerServiceOnServerTest, DamagedBackupLeavesTheDatabaseAsItWas) {
    AddPatientsWithTraces(*database, 2, 2);
    const fs::path backup = folder_->Path() / "damaged.fbk";
    ASSERT_TRUE(database->Backup(backup.string(), nullptr));
    fs::resize_file(backup, fs::file_size(backup) / 2); // a copy cut short
    // Makes the current contents differ from the backed-up ones, so a restore that got partly or
    // wholly through would show in the comparison.
    AddPatientsWithTraces(*database, 1, 1);
    const std::string current = ContentsOf(*database);

    EXPECT_FALSE(database->Restore(backup.string(), nullptr));
    database->Connect(); // online again
    EXPECT_EQ(ContentsOf(*database), current);
    EXPECT_EQ(boxes->Count(), 0u);
}

// A database the program reaches through an alias of the server's alias
// file: the restore finds the file the alias names, restores beside it and
// gives back the backed-up patients with no box; a backup onto that file
// is refused as a backup onto the database itself.
TEST_F(ServerServiceOnServerTest, RestoreOntoADatabaseNamedByAnAliasGivesItBack) {
    const std::string alias = "CLINIC_ALIAS";
    // The temporary stream closes at the end of this statement, so the alias is on disk before
    // Connect asks the server for it.
    std::ofstream(folder_->Path() / "server" / "root" / "databases.conf") << alias << " = " << path.string() << "\n";
    // Ends the attachment that SetUp made by path before the same file is opened through its
    // alias.
    database.reset();
    database = std::make_unique<FirebirdDatabase>(ServerName(), alias, Administrator(), server_->Password(), Charset);
    database->Connect();
    AddPatientsWithTraces(*database, 2, 1);
    const std::string before = ContentsOf(*database);
    const fs::path backup = folder_->Path() / "alias.fbk";
    ASSERT_TRUE(database->Backup(backup.string(), nullptr));
    AddPatientsWithTraces(*database, 1, 1);
    ASSERT_NE(ContentsOf(*database), before);

    ServiceJob job;
    EXPECT_TRUE(database->Restore(backup.string(), nullptr, &job)) << (boxes->Count() ? boxes->Boxes()[0].text : "");
    EXPECT_FALSE(job.FailureShown());
    database->Connect();
    EXPECT_EQ(ContentsOf(*database), before);
    EXPECT_EQ(boxes->Count(), 0u);
    // The side file that the restore works in must be gone once it has succeeded.
    EXPECT_FALSE(fs::exists(path.string() + ".restoring"));

    EXPECT_FALSE(database->Backup(path.string(), nullptr));
    // No box had been shown before, so this one comes from the refused backup; the check is fatal
    // because the next one reads the first box.
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_NE(boxes->Boxes()[0].text.find("that file is the patient database itself"), std::string::npos)
        << boxes->Boxes()[0].text;
    // Read without a new Connect: the refusal leaves the attachment usable.
    EXPECT_EQ(ContentsOf(*database), before);
}

// Repair attaches again by itself, so the contents can be read straight after it. Drop comes last
// because it deletes the file.
TEST_F(ServerServiceOnServerTest, RepairThenDrop) {
    AddPatientsWithTraces(*database, 2, 1);
    const std::string before = ContentsOf(*database);
    EXPECT_TRUE(database->Repair(nullptr));
    EXPECT_EQ(ContentsOf(*database), before);

    EXPECT_TRUE(database->Drop());
    EXPECT_FALSE(fs::exists(path));
}

// Accounts belong to the server that the whole suite shares, not to this test's file, so the test
// removes the one it adds.
TEST_F(ServerServiceOnServerTest, AccountsAreAddedChangedListedAndRemoved) {
    const std::string nurse = "CLY_NURSE";
    ASSERT_TRUE(database->AddUser(nurse, "first1", "Mary", "Ann", "Smith"));
    // The refused second call must not touch the existing account, as the login with the first
    // password then shows.
    EXPECT_FALSE(database->AddUser(nurse, "again1", "", "", "")); // exists already
    EXPECT_TRUE(LoginAccepted(nurse, "first1"));

    EXPECT_TRUE(database->ModifyUser(nurse, "second2", "", "", "Jones"));
    EXPECT_FALSE(LoginAccepted(nurse, "first1"));
    EXPECT_TRUE(LoginAccepted(nurse, "second2"));

    // Attached users: the server knows every attachment of the database.
    auto other = Gateway(nurse, "second2");
    // Attaches the bare IBPP handle instead of calling the gateway's Connect, which also checks
    // the database version; an attachment is all that the user list needs.
    other->GetDatabase()->Connect();
    std::vector<std::string> users;
    ASSERT_TRUE(database->GetUsers(users));
    // Makes the comparison independent of the order in which the server lists its attachments. The
    // expected list relies on the nurse's name sorting before the administrator's.
    std::sort(users.begin(), users.end());
    EXPECT_EQ(users, (std::vector<std::string>{nurse, Administrator()}));
    // Ends the nurse's attachment before the account is removed.
    other.reset();

    EXPECT_TRUE(database->RemoveUser(nurse));
    EXPECT_FALSE(LoginAccepted(nurse, "second2"));
    EXPECT_FALSE(database->RemoveUser(nurse));
}

TEST_F(ServerServiceOnServerTest, EngineVersionNeedsTheServersLogin) {
    // Starting from -1 shows that the call sets both numbers, since 0 is the minor version
    // expected here.
    int major = -1;
    int minor = -1;
    GetFirebirdEngineVersion(ServerName(), Administrator(), server_->Password(), major, minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 0);
    // No built-in password opens the server.
    for (const char* guess : {"", "masterkey"}) {
        // major still holds 3 from the accepted login or 0 from the previous guess, so the first
        // refusal also proves that the call clears it.
        GetFirebirdEngineVersion(ServerName(), Administrator(), guess, major, minor);
        EXPECT_EQ(major, 0) << guess;
        EXPECT_EQ(minor, 0) << guess;
    }
}

} // namespace
} // namespace dbtest
