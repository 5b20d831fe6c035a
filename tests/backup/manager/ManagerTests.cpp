// The backup manager: its arguments are checked before anything changes,
// the schedule lands in the machine settings, and the service is stopped,
// installed, started and removed in the right order (a fake service).

#include "app/patients/RegistryKey.h"
#include "backup/manager/BackupManager.h"
#include "shared/RegistryPaths.h"
#include "tests/backup/AutobackupsKeptCases.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using calyrabackup::ManagerRequest;

namespace {

// Records the calls; the service's state follows them.
class FakeService final : public calyrabackup::BackupServiceControl {
public:
    // Queries are not recorded, so calls holds only the steps meant to change the service.
    bool Installed() override { return installed; }
    bool Running() override { return running; }
    bool Stop() override { return Step("stop", [this] { running = false; }); }
    bool Start() override { return Step("start", [this] { running = true; }); }
    bool Install() override { return Step("install", [this] { installed = true; }); }
    bool Uninstall() override { return Step("uninstall", [this] { installed = false; }); }

    bool installed = false;
    bool running = false;
    std::string failing; // the step that fails
    std::vector<std::string> calls;

private:
    template <class Change>
    bool Step(const char* name, Change change) {
        // Recorded before the failure check, so a step that fails still appears in calls.
        calls.push_back(name);
        // A failing step returns before its change, leaving installed and running as they were.
        if (failing == name)
            return false;
        change();
        return true;
    }
};

// Sets up a scratch folder with a database file and a backup folder, both of which a valid
// schedule must name, and a fake service. Run goes the whole way from argument texts to exit code,
// while Parse stops at the request.
class ManagerTest : public ::testing::Test {
protected:
    ManagerTest() : hives(folder.Path() / "hives") {
        database = (folder.Path() / "PRACTICE.FDB").string();
        // The parser refuses a database that is not there, so the file must exist. The unnamed
        // stream closes it at the end of the statement.
        std::ofstream(database) << "database";
        backups = (folder.Path() / "Backup").string();
        fs::create_directories(backups);
    }

    // Parses `args` after the program name.
    std::optional<ManagerRequest> Parse(std::vector<std::string> args) {
        args.insert(args.begin(), "CalyraBackupManager");
        // The pointers refer to the strings in args, so they are gathered only after the program
        // name is inserted; changing args later could leave them dangling.
        std::vector<const char*> argv;
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        // Cleared so that a message from an earlier call cannot pass for one from this call.
        error.clear();
        return calyrabackup::ParseManagerArguments(static_cast<int>(argv.size()), argv.data(), error);
    }

    // The order is mode, active, day, hour, minute, backups kept, database, folder. Tests replace
    // single entries by position, so a change of order here must be carried into their indexes.
    std::vector<std::string> Schedule(const char* active) {
        return {"2", active, "8", "6", "30", "5", database, backups};
    }

    int Run(std::vector<std::string> args) {
        const std::optional<ManagerRequest> request = Parse(std::move(args));
        // Refused arguments end here, before RunManagerJob gets to see the service.
        if (!request)
            return calyrabackup::ExitBadArguments;
        return calyrabackup::RunManagerJob(*request, service, messages);
    }

    // Opens the key anew on each call, so a test sees what is stored at that moment. While no
    // schedule has been written, the key is not open.
    static calyra::RegistryKey ScheduleKey() {
        return calyra::RegistryKey::Open(HKEY_LOCAL_MACHINE,
                                         RegistryRootKey + AutoBackupDatabaseSubKey, false);
    }

    // Must stay declared before hives, whose path is built from it in the constructor.
    calytest::ScratchFolder folder;
    calytest::RegistryScope hives;
    std::string database;
    std::string backups;
    std::string error;
    FakeService service;
    std::ostringstream messages;
};

TEST_F(ManagerTest, ValidArgumentsMakeARequest) {
    const std::optional<ManagerRequest> request = Parse(Schedule("1"));
    ASSERT_TRUE(request) << error;
    EXPECT_EQ(request->mode, 2);
    EXPECT_TRUE(request->active);
    EXPECT_EQ(request->day, 8);
    EXPECT_EQ(request->hour, 6);
    EXPECT_EQ(request->minute, 30);
    EXPECT_EQ(request->maxAutobackups, 5);
    EXPECT_EQ(request->database, database);
    EXPECT_EQ(request->folder, backups);
    // Mode 1 needs none of the schedule's arguments.
    EXPECT_EQ(Parse({"1"})->mode, 1);
}

TEST_F(ManagerTest, ArgumentsOutOfRangeOrNotThereAreRefusedAndChangeNothing) {
    // Hours end at 23 and minutes at 59, so 24 and 60 are the first values refused. Day 9 is
    // refused although the schedule's own 8 is accepted. A bare file or folder name is refused as
    // well as a full path that does not exist.
    const struct {
        std::size_t position; // in Schedule(), 0 = the mode
        std::string value;
    } cases[] = {
        {0, "0"},  {0, "3"},  {0, ""},    {1, "yes"}, {2, "0"},  {2, "9"},
        {3, "24"}, {3, "-1"}, {4, "60"},  {4, "x"},
        {6, "PRACTICE.FDB"},             {6, "/no/such/PRACTICE.FDB"},
        {7, "Backup"},                   {7, "/no/such/folder"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = Schedule("1");
        // Only one argument differs from a valid schedule, so the refusal must come from that one.
        args[c.position] = c.value;
        SCOPED_TRACE(std::to_string(c.position) + " = '" + c.value + "'");
        EXPECT_EQ(Run(args), calyrabackup::ExitBadArguments);
        EXPECT_FALSE(error.empty());
    }
    std::vector<std::string> missing = Schedule("1");
    // Leaves out the folder, the last of the eight arguments.
    missing.pop_back();
    EXPECT_EQ(Run(missing), calyrabackup::ExitBadArguments);
    EXPECT_EQ(Run({}), calyrabackup::ExitBadArguments);
    // Checked after all the refused runs: none of them may have created the key or called the
    // service.
    EXPECT_FALSE(ScheduleKey().IsOpen());
    EXPECT_TRUE(service.calls.empty());
}

TEST_F(ManagerTest, TheNumberOfBackupsKeptIsCheckedAsTheWizardChecksIt) {
    for (const backuptest::AutobackupsKeptCase& keep : backuptest::AutobackupsKeptCases()) {
        std::vector<std::string> args = Schedule("1");
        // Position 5 is the number of backups kept.
        args[5] = keep.text;
        const std::optional<ManagerRequest> request = Parse(args);
        EXPECT_EQ(request.has_value(), keep.accepted) << keep.text << ": " << error;
        if (request) {
            // Turning the number back into text shows that it was taken over as given and not
            // clamped: "99" must come back as 99.
            EXPECT_EQ(std::to_string(request->maxAutobackups), keep.text);
        }
    }
}

TEST_F(ManagerTest, NamesThatAreNotStorableTextAreRefusedWithAMessage) {
    // Bytes that are no UTF-8, and a character outside what Calyra stores.
    const std::string notUtf8 = backups + "/caf\xe9";
    const std::string outside = backups + "/\xe2\x82\xac\xe2\x98\x83"; // a snowman after the euro sign
    for (const std::string& name : {notUtf8, outside}) {
        // The folder really exists, so the refusal is due to its name and not to a missing folder.
        fs::create_directories(name);
        std::vector<std::string> args = Schedule("1");
        args[7] = name;
        EXPECT_EQ(Run(args), calyrabackup::ExitBadArguments);
        EXPECT_NE(error.find("UTF-8"), std::string::npos) << error;
    }
    EXPECT_FALSE(ScheduleKey().IsOpen());
    // A name with characters Calyra stores is accepted.
    const std::string accented = backups + "/Sicherungen-\xc3\xa4";
    fs::create_directories(accented);
    std::vector<std::string> args = Schedule("1");
    args[7] = accented;
    EXPECT_TRUE(Parse(args)) << error;
}

TEST_F(ManagerTest, ActiveScheduleIsWrittenAndTheServiceInstalledAndStarted) {
    EXPECT_EQ(Run(Schedule("1")), calyrabackup::ExitDone);
    // Nothing was installed or running, so there is no stop, and the service is installed before
    // it is started.
    EXPECT_EQ(service.calls, (std::vector<std::string>{"install", "start"}));
    const calyra::RegistryKey key = ScheduleKey();
    EXPECT_EQ(key.ReadInteger("Active"), 1);
    EXPECT_EQ(key.ReadInteger("Day"), 8);
    EXPECT_EQ(key.ReadInteger("Hour"), 6);
    EXPECT_EQ(key.ReadInteger("Minute"), 30);
    EXPECT_EQ(key.ReadInteger("MaxAutobackups"), 5);
    EXPECT_EQ(key.ReadString("Database"), database);
    EXPECT_EQ(key.ReadString("DatabasePath"), backups);
    EXPECT_EQ(messages.str(), "Done\n");
}

TEST_F(ManagerTest, ARunningServiceIsStoppedAndStartedAgainToReadTheNewSchedule) {
    service.installed = service.running = true;
    EXPECT_EQ(Run(Schedule("1")), calyrabackup::ExitDone);
    // An installed service is not installed again. It is stopped first, since a start of the
    // service is what makes it read the new schedule.
    EXPECT_EQ(service.calls, (std::vector<std::string>{"stop", "start"}));
    EXPECT_EQ(messages.str(), "Waiting for the service...\nDone\n");
}

TEST_F(ManagerTest, AnInactiveScheduleRemovesTheService) {
    service.installed = service.running = true;
    EXPECT_EQ(Run(Schedule("0")), calyrabackup::ExitDone);
    EXPECT_EQ(service.calls, (std::vector<std::string>{"stop", "uninstall"}));
    // The schedule is still written when it is switched off, with Active as 0.
    EXPECT_EQ(ScheduleKey().ReadInteger("Active"), 0);
    // The first run left the fake neither installed nor running; clearing the calls lets the
    // second run show that nothing is left to do.
    service.calls.clear();
    EXPECT_EQ(Run(Schedule("0")), calyrabackup::ExitDone); // nothing installed
    EXPECT_TRUE(service.calls.empty());
}

TEST_F(ManagerTest, ModeOneStopsAndRemovesTheServiceWhenThereIsOne) {
    // Without a service, mode 1 succeeds and takes no step.
    EXPECT_EQ(Run({"1"}), calyrabackup::ExitDone);
    EXPECT_TRUE(service.calls.empty());
    service.installed = service.running = true;
    EXPECT_EQ(Run({"1"}), calyrabackup::ExitDone);
    EXPECT_EQ(service.calls, (std::vector<std::string>{"stop", "uninstall"}));
    EXPECT_FALSE(service.installed);
}

// Each case lets the steps before the failing one succeed. With "start", for example, the running
// service is stopped first and only the start after it fails.
TEST_F(ManagerTest, AFailedStepGivesItsMessageAndAFailureExitCode) {
    const struct {
        const char* failing;
        bool installed;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"install", false, Schedule("1"), "Can't install service"},
        {"start", true, Schedule("1"), "Can't start service"},
        {"stop", true, Schedule("1"), "Can't stop service"},
        {"uninstall", true, Schedule("0"), "Can't remove service"},
        {"uninstall", true, {"1"}, "Can't remove service"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        // A new fake drops the calls, the state and the failing step of the previous case.
        service = FakeService();
        service.installed = service.running = c.installed;
        service.failing = c.failing;
        // The stream collects text over all runs, so an old message could otherwise satisfy the
        // search below.
        messages.str("");
        EXPECT_EQ(Run(c.args), calyrabackup::ExitServiceFailed);
        EXPECT_NE(messages.str().find(c.message), std::string::npos) << messages.str();
        EXPECT_EQ(messages.str().find("Done"), std::string::npos);
    }
}

TEST_F(ManagerTest, AScheduleThatCannotBeWrittenIsAFailureButTheServiceStepsStillRun) {
    // The machine settings folder lies below a plain file.
    std::ofstream(folder.Path() / "file") << "not a folder";
    // No folder can be made below a plain file, so writing the settings must fail. The object has
    // a name so that it lasts until the end of the test.
    const calytest::EnvironmentScope unwritable("CALYRA_MACHINE_REGISTRY_DIR",
                                                (folder.Path() / "file" / "machine").string());
    service.installed = service.running = true;
    // The failed write decides the exit code even though both service steps succeed.
    EXPECT_EQ(Run(Schedule("0")), calyrabackup::ExitSettingsFailed);
    // The service is removed all the same, so a failed write does not leave it running.
    EXPECT_EQ(service.calls, (std::vector<std::string>{"stop", "uninstall"}));
    EXPECT_NE(messages.str().find("Can't write the backup schedule"), std::string::npos);
}

// Reads the policy file from the source tree. If it cannot be opened, the text stays empty and
// both searches fail.
TEST(ManagerProgramTest, ThePolkitActionNamesTheManager) {
    std::ifstream policy(std::string(CALYRA_SOURCE_ROOT) +
                         "/backup/manager/com.halvorstead.calyra.backupmanager.policy");
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(policy)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<action id=\"com.halvorstead.calyra.backupmanager\">"), std::string::npos);
    // polkit's pkexec picks the action by the path of the program, so this path must be the one
    // the manager is installed under.
    EXPECT_NE(text.find("policykit.exec.path\">/usr/local/bin/CalyraBackupManager<"),
              std::string::npos);
}

} // namespace
