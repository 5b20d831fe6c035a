// The application object's database side: reading the configuration,
// creating databases and connecting at start-up, with registry hives,
// data folders and message boxes of the test's own.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseForms.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseWizard.h"
#include "app/shell/CALYRAApp.h"
#include "database/DatabaseCreation.h"
#include "database/FirebirdDatabase.h"
#include "platform/owl/Gadgets.h"
#include "platform/owl/StatusBar.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/app/shell/ErrorFormRecorder.h"
#include "tests/app/shell/TextFormAnswer.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <vector>

using namespace calyra;
using namespace patientstest;
namespace fs = std::filesystem;

namespace {

// With "Local\\DB1" the result is DatabaseKey, a backslash and Local\DB1. The path names no hive,
// so the tests use it with the user's hive and the machine's alike.
std::string UserDatabaseKey(const char* sub = nullptr) {
    return sub ? std::string(DatabaseKey) + "\\" + sub : std::string(DatabaseKey);
}

// Gives each test a new application object with a registry, a data folder and message boxes of its
// own. A test first stores registry values, then calls LoadDatabaseConfig and ConnectDatabase, and
// last reads the application's fields, the registry, the recorded boxes and the wizard starts.
class DatabaseAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This state is global and LoadDatabaseConfig changes it. It is reset here and again in
        // TearDown, so that a 3 left by one test cannot reach the next.
        NewInstallationState = 0;
        app = std::make_unique<CALYRAApp>(TProgramArguments{{"calyra"}, SW_SHOWNORMAL});
        // After the application object, which installs the program's own
        // message boxes.
        recorder = std::make_unique<win::MessageBoxRecorder>();
        // These presets keep databases inside the scratch folder. LoadDatabaseConfig replaces them
        // only when a Location is stored. The backup folder lies below the database folder, so
        // creating it makes both.
        app->DatabaseLocation = (data.Path() / "Database").string();
        app->BackupLocation = app->DatabaseLocation + "/Backup";
        fs::create_directories(app->BackupLocation);
        // The database wizard the connection hands over to is cancelled;
        // the tests read the start tasks it was opened with.
        previousDriver = SetShellFormDriver([this](TShellForm& form) {
            // Shell forms other than the wizard pass through untouched. The task is noted before
            // Cancel is clicked, while the form is still as it was opened.
            if (auto* wizard = dynamic_cast<TDB_Wizard*>(&form)) {
                wizardStarts.push_back(wizard->Task);
                wizard->CancelButton->click();
            }
        });
    }
    void TearDown() override {
        // The driver holds a pointer to this fixture, so it is taken out before the fixture goes.
        // The recorder was installed over the application's message boxes and therefore leaves
        // before the application does.
        SetShellFormDriver(previousDriver);
        recorder.reset();
        app.reset();
        NewInstallationState = 0;
    }

    // Gives a test a complete database it may open and change without touching the shared one. The
    // copy throws if the name is already taken in the data folder, so each test needs a fresh
    // name.
    std::string CopyOfMadeDatabase(const char* name) {
        const std::string source = MadeDatabase().string();
        const std::string target = (data.Path() / name).string();
        fs::copy_file(source, target);
        return target;
    }

    // The order of these members matters. The environment scope reads the path of the data folder,
    // so the folder must be constructed before it, and all three are destroyed after the
    // application, which uses them.
    RegistryScope registry;
    ScratchFolder data;
    EnvironmentScope xdgData{"XDG_DATA_HOME", data.Path().string()};
    std::unique_ptr<CALYRAApp> app;
    std::unique_ptr<win::MessageBoxRecorder> recorder;
    std::vector<int> wizardStarts;
    TShellFormDriver previousDriver;
};

// ---- configuration --------------------------------------------------------

TEST_F(DatabaseAppTest, DefaultsOnAnEmptyRegistry) {
    app->LoadDatabaseConfig();
    EXPECT_EQ(app->DatabaseType, LocalFileDatabase);
    // The type is written back to the user's key although nothing was stored there. The number 2
    // stands for the local file kind, as 0 does for the local server and 1 for the network server
    // in the tests below.
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "Type"), 2);
    EXPECT_EQ(app->DatabaseServer, "");
    EXPECT_EQ(app->DatabasePath, "");
    EXPECT_EQ(app->DatabaseUser, "SYSDBA");
    EXPECT_EQ(app->DatabasePassword, "") << "no built-in password";
    EXPECT_EQ(app->DatabaseCharSet, GetDefaultCharSet());
    EXPECT_TRUE(app->OpenSummary);
    EXPECT_TRUE(app->OpenReport);
    EXPECT_FALSE(app->AutoBackupActive);
    EXPECT_EQ(app->AutoBackupDay, 2);
    EXPECT_EQ(app->AutoBackupHour, 6);
    EXPECT_EQ(app->AutoBackupMinute, 0);
    EXPECT_EQ(app->MaxAutobackups, 10);
    EXPECT_EQ(NewInstallationState, 0);
    EXPECT_FALSE(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "NewInstallation"));
}

TEST_F(DatabaseAppTest, StoredValuesAreRead) {
    // The type and the automatic backup values go into the machine's hive and the rest into the
    // user's, because each is read from there. A type in the user's hive would have no effect.
    SetInteger(HKEY_LOCAL_MACHINE, DatabaseKey, "Type", 1);
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Server", "dbhost");
    SetString(HKEY_CURRENT_USER, DatabaseKey, "ServerDB", "CLINIC");
    // A 7 instead of a 1 shows that another nonzero number also counts as offline.
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "offline", 7);
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", "/data/clinic.fdb");
    SetString(HKEY_CURRENT_USER, DatabaseKey, "UserName", "NURSE");
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Password", "secret");
    SetString(HKEY_CURRENT_USER, DatabaseKey, "CharSet", "WIN1251");
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "OpenSummary", 0);
    SetString(HKEY_CURRENT_USER, DatabaseKey, "OpenReport", "0"); // not an integer: default
    const std::string location = (data.Path() / "Elsewhere").string();
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Location", location);
    SetInteger(HKEY_LOCAL_MACHINE, AutoBackupKey, "Active", 1);
    SetInteger(HKEY_LOCAL_MACHINE, AutoBackupKey, "Day", 5);
    SetInteger(HKEY_LOCAL_MACHINE, AutoBackupKey, "MaxAutobackups", 3);

    app->LoadDatabaseConfig();
    EXPECT_EQ(app->DatabaseType, NetworkServerDatabase);
    EXPECT_EQ(app->DatabaseServer, "dbhost");
    EXPECT_EQ(app->ServerDatabase, "CLINIC");
    EXPECT_TRUE(app->Offline);
    EXPECT_EQ(app->DatabasePath, "/data/clinic.fdb");
    EXPECT_EQ(app->DatabaseUser, "NURSE");
    EXPECT_EQ(app->DatabasePassword, "secret");
    EXPECT_EQ(app->DatabaseCharSet, "WIN1251");
    EXPECT_FALSE(app->OpenSummary);
    EXPECT_TRUE(app->OpenReport);
    EXPECT_EQ(app->DatabaseLocation, location);
    // The backup folder is derived from the stored location and not read on its own. The test did
    // not create "Elsewhere", so finding the folder on disk shows that loading makes it.
    EXPECT_EQ(app->BackupLocation, location + "/Backup");
    EXPECT_TRUE(fs::is_directory(location + "/Backup"));
    EXPECT_TRUE(app->AutoBackupActive);
    EXPECT_EQ(app->AutoBackupDay, 5);
    // No hour was stored, so the default 6 stands next to the stored day 5 and maximum 3. Each
    // value falls back by itself, not the group as a whole.
    EXPECT_EQ(app->AutoBackupHour, 6);
    EXPECT_EQ(app->MaxAutobackups, 3);
}

// A server login's password lives in the user's own settings file, which
// only that user can read, and nowhere in the machine-wide one.
TEST_F(DatabaseAppTest, AWrittenPasswordIsKeptOnlyInTheUsersOwnFile) {
    WriteDatabaseString("Password", "practice-own-7");
    struct stat info {};
    ASSERT_EQ(stat(win::UserRegistryFile().c_str(), &info), 0);
    // The mask 0777 removes the file type bits from the mode. What remains, 0600, lets the owner
    // read and write and gives group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The machine-wide file is read as raw text, not through the registry functions, so the
    // password would be found under whatever key it had been written.
    std::ifstream machine(win::MachineRegistryFile(), std::ios::binary);
    const std::string machineText((std::istreambuf_iterator<char>(machine)), std::istreambuf_iterator<char>());
    EXPECT_EQ(machineText.find("practice-own-7"), std::string::npos);

    app->LoadDatabaseConfig();
    EXPECT_EQ(app->DatabasePassword, "practice-own-7");
}

TEST_F(DatabaseAppTest, ServerNameFollowsTheKindAndTheUsersOwnTypeIsIgnored) {
    // The user's hive asks for a network server here, but the machine's hive holds no type. The
    // local file kind is used, the server name comes out empty, and the user's own 1 is
    // overwritten with 2.
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Server", "otherhost");
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "Type", 1);
    SetString(HKEY_CURRENT_USER, DatabaseKey, "ServerDB", "IGNORED");
    app->LoadDatabaseConfig();
    EXPECT_EQ(app->DatabaseType, LocalFileDatabase);
    EXPECT_EQ(app->DatabaseServer, "");
    EXPECT_EQ(app->ServerDatabase, "") << "read only for the network kind";
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "Type"), 2);

    // Now the machine's hive decides. "otherhost" is still stored, yet the local server kind gives
    // "localhost" without looking at it.
    SetInteger(HKEY_LOCAL_MACHINE, DatabaseKey, "Type", 0);
    app->LoadDatabaseConfig();
    EXPECT_EQ(app->DatabaseServer, "localhost");

    // Only with the network kind does the stored server name count. An empty server database name
    // is replaced by the default CALYRA.
    SetInteger(HKEY_LOCAL_MACHINE, DatabaseKey, "Type", 1);
    SetString(HKEY_CURRENT_USER, DatabaseKey, "ServerDB", "");
    app->LoadDatabaseConfig();
    EXPECT_EQ(app->DatabaseServer, "otherhost");
    EXPECT_EQ(app->ServerDatabase, "CALYRA");
    EXPECT_FALSE(app->Offline);
}

TEST_F(DatabaseAppTest, NewInstallationInTheMachineKeyIsCopiedToTheUser) {
    // A nonzero value in the machine's key starts the copy of its database settings to the user's
    // hive, subkeys such as Local\DB1 included. The path is read from the user's hive, so it can
    // be found only after that copy.
    SetInteger(HKEY_LOCAL_MACHINE, DatabaseKey, "NewInstallation", 3);
    SetInteger(HKEY_LOCAL_MACHINE, DatabaseKey, "Type", 0);
    SetString(HKEY_LOCAL_MACHINE, DatabaseKey, "Path", "/install/CALYRA.FDB");
    SetString(HKEY_LOCAL_MACHINE, UserDatabaseKey("Local\\DB1"), "Name", "installed");

    app->LoadDatabaseConfig();
    // The 3 lives on in memory for this run, while the user's stored value becomes 0. The next
    // start therefore does not take itself for a new installation again.
    EXPECT_EQ(NewInstallationState, 3);
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "NewInstallation"), 0);
    EXPECT_EQ(app->DatabasePath, "/install/CALYRA.FDB");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, UserDatabaseKey("Local\\DB1"), "Name"), "installed");
    EXPECT_EQ(app->DatabaseServer, "localhost");
}

TEST_F(DatabaseAppTest, NewInstallationInTheUserKeyIsResetWithoutACopy) {
    // The counterpart of the test above: the value is found in the user's own key, so nothing is
    // copied. The machine's path stays unread and DatabasePath is empty, although the state is
    // still 3 for this run.
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "NewInstallation", 3);
    SetString(HKEY_LOCAL_MACHINE, DatabaseKey, "Path", "/install/CALYRA.FDB");
    app->LoadDatabaseConfig();
    EXPECT_EQ(NewInstallationState, 3);
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "NewInstallation"), 0);
    EXPECT_EQ(app->DatabasePath, "");
}

TEST_F(DatabaseAppTest, EmptyLocationKeepsThePresetFolders) {
    // An empty string has to count as no location. Taken as a real one, it would make the backup
    // folder "/Backup" at the root of the file system.
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Location", "");
    const std::string preset = app->DatabaseLocation;
    app->LoadDatabaseConfig();
    EXPECT_EQ(app->DatabaseLocation, preset);
}

TEST_F(DatabaseAppTest, CharSetCommandStoresAChosenSetAndNotTheDefault) {
    app->LoadDatabaseConfig();
    // One driver serves both dialogs and picks its entry by this counter: index 13 is WIN1251,
    // index 0 the system's default. The lambda holds it by reference, so raising it below changes
    // the next answer.
    int step = 0;
    const TDatabaseFormDriver previous = SetDatabaseFormDriver([&](TDatabaseForm& f) {
        // A cast to a reference throws if the application opens some other form, so the test
        // cannot go on with the wrong dialog.
        auto& form = dynamic_cast<TCharSetForm&>(f);
        form.CharSetListBox.ItemIndex = step == 0 ? 13 : 0;
        form.CharSetListBoxClick();
        return IDOK;
    });
    app->CmDatabaseCharSet();
    EXPECT_EQ(app->DatabaseCharSet, "WIN1251");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "CharSet"), "WIN1251");

    // WIN1251 is stored by now. Choosing the default changes the field in memory but leaves the
    // registry alone, so loading the configuration again would bring WIN1251 back.
    step = 1;
    app->CmDatabaseCharSet();
    SetDatabaseFormDriver(previous);
    EXPECT_EQ(app->DatabaseCharSet, GetDefaultCharSet());
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "CharSet"), "WIN1251")
        << "the system's default is used for this run only";
}

TEST_F(DatabaseAppTest, StatusGadgetShowsTheKindOfConnection) {
    app->ShowDatabaseStatus(); // no status bar yet: nothing happens
    OWL::TStatusBar bar;
    auto* gadget = new OWL::TTextGadget(80, OWL::TGadget::Recessed, OWL::TTextGadget::Left, 8, " ");
    bar.Insert(*gadget);
    app->StatusBar = &bar;

    // There is a status bar but no database yet, so the blank text of the gadget becomes NONE.
    app->ShowDatabaseStatus();
    EXPECT_STREQ(gadget->GetText(), "Database connection: NONE");

    const std::string path = CopyOfMadeDatabase("status.fdb");
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", path);
    app->LoadDatabaseConfig();
    app->ConnectDatabase();
    ASSERT_NE(app->Database, nullptr);
    app->ShowDatabaseStatus();
    EXPECT_STREQ(gadget->GetText(), "Database connection: LOCAL");
    // Only the field is changed; the open connection is still the local one. The text follows
    // DatabaseServer as soon as a database is connected.
    app->DatabaseServer = "dbhost";
    app->ShowDatabaseStatus();
    EXPECT_STREQ(gadget->GetText(), "Database connection: SERVER");
    // The bar is a local object that ends with this test, while the application lives until
    // TearDown. Without this line it would keep a pointer to a destroyed bar.
    app->StatusBar = nullptr;
}

// ---- creation -------------------------------------------------------------

TEST_F(DatabaseAppTest, BuildAsksBeforeReplacingAnExistingFile) {
    app->LoadDatabaseConfig();
    const auto path = data.Path() / "CALYRA.FDB";
    std::ofstream(path) << "current";
    // This file occupies the first set-aside name, so the replaced database has to take the next
    // one, CALYRA.old2.fdb.
    std::ofstream(data.Path() / "CALYRA.old1.fdb") << "older";

    // Answers are queued before the call, because the box is opened and answered inside it.
    recorder->QueueAnswer(IDNO);
    EXPECT_FALSE(app->BuildNewDatabase("", path.string(), true));
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].caption, "Warning");
    EXPECT_EQ(recorder->Boxes()[0].text, "The database file " + path.string() +
                                         " already exists.\nDo you want to replace it?");
    EXPECT_EQ(recorder->Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    // "current" is 7 bytes long, so a size of 7 shows that the declined file was left as it was.
    EXPECT_EQ(fs::file_size(path), 7u);

    recorder->QueueAnswer(IDYES);
    // The last argument decides whether the new database gets its version stamp; here it does not.
    EXPECT_TRUE(app->BuildNewDatabase("", path.string(), false));
    EXPECT_TRUE(fs::exists(data.Path() / "CALYRA.old2.fdb"));
    // Without the stamp the version table stays empty: the version check fails.
    FirebirdDatabase database("", path.string(), "SYSDBA", "x", "UTF8");
    EXPECT_THROW(database.Connect(), DBVersionException);
}

TEST_F(DatabaseAppTest, BuiltDatabaseHasVersion32) {
    app->LoadDatabaseConfig();
    const std::string path = (data.Path() / "built.fdb").string();
    ASSERT_TRUE(app->BuildNewDatabase("", path, true));
    // No file lay at this path, so there was nothing to ask about.
    EXPECT_EQ(recorder->Count(), 0u);
    FirebirdDatabase database("", path, "SYSDBA", "x", "UTF8");
    // Connecting includes the version check, which throws for a database without a stamp. Passing
    // it, and reading 3 and 2 below, shows that the build wrote the version.
    EXPECT_NO_THROW(database.Connect());
    int major = 0;
    int minor = 0;
    database.GetVersion(major, minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 2);
    EXPECT_EQ(database.GetCharSet(), "UTF8");
}

// ---- connecting -----------------------------------------------------------

TEST_F(DatabaseAppTest, FirstStartCreatesAndConnectsTheDefaultDatabase) {
    // With an empty registry no path is configured, and that is what makes this a first start. The
    // connection then creates CALYRA.FDB in the preset folder, stores its path and lists it as
    // "default" under Local\DB1.
    app->LoadDatabaseConfig();
    app->ConnectDatabase();
    const std::string expected = app->DatabaseLocation + "/CALYRA.FDB";
    ASSERT_NE(app->Database, nullptr);
    EXPECT_TRUE(app->Database->ConnectionOK());
    EXPECT_EQ(app->DatabasePath, expected);
    EXPECT_TRUE(fs::exists(expected));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Path"), expected);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, UserDatabaseKey("Local\\DB1"), "Name"), "default");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, UserDatabaseKey("Local\\DB1"), "Path"), expected);
    EXPECT_EQ(recorder->Count(), 0u);

    // The next start connects to it again and creates nothing.
    recorder.reset();
    // The old application goes before the new one is built, and the recorder is made again last,
    // in the order SetUp uses, because the new object installs its own message boxes.
    app.reset();
    app = std::make_unique<CALYRAApp>(TProgramArguments{{"calyra"}, SW_SHOWNORMAL});
    recorder = std::make_unique<win::MessageBoxRecorder>();
    // The new object lacks the preset from SetUp. Giving it the same folder keeps the default
    // path, and the check for a set-aside file below, in the scratch folder.
    app->DatabaseLocation = fs::path(expected).parent_path().string();
    app->LoadDatabaseConfig();
    app->ConnectDatabase();
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(app->DatabasePath, expected);
    // Creating the database a second time would have moved the first one to this name.
    EXPECT_FALSE(fs::exists(app->DatabaseLocation + "/CALYRA.old1.fdb"));
    EXPECT_EQ(recorder->Count(), 0u);
}

// What a first start (no database in the settings) can find at the default
// path: an interrupted creation, a foreign file, or a database of ours that
// the settings lost.
enum class DefaultFile { Text, EmptyEngineDatabase, NoVersionRow, Complete, OlderVersion };

// One parameter of the test below: the kind of file to prepare, and the name that ends up in the
// test's name and in failure messages.
struct DefaultFileCase {
    const char* name;
    DefaultFile file;
};

// GoogleTest finds this function by the type of its argument and prints the name. Without it a
// failing case would be shown as raw bytes.
void PrintTo(const DefaultFileCase& c, std::ostream* os) { *os << c.name; }

// Prepares the file before the application starts looking. The folder must exist and the path must
// be free, since copying does not overwrite.
void MakeDefaultFile(DefaultFile kind, const std::string& path) {
    switch (kind) {
    case DefaultFile::Text: std::ofstream(path) << "someone else's"; break;
    case DefaultFile::EmptyEngineDatabase: {
        // The factory only describes the database; Create makes the file, with SQL dialect 3. The
        // result is a valid engine file without any of the program's tables.
        IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "x", "", "UTF8");
        db->Create(3);
        break;
    }
    case DefaultFile::NoVersionRow:
        fs::copy_file(MadeDatabase(), path);
        // The table stays and only its row goes. This is the state an unstamped build leaves, so
        // the file opens but cannot prove its version.
        RunSql(path, "delete from VERSION");
        break;
    case DefaultFile::Complete: fs::copy_file(MadeDatabase(), path); break;
    case DefaultFile::OlderVersion:
        fs::copy_file(MadeDatabase(), path);
        // The made database has version 3.2. Lowering the minor number gives 3.1, the version the
        // mismatch message names.
        RunSql(path, "update VERSION set VERSIONMINOR = 1");
        break;
    }
}

// Binary mode keeps every byte as it is on disk, so two results can be compared for an exact copy.
// A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds a parameter to the fixture, so each kind of file runs with its own application, registry
// and data folder.
class DefaultFileTest : public DatabaseAppTest, public ::testing::WithParamInterface<DefaultFileCase> {};

TEST_P(DefaultFileTest, FirstStartOpensOursAndSetsAsideWhatIsNot) {
    fs::create_directories(app->DatabaseLocation);
    const std::string path = app->DatabaseLocation + "/CALYRA.FDB";
    const std::string aside = app->DatabaseLocation + "/CALYRA.old1.fdb";
    MakeDefaultFile(GetParam().file, path);
    // Read before the application sees the file, for the comparison with the set-aside copy at the
    // end.
    const std::string before = ReadBytes(path);
    // What counts is a version row, not a current version. An older database is therefore never
    // set aside, only offered an upgrade.
    const bool ours = GetParam().file == DefaultFile::Complete || GetParam().file == DefaultFile::OlderVersion;
    // The upgrade an older database is offered is declined here.
    if (GetParam().file == DefaultFile::OlderVersion)
        recorder->QueueAnswer(IDNO);

    // No path is stored in the registry, so the application turns to the default one and finds the
    // prepared file there.
    app->LoadDatabaseConfig();
    app->ConnectDatabase();

    // Whatever was found, the settings now name the default database.
    EXPECT_EQ(app->DatabasePath, path);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Path"), path);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, UserDatabaseKey("Local\\DB1"), "Path"), path);
    if (ours) {
        EXPECT_FALSE(fs::exists(aside));
        if (GetParam().file == DefaultFile::OlderVersion) {
            // Declining the upgrade leaves nothing connected, although the settings checked above
            // already name the file.
            EXPECT_EQ(app->Database, nullptr);
            ASSERT_EQ(recorder->Count(), 1u);
            EXPECT_EQ(recorder->Boxes()[0].caption, "Database Version Mismatch");
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means that the text begins with this sentence. What follows it is left open.
            EXPECT_EQ(recorder->Boxes()[0].text.rfind("The database you are trying to open is version 3.1.\n", 0), 0u);
        } else {
            ASSERT_NE(app->Database, nullptr);
            EXPECT_TRUE(app->Database->ConnectionOK());
            EXPECT_EQ(recorder->Count(), 0u);
        }
        return;
    }
    // Named in a message, kept as it was under its set-aside name, and a
    // new database made in its place.
    ASSERT_EQ(recorder->Count(), 1u);
    // A single box and no question: the file is moved, not deleted, so no answer is needed. The
    // set-aside name has number 1 because the folder held no earlier one.
    EXPECT_EQ(recorder->Boxes()[0].caption, "Database Error");
    EXPECT_EQ(recorder->Boxes()[0].text, "The file " + path + " is not a complete patient database. It was set aside as " +
                                             aside + ", and a new database is made.");
    // An engine's file is touched by the look at it; a foreign one is kept byte for byte.
    if (GetParam().file == DefaultFile::Text) {
        EXPECT_EQ(ReadBytes(aside), before);
    } else {
        EXPECT_TRUE(fs::exists(aside));
    }
    ASSERT_NE(app->Database, nullptr);
    int major = 0;
    int minor = 0;
    app->Database->GetVersion(major, minor);
    // Joins both numbers into one check: 3 * 10 + 2 = 32.
    EXPECT_EQ(major * 10 + minor, 32);
}

// The function at the end names each case by its parameter, so a failure reads as .../Text or
// .../NoVersionRow instead of an index. GoogleTest needs these names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Found, DefaultFileTest,
                         ::testing::Values(DefaultFileCase{"Text", DefaultFile::Text},
                                           DefaultFileCase{"EmptyEngineDatabase", DefaultFile::EmptyEngineDatabase},
                                           DefaultFileCase{"NoVersionRow", DefaultFile::NoVersionRow},
                                           DefaultFileCase{"Complete", DefaultFile::Complete},
                                           DefaultFileCase{"OlderVersion", DefaultFile::OlderVersion}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DatabaseAppTest, ADatabaseIsOnlyUnderItsNameOnceComplete) {
    app->LoadDatabaseConfig();
    const std::string path = (data.Path() / "new.fdb").string();
    // What an interrupted creation left beside it is no obstacle.
    std::ofstream(path + ".creating") << "half made";
    ASSERT_TRUE(app->BuildNewDatabase("", path, true));
    // The working name is gone after a successful build, the old leftover with it. That the
    // finished file connects shows it was complete, version stamp included, when it got its real
    // name.
    EXPECT_FALSE(fs::exists(path + ".creating"));
    FirebirdDatabase database("", path, "SYSDBA", "x", "UTF8");
    EXPECT_NO_THROW(database.Connect());
}

TEST_F(DatabaseAppTest, ConnectsToTheConfiguredFile) {
    const std::string path = CopyOfMadeDatabase("clinic.fdb");
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", path);
    app->LoadDatabaseConfig();
    app->ConnectDatabase();
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(recorder->Count(), 0u);
    // A configured path that opens leaves the default database uncreated.
    EXPECT_FALSE(fs::exists(app->DatabaseLocation + "/CALYRA.FDB"));
}

TEST_F(DatabaseAppTest, CommandLineDatabaseIsOpenedWithoutServer) {
    const std::string path = CopyOfMadeDatabase("given.fdb");
    app->LoadDatabaseConfig();
    // Set after loading, since it is no part of the stored configuration. It takes the place of
    // the path that would otherwise be created by default.
    app->CommandLineDatabase = path;
    app->ConnectDatabase();
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(app->DatabasePath, path);
    // The stored path has no value at all: a database given on the command line is used for this
    // run and does not become the configured one.
    EXPECT_FALSE(GetString(HKEY_CURRENT_USER, DatabaseKey, "Path"));
}

TEST_F(DatabaseAppTest, ConnectionFailuresShowTheConnectError) {
    const std::string damaged = (data.Path() / "damaged.fdb").string();
    // This is 8192 bytes of the letter x, a file that exists and can be read but holds no
    // database. The other two cases are a path with nothing there and a folder.
    std::ofstream(damaged) << std::string(8192, 'x');
    const std::string missing = (data.Path() / "missing.fdb").string();
    const std::string folder = data.Path().string();

    app->HelpFile = "/opt/calyra/help/calyra.chm";
    for (const std::string& path : {damaged, missing, folder}) {
        // The application and the message recorder are shared by the three rounds, so the boxes
        // are cleared. The error form recorder is local to the loop body and starts empty each
        // time.
        recorder->Clear();
        shelltest::ErrorFormRecorder errors;
        SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", path);
        app->LoadDatabaseConfig();
        app->ConnectDatabase();
        EXPECT_EQ(app->Database, nullptr);
        // The failure is shown in the error form alone; a plain message box as well would report
        // it twice.
        EXPECT_EQ(recorder->Count(), 0u) << path;
        // The extended error form: the engine's message behind "More
        // Information", and the topic of the program's help.
        ASSERT_EQ(errors.Forms().size(), 1u) << path;
        const shelltest::ErrorFormRecorder::Shown& form = errors.Forms()[0];
        EXPECT_EQ(form.caption, "Database Error");
        EXPECT_EQ(form.message, "Unable to connect to the patient database " + path);
        EXPECT_FALSE(form.details.empty()) << "the engine's message";
        EXPECT_EQ(form.helpFile, "/opt/calyra/help/calyra.chm");
        EXPECT_EQ(form.helpContext, 3223);
    }
    // Each time the user was offered the wizard's first page.
    EXPECT_EQ(wizardStarts, (std::vector<int>{dtNone, dtNone, dtNone}));
}

TEST_F(DatabaseAppTest, AnOlderDatabaseIsOpenedOnlyAfterTheUpgradeItIsOffered) {
    const std::string path = CopyOfMadeDatabase("old.fdb");
    {
        // The version is changed through a connection of the test's own, which is committed and
        // closed before the application starts. An uncommitted change would be rolled back, and
        // the application would find version 3.2.
        IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "x", "", "UTF8");
        db->Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::StatementFactory(db, tr)->ExecuteImmediate("update VERSION set VERSIONMINOR = 1");
        tr->Commit();
        db->Disconnect();
    }
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", path);
    app->LoadDatabaseConfig();
    // Queued before connecting, because the offer appears in the middle of ConnectDatabase.
    recorder->QueueAnswer(IDNO);
    app->ConnectDatabase();
    // Declined: no database, and the user goes on in the wizard.
    EXPECT_EQ(app->Database, nullptr);
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].caption, "Database Version Mismatch");
    EXPECT_NE(recorder->Boxes()[0].text.find("Do you want to perform this conversion?"), std::string::npos);
    EXPECT_EQ(wizardStarts, std::vector<int>{dtNone});
}

TEST_F(DatabaseAppTest, LocalServerKindWithoutARunningServerWarnsTwice) {
    const std::string path = CopyOfMadeDatabase("server.fdb");
    // Type 0 makes the server "localhost", so even a good local file has to be opened through a
    // server on this computer.
    SetInteger(HKEY_LOCAL_MACHINE, DatabaseKey, "Type", 0);
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", path);
    app->LoadDatabaseConfig();
    shelltest::ErrorFormRecorder errors;
    app->ConnectDatabase();
    // With a server running the connection can succeed, and then there is no failure to check. The
    // test is skipped, since the outcome depends on the computer.
    if (app->Database)
        GTEST_SKIP() << "a Firebird server runs on this computer";
    // The two warnings come by different ways: a message box about the configuration, then the
    // error form about the database, whose details name the service that is not started.
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].caption, "Database Configuration Error");
    ASSERT_EQ(errors.Forms().size(), 1u);
    EXPECT_EQ(errors.Forms()[0].message, "Unable to connect to the patient database " + path);
    EXPECT_EQ(errors.Forms()[0].details, "Firebird service not started.");
}

TEST_F(DatabaseAppTest, CreatingAnotherDatabaseAsksForItsName) {
    // A path is already configured, so the new database is not the first one and the user is asked
    // for its name. A first start lists it as "default" without asking.
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", "/data/current.fdb");
    app->LoadDatabaseConfig();
    std::string caption;
    const TDatabaseFormDriver previous = SetDatabaseFormDriver([&](TDatabaseForm& f) {
        auto& form = dynamic_cast<TConversionDoneForm&>(f);
        caption = form.Caption;
        // Connecting is not ticked when the form opens, so the test has to tick it. That tick is
        // what makes CreateLocalDatabase return true.
        EXPECT_FALSE(form.ConnectCheckbox);
        form.DBNameEdit = "Second clinic";
        form.ConnectCheckbox = true;
        // The handler says whether the entries are accepted, and the IDOK below closes the form
        // only for accepted ones.
        EXPECT_TRUE(form.OKButtonClick());
        return IDOK;
    });
    const std::string path = (data.Path() / "second.fdb").string();
    const bool connected = app->CreateLocalDatabase(path);
    SetDatabaseFormDriver(previous);
    EXPECT_TRUE(connected);
    EXPECT_EQ(caption, "Create Database");
    EXPECT_NE(app->Database, nullptr);
    EXPECT_EQ(app->DatabasePath, path);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Path"), path);
    // The list of local databases was empty, so the new one gets the first entry, with the name
    // typed in the form.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, UserDatabaseKey("Local\\DB1"), "Name"), "Second clinic");
}

// The patients of the database the application has open.
int64_t PatientCount(CALYRAApp& app) {
    IBPP::Database db = app.Database->GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr, "select count(*) from PATIENT");
    st->Execute();
    int64_t count = 0;
    // A count gives one row even for an empty table. IBPP numbers columns from 1.
    if (st->Fetch())
        st->Get(1, count);
    tr->Commit();
    return count;
}

// The application connected to "clinic/clinic.fdb" in the data folder, with
// one patient in it.
class CurrentDatabaseTest : public DatabaseAppTest {
protected:
    void SetUp() override {
        // The base class goes first: it makes the application and the recorder and presets the
        // folders that the lines below rely on.
        DatabaseAppTest::SetUp();
        fs::create_directories(data.Path() / "clinic");
        path = (data.Path() / "clinic" / "clinic.fdb").string();
        fs::copy_file(MadeDatabase(), path);
        SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", path);
        app->LoadDatabaseConfig();
        app->ConnectDatabase();
        // A failed assertion here ends SetUp, and GoogleTest then leaves out the test body, so the
        // tests may use app->Database without checking it again.
        ASSERT_NE(app->Database, nullptr);
        IBPP::Database db = app->Database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        // This row marks the database. One newly made in its place would count 0 patients, so a
        // count of 1 tells the tests that the old one is still there.
        IBPP::StatementFactory(db, tr)->ExecuteImmediate(
            "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) values (1, '1961-03-07', 'Ann', 'F', 'Lee')");
        // The count below runs in another transaction and would not see the row before this
        // commit.
        tr->Commit();
        ASSERT_EQ(PatientCount(*app), 1);
        // The tests count boxes from zero, whatever came up while connecting.
        recorder->Clear();
    }

    std::string path;
};

TEST_F(CurrentDatabaseTest, ANewDatabaseNeverReplacesTheOneInUseUnderAnyName) {
    // Taken before any attempt. The inode identifies the file itself, whichever of its names is
    // used.
    struct stat original {};
    ASSERT_EQ(stat(path.c_str(), &original), 0);
    const fs::path link = data.Path() / "link.fdb";
    fs::create_symlink(path, link);
    const fs::path hard = data.Path() / "hard.fdb";
    fs::create_hard_link(path, hard);
    // Five names for one file. Comparing strings would recognise only the first, and resolving the
    // path still leaves the hard link, which is a full name of its own. Only a comparison of the
    // files themselves covers them all.
    const std::vector<std::string> names = {
        path,
        (data.Path() / "clinic" / "." / "clinic.fdb").string(),
        (data.Path() / "clinic" / ".." / "clinic" / "clinic.fdb").string(),
        link.string(),
        hard.string(),
    };
    // The same pointer afterwards means that the database was not closed and opened again in
    // between.
    FirebirdDatabase* const inUse = app->Database;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        recorder->Clear();
        // The refusal has to come before the usual question about replacing a file. No answer is
        // queued, and the single box below is the refusal itself.
        EXPECT_FALSE(app->CreateLocalDatabase(name));
        // One box, before any question whether to replace the file.
        const auto boxes = recorder->Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Database Creation Error");
        EXPECT_EQ(boxes[0].text, "The file " + name +
                                     " is the patient database in use. A new database cannot replace it while it is "
                                     "open: choose another file for the new database.");
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
        // Still the same open database, under its own name, with its patient.
        ASSERT_EQ(app->Database, inUse);
        EXPECT_TRUE(app->Database->ConnectionOK());
        EXPECT_EQ(PatientCount(*app), 1);
        EXPECT_EQ(app->DatabasePath, path);
        EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Path"), path);
    }
    struct stat now {};
    ASSERT_EQ(stat(path.c_str(), &now), 0);
    // Setting the file aside and making a new one would put another inode under this path, even if
    // the contents looked alike.
    EXPECT_EQ(now.st_ino, original.st_ino);
    EXPECT_FALSE(fs::exists(data.Path() / "clinic" / "clinic.old1.fdb"));
    // The symbolic link has not been replaced by a regular file either.
    EXPECT_TRUE(fs::is_symlink(link));

    // Another database that is open (a second connection) is not replaced
    // either.
    const std::string otherPath = CopyOfMadeDatabase("other.fdb");
    // This connection belongs to the test and is unknown to the application, so comparing with
    // app->Database cannot find it. The message therefore speaks of another program or user.
    FirebirdDatabase other("", otherPath, "SYSDBA", "masterkey", "UTF8");
    other.Connect();
    recorder->Clear();
    EXPECT_FALSE(app->CreateLocalDatabase(otherPath));
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].text, "The file " + otherPath +
                                             " is a database that is open in another program or by another user. A "
                                             "new database cannot replace it while it is open: choose another file "
                                             "for the new database.");
    EXPECT_TRUE(other.ConnectionOK());
    // The refusal came before the file was moved, so no set-aside copy exists.
    EXPECT_FALSE(fs::exists(data.Path() / "other.old1.fdb"));
}

TEST_F(CurrentDatabaseTest, ANameThatDiffersOnlyInLetterCaseIsAnotherFile) {
    FirebirdDatabase* const inUse = app->Database;
    const TDatabaseFormDriver previous = SetDatabaseFormDriver([&](TDatabaseForm& f) {
        auto& form = dynamic_cast<TConversionDoneForm&>(f);
        form.DBNameEdit = "Upper case";
        // Leaving this unticked makes the new database without switching to it.
        form.ConnectCheckbox = false;
        EXPECT_TRUE(form.OKButtonClick());
        return IDOK;
    });
    // Differs from clinic.fdb only in its capitals. On a file system that tells letter case apart
    // it is a free name, so neither the refusal nor the question about replacing applies.
    const std::string upper = (data.Path() / "clinic" / "CLINIC.fdb").string();
    const bool connected = app->CreateLocalDatabase(upper);
    SetDatabaseFormDriver(previous);
    // Made and listed, and the database in use stays open and in use.
    EXPECT_FALSE(connected);
    EXPECT_EQ(recorder->Count(), 0u);
    EXPECT_TRUE(fs::exists(upper));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, UserDatabaseKey("Local\\DB1"), "Path"), upper);
    ASSERT_EQ(app->Database, inUse);
    EXPECT_TRUE(app->Database->ConnectionOK());
    EXPECT_EQ(app->DatabasePath, path);
    EXPECT_EQ(PatientCount(*app), 1);
}

TEST_F(DatabaseAppTest, UnreachableNetworkServerOffersALocalDatabase) {
    SetInteger(HKEY_LOCAL_MACHINE, DatabaseKey, "Type", 1);
    // The part after the slash is the port. Port 1 on this computer normally has nothing
    // listening, so the attempt fails without needing a network.
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Server", "127.0.0.1/1");
    app->LoadDatabaseConfig();
    recorder->QueueAnswer(IDYES);
    app->ConnectDatabase();
    // Saying yes does not open a database by itself. The local one is chosen in the wizard, which
    // the fixture cancels, so nothing is connected at the end.
    EXPECT_EQ(app->Database, nullptr);
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].caption, "Network Connection Unavailable");
    EXPECT_EQ(recorder->Boxes()[0].text,
              "Calyra couldn't connect to the network database. Would you like to use a local database?");
    EXPECT_EQ(recorder->Boxes()[0].type, MB_YESNO | MB_ICONERROR);
    // The choice is kept in memory and in the registry, so the next start knows that this client
    // works offline.
    EXPECT_TRUE(app->Offline);
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "offline"), 1);
    // The wizard opens where a local database is chosen.
    EXPECT_EQ(wizardStarts, std::vector<int>{dtConnectLocal});
}

// A network installation without a server asks for its name; without a
// name nothing is tried: no claim that a connection failed, and the user
// sets the database up in the wizard.
TEST_F(DatabaseAppTest, ANetworkInstallationWithoutAServerAsksForItsName) {
    // There are two ways to give no name, cancelling the form and confirming it empty, and both
    // must end alike.
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "nothing entered");
        SetInteger(HKEY_LOCAL_MACHINE, DatabaseKey, "Type", 1);
        SetString(HKEY_CURRENT_USER, DatabaseKey, "Server", "");
        app->LoadDatabaseConfig();
        ASSERT_EQ(app->DatabaseServer, "");
        recorder->Clear();
        // Both rounds share one fixture, so the starts of the first are removed before the second
        // is checked.
        wizardStarts.clear();
        // No value stands for a cancelled form, an empty string for one confirmed without text.
        // The object has to exist before ConnectDatabase asks.
        const shelltest::TextFormAnswer answer(cancelled ? std::nullopt : std::optional<std::string>(""));
        app->ConnectDatabase();
        EXPECT_EQ(answer.Forms(), (std::vector<shelltest::TextFormAnswer::Asked>{
                                      {"Network Server?", "Enter the name of the Calyra database server:"}}));
        EXPECT_EQ(app->Database, nullptr);
        // The text after the check is evaluated only when it fails, and then there is a first box
        // whose caption can be read.
        EXPECT_EQ(recorder->Count(), 0u) << recorder->Boxes()[0].caption;
        // Unlike with a server that cannot be reached, nothing was tried here, so the client is
        // not marked as offline.
        EXPECT_FALSE(app->Offline);
        EXPECT_EQ(wizardStarts, std::vector<int>{dtNone});
        // An absent value and an empty one are both accepted; what matters is that no server name
        // was stored.
        EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Server").value_or(""), "");
    }
}

TEST_F(DatabaseAppTest, OfflineClientMayContinueWithTheLocalDatabase) {
    const std::string path = CopyOfMadeDatabase("local.fdb");
    SetInteger(HKEY_LOCAL_MACHINE, DatabaseKey, "Type", 1);
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Server", "127.0.0.1/1");
    // The stored mark from an earlier offline choice changes the start: the user is asked how to
    // go on, and no box about an unavailable network appears.
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "offline", 1);
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", path);
    app->LoadDatabaseConfig();
    bool asked = false;
    const TDatabaseFormDriver previous = SetDatabaseFormDriver([&](TDatabaseForm& f) {
        auto& form = dynamic_cast<TClientConnectForm&>(f);
        asked = true;
        // The form is confirmed as it opened, so continuing with the local database is its preset
        // choice.
        form.OKButtonClick(); // "Continue using the local database"
        return IDOK;
    });
    app->ConnectDatabase();
    SetDatabaseFormDriver(previous);
    // Without this check the test would also pass if the local file were opened without asking.
    EXPECT_TRUE(asked);
    ASSERT_NE(app->Database, nullptr);
    // The server name is emptied for this run, so the path is opened as a local file although a
    // network server is configured.
    EXPECT_EQ(app->DatabaseServer, "");
    EXPECT_EQ(recorder->Count(), 0u);
}

} // namespace
