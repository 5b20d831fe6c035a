// The upgrade of a database of an older schema through the application
// object: the question, the refusals, the run on the worker thread with its
// waiting form, the set-aside original, failures that leave the original as
// it was, and the places that offer the upgrade (start-up, the wizard's
// local connection, a restore). Against the embedded engine, on databases
// of the old schemas made at test time.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseWizard.h"
#include "app/patients/NewDatabase.h"
#include "app/patients/UpgradeWorker.h"
#include "app/shell/CALYRAApp.h"
#include "database/FirebirdDatabase.h"
#include "database/InterruptedJob.h"
#include "database/JobMarkLines.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/DatabaseMaintenanceSupport.h"
#include "tests/database/DatabaseContents.h"
#include "tests/support/OldDatabases.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace calyra;
using namespace patientstest;
namespace fs = std::filesystem;

namespace {

using patientstest::WizardAnswer;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The version row of the database file `path`, as major * 10 + minor.
int VersionOf(const std::string& path) {
    FirebirdDatabase database("", path, "SYSDBA", "", "UTF8");
    try {
        database.Connect();
    } catch (const DBVersionException&) {
    }
    int major = 0;
    int minor = 0;
    database.GetVersion(major, minor);
    return major * 10 + minor;
}

// Drops the foreign keys of `table` in the database file `path`.
void DropForeignKeys(const std::string& path, const std::string& table) {
    IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "UTF8");
    db->Connect();
    std::vector<std::string> keys;
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(
            db, tr,
            "select trim(RDB$CONSTRAINT_NAME) from RDB$RELATION_CONSTRAINTS "
            "where RDB$RELATION_NAME = ? and RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'");
        st->Set(1, table);
        st->Execute();
        std::string name;
        while (st->Fetch()) {
            st->Get(1, name);
            keys.push_back(name);
        }
        tr->Commit();
    }
    db->Disconnect();
    ASSERT_FALSE(keys.empty());
    for (const std::string& key : keys)
        RunSql(path, "alter table " + table + " drop constraint " + key);
}

// The names of the files in `folder`, sorted.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Cancel(TDB_Wizard& wizard) { wizard.CancelButton->click(); }

// Next on the last page, then Finish.
void Finish(TDB_Wizard& wizard) {
    wizard.NextButton->click();
    ASSERT_TRUE(wizard.FinishButton->isVisible()) << "the finish check failed";
    wizard.FinishButton->click();
}

// While the user-interface thread waits for the worker: whether the
// waiting form showed and whether the application let go of its database.
class WaitWatcher {
public:
    WaitWatcher(CALYRAApp& app) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, &app] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && widget->windowTitle() == "Updating database...") {
                    sawWaitingForm = true;
                    databaseWhileWaiting = app.Database;
                    waitingFormTookTheInput = QApplication::activeModalWidget() == widget;
                }
        });
        timer_.start();
    }

    bool sawWaitingForm = false;
    bool waitingFormTookTheInput = false;
    FirebirdDatabase* databaseWhileWaiting = reinterpret_cast<FirebirdDatabase*>(1);

private:
    QTimer timer_;
};

class UpgradeTest : public MaintenanceTest {
protected:
    // A database of schema `major`.`minor` made by the fixtures, named
    // `name` in the database folder.
    std::string MakeOld(const char* name, int major, int minor) {
        const fs::path path = fs::path(app->DatabaseLocation) / name;
        contents = calytest::CreateOldDatabase(path, major, minor);
        return path.string();
    }
    // The application's database as a connection leaves an older one:
    // attached, and the current database.
    void OpenOlder(const std::string& path) {
        Disconnect();
        auto database = std::make_unique<FirebirdDatabase>("", path, "SYSDBA", "masterkey", "UTF8");
        EXPECT_THROW(database->Connect(), DBVersionException);
        app->Database = database.release();
        app->DatabasePath = path;
    }
    std::vector<std::string> Files() const { return FilesIn(app->DatabaseLocation); }

    calytest::OldContents contents;
};

// ---- the question and the refusals --------------------------------------------

TEST_F(UpgradeTest, TheQuestionNamesTheVersionsAndTheBackupOnlyWhenOffered) {
    const std::string path = MakeOld("PATIENTS.FDB", 2, 0);
    const std::vector<std::string> files = Files();
    for (const bool offerBackup : {true, false}) {
        SCOPED_TRACE(offerBackup);
        OpenOlder(path);
        recorder->Clear();
        recorder->QueueAnswer(IDNO);
        WizardAnswer wizard(Cancel);
        EXPECT_FALSE(app->UpgradeDatabase(offerBackup));
        ASSERT_EQ(recorder->Count(), 1u);
        const win::RecordedMessageBox box = recorder->Boxes()[0];
        EXPECT_EQ(box.text, std::string("The database you are trying to open is version 2.0.\n"
                                        "Before Calyra can open it, it needs to be converted to version 3.2.\n") +
                                (offerBackup ? "(A backup copy of the original will be made before the conversion.)\n"
                                             : "") +
                                "Do you want to perform this conversion?");
        EXPECT_EQ(box.caption, "Database Version Mismatch");
        EXPECT_EQ(box.type, MB_YESNO | MB_ICONSTOP);
        // Declined: no backup offered, no database, nothing changed.
        EXPECT_TRUE(wizard.started.empty());
        EXPECT_EQ(app->Database, nullptr);
        EXPECT_EQ(Files(), files);
        EXPECT_EQ(calytest::ReadOldContents(path), contents);
        EXPECT_EQ(VersionOf(path), 20);
    }
}

TEST_F(UpgradeTest, VersionsItCannotConvertAndServerDatabasesAreRefused) {
    const std::string unknown = CopyOfMadeDatabase("unknown.fdb");
    RunSql(unknown, "update VERSION set VERSIONMAJOR = 2, VERSIONMINOR = 1");
    const std::string served = MakeOld("served.fdb", 2, 0);
    struct Case {
        const char* what;
        std::string path;
        int type;
        const char* server;
        const char* version;
    };
    const Case cases[] = {
        {"version 2.1", unknown, LocalFileDatabase, "", "2.1"},
        {"a database of the network server", served, NetworkServerDatabase, "dbhost", "2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->DatabaseType = c.type;
        app->DatabaseServer = c.server;
        OpenOlder(c.path);
        recorder->Clear();
        EXPECT_FALSE(app->UpgradeDatabase(true));
        EXPECT_EQ(app->Database, nullptr);
        ASSERT_EQ(recorder->Count(), 1u);
        const win::RecordedMessageBox box = recorder->Boxes()[0];
        EXPECT_EQ(box.text, std::string("The database you are trying to open is version ") + c.version +
                                ".\nThis version of Calyra needs database version 3.2");
        EXPECT_EQ(box.caption, "Database Version Mismatch");
        EXPECT_EQ(box.type, MB_OK | MB_ICONSTOP);
    }
    EXPECT_EQ(calytest::ReadOldContents(served), contents);
}

TEST_F(UpgradeTest, ADatabaseAnotherProgramHasOpenIsNotConverted) {
    const std::string path = MakeOld("PATIENTS.FDB", 2, 0);
    const std::vector<std::string> files = Files();
    IBPP::Database other = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "NONE");
    other->Connect();
    OpenOlder(path);
    WizardAnswer wizard(Finish);
    EXPECT_FALSE(app->UpgradeDatabase(true));
    EXPECT_EQ(app->Database, nullptr);
    // Said before anything is asked or copied.
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].text, "The database " + path +
                                             " is in use by another program or user. It can be converted only "
                                             "while nothing else has it open: close it there, then open it here "
                                             "again.");
    EXPECT_EQ(recorder->Boxes()[0].caption, "Database Error");
    EXPECT_TRUE(wizard.started.empty());
    other->Disconnect();
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(VersionOf(path), 20);
}

TEST_F(UpgradeTest, ABackupWizardClosedWithoutABackupConvertsNothing) {
    const std::string path = MakeOld("PATIENTS.FDB", 2, 0);
    const std::vector<std::string> files = Files();
    OpenOlder(path);
    recorder->QueueAnswer(IDYES);
    WizardAnswer wizard(Cancel);
    EXPECT_FALSE(app->UpgradeDatabase(true));
    EXPECT_EQ(wizard.started, std::vector<int>{dtBackup});
    EXPECT_EQ(app->Database, nullptr);
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(calytest::ReadOldContents(path), contents);
    EXPECT_EQ(VersionOf(path), 20);
}

// ---- the upgrade ------------------------------------------------------------------

TEST_F(UpgradeTest, A20DatabaseIsBackedUpUpgradedAndItsOriginalKeptAsCopy1) {
    const std::string path = MakeOld("PATIENTS.FDB", 2, 0);
    std::vector<std::string> files = Files();
    OpenOlder(path);
    WizardAnswer wizard(Finish);
    WaitWatcher watcher(*app);
    ASSERT_TRUE(app->UpgradeDatabase(true));

    // The backup was offered first and made of the old database.
    EXPECT_EQ(wizard.started, std::vector<int>{dtBackup});
    const auto backup = GetString(HKEY_CURRENT_USER, std::string(BackupListKey) + "\\DB1", "Name");
    ASSERT_TRUE(backup.has_value());
    EXPECT_TRUE(fs::exists(*backup));
    // The user-interface thread waited with the waiting form while the
    // worker owned the database.
    EXPECT_TRUE(watcher.sawWaitingForm);
    EXPECT_EQ(watcher.databaseWhileWaiting, nullptr);
    // The waiting form took the program's input: no command could reach
    // for the database meanwhile.
    EXPECT_TRUE(watcher.waitingFormTookTheInput);

    ASSERT_NE(app->Database, nullptr);
    EXPECT_TRUE(app->Database->ConnectionOK());
    EXPECT_EQ(app->Database->GetDatabase()->DatabaseName(), path);
    // The question, then the report that the backup was made.
    ASSERT_EQ(recorder->Count(), 2u);
    EXPECT_EQ(recorder->Boxes()[1].caption, "Database Backup");
    EXPECT_EQ(VersionOf(path), 32);
    EXPECT_EQ(calytest::ReadOldContents(path), contents);
    // The original beside it, as it was; no working file is left.
    const std::string copy = app->DatabaseLocation + "/PATIENTS.copy1.fdb";
    EXPECT_EQ(VersionOf(copy), 20);
    EXPECT_EQ(calytest::ReadOldContents(copy), contents);
    files.push_back("PATIENTS.copy1.fdb");
    std::sort(files.begin(), files.end());
    std::vector<std::string> after = Files();
    std::erase(after, "db_upgrade_results.txt");
    EXPECT_EQ(after, files);
}

TEST_F(UpgradeTest, TheUpgradedDatabaseKeepsTheGroupAndPermissionsItWasSharedWith) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the database a group of another user needs root";
    // A database shared with the automatic backup through its group.
    constexpr gid_t sharingGroup = 64150;
    const std::string path = MakeOld("SHARED.FDB", 2, 0);
    ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), sharingGroup), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    OpenOlder(path);
    ASSERT_TRUE(app->UpgradeDatabase(false));
    EXPECT_EQ(VersionOf(path), 32);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, sharingGroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(UpgradeTest, TheOriginalTakesTheFirstFreeCopyNumber) {
    const std::string path = MakeOld("PATIENTS.FDB", 3, 1);
    const std::string earlier = app->DatabaseLocation + "/PATIENTS.copy1.fdb";
    std::ofstream(earlier) << "an earlier original";
    OpenOlder(path);
    ASSERT_TRUE(app->UpgradeDatabase(false));
    EXPECT_EQ(ReadBytes(earlier), "an earlier original");
    const std::string copy = app->DatabaseLocation + "/PATIENTS.copy2.fdb";
    EXPECT_EQ(VersionOf(copy), 31);
    EXPECT_EQ(VersionOf(path), 32);
    // Every patient, trace, image and analysis, the accented name included.
    EXPECT_EQ(calytest::ReadOldContents(path), contents);
}

TEST_F(UpgradeTest, SetAsideNamesCountUpFromOne) {
    const fs::path folder = fs::path(app->DatabaseLocation);
    const std::string path = (folder / "clinic.fdb").string();
    std::ofstream(path) << "the database";
    EXPECT_EQ(SetAsideOldDatabase(path), (folder / "clinic.copy1.fdb").string());
    std::ofstream(path) << "the next one";
    EXPECT_EQ(SetAsideOldDatabase(path), (folder / "clinic.copy2.fdb").string());
    EXPECT_EQ(ReadBytes(folder / "clinic.copy1.fdb"), "the database");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(SetAsideOldDatabase(path), "") << "no file to set aside";
}

// A failure at any point leaves the original under its own name, with
// every row and its version, usable; the working files are gone.
TEST_F(UpgradeTest, AFailureLeavesTheOriginalAsItWas) {
    struct Case {
        const char* what;
        int major;
        int minor;
        // Makes the upgrade of `path` fail.
        std::function<void(const std::string& path)> spoil;
    };
    const Case cases[] = {
        {"a schema step fails", 2, 0,
         [](const std::string& path) {
             // Nothing may change the version row.
             RunSql(path, "create exception VERSION_FIXED 'fixed'");
             RunSql(path, "create trigger VERSION_LOCK for VERSION before update as begin exception "
                          "VERSION_FIXED; end");
         }},
        {"a row cannot be copied into the new database", 3, 1,
         [](const std::string& path) {
             // A trace of no patient, which the new database refuses.
             DropForeignKeys(path, "TRACE");
             RunSql(path, "update TRACE set PATNUM = 999999 where TRACENUM = (select min(TRACENUM) from TRACE)");
         }},
        {"the new database cannot be made", 3, 1,
         [](const std::string& path) {
             // A folder holding a file where the new database is made.
             const std::string blocked = DatabaseCreationName(clyrdb::UpgradeResultName(path));
             fs::create_directories(blocked);
             std::ofstream(blocked + "/keep") << "x";
         }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = data.Path() / ("case" + std::to_string(++number));
        fs::create_directories(folder);
        const std::string path = (folder / "PATIENTS.FDB").string();
        calytest::CreateOldDatabase(path, c.major, c.minor);
        c.spoil(path);
        contents = calytest::ReadOldContents(path);
        const std::vector<std::string> files = FilesIn(folder);
        OpenOlder(path);
        recorder->Clear();
        EXPECT_FALSE(app->UpgradeDatabase(false));
        EXPECT_EQ(app->Database, nullptr);
        ASSERT_GE(recorder->Count(), 2u);
        const win::RecordedMessageBox last = recorder->Boxes().back();
        EXPECT_EQ(last.text, "The database conversion failed.");
        EXPECT_EQ(last.caption, "Database Error");
        EXPECT_EQ(last.type, MB_OK | MB_ICONSTOP);

        EXPECT_EQ(VersionOf(path), c.major * 10 + c.minor);
        EXPECT_EQ(calytest::ReadOldContents(path), contents);
        std::vector<std::string> after = FilesIn(folder);
        std::erase(after, "db_upgrade_results.txt");
        EXPECT_EQ(after, files);
        // Online: any program may attach again.
        IBPP::Database again = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "NONE");
        EXPECT_NO_THROW(again->Connect());
    }
}

// ---- where the upgrade is offered ---------------------------------------------

TEST_F(UpgradeTest, StartUpOffersTheUpgradeAndGoesOnWithTheUpgradedDatabase) {
    const std::string path = MakeOld("PATIENTS.FDB", 2, 0);
    Disconnect();
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", path);
    app->LoadDatabaseConfig();
    WizardAnswer wizard(Finish);
    app->ConnectDatabase();
    // Only the backup was offered (and made); no wizard for a missing
    // database followed.
    EXPECT_EQ(wizard.started, std::vector<int>{dtBackup});
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(VersionOf(path), 32);
    ASSERT_EQ(recorder->Count(), 2u);
    EXPECT_NE(recorder->Boxes()[0].text.find("(A backup copy"), std::string::npos);
    EXPECT_EQ(recorder->Boxes()[1].caption, "Database Backup");
}

TEST_F(UpgradeTest, ADatabaseChosenInTheWizardIsUpgradedListedAndCurrent) {
    const std::string path = MakeOld("older.fdb", 3, 1);
    bool first = true;
    WizardAnswer wizard([&](TDB_Wizard& w) {
        if (!first) {
            Finish(w); // the backup offered by the upgrade
            return;
        }
        first = false;
        w.NextButton->click();
        w.LocalDBPathEdit->setText(QString::fromStdString(path));
        w.LocalDBNameEdit->setText("Older");
        Finish(w);
    });
    // Upgraded and in use, and still the wizard's result is false.
    EXPECT_FALSE(app->RunDatabaseWizard(3));
    EXPECT_EQ(wizard.started, (std::vector<int>{dtConnectLocal, dtBackup}));
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(app->DatabasePath, path);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1", "Path"), path);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Path"), path);
    EXPECT_EQ(VersionOf(path), 32);
}

TEST_F(UpgradeTest, ARestoredOlderBackupIsUpgradedWithoutASecondBackupOffer) {
    // Each older version's own tables make a patient database of it.
    const struct {
        int major, minor;
    } versions[] = {{1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}};
    for (const auto& v : versions) {
        const std::string name = std::to_string(v.major) + std::to_string(v.minor);
        SCOPED_TRACE(name);
        recorder->Clear();
        const std::string old = MakeOld((name + ".fdb").c_str(), v.major, v.minor);
        const std::string file = BackupFile((name + ".fbk").c_str());
        {
            FirebirdDatabase database("", old, "SYSDBA", "masterkey", "NONE");
            EXPECT_THROW(database.Connect(), DBVersionException);
            ASSERT_TRUE(database.Backup(file, nullptr));
        }
        WizardAnswer wizard(Finish);
        EXPECT_TRUE(app->RestoreDatabase(file));
        EXPECT_TRUE(wizard.started.empty());
        // The question without a backup offer, then the report of the restore.
        ASSERT_EQ(recorder->Count(), 2u);
        EXPECT_EQ(recorder->Boxes()[0].text.find("(A backup copy"), std::string::npos);
        EXPECT_EQ(recorder->Boxes()[1].caption, "Database Restore");
        ASSERT_NE(app->Database, nullptr);
        EXPECT_EQ(VersionOf(databasePath), 32);
        EXPECT_EQ(calytest::ReadOldContents(databasePath), contents);
    }
}

} // namespace

// ---- a process killed in the middle of a long job -------------------------------

namespace {

// This test program again, running only the helper below, with `job` on
// the database `database` stopped at the step `step` (SIGSTOP).
pid_t StartKilledJob(const std::string& job, const std::string& step, const std::string& database,
                     const std::string& backup = "") {
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=KilledJobTest.DISABLED_RunTheJob",
                                     "--gtest_also_run_disabled_tests"};
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    environment.push_back("CALYRA_KILLED_JOB=" + job);
    environment.push_back("CALYRA_KILLED_STEP=" + step);
    environment.push_back("CALYRA_KILLED_DATABASE=" + database);
    environment.push_back("CALYRA_KILLED_BACKUP=" + backup);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// Waits until the helper stopped at its step and kills it there with
// SIGKILL; false when it ended without reaching the step.
bool KillAtStep(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) {
        return false;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

class KilledJobTest : public UpgradeTest {
protected:
    // The files of the database folder but the copy's log, which every
    // upgrade that reached the copy leaves.
    std::vector<std::string> JobFiles() const {
        std::vector<std::string> files = Files();
        files.erase(std::remove(files.begin(), files.end(), "db_upgrade_results.txt"), files.end());
        return files;
    }
};

// The helper: runs the job the parent names and stops itself at the step.
TEST_F(KilledJobTest, DISABLED_RunTheJob) {
    const std::string step = Variable("CALYRA_KILLED_STEP");
    const std::string path = Variable("CALYRA_KILLED_DATABASE");
    clyrdb::SetJobStepObserver([step](const char* reached) {
        if (step == reached)
            raise(SIGSTOP);
    });
    if (Variable("CALYRA_KILLED_JOB") == "upgrade") {
        OpenOlder(path);
        app->UpgradeDatabase(false);
    } else {
        ConnectTo(path);
        app->Database->Restore(Variable("CALYRA_KILLED_BACKUP"), nullptr);
    }
}

TEST_F(KilledJobTest, AnUpgradeKilledAtAnyMomentLeavesTheDatabaseUsableWithEveryRowAtTheNextStart) {
    const struct {
        const char* step;
        int version; // of the database under its own name afterwards
    } cases[] = {
        {"holding", 20},  // the original shut down while it is copied
        {"working", 20},  // the working copy being converted
        {"swapping", 20}, // the original held, its second name made
        {"swapped", 32},  // the new database in place, the original still held
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const std::string name = std::string("KILLED-") + c.step + ".FDB";
        const std::string path = MakeOld(name.c_str(), 2, 0);
        const calytest::OldContents original = contents;
        const std::vector<std::string> files = JobFiles();
        Disconnect();
        const pid_t helper = StartKilledJob("upgrade", c.step, path);
        ASSERT_GT(helper, 0);
        ASSERT_TRUE(KillAtStep(helper)) << "the upgrade did not reach the step";
        ASSERT_TRUE(fs::exists(clyrdb::JobMarkName(path))) << "killed outside the job";

        // The next start attaches: the database is online with every row,
        // and nothing of the job is left but the kept original.
        EXPECT_EQ(VersionOf(path), c.version);
        const std::string copy = (fs::path(path).parent_path() / ("KILLED-" + std::string(c.step) + ".copy1.fdb")).string();
        if (c.version == 20) {
            EXPECT_EQ(calytest::ReadOldContents(path), original);
            EXPECT_EQ(JobFiles(), files);
        } else {
            EXPECT_EQ(VersionOf(copy), 20);
            EXPECT_EQ(calytest::ReadOldContents(copy), original);
            std::vector<std::string> withCopy = files;
            withCopy.push_back(fs::path(copy).filename().string());
            std::sort(withCopy.begin(), withCopy.end());
            EXPECT_EQ(JobFiles(), withCopy);
        }
        EXPECT_FALSE(fs::exists(clyrdb::JobMarkName(path)));
    }
    // And the upgrade that was cut off runs to its end now.
    const std::string path = (fs::path(app->DatabaseLocation) / "KILLED-holding.FDB").string();
    OpenOlder(path);
    ASSERT_TRUE(app->UpgradeDatabase(false));
    EXPECT_EQ(VersionOf(path), 32);
}

TEST_F(KilledJobTest, ARestoreKilledWhileTheDatabaseIsShutDownLeavesItOnlineAsItWas) {
    const std::string backup = BackupFile("clinic.fbk");
    ASSERT_TRUE(app->Database->Backup(backup, nullptr));
    dbtest::AddPatientsWithTraces(*app->Database, 1, 1); // not in the backup
    const std::string contentsBefore = dbtest::ContentsOf(*app->Database);
    Disconnect();
    const pid_t helper = StartKilledJob("restore", "restoring", databasePath, backup);
    ASSERT_GT(helper, 0);
    ASSERT_TRUE(KillAtStep(helper)) << "the restore did not reach the step";
    ASSERT_TRUE(fs::exists(clyrdb::JobMarkName(databasePath)));
    ConnectTo(databasePath);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), contentsBefore);
    EXPECT_FALSE(fs::exists(clyrdb::JobMarkName(databasePath)));
    EXPECT_FALSE(fs::exists(databasePath + ".restoring"));
}
