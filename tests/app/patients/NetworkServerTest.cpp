// The network kind against a real Firebird server: the test starts the
// installation's server program on a loopback port of its own, with a root
// whose alias file names the test's database, and a login of its own.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseWizard.h"
#include "app/patients/FirebirdServer.h"
#include "app/shell/CALYRAApp.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/app/shell/TextFormAnswer.h"
#include "tests/support/FirebirdTestServer.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using namespace calyra;
using namespace patientstest;
namespace fs = std::filesystem;

namespace {

// Drives CALYRAApp as a network client of a server started for each test. The fixture copies a
// database, grants rights to a temporary login, lets a subclass alter the copy, starts the server
// and fills the registry settings. Message boxes are recorded and answered from a queue, and a
// form driver cancels the wizard, so neither waits for a user. The tests then supply a password,
// call LoadDatabaseConfig before ConnectDatabase, and check the connection, the boxes and the
// wizard starts.
constexpr const char* kAlias = "CLINIC";

class NetworkServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp at once, but TearDown still runs, so everything made below this
        // point may be absent there. The login is optional for the same reason.
        if (!calytest::FirebirdTestServer::Available())
            GTEST_SKIP() << "needs the server program and a writable security database";
        login_.emplace("CLY_APP_");

        // The database the alias names, readable by the test's login.
        databasePath_ = (folder_.Path() / "clinic.fdb").string();
        fs::copy_file(MadeDatabase(), databasePath_);
        // The login gets only what is granted here: reading the version, full use of PATIENT, and
        // the generator. A test that touches another table through this login needs a further
        // grant.
        RunSql(databasePath_, "grant select on VERSION to " + login_->Name());
        RunSql(databasePath_, "grant all on PATIENT to " + login_->Name());
        RunSql(databasePath_, "grant usage on generator PATNUM_GEN to " + login_->Name());
        // Whatever a test changes in the database is done before the server
        // opens it.
        PrepareServerDatabase();

        // A server root with an alias file of its own.
        const fs::path root = folder_.Path() / "server";
        fs::create_directories(root);
        // The alias file has to be in the root before the server starts there. Clients then send
        // just the alias, and the server turns it into the path.
        ASSERT_TRUE(
            WriteFirebirdAliases({kAlias}, {databasePath_}, (root / "databases.conf").string()));
        ASSERT_TRUE(server_.Start(root)) << "the server did not start";
        serverName_ = server_.Name();

        // The database kind is stored for the whole machine, while server, alias and login belong
        // to the current user.
        SetInteger(HKEY_LOCAL_MACHINE, DatabaseKey, "Type", NetworkServerDatabase);
        SetString(HKEY_CURRENT_USER, DatabaseKey, "Server", serverName_);
        SetString(HKEY_CURRENT_USER, DatabaseKey, "ServerDB", kAlias);
        SetString(HKEY_CURRENT_USER, DatabaseKey, "UserName", login_->Name());
        NewInstallationState = 0;
        app_ = std::make_unique<CALYRAApp>(TProgramArguments{{"calyra"}, SW_SHOWNORMAL});
        boxes_ = std::make_unique<win::MessageBoxRecorder>();
        // The database wizard the connection hands over to is cancelled.
        previousDriver_ = SetShellFormDriver([this](TShellForm& form) {
            // The driver is handed other shell forms too, and those are left alone. The task is
            // noted before the click, because cancelling ends the wizard.
            if (auto* wizard = dynamic_cast<TDB_Wizard*>(&form)) {
                wizardStarts_.push_back(wizard->Task);
                wizard->CancelButton->click();
            }
        });
        driverInstalled_ = true;
    }

    // Called after the grants and before the server starts; a subclass overrides it to change the
    // copied database.
    virtual void PrepareServerDatabase() {}

    void TearDown() override {
        // Without the flag, a skipped test would install the empty previousDriver_ over the driver
        // in force.
        if (driverInstalled_)
            SetShellFormDriver(previousDriver_);
        // The application goes here, while the server still runs and the folder still exists. The
        // members follow in reverse order of declaration: the server before the login, and both
        // before the folder.
        boxes_.reset();
        app_.reset();
    }

    RegistryScope registry_;
    // Must stay above xdgData_, whose initialiser already uses the folder's path.
    ScratchFolder folder_;
    EnvironmentScope xdgData_{"XDG_DATA_HOME", (folder_.Path() / "data").string()};
    std::unique_ptr<win::MessageBoxRecorder> boxes_;
    std::optional<calytest::FirebirdLogin> login_;
    std::string databasePath_;
    calytest::FirebirdTestServer server_;
    std::string serverName_;
    std::unique_ptr<CALYRAApp> app_;
    std::vector<int> wizardStarts_;
    TShellFormDriver previousDriver_;
    bool driverInstalled_ = false;
};

TEST_F(NetworkServerTest, ConnectsThroughTheServersAlias) {
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Password", login_->Password());
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "offline", 0);
    app_->LoadDatabaseConfig();
    app_->ConnectDatabase();
    ASSERT_NE(app_->Database, nullptr);
    EXPECT_EQ(boxes_->Count(), 0u);
    // The path stays the alias and is not replaced by the file name, which only the server knows.
    EXPECT_EQ(app_->DatabasePath, kAlias);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Server"), serverName_);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "ServerDB"), kAlias);
}

// A network installation that has no server yet asks for its name: the
// name entered is the server it connects to and remembers.
TEST_F(NetworkServerTest, WithoutAServerTheNameEnteredIsConnectedToAndRemembered) {
    // Clears the server name SetUp stored, so that the connection has to ask for one.
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Server", "");
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Password", login_->Password());
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "offline", 0);
    app_->LoadDatabaseConfig();
    ASSERT_EQ(app_->DatabaseServer, "");
    {
        // The block limits the prepared answer to this one connection; it supplies the server name
        // to the text form and records the forms it answered.
        const shelltest::TextFormAnswer answer(serverName_);
        app_->ConnectDatabase();
        ASSERT_EQ(answer.Forms().size(), 1u);
        EXPECT_EQ(answer.Forms()[0].caption, "Network Server?");
    }
    ASSERT_NE(app_->Database, nullptr);
    EXPECT_TRUE(app_->Database->ConnectionOK());
    EXPECT_EQ(boxes_->Count(), 0u);
    EXPECT_TRUE(wizardStarts_.empty());
    EXPECT_EQ(app_->DatabaseServer, serverName_);
    EXPECT_EQ(app_->DatabasePath, kAlias);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Server"), serverName_);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "ServerDB"), kAlias);
}

class NetworkServerOlderDatabaseTest : public NetworkServerTest {
protected:
    void PrepareServerDatabase() override {
        // One step below the 3.2 the program needs; the change has no condition, so it covers
        // every row of VERSION.
        RunSql(databasePath_, "update VERSION set VERSIONMAJOR = 3, VERSIONMINOR = 1");
    }
};

TEST_F(NetworkServerOlderDatabaseTest, AnOlderDatabaseOnTheServerIsNotConvertedByTheClient) {
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Password", login_->Password());
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "offline", 0);
    app_->LoadDatabaseConfig();
    app_->ConnectDatabase();
    // Said so, with no question, and the user goes on in the wizard.
    EXPECT_EQ(app_->Database, nullptr);
    ASSERT_EQ(boxes_->Count(), 1u);
    EXPECT_EQ(boxes_->Boxes()[0].caption, "Database Version Mismatch");
    EXPECT_EQ(boxes_->Boxes()[0].text, "The database you are trying to open is version 3.1.\n"
                                       "This version of Calyra needs database version 3.2");
    EXPECT_EQ(wizardStarts_, std::vector<int>{dtNone});
}

TEST_F(NetworkServerTest, BackOnlineAfterWorkingOfflineAsksToSendTheLocalData) {
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Password", login_->Password());
    app_->LoadDatabaseConfig();
    // Set after the configuration is loaded, so that the load cannot replace it.
    app_->Offline = true;
    NewInstallationState = 1; // no client-connect form on the first start
    app_->ConnectDatabase();
    ASSERT_NE(app_->Database, nullptr);
    EXPECT_FALSE(app_->Offline);
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "offline"), 0);
    // No answer is queued, and a single box means that no export followed; a Yes would bring a
    // second box with the results.
    ASSERT_EQ(boxes_->Count(), 1u);
    EXPECT_EQ(boxes_->Boxes()[0].caption, "Network Reconnected");
    EXPECT_EQ(boxes_->Boxes()[0].text,
              "Would you like to send new data from the local database to the network database?");
}

TEST_F(NetworkServerTest, YesSendsThePatientsOfTheLocalDatabaseOfTheOfflineWork) {
    // The local database the offline work went into holds a new patient.
    const std::string local = (folder_.Path() / "local.fdb").string();
    fs::copy_file(MadeDatabase(), local);
    RunSql(local, "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATIENTID) "
                  "values (1, '1970-01-02', 'ANN', 'F', 'OFFLINE', 'OFF-1')");
    // Reading is enough on the local side, since the patients are only copied from it. TRACE and
    // IMAGE are included because the results count them too, even at 0.
    for (const char* table : {"VERSION", "PATIENT", "TRACE", "IMAGE"})
        RunSql(local, std::string("grant select on ") + table + " to " + login_->Name());
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Password", login_->Password());
    app_->LoadDatabaseConfig();
    // Replaces the alias that the load put here, so that the connection finds the local file as
    // the source of the offline work.
    app_->DatabasePath = local;
    app_->Offline = true;
    NewInstallationState = 1;
    // Queued beforehand because the question appears inside ConnectDatabase. It is box 0; the
    // export results are box 1.
    boxes_->QueueAnswer(IDYES);
    app_->ConnectDatabase();
    ASSERT_NE(app_->Database, nullptr);
    ASSERT_EQ(boxes_->Count(), 2u);
    EXPECT_EQ(boxes_->Boxes()[1].caption, "Patient Export Results");
    EXPECT_EQ(boxes_->Boxes()[1].text, "Patients Exported:  1\nTraces Exported:    0\n"
                                       "Summaries Exported: 0\nImages Exported: 0");
    // The search goes through the new connection, so a hit proves that the patient reached the
    // server's database. The unique_ptr takes ownership of the returned record.
    std::unique_ptr<PatientRecord> sent(app_->Database->FindPatientById("OFF-1"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->LastName, "OFFLINE");
}

TEST_F(NetworkServerTest, WrongPasswordOffersALocalDatabase) {
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Password", login_->Password() + "x");
    app_->LoadDatabaseConfig();
    // Answers the offer of a local database with No, which must leave Offline false and lead to
    // the wizard.
    boxes_->QueueAnswer(IDNO);
    app_->ConnectDatabase();
    EXPECT_EQ(app_->Database, nullptr);
    ASSERT_EQ(boxes_->Count(), 1u);
    EXPECT_EQ(boxes_->Boxes()[0].caption, "Network Connection Unavailable");
    EXPECT_EQ(boxes_->Boxes()[0].text,
              "Calyra couldn't connect to the network database. Would you like to use a local database?");
    EXPECT_FALSE(app_->Offline);
    // No local database wanted: the wizard's first page.
    EXPECT_EQ(wizardStarts_, std::vector<int>{dtNone});
    // The wrong password is the right one plus "x", so searching for the right one finds either of
    // them.
    for (const auto& box : boxes_->Boxes())
        EXPECT_EQ(box.text.find(login_->Password()), std::string::npos) << "no password is shown";
}

} // namespace
