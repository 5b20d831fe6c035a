// Backup, restore, repair and deletion of a patient database through the
// application object, against the embedded engine, and the progress window
// of the service jobs that run on a worker thread.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/ServiceProgress.h"
#include "app/shell/CALYRAApp.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "platform/owl/Controls.h"
#include "platform/owl/StatusBar.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/DatabaseMaintenanceSupport.h"
#include "tests/app/shell/ErrorFormRecorder.h"
#include "tests/database/DatabaseContents.h"
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace calyra;
using namespace patientstest;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string and no
// error.
std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Entry 1 gives the list's key followed by "\DB1", the numbering that AddDatabaseToList uses.
std::string BackupListKeyOf(int entry) {
    return std::string(BackupListKey) + "\\DB" + std::to_string(entry);
}

std::string LocalListKeyOf(int entry) {
    return std::string(LocalDatabaseListKey) + "\\DB" + std::to_string(entry);
}

// Runs `work` on the user-interface thread from a job's worker and waits
// for it: the job's texts queued before it have arrived by then.
void OnUserInterfaceThread(const std::function<void()>& work) {
    // The application object lives on the user-interface thread, so the work runs there. Call this
    // from a worker only: a blocking queued call to the caller's own thread deadlocks. Because the
    // caller waits, `work` may refer to the caller's local variables.
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

// ---- the progress window ----------------------------------------------------

TEST_F(MaintenanceTest, ServiceJobShowsItsTextsWhileTheUserInterfaceWaits) {
    std::string shown;
    bool shownModal = false;
    bool lockHeld = false;
    // Starts as true, so the check below proves that RunServiceJob itself sets it to false.
    bool cancelled = true;
    const bool result = RunServiceJob(
        nullptr, app.get(), app->DatabaseLock,
        [&](ServiceJob&) {
            ShowServiceProgress("Creating backup...");
            OnUserInterfaceThread([&] {
                TServiceProgressDialog* window = CurrentServiceProgress();
                // The worker stands still while this runs on the other thread, so the plain
                // variables need no lock.
                shown = window ? window->Message->GetText() : "<no window>";
                shownModal = window && window->GetWidget()->isVisible() && window->GetWidget()->isModal();
                // The report thread's lock is the job's while it runs.
                lockHeld = !app->DatabaseLock.try_lock();
                if (!lockHeld)
                    app->DatabaseLock.unlock();
            });
            return true;
        },
        cancelled);
    EXPECT_TRUE(result);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(shown, "Creating backup...");
    EXPECT_TRUE(shownModal);
    EXPECT_TRUE(lockHeld);
    // Gone with the job; a late text finds no window.
    EXPECT_EQ(CurrentServiceProgress(), nullptr);
    // Nothing to compare here: the call only has to return although the window is gone.
    ShowServiceProgress("Restarting database...");
}

// Cancel is a request and does not end anything by itself. The job reads it through
// CancelRequested and returns false, which becomes the result, and until then the window stays
// open with its button greyed.
TEST_F(MaintenanceTest, CancelAsksTheJobToStopAndTheWindowWaitsForIt) {
    bool buttonGreyed = false;
    bool windowStayed = false;
    bool cancelled = false;
    const bool result = RunServiceJob(
        nullptr, app.get(), app->DatabaseLock,
        [&](ServiceJob& job) {
            // The click and the look at the window are two separate calls, so that anything the
            // click queues on that thread is handled before the window is examined.
            OnUserInterfaceThread([&] { CurrentServiceProgress()->CancelButton->Click(); });
            OnUserInterfaceThread([&] {
                TServiceProgressDialog* window = CurrentServiceProgress();
                windowStayed = window && window->IsWindowVisible();
                buttonGreyed = window && !window->CancelButton->IsWindowEnabled();
            });
            return !job.CancelRequested();
        },
        cancelled);
    EXPECT_FALSE(result);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(windowStayed);
    EXPECT_TRUE(buttonGreyed);
}

TEST_F(MaintenanceTest, ProgressWindowPicture) {
    // The window as the user sees it: the text inside the frame, Cancel below.
    QImage picture;
    bool cancelled = false;
    RunServiceJob(
        nullptr, app.get(), app->DatabaseLock,
        [&](ServiceJob&) {
            ShowServiceProgress("Restoring database...");
            OnUserInterfaceThread([&] {
                QWidget* widget = CurrentServiceProgress()->GetWidget();
                // Paints at once instead of waiting for the event loop, so the text is on the
                // window when the picture is taken.
                widget->repaint();
                // The image is a copy and outlives the window, which is gone when RunServiceJob
                // returns.
                picture = widget->grab().toImage();
            });
            return true;
        },
        cancelled);
    ASSERT_FALSE(picture.isNull());
    picture.save(QString::fromStdString((PatientsOutputFolder() / "service-progress.png").string()));
    // Dark text pixels in the upper (text) part and in the button's row.
    auto darkIn = [&](int top, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 90;
        return dark;
    };
    // The bands are shares of the height, so they follow the size of the window. At a height of
    // 100 the text is looked for in rows 20 to 59 and the button's in rows 70 to 97; leaving out
    // the last two rows keeps the bottom edge of the window from counting.
    const int h = picture.height();
    EXPECT_GT(darkIn(h * 2 / 10, h * 6 / 10), 20);
    EXPECT_GT(darkIn(h * 7 / 10, h - 2), 20);
}

// ---- backup ---------------------------------------------------------------------

TEST_F(MaintenanceTest, EachBackupIsListedAndRestoreBringsTheDatabaseBack) {
    const std::string first = BackupFile("first.fbk");
    const std::string second = BackupFile("second.fbk");
    ASSERT_TRUE(app->BackupDatabase(first));
    // Both backups are made before the list is read, so the checks also show that the second one
    // did not take over the entry of the first.
    ASSERT_TRUE(app->BackupDatabase(second));
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    // One entry per backup, named by the backup file and pointing at the
    // database; none becomes the current database.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, BackupListKeyOf(1), "Name"), first);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, BackupListKeyOf(1), "Path"), databasePath);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, BackupListKeyOf(2), "Name"), second);
    // A missing date becomes 0 and fails the comparison, with no separate check needed.
    EXPECT_GT(GetInteger(HKEY_CURRENT_USER, BackupListKeyOf(2), "Date").value_or(0), 40000);
    EXPECT_FALSE(GetString(HKEY_CURRENT_USER, DatabaseKey, "Path").has_value());
    // Each backup says where it went, in a box and in the status bar.
    auto boxes = recorder->Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "The patient database was backed up to the file " + first + ".");
    EXPECT_EQ(boxes[1].text, "The patient database was backed up to the file " + second + ".");
    EXPECT_EQ(boxes[1].caption, "Database Backup");
    EXPECT_EQ(boxes[1].type, MB_OK | MB_ICONINFORMATION);
    // From here on only the boxes of the restore are to be counted.
    recorder->Clear();

    // Still connected: more patients go in, and the restore takes them out.
    dbtest::AddPatientsWithTraces(*app->Database, 1, 1);
    // Without this difference the comparison after the restore would also pass if the restore had
    // done nothing.
    ASSERT_NE(dbtest::ContentsOf(*app->Database), before);
    ASSERT_TRUE(app->RestoreDatabase(first));
    // The object may be another one after a restore, so the pointer is read from the application
    // again before it is used.
    ASSERT_NE(app->Database, nullptr);
    EXPECT_TRUE(app->Database->ConnectionOK());
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
    boxes = recorder->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The patient database was restored from the file " + first + ".");
    EXPECT_EQ(boxes[0].caption, "Database Restore");
}

// File names are the file system's (UTF-8): a backup into a folder whose
// name has an accented letter is made under that name, listed under it and
// restored from it; the boxes show the name in the program's text.
TEST_F(MaintenanceTest, BackupAndRestoreThroughAFolderWithAnAccentedName) {
    // The two bytes C3 A9 are the accented letter in UTF-8. The file system and the registry list
    // use this form.
    const fs::path folder = fs::path(backupFolder) / "Caf\xC3\xA9";
    fs::create_directories(folder);
    const std::string file = (folder / "typed.FBK").string();
    // The same folder name in code page 1252, where the letter is the single byte E9. Comparing
    // the boxes with `file` instead of `shown` would fail on that letter.
    const std::string shown = backupFolder + "/Caf\xE9/typed.FBK";
    ASSERT_TRUE(app->BackupDatabase(file));
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, BackupListKeyOf(1), "Name"), file);
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].text, "The patient database was backed up to the file " + shown + ".");
    recorder->Clear();

    dbtest::AddPatientsWithTraces(*app->Database, 1, 1);
    ASSERT_TRUE(app->RestoreDatabase(file));
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].text, "The patient database was restored from the file " + shown + ".");
}

// The wizard's start page shows the current database's path as it is.
TEST_F(MaintenanceTest, TheWizardShowsTheCurrentDatabasesAccentedPathAsItIs) {
    const std::string path = CopyOfMadeDatabase("Caf\xC3\xA9.fdb");
    ConnectTo(path);
    QString shown;
    // Reads the page and then presses Cancel, so the wizard closes without carrying out a task.
    // The driver installed before comes back when `answer` goes out of scope at the end of the
    // test.
    WizardAnswer answer([&](TDB_Wizard& wizard) {
        shown = wizard.DBName->toPlainText();
        wizard.CancelButton->click();
    });
    app->RunDatabaseWizard(0);
    // fromStdString reads UTF-8, so the expected text has the accented letter itself and not two
    // stray characters. The wizard adds " (Local)" to the path.
    EXPECT_EQ(shown, QString::fromStdString(path + " (Local)"));
}

TEST_F(MaintenanceTest, AnExistingBackupIsReplacedOnlyWhenTheUserAgrees) {
    const std::string file = BackupFile("patients.fbk");
    // Plain text, so the file is no database. That matters: an existing database in this place is
    // refused outright, while any other file leads to the question.
    std::ofstream(file) << "an older backup";

    // Queued before the call, because the recorder answers the box the moment it is raised.
    recorder->QueueAnswer(IDNO);
    EXPECT_FALSE(app->BackupDatabase(file));
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].text, "The backup file " + file + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(recorder->Boxes()[0].caption, "Warning");
    EXPECT_EQ(recorder->Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    // After No, the old file is byte for byte what it was, and the list has no entry.
    EXPECT_EQ(FileBytes(file), "an older backup");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, BackupListKeyOf(1)));

    recorder->QueueAnswer(IDYES);
    EXPECT_TRUE(app->BackupDatabase(file));
    EXPECT_NE(FileBytes(file), "an older backup");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, BackupListKeyOf(1), "Name"), file);
}

// The five names differ as text but lead to one file, so a comparison of path strings would miss
// most of them. The refusal has to rest on the identity of the file.
TEST_F(MaintenanceTest, ABackupOntoTheDatabaseItselfIsRefusedBeforeAnyQuestion) {
    // The database under other names: a "./" path, a ".." path, a symbolic
    // link and a hard link, and its own name.
    const fs::path database(databasePath);
    const fs::path soft = data.Path() / "soft.fbk";
    fs::create_symlink(database, soft);
    const fs::path hard = fs::path(backupFolder) / "hard.fbk";
    fs::create_hard_link(database, hard);
    // The ".." path has to come back down into the same folder, as in
    // Database/../Database/clinic.fdb.
    const std::string folderName = database.parent_path().filename().string();
    const std::vector<std::string> names = {
        databasePath,
        (database.parent_path() / "." / database.filename()).string(),
        (database.parent_path() / ".." / folderName / database.filename()).string(),
        soft.string(),
        hard.string(),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        recorder->Clear();
        EXPECT_FALSE(app->BackupDatabase(name));
        // One box that says what is wrong: no question, no advice to repair.
        const auto boxes = recorder->Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Database Backup Error");
        EXPECT_EQ(boxes[0].text, "The backup cannot be written to " + name +
                                     ": that file is the patient database itself. Choose another file for the backup.");
        // Checked on each round, because an entry made for one name would otherwise be blamed on
        // the next.
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, BackupListKeyOf(1)));
        ASSERT_NE(app->Database, nullptr);
        EXPECT_TRUE(app->Database->ConnectionOK());
        EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
    }
    // A backup that put a new file in place of the link would leave the database whole and still
    // be wrong. The soft link must still be a link, and the hard link must still share its file
    // with the database.
    EXPECT_TRUE(fs::is_symlink(soft));
    EXPECT_TRUE(fs::equivalent(hard, database));
}

TEST_F(MaintenanceTest, ABackupNeverReplacesAnotherDatabaseWhoeverHasItOpen) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0 || access("/usr/bin/isql-fb", X_OK) != 0)
        GTEST_SKIP() << "another user's process needs root, setpriv and isql-fb";
    // Two targets: one that another user's engine keeps to itself, so that it can't be attached
    // from here, and one that nobody has open. The refusal must therefore depend neither on
    // opening the target nor on finding it in use.
    const std::string held = CopyOfMadeDatabase("BEN.FDB");
    const std::string closed = CopyOfMadeDatabase("closed.fdb");
    calytest::ChildProcess other = HoldOpen(held, Holder::kAnotherUser);
    // Until this line arrives, the tool may not have opened the file yet, and the backup would be
    // tried against a database that nobody holds.
    ASSERT_EQ(other.ReadLine(), "attached");
    // Only the closed file can be compared byte by byte. The held one changes as the tool works
    // and is judged by its rows instead.
    const std::string closedBytes = FileBytes(closed);

    for (const std::string& target : {held, closed}) {
        SCOPED_TRACE(target);
        recorder->Clear();
        EXPECT_FALSE(app->BackupDatabase(target));
        const auto boxes = recorder->Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Database Backup Error");
        EXPECT_EQ(boxes[0].text, "The backup cannot be written to " + target +
                                     ": that file is a database, which the backup would destroy. Choose another "
                                     "file for the backup.");
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, BackupListKeyOf(1)));
        // No half-written file may be left beside the target either.
        EXPECT_FALSE(fs::exists(target + ".partial"));
    }
    EXPECT_EQ(FileBytes(closed), closedBytes);
    // The other user's work goes on in the same file: the row committed
    // after the refusal is in it.
    other.CloseInput();
    EXPECT_EQ(other.Wait(), 0);
    // Row 1 was committed before "attached" and row 2 after the input closed. A count of 2 means
    // that the tool's file was neither replaced nor damaged in between.
    EXPECT_EQ(HeldRows(held), 2);
    // The database of this program is whole, and its backup goes elsewhere.
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
    EXPECT_TRUE(app->BackupDatabase(BackupFile("patients.fbk")));
}

TEST_F(MaintenanceTest, BackupIntoAFolderThatCannotTakeItFailsAndListsNothing) {
    const fs::path blocker = data.Path() / "not-a-folder";
    std::ofstream(blocker) << "a file where the folder should be";
    const fs::path readOnly = data.Path() / "read-only";
    fs::create_directories(readOnly);
    // Read and enter, but not write: the folder can be looked into, while no file can be made in
    // it.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* what;
        fs::path file;
    };
    std::vector<Case> cases = {
        {"missing folder", data.Path() / "gone" / "patients.fbk"},
        {"a file in the folder's place", blocker / "patients.fbk"},
    };
    // The administrator writes into read-only folders all the same.
    if (geteuid() != 0)
        cases.push_back({"read-only folder", readOnly / "patients.fbk"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->Clear();
        EXPECT_FALSE(app->BackupDatabase(c.file.string()));
        EXPECT_FALSE(fs::exists(c.file));
        const auto boxes = recorder->Boxes();
        // An attempt that fails raises two boxes, first the error itself and then the advice to
        // repair. A backup that is refused beforehand raises one.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, "Database Backup Error");
        EXPECT_EQ(boxes[1].text, "The backup failed. Use the Repair option and try again.");
        EXPECT_EQ(boxes[1].caption, "Database Error");
        EXPECT_EQ(boxes[1].type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, BackupListKeyOf(1)));
        ASSERT_NE(app->Database, nullptr);
        // The failure concerns the target only, so the connection has to survive it.
        EXPECT_TRUE(app->Database->ConnectionOK());
    }
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST_F(MaintenanceTest, BackupWithoutADatabaseSaysSo) {
    // Leaves Database null, the state in which the application has no patient database.
    Disconnect();
    EXPECT_FALSE(app->BackupDatabase(BackupFile("patients.fbk")));
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].caption, "Database Error");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, BackupListKeyOf(1)));
}

// ---- restore --------------------------------------------------------------------

TEST_F(MaintenanceTest, RestoreWithoutADatabaseAsksForANewOneFirst) {
    const std::string file = BackupFile("patients.fbk");
    // The backup has to be made while the database is still connected. As the file is good, the
    // refusal below can only come from the missing database.
    ASSERT_TRUE(app->BackupDatabase(file));
    recorder->Clear();
    Disconnect();
    EXPECT_FALSE(app->RestoreDatabase(file));
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].text, "Create a new database first. Then restore the backup copy to it.");
    EXPECT_EQ(recorder->Boxes()[0].caption, "Database Error");
    EXPECT_EQ(recorder->Boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(MaintenanceTest, DamagedBackupLeavesTheDatabaseAsItWasAndConnected) {
    const std::string file = BackupFile("patients.fbk");
    ASSERT_TRUE(app->BackupDatabase(file));
    std::string bytes = FileBytes(file);
    // Cutting the file in half keeps a valid beginning, so the damage is not visible from the
    // start of the file alone.
    bytes.resize(bytes.size() / 2);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    // Makes the present contents differ from those in the backup. The last check can then tell a
    // database left alone from one set back to the earlier state.
    dbtest::AddPatientsWithTraces(*app->Database, 1, 1);
    const std::string current = dbtest::ContentsOf(*app->Database);

    EXPECT_FALSE(app->RestoreDatabase(file));
    const auto boxes = recorder->Boxes();
    ASSERT_FALSE(boxes.empty());
    // Only the last box is fixed here; others may come before it with details of the error.
    EXPECT_EQ(boxes.back().text, "The restore failed. Choose another backup copy and try again.");
    EXPECT_EQ(boxes.back().caption, "Database Error");
    ASSERT_NE(app->Database, nullptr);
    EXPECT_TRUE(app->Database->ConnectionOK());
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), current);
}

// A restore refused for a reason of its own says that reason in one box:
// no second box sends the user after another backup copy.
TEST_F(MaintenanceTest, ARestoreRefusedForItsReasonSaysOnlyThatReason) {
    const std::string file = BackupFile("other.fbk");
    // The backup itself is sound and differs only in the major version of the database inside. The
    // refusal is thus about the version and not about damage.
    ASSERT_TRUE(BackupOfChangedDatabase("other.fdb", "update VERSION set VERSIONMAJOR = 9", file));
    EXPECT_FALSE(app->RestoreDatabase(file));
    ASSERT_EQ(recorder->Count(), 1u);
    // Only part of the sentence is compared; on a mismatch the whole text is printed.
    EXPECT_NE(recorder->Boxes()[0].text.find("was not restored: it holds a database of version 9."), std::string::npos)
        << recorder->Boxes()[0].text;
    EXPECT_EQ(recorder->Boxes()[0].caption, "Database Error");
    ASSERT_NE(app->Database, nullptr);
    EXPECT_TRUE(app->Database->ConnectionOK());
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
}

// The status bar tells the outcome of the last backup or restore, never an
// earlier success after a failure.
TEST_F(MaintenanceTest, AfterAFailedBackupOrRestoreTheStatusBarSaysSoNotAnEarlierSuccess) {
    OWL::TStatusBar bar;
    app->StatusBar = &bar;
    // GetText may return null, from which a std::string must not be built, so null counts as
    // empty.
    auto status = [&] { return std::string(bar.GetText() ? bar.GetText() : ""); };
    const std::string good = BackupFile("patients.fbk");
    ASSERT_TRUE(app->BackupDatabase(good));
    const std::string damaged = BackupFile("damaged.fbk");
    const std::string bytes = FileBytes(good);
    // The first half of a good backup, written under another name so that `good` stays usable for
    // the next round.
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const std::string restored = "The patient database was restored from the file " + good + ".";
    const std::string unwritable = (data.Path() / "gone" / "patients.fbk").string();

    struct Case {
        // `fail` is the action that must fail, and `said` is the sentence expected both in the
        // status bar and in the last box.
        const char* what;
        std::function<bool()> fail;
        const char* said;
    };
    const Case cases[] = {
        {"restore of a damaged backup", [&] { return app->RestoreDatabase(damaged); },
         "The restore failed. Choose another backup copy and try again."},
        {"backup into a missing folder", [&] { return app->BackupDatabase(unwritable); },
         "The backup failed. Use the Repair option and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round first puts a success into the status bar. Without it, the text found after
        // the failure could be left over from the round before.
        ASSERT_TRUE(app->RestoreDatabase(good));
        ASSERT_EQ(status(), restored);
        recorder->Clear();
        EXPECT_FALSE(c.fail());
        EXPECT_EQ(status(), c.said);
        ASSERT_FALSE(recorder->Boxes().empty());
        EXPECT_EQ(recorder->Boxes().back().text, c.said);
    }
    // The bar is a local variable and is destroyed before TearDown destroys the application, which
    // must not keep a pointer to it.
    app->StatusBar = nullptr;
}

TEST_F(MaintenanceTest, RestoreAsksBeforeThrowingOtherUsersOut) {
    const std::string file = BackupFile("patients.fbk");
    ASSERT_TRUE(app->BackupDatabase(file));
    recorder->Clear();
    dbtest::AddPatientsWithTraces(*app->Database, 1, 1);
    const std::string current = dbtest::ContentsOf(*app->Database);
    // A second connection from this same process is enough to count as another user.
    FirebirdDatabase other("", databasePath, "SYSDBA", "masterkey", "UTF8");
    other.Connect();

    recorder->QueueAnswer(IDNO);
    EXPECT_FALSE(app->RestoreDatabase(file));
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].caption, "Warning");
    // MB_DEFBUTTON2 makes No the default button, so that pressing Enter does not throw anyone out.
    EXPECT_EQ(recorder->Boxes()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_NE(recorder->Boxes()[0].text.find("Other users are connected"), std::string::npos);
    // Nothing was shut down: both connections go on working.
    EXPECT_TRUE(other.ConnectionOK());
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), current);

    // Agreed: the other connection is thrown out and the backup restored.
    recorder->QueueAnswer(IDYES);
    EXPECT_TRUE(app->RestoreDatabase(file));
    // The recorder was not cleared after the refusal: box 0 is the question answered No, box 1 the
    // same question answered Yes, and box 2 the report of the restore.
    ASSERT_EQ(recorder->Count(), 3u);
    EXPECT_EQ(recorder->Boxes()[2].caption, "Database Restore");
    // Replacing the file needs the database to itself, so the other connection does not survive.
    EXPECT_FALSE(other.ConnectionOK());
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
}

TEST_F(MaintenanceTest, ABackupOfAnOlderDatabaseIsRestoredAndUsedOnlyWhenUpgraded) {
    const std::string file = BackupFile("older.fbk");
    ASSERT_TRUE(BackupOfChangedDatabase("older.fdb", "update VERSION set VERSIONMINOR = 1", file));
    // The upgrade is offered without a second backup, and declined.
    recorder->QueueAnswer(IDNO);
    // True and a null Database belong together here: the restore was carried out, but with the
    // upgrade declined the application does not use the result. Code that calls RestoreDatabase
    // must therefore check Database even after true.
    EXPECT_TRUE(app->RestoreDatabase(file));
    EXPECT_EQ(app->Database, nullptr);
    // The question about the version is the only box, so the usual report of a restored database
    // is absent.
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].caption, "Database Version Mismatch");
    EXPECT_EQ(recorder->Boxes()[0].text.find("(A backup copy"), std::string::npos) << recorder->Boxes()[0].text;
    // Not in use, so not reported as restored either.
}

// ---- repair ---------------------------------------------------------------------

TEST_F(MaintenanceTest, RepairKeepsAHealthyDatabaseConnected) {
    EXPECT_TRUE(app->RepairDatabase());
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
    // A successful repair raises no box at all, unlike backup and restore, which report their
    // success.
    EXPECT_EQ(recorder->Count(), 0u);
}

TEST_F(MaintenanceTest, RepairWithoutADatabaseDoesNothing) {
    Disconnect();
    // False without a box: with no database there is nothing to repair, and the call is no error
    // to be shown.
    EXPECT_FALSE(app->RepairDatabase());
    EXPECT_EQ(recorder->Count(), 0u);
}

TEST_F(MaintenanceTest, FailedRepairIsShownAndLeavesNoDeadConnection) {
    // The file went away under the connection: nothing can be repaired.
    const std::string aside = databasePath + ".aside";
    // Renaming leaves an open file usable for whoever has it open, but its path now leads nowhere,
    // so opening the database again by name fails.
    fs::rename(databasePath, aside);
    // The failed connection is shown in the error form and not in a message box, so it needs a
    // recorder of its own beside the fixture's.
    const shelltest::ErrorFormRecorder errors;
    EXPECT_FALSE(app->RepairDatabase());
    const auto boxes = recorder->Boxes();
    auto shown = [&](const std::string& text) {
        // Searches all the boxes, because the number and order of the others are not part of what
        // is tested.
        return std::any_of(boxes.begin(), boxes.end(), [&](const auto& box) { return box.text == text; });
    };
    EXPECT_TRUE(shown("The repair of the database failed."));
    // The database cannot be opened again afterwards, and the user is told.
    ASSERT_EQ(errors.Forms().size(), 1u);
    EXPECT_EQ(errors.Forms()[0].message, "Unable to connect to the patient database " + databasePath);
    // The pointer must be null and not refer to an object without a working connection, since null
    // is how the other actions recognise that there is no database.
    EXPECT_EQ(app->Database, nullptr);
    fs::rename(aside, databasePath);
}

// ---- delete ---------------------------------------------------------------------

TEST_F(MaintenanceTest, DeletingAnotherDatabaseDropsItsFileAndEntry) {
    const std::string other = CopyOfMadeDatabase("other.fdb");
    // Fills DB1 with the database in use and DB2 with the one to be deleted, so DB1 must remain
    // and DB2 must go.
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "clinic", databasePath, false, false);
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "other", other, false, false);
    EXPECT_TRUE(app->DeleteDatabase("other", other));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, LocalListKeyOf(1), "Name"), "clinic");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, LocalListKeyOf(2)));
    // The current database is not touched.
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
    EXPECT_EQ(recorder->Count(), 0u);
}

TEST_F(MaintenanceTest, DeletingTheCurrentDatabaseDisconnectsAndDropsIt) {
    // The current database is recognised by the file, under another name
    // of it too.
    const fs::path database(databasePath);
    // The same file written with "/./" in its path. If the path strings were compared, it would
    // pass for another database, and the program's own connection would stand in the way of the
    // deletion.
    const std::string dotted = (database.parent_path() / "." / database.filename()).string();
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "clinic", dotted, true, false);
    EXPECT_TRUE(app->DeleteDatabase("clinic", dotted));
    // Nothing is opened in its place: after the deletion the application is without a database.
    EXPECT_EQ(app->Database, nullptr);
    EXPECT_FALSE(fs::exists(databasePath));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, LocalListKeyOf(1)));
    EXPECT_EQ(recorder->Count(), 0u);
}

TEST_F(MaintenanceTest, DeletingANameThatDiffersOnlyInLetterCaseKeepsTheDatabaseInUse) {
    // "CLINIC.fdb" beside the database in use "clinic.fdb" is another file,
    // and another program works in the database in use meanwhile.
    const std::vector<Holder> holders = AvailableHolders();
    if (std::find(holders.begin(), holders.end(), Holder::kThisUser) == holders.end())
        GTEST_SKIP() << "another program needs isql-fb";
    const std::string upper = CopyOfMadeDatabase("CLINIC.fdb");
    // Guards the premise of the test: on a file system that ignores letter case both names would
    // be one file.
    ASSERT_FALSE(fs::equivalent(upper, databasePath));
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "clinic", databasePath, true, false);
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "upper", upper, false, false);
    // With a second program attached, a deletion aimed at the database in use by mistake would be
    // noticed by that program as well.
    calytest::ChildProcess other = HoldOpen(databasePath, Holder::kThisUser);
    ASSERT_EQ(other.ReadLine(), "attached");
    // The address is kept to show that the connection was not dropped and made again, which a
    // check of ConnectionOK alone would not reveal.
    FirebirdDatabase* const inUse = app->Database;

    EXPECT_TRUE(app->DeleteDatabase("upper", upper));
    EXPECT_FALSE(fs::exists(upper));
    EXPECT_EQ(recorder->Count(), 0u);
    // The program's connection is the one it had, and works.
    ASSERT_EQ(app->Database, inUse);
    EXPECT_TRUE(app->Database->ConnectionOK());
    EXPECT_EQ(app->DatabasePath, databasePath);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, LocalListKeyOf(1), "Name"), "clinic");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, LocalListKeyOf(2)));
    // The other program's work went into the database in use.
    other.CloseInput();
    EXPECT_EQ(other.Wait(), 0);
    // The second row was committed after the deletion, so the file that the other program holds is
    // still the one under this path.
    EXPECT_EQ(HeldRows(databasePath), 2);
}

TEST_F(MaintenanceTest, ADatabaseAnotherProgramHasOpenIsNotDeleted) {
    const std::vector<Holder> holders = AvailableHolders();
    if (holders.empty())
        GTEST_SKIP() << "another program needs isql-fb";
    for (const Holder holder : holders) {
        SCOPED_TRACE(HolderName(holder));
        // Each kind of holder gets a file name of its own, because CopyOfMadeDatabase cannot copy
        // onto the file left by the round before.
        const std::string held = CopyOfMadeDatabase(holder == Holder::kAnotherUser ? "BEN.fdb" : "ANN.fdb");
        AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "held", held, false, false);
        calytest::ChildProcess other = HoldOpen(held, holder);
        ASSERT_EQ(other.ReadLine(), "attached");
        recorder->Clear();
        EXPECT_FALSE(app->DeleteDatabase("held", held));
        // One box that says why, and everything as it was.
        const auto boxes = recorder->Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error Deleting Database");
        EXPECT_EQ(boxes[0].text,
                  "The database " + held + " could not be deleted: it is open in another program or by another user.");
        // The entry keeps its path; a database that still exists must not vanish from the list.
        EXPECT_EQ(GetString(HKEY_CURRENT_USER, LocalListKeyOf(1), "Path"), held);
        other.CloseInput();
        // The tool commits its second row only after its input closes, so the count is right only
        // once the process has ended.
        EXPECT_EQ(other.Wait(), 0);
        EXPECT_EQ(HeldRows(held), 2);
        ASSERT_NE(app->Database, nullptr);
        EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
        // Empties the list again, so that "held" is DB1 in the next round too.
        RemoveDatabaseFromList(HKEY_CURRENT_USER, LocalDatabaseListKey, "held");
    }
}

TEST_F(MaintenanceTest, ADatabaseInUseIsNotReportedDeleted) {
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "clinic", databasePath, true, false);
    // This connection comes from the same process, unlike the holders above, and must stop the
    // deletion just the same.
    FirebirdDatabase other("", databasePath, "SYSDBA", "masterkey", "UTF8");
    other.Connect();
    EXPECT_FALSE(app->DeleteDatabase("clinic", databasePath));
    EXPECT_TRUE(fs::exists(databasePath));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, LocalListKeyOf(1), "Name"), "clinic");
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].caption, "Error Deleting Database");
    EXPECT_NE(recorder->Boxes()[0].text.find("could not be deleted"), std::string::npos);
    // The program goes on with its database.
    ASSERT_NE(app->Database, nullptr);
    EXPECT_EQ(dbtest::ContentsOf(*app->Database), before);
}

TEST_F(MaintenanceTest, AFileThatIsNoDatabaseKeepsItsEntry) {
    const std::string junk = (data.Path() / "junk.fdb").string();
    std::ofstream(junk) << "not a database";
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "junk", junk, false, false);
    EXPECT_FALSE(app->DeleteDatabase("junk", junk));
    // A file that cannot be opened as a database is not removed, since it may be something else.
    // The entry stays with it, so the list still tells where it is.
    EXPECT_EQ(FileBytes(junk), "not a database");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, LocalListKeyOf(1), "Name"), "junk");
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].text, "Unable to connect to the patient database " + junk);
    EXPECT_EQ(recorder->Boxes()[0].caption, "Error Deleting Database");
    EXPECT_EQ(recorder->Boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(MaintenanceTest, AMissingFileCountsAsDeleted) {
    const std::string gone = (data.Path() / "gone.fdb").string();
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "gone", gone, false, false);
    // With no file there is nothing to drop, and the goal is already reached: the entry goes, the
    // result is true and no box appears. A file that exists but can't be opened is treated the
    // other way round.
    EXPECT_TRUE(app->DeleteDatabase("gone", gone));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, LocalListKeyOf(1)));
    EXPECT_EQ(recorder->Count(), 0u);
}

} // namespace
