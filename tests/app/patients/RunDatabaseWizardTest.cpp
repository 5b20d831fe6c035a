// The database wizard run by the application object: each task chosen and
// finished in the wizard as a user does it, carried out against the
// embedded engine, and the network connection against a server the test
// starts.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseForms.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseWizard.h"
#include "app/patients/FirebirdServer.h"
#include "app/patients/NewDatabase.h"
#include "app/shell/CALYRAApp.h"
#include "database/FirebirdDatabase.h"
#include "database/TOldPatientRecord.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/DatabaseMaintenanceSupport.h"
#include "tests/app/shell/ErrorFormRecorder.h"
#include "tests/database/DatabaseContents.h"
#include "tests/database/Recordings.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FirebirdTestServer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace calyra;
using namespace patientstest;
namespace fs = std::filesystem;

namespace {

using patientstest::WizardAnswer;

// The strings of the program are Windows-1252 while QString::fromStdString expects UTF-8, so
// without the conversion a letter such as é would reach the field garbled.
void SetText(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(win::Cp1252ToUtf8(text)));
}

// Selects the grid row whose first column is `name`.
bool SelectRow(QTableWidget* grid, const std::string& name) {
    // A cell that was not filled has no item, hence the null check before its text is read. Making
    // the cell current is not a click, so callers run the grid's click handler themselves
    // afterwards. False means that no row has the name and the selection is unchanged.
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->item(row, 0) && grid->item(row, 0)->text().toStdString() == name) {
            grid->setCurrentCell(row, 0);
            return true;
        }
    }
    return false;
}

// A maintenance task: the start page's "Database backup/maintenance", then
// item `item` of the maintenance page.
void ChooseMaintenance(TDB_Wizard& wizard, int item) {
    // The page must be chosen before its Next button is clicked, as the click acts on the choice.
    // The items used below are 0 backup, 1 restore, 2 repair, 3 delete a backup, 4 delete a
    // database, 6 convert and 7 location.
    wizard.TaskRadioGroup->SetItemIndex(4);
    wizard.StartNextButton->click();
    wizard.MaintenanceGroup->SetItemIndex(item);
    wizard.NextButton->click();
}

// Next on the last page, then Finish.
void Finish(TDB_Wizard& wizard) {
    // Next checks what was entered, and the Finish button shows only if that passed. The ASSERT
    // leaves just this helper: the calling lambda goes on, with the wizard unfinished and the test
    // marked as failed.
    wizard.NextButton->click();
    ASSERT_TRUE(wizard.FinishButton->isVisible()) << "the finish check failed";
    wizard.FinishButton->click();
}

// Runs the wizard through the application object, with a lambda in the user's place. The base
// fixture provides the application, its open database, the contents taken beforehand as `before`,
// and the recorder that collects message boxes; the tests compare these with the state after the
// run, together with files and registry entries.
class RunWizardTest : public MaintenanceTest {
protected:
    // The driver has to exist before the wizard is opened, since it hands the wizard to `answer`
    // while RunDatabaseWizard is still running. The result is that of the task: false after a
    // cancel as well as after a failure.
    bool Run(int startTask, std::function<void(TDB_Wizard&)> answer) {
        WizardAnswer driver(std::move(answer));
        const bool result = app->RunDatabaseWizard(startTask);
        started = driver.started;
        return result;
    }

    // Makes a new database with `make` in a copy of a database that each
    // kind of other program keeps open: refused in one box before any
    // question (were the user asked whether to replace the file, the answer
    // would be Yes), nothing set aside, the other program's later work in
    // the file under its name, and this program's database as it was.
    void ExpectRefusedWhileAnotherProgramHasItOpen(const std::function<bool(const std::string&)>& make) {
        const std::vector<Holder> holders = AvailableHolders();
        if (holders.empty())
            GTEST_SKIP() << "another program needs isql-fb";
        // The pointer is kept to show later that the connection itself survived, and was not
        // closed and opened again.
        FirebirdDatabase* const inUse = app->Database;
        for (const Holder holder : holders) {
            SCOPED_TRACE(HolderName(holder));
            const std::string held = CopyOfMadeDatabase(holder == Holder::kAnotherUser ? "BEN.fdb" : "ANN.fdb");
            calytest::ChildProcess other = HoldOpen(held, holder);
            // The other program reports when it has the file open. Going on earlier would let the
            // creation run against a file that nobody holds yet.
            ASSERT_EQ(other.ReadLine(), "attached");
            recorder->Clear();
            EXPECT_FALSE(make(held));
            const auto boxes = recorder->Boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Database Creation Error");
            EXPECT_EQ(boxes[0].text, "The file " + held +
                                         " is a database that is open in another program or by another user. A new "
                                         "database cannot replace it while it is open: choose another file for the "
                                         "new database.");
            // A file under the set-aside name would mean that the replacement had begun before the
            // refusal.
            EXPECT_FALSE(fs::exists(SetAsideName(held)));
            // Closing its input lets the other program finish its work and exit. The rows are
            // counted after it has ended, and two of them show that it was still writing to the
            // file known by this name.
            other.CloseInput();
            EXPECT_EQ(other.Wait(), 0);
            EXPECT_EQ(HeldRows(held), 2);
            ASSERT_EQ(app->Database, inUse);
            EXPECT_TRUE(app->Database->ConnectionOK());
            EXPECT_EQ(app->DatabasePath, databasePath);
            EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
            // A refused database must not get into the list of local databases either.
            EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1"));
        }
    }

    // The tasks the wizard stood on when it opened. Each Run overwrites them, so they describe the
    // last run.
    std::vector<int> started;
};

// ---- cancel ---------------------------------------------------------------------

TEST_F(RunWizardTest, CancelDoesNothingAndReturnsFalse) {
    // Start task 0 opens the wizard on its start page with no task chosen, and 6 opens it on the
    // backup, as a reminder does.
    for (const int start : {0, 6}) {
        SCOPED_TRACE(start);
        EXPECT_FALSE(Run(start, [](TDB_Wizard& wizard) { wizard.CancelButton->click(); }));
        EXPECT_EQ(started, std::vector<int>{start == 6 ? dtBackup : dtNone});
    }
    // The run started on the backup page must leave no trace of a backup: no entry in the list and
    // no file in the folder.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(BackupListKey) + "\\DB1"));
    EXPECT_TRUE(fs::is_empty(backupFolder));
    EXPECT_EQ(recorder->Count(), 0u);
    ASSERT_NE(app->Database, nullptr);
}

// ---- create ---------------------------------------------------------------------

TEST_F(RunWizardTest, CreateGivesTheFileTheDatabaseExtensionOrTakesAFolder) {
    struct Case {
        std::string entered;
        std::string made;
    };
    const std::string folder = app->DatabaseLocation;
    // The folder Old.FDB carries the extension in its own name. A check that looked for ".FDB"
    // anywhere in the path would take Old.FDB/Clinic for a file name; as an existing folder it
    // must receive CALYRA.FDB instead.
    fs::create_directories(folder + "/Old.FDB/Clinic");
    const Case cases[] = {
        // The name as typed: "new.fdb" would be another file.
        {folder + "/new.FDB", folder + "/new.FDB"},
        {folder + "/Old.FDB/Clinic", folder + "/Old.FDB/Clinic/CALYRA.FDB"},
    };
    // Once a database is configured, the new one is named and connected
    // in the form that follows the creation.
    const TDatabaseFormDriver previous = SetDatabaseFormDriver([](TDatabaseForm& f) {
        // The cast to a reference throws if another form is shown, so the driver also checks which
        // form follows the creation.
        auto& form = dynamic_cast<TConversionDoneForm&>(f);
        form.DBNameEdit = "Made in the wizard";
        form.ConnectCheckbox = true;
        EXPECT_TRUE(form.OKButtonClick());
        return IDOK;
    });
    // The second case starts with the database made by the first as the current one, so the path
    // has to change in each round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        EXPECT_TRUE(Run(0, [&](TDB_Wizard& wizard) {
            wizard.TaskRadioGroup->SetItemIndex(1);
            wizard.StartNextButton->click();
            SetText(wizard.CreateDatabaseEdit, c.entered);
            Finish(wizard);
        }));
        EXPECT_TRUE(fs::exists(c.made));
        EXPECT_EQ(app->DatabasePath, c.made);
        ASSERT_NE(app->Database, nullptr);
        EXPECT_TRUE(app->Database->ConnectionOK());
    }
    // The driver is shared by the whole program and would otherwise answer the forms of later
    // tests.
    SetDatabaseFormDriver(previous);
}

TEST_F(RunWizardTest, CreateNeverReplacesADatabaseAnotherProgramHasOpen) {
    ExpectRefusedWhileAnotherProgramHasItOpen([&](const std::string& held) {
        // The path of the held file is typed in as the name of the new database, so the refusal
        // has to come from the check of that file and not from the page.
        return Run(0, [&](TDB_Wizard& wizard) {
            wizard.TaskRadioGroup->SetItemIndex(1);
            wizard.StartNextButton->click();
            SetText(wizard.CreateDatabaseEdit, held);
            Finish(wizard);
        });
    });
}

// ---- connect to a local database ------------------------------------------------

TEST_F(RunWizardTest, ALocalDatabaseBecomesTheCurrentOneAndIsListed) {
    // A copy of the made database without the patients added later, so its contents differ from
    // those of the current one.
    const std::string second = CopyOfMadeDatabase("second.fdb");
    EXPECT_TRUE(Run(0, [&](TDB_Wizard& wizard) {
        wizard.TaskRadioGroup->SetItemIndex(2);
        wizard.StartNextButton->click();
        // Item 0 connects to a local file; the network tests use item 1.
        wizard.ConnectGroup->SetItemIndex(0);
        wizard.NextButton->click();
        SetText(wizard.LocalDBPathEdit, second);
        SetText(wizard.LocalDBNameEdit, "Second clinic");
        Finish(wizard);
    }));
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(app->DatabasePath, second);
    EXPECT_EQ(app->DatabaseServer, "");
    EXPECT_NE(dbtest::ContentsOf(*app->Database), before); // the new, empty one
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1", "Name"), "Second clinic");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Path"), second);
    // Connecting to a local database puts the program offline, both in memory and in the registry,
    // where the next start finds it.
    EXPECT_TRUE(app->Offline);
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "offline"), 1);
}

TEST_F(RunWizardTest, AFailedLocalConnectionKeepsTheConfiguredDatabase) {
    const std::string junk = (data.Path() / "junk.fdb").string();
    // The file exists but has no database structure, so the engine itself refuses it.
    std::ofstream(junk) << "not a database";
    // A version that no upgrade leads from.
    const std::string older = CopyOfMadeDatabase("older.fdb");
    // The file opens normally and fails later, at the version check, which takes another path to
    // the user than an engine error.
    RunSql(older, "update VERSION set VERSIONMAJOR = 2, VERSIONMINOR = 1");
    struct Case {
        std::string path;
        std::string message; // the start of the message
        bool errorForm;      // in the extended error form, not a box
    };
    const Case cases[] = {
        {junk, "Unable to connect to the patient database " + junk, true},
        {older,
         "The database you are trying to open is version 2.1.\nThis version of Calyra needs database "
         "version 3.2",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each failure leaves the application without a connection, so the configured database is
        // opened again before the next case.
        ConnectTo(databasePath);
        recorder->Clear();
        shelltest::ErrorFormRecorder errors;
        // Opened as the start-up opens it when the network is away: on the
        // connect page, which proposes a local database.
        EXPECT_FALSE(Run(3, [&](TDB_Wizard& wizard) {
            // One Next is enough here: the wizard is already on the connect page with the local
            // choice made.
            wizard.NextButton->click();
            SetText(wizard.LocalDBPathEdit, c.path);
            SetText(wizard.LocalDBNameEdit, "Elsewhere");
            Finish(wizard);
        }));
        EXPECT_EQ(started, std::vector<int>{dtConnectLocal});
        // The earlier connection is closed and not restored, while the path still names the
        // configured database. Code that runs after a failed connection must therefore expect a
        // null Database beside a filled DatabasePath.
        EXPECT_EQ(app->Database, nullptr);
        EXPECT_EQ(app->DatabasePath, databasePath);
        EXPECT_EQ(app->DatabaseServer, "");
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1"));
        // An engine error comes with details and goes to the error form; a wrong version is
        // explained in a plain box. Each case also checks that the other way stayed silent, so the
        // user is not told twice.
        if (c.errorForm) {
            EXPECT_EQ(recorder->Count(), 0u);
            ASSERT_EQ(errors.Forms().size(), 1u);
            EXPECT_EQ(errors.Forms()[0].message, c.message);
            EXPECT_FALSE(errors.Forms()[0].details.empty());
            continue;
        }
        EXPECT_TRUE(errors.Forms().empty());
        ASSERT_EQ(recorder->Count(), 1u);
        // Compares the beginning only, as the box goes on after the version numbers.
        EXPECT_EQ(recorder->Boxes()[0].text.rfind(c.message, 0), 0u) << recorder->Boxes()[0].text;
    }
}

// ---- backup, restore, repair ----------------------------------------------------

TEST_F(RunWizardTest, BackupFromTheReminderThenRestoreGivesBackPatientsAndTraces) {
    std::string backup;
    // Opened on the backup page with a proposed file in the backup folder.
    EXPECT_TRUE(Run(6, [&](TDB_Wizard& wizard) {
        // The proposed name is read before Finish, because the wizard is not available once Run
        // has returned.
        backup = wizard.BackupEdit->text().toStdString();
        Finish(wizard);
    }));
    EXPECT_EQ(fs::path(backup).parent_path(), fs::path(backupFolder));
    EXPECT_TRUE(fs::exists(backup));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, std::string(BackupListKey) + "\\DB1", "Name"), backup);

    // These patients and traces are added after the backup, so the restore has to remove them
    // again. Without them the comparison with `before` would also pass if the restore did nothing.
    dbtest::AddPatientsWithTraces(*app->Database, 2, 3);
    EXPECT_TRUE(Run(0, [&](TDB_Wizard& wizard) {
        ChooseMaintenance(wizard, 1);
        // The backup is offered in the list of known backups.
        ASSERT_TRUE(SelectRow(wizard.RestoreGrid, backup));
        // The click handler takes the selected row over as the file to restore; selecting the row
        // alone does not do that.
        wizard.RestoreGridClick();
        Finish(wizard);
    }));
    // The restore works on the file of the open database, so what counts here is that the
    // application has a connection again afterwards.
    ASSERT_NE(app->Database, nullptr);
    // Patient and trace counts and the hash of every trace's data.
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
    // Each task said it was done and where, nothing else.
    const auto boxes = recorder->Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "The patient database was backed up to the file " + backup + ".");
    EXPECT_EQ(boxes[1].text, "The patient database was restored from the file " + backup + ".");
}

TEST_F(RunWizardTest, RestoringADamagedBackupLeavesTheDatabaseAsItWas) {
    // BackupFile gives a path; the file itself is made by the next line.
    const std::string backup = BackupFile("damaged.fbk");
    std::ofstream(backup) << "these are not the bytes of a backup";
    EXPECT_FALSE(Run(0, [&](TDB_Wizard& wizard) {
        ChooseMaintenance(wizard, 1);
        SetText(wizard.RestoreEdit, backup);
        Finish(wizard);
    }));
    // A failed restore differs from a failed connection: the database must be open again, with the
    // same contents.
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
    ASSERT_FALSE(recorder->Boxes().empty());
    // The last box is checked, so messages shown before it do not matter here.
    EXPECT_EQ(recorder->Boxes().back().text, "The restore failed. Choose another backup copy and try again.");
}

TEST_F(RunWizardTest, BackupIntoAFolderThatIsGoneFails) {
    // The folder "gone" is not created, so the engine has nowhere to write the file.
    const std::string backup = (data.Path() / "gone" / "patients.fbk").string();
    EXPECT_FALSE(Run(0, [&](TDB_Wizard& wizard) {
        ChooseMaintenance(wizard, 0);
        SetText(wizard.BackupEdit, backup);
        Finish(wizard);
    }));
    EXPECT_FALSE(fs::exists(backup));
    // The backup is listed only after it has succeeded; otherwise the restore page would offer a
    // file that does not exist.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(BackupListKey) + "\\DB1"));
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
}

TEST_F(RunWizardTest, RepairOfAHealthyDatabaseSucceeds) {
    EXPECT_TRUE(Run(0, [&](TDB_Wizard& wizard) {
        ChooseMaintenance(wizard, 2);
        // Repair has nothing to fill in, so Finish shows as soon as the task is chosen. The Finish
        // helper does not fit, as it would click Next once more.
        ASSERT_TRUE(wizard.FinishButton->isVisible());
        wizard.FinishButton->click();
    }));
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
}

// ---- delete ---------------------------------------------------------------------

TEST_F(RunWizardTest, DeleteDropsTheDatabaseChosenInTheList) {
    const std::string other = CopyOfMadeDatabase("other.fdb");
    // The entries are numbered in the order added: the current database becomes DB1 and the other
    // DB2. That DB2 is missing afterwards shows that the right entry was removed.
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "current", databasePath, false, false);
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "other", other, false, false);
    EXPECT_TRUE(Run(0, [&](TDB_Wizard& wizard) {
        ChooseMaintenance(wizard, 4);
        ASSERT_TRUE(SelectRow(wizard.DeleteGrid, "other"));
        wizard.DeleteGridClick();
        Finish(wizard);
    }));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB2"));
    ASSERT_NE(app->Database, nullptr);
    // Deleting another database leaves the current one connected and untouched.
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
}

TEST_F(RunWizardTest, DeleteBackupRemovesFileAndEntryOrReportsWhyNot) {
    const std::string kept = BackupFile("kept.fbk");
    std::ofstream(kept) << "backup";
    // A file that cannot be deleted: a folder with something in it.
    const std::string stuck = BackupFile("stuck.fbk");
    fs::create_directories(fs::path(stuck) / "inside");
    // Only a name: no file is made for it, so the list holds an entry for a backup that somebody
    // has already removed.
    const std::string gone = BackupFile("gone.fbk");
    for (const std::string& file : {kept, stuck, gone})
        AddDatabaseToList(HKEY_CURRENT_USER, BackupListKey, file, databasePath, false, true);
    // Returns what the wizard returned, so each of the three files can be checked for success or
    // failure in turn.
    auto deleteBackup = [&](const std::string& file) {
        return Run(0, [&](TDB_Wizard& wizard) {
            ChooseMaintenance(wizard, 3);
            ASSERT_TRUE(SelectRow(wizard.DeleteBackupGrid, file));
            wizard.DeleteBackupGridClick();
            Finish(wizard);
        });
    };
    // Looks through all three entry numbers and compares the names, so the check does not depend
    // on which number an entry has after another was removed.
    auto listed = [&](const std::string& file) {
        for (int entry = 1; entry <= 3; ++entry)
            if (GetString(HKEY_CURRENT_USER, std::string(BackupListKey) + "\\DB" + std::to_string(entry), "Name") ==
                file)
                return true;
        return false;
    };

    EXPECT_TRUE(deleteBackup(kept));
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_FALSE(listed(kept));
    EXPECT_EQ(recorder->Count(), 0u);

    // When the file cannot be removed its entry has to stay, or the backup would still take up
    // space without being offered any more.
    EXPECT_FALSE(deleteBackup(stuck));
    EXPECT_TRUE(fs::exists(stuck));
    EXPECT_TRUE(listed(stuck));
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].text.rfind("The backup file " + stuck + " could not be deleted", 0), 0u);

    // Drops the box of the failed deletion, so the count below belongs to the last run alone.
    recorder->Clear();
    EXPECT_TRUE(deleteBackup(gone)); // already gone: counts as deleted
    EXPECT_FALSE(listed(gone));
    EXPECT_EQ(recorder->Count(), 0u);
}

// ---- location, password, conversion ------------------------------------------

TEST_F(RunWizardTest, ANewLocationIsMadeWithItsBackupFolder) {
    // Neither Practice nor Data exists yet, so more than one level of folders has to be made, and
    // Backup below them.
    const std::string location = (data.Path() / "Practice" / "Data").string();
    EXPECT_TRUE(Run(0, [&](TDB_Wizard& wizard) {
        ChooseMaintenance(wizard, 7);
        SetText(wizard.LocationEdit, location);
        Finish(wizard);
    }));
    EXPECT_EQ(app->DatabaseLocation, location);
    EXPECT_EQ(app->BackupLocation, location + "/Backup");
    EXPECT_TRUE(fs::is_directory(location + "/Backup"));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Location"), location);
}

TEST_F(RunWizardTest, AnEmptyUserNameLeavesTheUserWhileTheNewPasswordIsStored) {
    EXPECT_TRUE(Run(0, [&](TDB_Wizard& wizard) {
        wizard.TaskRadioGroup->SetItemIndex(6);
        wizard.StartNextButton->click();
        // Clears the field, which may already hold the current user.
        SetText(wizard.DBUsernameEdit, "");
        SetText(wizard.DBPasswordEdit, "n3wSecret");
        Finish(wizard);
    }));
    EXPECT_EQ(app->DatabaseUser, "SYSDBA");
    EXPECT_EQ(app->DatabasePassword, "n3wSecret");
    // The empty name is not stored at all. An empty value in the registry would replace the
    // default user at the next start.
    EXPECT_FALSE(GetString(HKEY_CURRENT_USER, DatabaseKey, "UserName").has_value());
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Password"), "n3wSecret");
    // The open connection stays as it is.
    ASSERT_NE(app->Database, nullptr);
    EXPECT_TRUE(app->Database->ConnectionOK());
}

// ---- convert an old patient database ------------------------------------------

class ConvertWizardTest : public RunWizardTest {
protected:
    // Builds an old installation beside the current database: two patients with three recordings
    // between them, the numbers the converted database is checked for.
    void SetUp() override {
        RunWizardTest::SetUp();
        old = data.Path() / "old";
        // Two patient folders with their records and recordings; the index
        // is rebuilt from them.
        AddOldPatient("12", "Ann", "Lee", {"26121201.TRC", "26121202.TRC"});
        AddOldPatient("7", "Tom", "Ray", {"OLD.TRC"});
        std::ofstream(old / "PATIENTS.DB", std::ios::binary);
    }

    // Writes one patient as the old program kept it: a folder named by the number, with the record
    // in PATIENT.INF and the recordings next to it.
    void AddOldPatient(const std::string& number, const char* first, const char* last,
                       const std::vector<std::string>& recordings) {
        fs::create_directories(old / number);
        TOldPatientRecord record;
        record.FirstName(first);
        record.LastName(last);
        record.Sex("F");
        record.DOB("3/7/1961");
        // The record is a block of fixed size that may contain zero bytes. Giving the length
        // writes it whole; taken as a C string it would end at the first zero.
        std::ofstream(old / number / "PATIENT.INF", std::ios::binary)
            << std::string(record.Bytes(), TOldPatientRecord::Size);
        // Fifty frames keep the recordings small; each name gets a recording made anew from the
        // same plan.
        dbtest::RecordingPlan plan;
        plan.frames = 50;
        for (const std::string& name : recordings)
            std::ofstream(old / number / name, std::ios::binary)
                << dbtest::SavedImage(*dbtest::MakeRecording(plan));
    }

    // The conversion asks on two pages: first for the old index file, then after Next for the new
    // database. The destination page has to be reached before its field is filled.
    bool Convert(const std::string& source, const std::string& destination) {
        return Run(0, [&](TDB_Wizard& wizard) {
            ChooseMaintenance(wizard, 6);
            SetText(wizard.OldDBPathEdit, source);
            wizard.NextButton->click();
            SetText(wizard.NewDBPathEdit, destination);
            Finish(wizard);
        });
    }

    // Set in SetUp, after the base class has run.
    fs::path old;
};

TEST_F(ConvertWizardTest, OnAFreshInstallationTheNewDatabaseIsListedAsDefaultAndConnected) {
    // The name as typed.
    const std::string made = app->DatabaseLocation + "/converted.FDB";
    // No path is configured in the registry, so the new database is listed and connected without a
    // form asking for its name.
    EXPECT_TRUE(Convert((old / "PATIENTS.DB").string(), made));
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(app->DatabasePath, made);
    EXPECT_TRUE(app->Database->ConnectionOK());
    // Two patients and three recordings are what SetUp wrote. The text goes on after the counts,
    // so only its beginning is compared.
    EXPECT_EQ(dbtest::ContentsOf(*app->Database).rfind("patients 2 traces 3 ", 0), 0u)
        << dbtest::ContentsOf(*app->Database);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1", "Name"), "default");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1", "Path"), made);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Path"), made);
    EXPECT_EQ(recorder->Count(), 0u);
}

TEST_F(ConvertWizardTest, ReplacingTheConfiguredDatabaseThatIsNotOpenReconnectsWithoutAsking) {
    // The configured database is not open (its connection failed, say):
    // its file is replaced and the new database connected.
    Disconnect();
    // Path and list entry are written by hand to give the state of a configured database without
    // an open connection.
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", databasePath);
    SetString(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1", "Name", "Clinic");
    SetString(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1", "Path", databasePath);
    const TDatabaseFormDriver previous = SetDatabaseFormDriver([](TDatabaseForm&) {
        // The form would ask for a name and whether to connect. Both are settled when the
        // configured database is replaced, so showing it is a failure.
        ADD_FAILURE() << "no form is shown when the current database is replaced";
        return IDOK;
    });
    // "Replace the existing file?" is answered Yes; the old file is set aside.
    const std::string aside = SetAsideName(databasePath);
    // The answer must be queued before the conversion runs, because the question comes up inside
    // it.
    recorder->QueueAnswer(IDYES);
    // The source is typed in lower case although the file on disk is PATIENTS.DB; the conversion
    // has to find it all the same.
    EXPECT_TRUE(Convert((old / "patients.db").string(), databasePath));
    SetDatabaseFormDriver(previous);
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(app->DatabasePath, databasePath);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database).rfind("patients 2 traces 3 ", 0), 0u)
        << dbtest::ContentsOf(*app->Database);
    // The entry keeps the name the user gave it and no second one is added for the same file.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1", "Name"), "Clinic");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB2"));
    EXPECT_TRUE(fs::exists(aside));
}

TEST_F(ConvertWizardTest, ConvertingOntoTheDatabaseInUseIsRefusedAndKeepsTheConnection) {
    const std::vector<Holder> holders = AvailableHolders();
    // The test needs a holder that runs as this user; others that may be available do not help
    // here.
    if (std::find(holders.begin(), holders.end(), Holder::kThisUser) == holders.end())
        GTEST_SKIP() << "another program needs isql-fb";
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", databasePath);
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "Clinic", databasePath, true, false);
    // Another program works in the database in use as well.
    calytest::ChildProcess other = HoldOpen(databasePath, Holder::kThisUser);
    ASSERT_EQ(other.ReadLine(), "attached");
    FirebirdDatabase* const inUse = app->Database;
    const fs::path database(databasePath);
    const fs::path link = data.Path() / "link.fdb";
    // The link has another name but leads to the same file. Comparing path texts would miss it, as
    // it would the "./" name, so the check has to look at the file behind the name.
    fs::create_symlink(database, link);
    // Its own name, a "./" name and a link: were the user asked whether to
    // replace the file, the answer would be Yes.
    for (const std::string& name : {databasePath, (database.parent_path() / "." / database.filename()).string(),
                                    link.string()}) {
        SCOPED_TRACE(name);
        recorder->Clear();
        EXPECT_FALSE(Convert((old / "PATIENTS.DB").string(), name));
        const auto boxes = recorder->Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Database Creation Error");
        // The message repeats the name as it was typed, not the path it leads to.
        EXPECT_EQ(boxes[0].text, "The file " + name +
                                     " is the patient database in use. A new database cannot replace it while it is "
                                     "open: choose another file for the new database.");
        // The same connection, to the same patients, under the same name.
        ASSERT_EQ(app->Database, inUse);
        EXPECT_TRUE(app->Database->ConnectionOK());
        EXPECT_EQ(app->DatabasePath, databasePath);
        EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
        // Looked for under the real path, because that is the file which would have been moved for
        // all three names.
        EXPECT_FALSE(fs::exists(SetAsideName(databasePath)));
        EXPECT_EQ(GetString(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1", "Name"), "Clinic");
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB2"));
    }
    // The other program is let go after the last name, so one connection had to survive all the
    // attempts, and its work must be in the file.
    other.CloseInput();
    EXPECT_EQ(other.Wait(), 0);
    EXPECT_EQ(HeldRows(databasePath), 2);
}

TEST_F(ConvertWizardTest, ConvertingOntoADatabaseAnotherProgramHasOpenIsRefused) {
    // The same checks as for creating a database, with the conversion as the way to it.
    ExpectRefusedWhileAnotherProgramHasItOpen(
        [&](const std::string& held) { return Convert((old / "PATIENTS.DB").string(), held); });
}

TEST_F(ConvertWizardTest, AFolderWithoutPatientsIsReportedAndGivesAnEmptyListedDatabase) {
    // The index file is there, but no patient folder stands beside it, so there is nothing to
    // rebuild the index from.
    const fs::path empty = data.Path() / "empty";
    fs::create_directories(empty);
    std::ofstream(empty / "PATIENTS.DB", std::ios::binary);
    const TDatabaseFormDriver previous = SetDatabaseFormDriver([](TDatabaseForm& f) {
        auto& form = dynamic_cast<TConversionDoneForm&>(f);
        form.DBNameEdit = "Empty";
        // Leaving the box unchecked lists the new database without connecting to it, which is why
        // the current one has to stay.
        form.ConnectCheckbox = false;
        EXPECT_TRUE(form.OKButtonClick());
        return IDOK;
    });
    // With a path configured the program asks in a form for the name of the new database; on a
    // fresh installation it would be listed as "default".
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", databasePath);
    // True in spite of the reported error: the new database was made and listed, just without
    // patients.
    EXPECT_TRUE(Convert((empty / "PATIENTS.DB").string(), app->DatabaseLocation + "/empty.fdb"));
    SetDatabaseFormDriver(previous);
    ASSERT_EQ(recorder->Count(), 1u);
    // The message names the folder, not the PATIENTS.DB file that was entered.
    EXPECT_EQ(recorder->Boxes()[0].text, "Could not open old database file " + empty.string() + ".");
    EXPECT_EQ(recorder->Boxes()[0].caption, "Database Conversion Error");
    // Listed under the name given, and the current database stays.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1", "Name"), "Empty");
    EXPECT_EQ(app->DatabasePath, databasePath);
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
}

// ---- connect to a network database ----------------------------------------------

class RunWizardNetworkTest : public RunWizardTest {
protected:
    void SetUp() override {
        if (!calytest::FirebirdTestServer::Available())
            GTEST_SKIP() << "needs the server program and a writable security database";
        RunWizardTest::SetUp();
        // Made here and not with the fixture, so that no login is created where the server is not
        // available.
        login_.emplace("CLY_WIZ_");
        served_ = CopyOfMadeDatabase("served.fdb");
        older_ = CopyOfMadeDatabase("older-served.fdb");
        // Version 3.1 is one step behind the 3.2 that the program needs, so the file can be served
        // and opened but is turned down at the version check.
        RunSql(older_, "update VERSION set VERSIONMAJOR = 3, VERSIONMINOR = 1");
        // The login does not own the files, so it needs the right to read VERSION, the table that
        // holds the version numbers.
        for (const std::string& file : {served_, older_})
            RunSql(file, "grant select on VERSION to " + login_->Name());
        const fs::path root = data.Path() / "server";
        fs::create_directories(root);
        // Aliases and files are matched by position: CLINIC leads to `served_` and OLDCLINIC to
        // `older_`. The list is written into the server's folder before the start, so that the
        // server finds it there.
        ASSERT_TRUE(WriteFirebirdAliases({"CLINIC", "OLDCLINIC"}, {served_, older_},
                                         (root / "databases.conf").string()));
        ASSERT_TRUE(server_.Start(root)) << "the server did not start";
        // The application now has the server's login in its settings, while its open connection is
        // still the local one of the base fixture.
        app->DatabaseType = NetworkServerDatabase;
        app->DatabaseUser = login_->Name();
        app->DatabasePassword = login_->Password();
    }

    // Hides the ConnectTo of the base fixture, which takes the path of a local file; in these
    // tests the argument is an alias on the server.
    bool ConnectTo(const std::string& alias) {
        return Run(0, [&](TDB_Wizard& wizard) {
            wizard.TaskRadioGroup->SetItemIndex(2);
            wizard.StartNextButton->click();
            wizard.ConnectGroup->SetItemIndex(1);
            wizard.NextButton->click();
            SetText(wizard.ServerNameEdit, server_.Name());
            SetText(wizard.ServerAliasEdit, alias);
            // The file field is emptied so that the alias alone names the database.
            SetText(wizard.ServerFileEdit, "");
            Finish(wizard);
        });
    }

    // Declared before the server and therefore destroyed after it.
    std::optional<calytest::FirebirdLogin> login_;
    calytest::FirebirdTestServer server_;
    std::string served_;
    std::string older_;
};

TEST_F(RunWizardNetworkTest, TheServersDatabaseBecomesTheCurrentOne) {
    EXPECT_TRUE(ConnectTo("CLINIC"));
    ASSERT_NE(app->Database, nullptr);
    EXPECT_TRUE(app->Database->ConnectionOK());
    EXPECT_EQ(app->DatabaseServer, server_.Name());
    // For a network database the path holds the alias, and the server is kept separately.
    EXPECT_EQ(app->DatabasePath, "CLINIC");
    EXPECT_FALSE(app->Offline);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Server"), server_.Name());
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "ServerDB"), "CLINIC");
    // The opposite of a local connection, which stores 1 here.
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "offline"), 0);
    EXPECT_EQ(recorder->Count(), 0u);
}

TEST_F(RunWizardNetworkTest, WithThePracticesLoginTheLocalDatabasesStayUsable) {
    // The login is the server's; the local files belong to this computer's
    // user, whom the embedded engine does not ask for one.
    ASSERT_TRUE(ConnectTo("CLINIC"));
    // The file lies on this computer and is created while the settings still hold the server's
    // login.
    const std::string created = (data.Path() / "laptop.fdb").string();
    EXPECT_TRUE(Run(0, [&](TDB_Wizard& wizard) {
        wizard.TaskRadioGroup->SetItemIndex(1);
        wizard.StartNextButton->click();
        SetText(wizard.CreateDatabaseEdit, created);
        Finish(wizard);
    }));
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(app->DatabasePath, created);
    // Being able to open the file would not prove much; inserting a patient shows that this user
    // may also write to it.
    PatientRecord patient;
    patient.FirstName = "Ada";
    patient.LastName = "LOCAL";
    patient.Sex = "F";
    patient.SetBirthDate(1970, 5, 14);
    EXPECT_GT(app->Database->InsertPatient(&patient), 0); // the new file is writable
    // Back to the database the test began with, which was not made under the server's login
    // either.
    EXPECT_TRUE(Run(0, [&](TDB_Wizard& wizard) {
        wizard.TaskRadioGroup->SetItemIndex(2);
        wizard.StartNextButton->click();
        wizard.ConnectGroup->SetItemIndex(0);
        wizard.NextButton->click();
        SetText(wizard.LocalDBPathEdit, databasePath);
        SetText(wizard.LocalDBNameEdit, "Clinic");
        Finish(wizard);
    }));
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(app->DatabasePath, databasePath);
    EXPECT_EQ(recorder->Count(), 0u);
}

TEST_F(RunWizardNetworkTest, FailuresLeaveNoConnectionAndTheSettingsAsTheyWere) {
    struct Case {
        const char* alias;
        std::string text;
        bool errorForm; // the extended error form, not a box
    };
    // NOSUCHCLINIC is not among the server's aliases, so the connection itself fails and the
    // engine's error goes to the form. OLDCLINIC connects and is then refused for its version 3.1,
    // which is told in a box.
    const Case cases[] = {
        {"NOSUCHCLINIC", "Unable to connect to the patient database NOSUCHCLINIC", true},
        {"OLDCLINIC", "Wrong database version (3.1).", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias);
        recorder->Clear();
        shelltest::ErrorFormRecorder errors;
        EXPECT_FALSE(ConnectTo(c.alias));
        // The local connection from before is closed and not opened again, and the second case
        // therefore starts without one.
        EXPECT_EQ(app->Database, nullptr);
        // Server and path change only once a connection has succeeded, so both still describe the
        // local database, and no alias is stored for the next start.
        EXPECT_EQ(app->DatabaseServer, "");
        EXPECT_EQ(app->DatabasePath, databasePath);
        EXPECT_FALSE(GetString(HKEY_CURRENT_USER, DatabaseKey, "ServerDB").has_value());
        if (c.errorForm) {
            EXPECT_EQ(recorder->Count(), 0u);
            ASSERT_EQ(errors.Forms().size(), 1u);
            EXPECT_EQ(errors.Forms()[0].caption, "Database Error");
            EXPECT_EQ(errors.Forms()[0].message, c.text);
            EXPECT_EQ(errors.Forms()[0].helpContext, 3223);
            continue;
        }
        EXPECT_TRUE(errors.Forms().empty());
        ASSERT_EQ(recorder->Count(), 1u);
        // The version message continues after this sentence, so only its start is compared.
        EXPECT_EQ(recorder->Boxes()[0].text.rfind(c.text, 0), 0u) << recorder->Boxes()[0].text;
        EXPECT_EQ(recorder->Boxes()[0].caption, "Database Error");
    }
}

} // namespace
