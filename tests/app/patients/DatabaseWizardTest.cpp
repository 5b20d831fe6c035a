// The database wizard driven as a user drives it: the task list, the page
// paths and step counts, Next and Back, the page and finish checks, the
// grids of known databases and backups, the alias editor, the browse
// dialogs, the report options, the default user and the server ping.

#include "app/patients/DatabaseWizard.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/FolderDialogs.h"
#include "platform/owl/FileDialog.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/backup/AutobackupsKeptCases.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace calyra;
using namespace patientstest;
namespace fs = std::filesystem;

namespace {

// Qt hands the text over as UTF-8, so the expected strings in the tests spell letters outside
// ASCII as UTF-8 bytes, "Caf\xC3\xA9" for instance.
std::string Str(const QString& text) {
    return text.toStdString();
}

// The object name identifies a page in the tables below. A null page becomes "(none)", so a failed
// expectation prints a readable value instead of dereferencing null.
std::string Name(const QWidget* page) {
    return page ? Str(page->objectName()) : "(none)";
}

// Keeps the order of the pages and keeps duplicates, so comparing the result with an expected list
// checks the order of a path as well as its members.
std::vector<std::string> Names(const std::vector<QWidget*>& pages) {
    std::vector<std::string> names;
    for (const QWidget* page : pages) {
        names.push_back(Name(page));
    }
    return names;
}

// The constructor arguments that the tests vary; the remaining ones are fixed in Make. The
// defaults give an installation of type 2 that opens on the start page, so a test sets just the
// fields it is about.
struct WizardArgs {
    // The kind of installation. In the tests below type 1 may connect over the network, type 0
    // offers the backup service and the alias editor, and type 2 is limited to local files.
    int type = 2;
    // Matters for type 1: online, that installation offers the local copy and refuses maintenance;
    // offline, it drops the local copy and allows a backup.
    bool online = true;
    // Zero opens the start page. The start values 3, 6 and 13 open the wizard directly on the
    // connect, backup and backup service pages.
    int start = 0;
    std::string databasePath = "/data/CALYRA.FDB";
    // A bare name such as "CALYRA" lands in the alias box, while a text that is a path lands in
    // the server file box and leaves the alias empty.
    std::string serverDatabase = "CALYRA";
    // The two alias lists are borrowed, not owned: Finish writes the edited rows back through
    // these pointers, so the vectors must outlive the wizard. They run in parallel, with name i
    // belonging to path i.
    std::vector<std::string>* aliasNames = nullptr;
    std::vector<std::string>* aliasPaths = nullptr;
    bool serviceActive = true;
    // Counted from one, whereas the radio group of days counts from zero: day 8 shows as item 7,
    // and item 0 is read back as day 1.
    int day = 3;
    int hour = 6;
    int minute = 30;
    int keep = 12;
};

// Googletest builds a new fixture for each test, so the registry scope, the recorded message boxes
// and the scratch folder start afresh. The tests rely on that: many add list entries and remove
// none, and others expect the lists to be empty.
class DatabaseWizardTest : public ::testing::Test {
protected:
    // Widgets cannot be created before a QApplication exists, so this has to run before the first
    // Make.
    void SetUp() override { docviewtest::EnsureQtApp(); }

    // Builds a wizard the caller owns. The folders go in without a closing slash on purpose,
    // because the constructor test checks where the wizard adds one. Table tests call this once
    // per row, so that no text, selection or step carries over from the row before.
    std::unique_ptr<TDB_Wizard> Make(const WizardArgs& a = {}) {
        auto wizard = std::make_unique<TDB_Wizard>(
            nullptr, a.type, a.online, a.start, "/old/data", "/db", "/db/Backup",
            "/data/CALYRA.FDB (Local)", "/import/other.fdb", a.databasePath, "server1",
            a.serverDatabase, "/db", "SYSDBA", "secret", a.aliasNames, a.aliasPaths,
            a.serviceActive, a.day, a.hour, a.minute, a.keep);
        // A child of a hidden window reports isVisible() as false, so without this call the checks
        // on the Next, Back and Finish buttons would say nothing about the wizard.
        wizard->GetDialog()->show();
        return wizard;
    }

    // Chooses a start item and presses the start page's Next.
    static void Start(TDB_Wizard& wizard, int item) {
        // The item is set from code, but the button is really clicked, so the start page goes
        // through the same handler as for a user.
        wizard.TaskRadioGroup->SetItemIndex(item);
        wizard.StartNextButton->click();
    }

    // Asks the dialog for the child that last took the focus inside it. That answer does not
    // depend on the window being active, so the focus checks also work where no window manager
    // activates the dialog.
    static QWidget* Focused(TDB_Wizard& wizard) { return wizard.GetDialog()->focusWidget(); }

    // Holds the lists of databases and backups that the wizard reads while it is built, so entries
    // have to be added before Make is called.
    RegistryScope registry;
    // Collects the message boxes for the whole test, not per wizard. A test that loops over rows
    // must clear it or count upwards.
    win::MessageBoxRecorder boxes;
    ScratchFolder scratch;
};

// Answers the file dialogs while it lives and records what they were asked.
struct FileDialogs {
    explicit FileDialogs(std::string answer) : answer_(std::move(answer)) {
        // The driver captures this object by address, so the object must stay where it was built
        // until its destructor has put the previous driver back.
        previous_ = OWL::SetFileDialogDriver([this](OWL::TOpenSaveDialog& dialog) {
            // Recorded before the answer overwrites the file name, so the entry holds what the
            // wizard proposed and not what was chosen.
            asked.push_back({dialog.GetTitle(), dialog.GetData().Filter,
                             dialog.GetData().InitialDir, dialog.GetData().FileName,
                             dialog.GetKind() == OWL::TOpenSaveDialog::TKind::Save});
            // An empty answer plays the user who cancels: the dialog's data stays as the wizard
            // set it and the caller receives IDCANCEL.
            if (answer_.empty()) {
                return IDCANCEL;
            }
            dialog.GetData().FileName = answer_;
            return IDOK;
        });
    }
    // Putting the former driver back lets these objects be nested or used one after the other. Two
    // that live at once must end in reverse order, which block scope gives by itself.
    ~FileDialogs() { OWL::SetFileDialogDriver(previous_); }

    // One dialog as it was opened. The save flag tells a dialog for a new file from one that opens
    // an existing file.
    struct Asked {
        std::string title, filter, initialDir, fileName;
        bool save;
    };
    std::vector<Asked> asked;

private:
    // The same answer serves each dialog opened during this object's life, so a test that needs
    // another choice creates another object.
    std::string answer_;
    OWL::TFileDialogDriver previous_;
};

// Writes one entry of a list as its own subkey with a name, a path and a date. For the backup
// lists the name is the backup file and the path is the database it was made from. The root
// decides whose list it is: the current user's, or the machine's for the automatic backups.
void AddListEntry(HKEY root, const std::string& list, const std::string& sub,
                  const std::string& name, const std::string& path) {
    SetString(root, list + "\\" + sub, "Name", name);
    SetString(root, list + "\\" + sub, "Path", path);
    SetInteger(root, list + "\\" + sub, "Date", 40000);
}

// A cell without an item, or a row outside the grid, gives a null item in Qt. Both read as ""
// here, so a placeholder row compares equal whether its cells hold empty items or none.
std::string CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? Str(item->text()) : "";
}

// ---- tasks and page paths ----

TEST_F(DatabaseWizardTest, EachTaskHasItsPagePathAndStepCount) {
    // The paths are built by the constructor and indexed by the task constant, so one wizard
    // serves the whole table and no page has to be visited. The finish page is not part of a path;
    // the step count adds it later.
    const auto wizard = Make();
    const struct {
        int task;
        std::vector<std::string> pages;
    } table[] = {
        {dtCreate, {"CreatePage"}},
        {dtConvert, {"MaintenancePage", "ConvertPage1", "ConvertPage2"}},
        {dtConnectLocal, {"ConnectPage", "ConnectLocalPage"}},
        {dtConnectNetwork, {"ConnectPage", "ConnectNetworkPage"}},
        {dtRepair, {"MaintenancePage"}},
        {dtBackup, {"MaintenancePage", "BackupPage"}},
        {dtRestore, {"MaintenancePage", "RestorePage"}},
        {dtDeleteDatabase, {"MaintenancePage", "DeletePage"}},
        {dtDeleteBackup, {"MaintenancePage", "DeleteBackupPage"}},
        {dtImport, {"ImportPage"}},
        {dtAliases, {"MaintenancePage", "AliasPage"}},
        {dtLocalCopy, {"LocalCopyPage"}},
        {dtBackupService, {"BackupServicePage"}},
        {dtLocation, {"MaintenancePage", "LocationPage"}},
        {dtReport, {"ReportPage"}},
        {dtPassword, {"PasswordPage"}},
    };
    for (const auto& row : table) {
        EXPECT_EQ(Names(wizard->PagePath[row.task]), row.pages) << "task " << row.task;
    }
    // The indexes 0 and 16 hold no pages, so code that walks the array must cope with an empty
    // path.
    EXPECT_TRUE(wizard->PagePath[0].empty());
    EXPECT_TRUE(wizard->PagePath[16].empty());
    // Nineteen pages appear in the drawing test at the end of this file, and the finish page is
    // the twentieth. Pages are hidden rather than removed, so this count does not change during a
    // walk.
    EXPECT_EQ(wizard->PageControl->count(), 20);
    EXPECT_EQ(wizard->GetCaption(), "Database Wizard");
    // The drawing test depends on this size: it expects pictures 752 pixels wide and reads a point
    // near the bottom edge of the dialog.
    EXPECT_EQ(wizard->GetDialog()->width(), 752);
    EXPECT_EQ(wizard->GetDialog()->height(), 343);
}

// The last start item exists for some installations only. Type 1 gets the local copy while it is
// online, type 0 gets the backup service whether online or not, and type 2 gets neither.
TEST_F(DatabaseWizardTest, TheEighthTaskDependsOnTheInstallation) {
    const struct {
        int type;
        bool online;
        std::string eighth;
    } table[] = {
        {1, true, "Make a local copy of server database"},
        {1, false, ""},
        {0, true, "Configure automatic backup service"},
        {0, false, "Configure automatic backup service"},
        {2, true, ""},
    };
    for (const auto& row : table) {
        WizardArgs args;
        args.type = row.type;
        args.online = row.online;
        const auto wizard = Make(args);
        // An empty text in the table means the item is absent: seven items are then counted, and
        // asking for item 7, one past the end, must give an empty text rather than fail.
        EXPECT_EQ(wizard->TaskRadioGroup->Count(), row.eighth.empty() ? 7 : 8)
            << row.type << " " << row.online;
        EXPECT_EQ(wizard->TaskRadioGroup->Item(7), row.eighth);
        // The optional item is appended after the fixed ones, so "Database Password" keeps index 6
        // and the start items have the same numbers in each installation tested.
        EXPECT_EQ(wizard->TaskRadioGroup->Item(6), "Database Password");
    }
}

// Items 2 and 4 lead to a page with a second choice, so the task is still dtNone and the step
// count 0 after the first Next. The other items settle the task at once. Their paths have one
// page, and with the finish page that makes two steps.
TEST_F(DatabaseWizardTest, StartItemsChooseTheirTaskAndFirstPage) {
    const struct {
        int type;
        int item;
        int task;
        std::string page;
        int step;
        int steps;
    } table[] = {
        {2, 1, dtCreate, "CreatePage", 1, 2},
        {2, 2, dtNone, "ConnectPage", 1, 0},
        {2, 3, dtImport, "ImportPage", 1, 2},
        {2, 4, dtNone, "MaintenancePage", 1, 0},
        {2, 5, dtReport, "ReportPage", 1, 2},
        {2, 6, dtPassword, "PasswordPage", 1, 2},
        {1, 7, dtLocalCopy, "LocalCopyPage", 1, 2},
        {0, 7, dtBackupService, "BackupServicePage", 1, 2},
    };
    for (const auto& row : table) {
        WizardArgs args;
        args.type = row.type;
        const auto wizard = Make(args);
        Start(*wizard, row.item);
        EXPECT_EQ(wizard->Task, row.task) << row.item;
        EXPECT_EQ(Name(wizard->ActivePage()), row.page) << row.item;
        EXPECT_EQ(wizard->Step, row.step) << row.item;
        EXPECT_EQ(wizard->StepCount, row.steps) << row.item;
        // The start page has a Next button of its own. It gives way to the shared Next and Back
        // once a page of a path is showing, and it returns when the start page does.
        EXPECT_FALSE(wizard->StartNextButton->isVisible());
        EXPECT_TRUE(wizard->NextButton->isVisible());
        EXPECT_TRUE(wizard->BackButton->isVisible());
        // Leaving the start page hides its tab but keeps it in the tab widget, so the indexes of
        // the pages stay valid.
        EXPECT_EQ(wizard->PageControl->tabBar()->count(), 20);
        EXPECT_FALSE(
            wizard->PageControl->isTabVisible(wizard->PageControl->indexOf(wizard->StartPage)));
    }
}

// Item 0 stands for no choice. Pressing Next then must leave the page, the step and the buttons
// exactly as they were.
TEST_F(DatabaseWizardTest, NoneOnTheStartPageDoesNothing) {
    const auto wizard = Make();
    Start(*wizard, 0);
    EXPECT_EQ(wizard->ActivePage(), wizard->StartPage);
    EXPECT_EQ(wizard->Step, 0);
    EXPECT_TRUE(wizard->StartNextButton->isVisible());
    EXPECT_FALSE(wizard->BackButton->isVisible());
    EXPECT_FALSE(wizard->FinishButton->isVisible());
}

// ---- walks ----

// A walk through every task from the start page to its finish page and
// back: Back from the finish page returns to the last path page, and Back
// from the first page to the start page with the task cleared.
TEST_F(DatabaseWizardTest, EveryTaskWalksToItsFinishPageAndBack) {
    // The restore and import pages let Next pass only for a file that exists, so the walk needs a
    // real one. Its content is not read here, and one byte is enough.
    const fs::path existing = scratch.Path() / "backup.FBK";
    std::ofstream(existing) << "x";
    // These two entries give the delete pages a first row to select on arrival. That is why the
    // rows for dtDeleteDatabase and dtDeleteBackup need no fill function.
    AddListEntry(HKEY_CURRENT_USER, LocalDatabaseListKey, "DB1", "Clinic", "/data/clinic.fdb");
    AddListEntry(HKEY_CURRENT_USER, BackupListKey, "DB1", existing.string(), "/data/clinic.fdb");
    std::vector<std::string> names{"CALYRA"};
    std::vector<std::string> paths{"/data/CALYRA.FDB"};

    // One row per task: the installation that offers it, the choices that lead to it, the input
    // its pages ask for, and the pages expected on the way. A choice of -1 means the walk does not
    // meet that page, and an empty fill means the wizard's own values are enough to pass.
    const struct {
        int type;
        int startItem;
        int connectItem;     // -1: no connect page
        int maintenanceItem; // -1: no maintenance page
        // Runs once, on the first page after the start page, so it also fills boxes on pages that
        // are reached later.
        std::function<void(TDB_Wizard&)> fill;
        int task;
        std::vector<std::string> pages;
    } table[] = {
        {2,
         1,
         -1,
         -1,
         [](TDB_Wizard& w) { w.CreateDatabaseEdit->setText("/db/new.fdb"); },
         dtCreate,
         {"CreatePage"}},
        {2,
         4,
         -1,
         6,
         [](TDB_Wizard& w) {
             // The first convert page insists on a file named PATIENTS.DB and the second on a path
             // with .FDB, so both boxes need texts of the right form to get through.
             w.OldDBPathEdit->setText("/old/PATIENTS.DB");
             w.NewDBPathEdit->setText("/db/new.FDB");
         },
         dtConvert,
         {"MaintenancePage", "ConvertPage1", "ConvertPage2"}},
        {2,
         2,
         0,
         -1,
         [](TDB_Wizard& w) {
             w.LocalDBNameEdit->setText("Clinic");
             w.LocalDBPathEdit->setText("/data/clinic.fdb");
         },
         dtConnectLocal,
         {"ConnectPage", "ConnectLocalPage"}},
        {1,
         2,
         1,
         -1,
         [](TDB_Wizard& w) {
             w.ServerNameEdit->setText("server1");
             w.ServerAliasEdit->setText("CALYRA");
         },
         dtConnectNetwork,
         {"ConnectPage", "ConnectNetworkPage"}},
        {2, 4, -1, 2, {}, dtRepair, {"MaintenancePage"}},
        {2, 4, -1, 0, {}, dtBackup, {"MaintenancePage", "BackupPage"}},
        {2,
         4,
         -1,
         1,
         [&](TDB_Wizard& w) { w.RestoreEdit->setText(existing.c_str()); },
         dtRestore,
         {"MaintenancePage", "RestorePage"}},
        {2, 4, -1, 4, {}, dtDeleteDatabase, {"MaintenancePage", "DeletePage"}},
        {2, 4, -1, 3, {}, dtDeleteBackup, {"MaintenancePage", "DeleteBackupPage"}},
        {2,
         3,
         -1,
         -1,
         [&](TDB_Wizard& w) { w.ImportPath->setText(existing.c_str()); },
         dtImport,
         {"ImportPage"}},
        {0, 4, -1, 5, {}, dtAliases, {"MaintenancePage", "AliasPage"}},
        {1, 7, -1, -1, {}, dtLocalCopy, {"LocalCopyPage"}},
        {0, 7, -1, -1, {}, dtBackupService, {"BackupServicePage"}},
        {2, 4, -1, 7, {}, dtLocation, {"MaintenancePage", "LocationPage"}},
        {2, 5, -1, -1, {}, dtReport, {"ReportPage"}},
        {2, 6, -1, -1, {}, dtPassword, {"PasswordPage"}},
    };
    for (const auto& row : table) {
        WizardArgs args;
        args.type = row.type;
        // Type 1 has to be online for the local copy to be offered. For the network connection the
        // same type is run offline, and the other types are passed as online.
        args.online = row.task == dtLocalCopy || row.type != 1;
        // The alias task is walked with type 0, so the lists go to that installation alone. The
        // vectors are declared outside the loop and therefore outlive each wizard.
        args.aliasNames = row.type == 0 ? &names : nullptr;
        args.aliasPaths = row.type == 0 ? &paths : nullptr;
        const auto wizard = Make(args);
        Start(*wizard, row.startItem);
        // Start already shows the first page of the path, so it is noted before the first Next;
        // the loop below adds each page it arrives on.
        std::vector<std::string> seen{Name(wizard->ActivePage())};
        if (row.connectItem >= 0) {
            // Set before Next is pressed, because on this page Next reads the choice and settles
            // the task and its path from it.
            wizard->ConnectGroup->SetItemIndex(row.connectItem);
        }
        if (row.maintenanceItem >= 0) {
            wizard->MaintenanceGroup->SetItemIndex(row.maintenanceItem);
        }
        if (row.fill) {
            row.fill(*wizard);
        }
        // The longest path, the conversion, needs three clicks to reach the finish page. The limit
        // of five keeps a page that refuses Next from looping for ever; the repeated page then
        // shows up in the comparison.
        for (int i = 0; i < 5 && wizard->ActivePage() != wizard->FinishPage; ++i) {
            wizard->NextButton->click();
            seen.push_back(Name(wizard->ActivePage()));
        }
        std::vector<std::string> expected = row.pages;
        expected.push_back("FinishPage");
        EXPECT_EQ(seen, expected) << "task " << row.task;
        EXPECT_EQ(wizard->Task, row.task);
        EXPECT_EQ(wizard->Step, wizard->StepCount);
        // The finish page counts as a step of its own: the conversion has three pages and four
        // steps, the repair one page and two steps.
        EXPECT_EQ(wizard->StepCount, static_cast<int>(row.pages.size()) + 1);
        EXPECT_TRUE(wizard->FinishButton->isVisible()) << row.task;
        EXPECT_FALSE(wizard->NextButton->isVisible()) << row.task;
        // No row may cause a message. The recorder is not cleared between rows, so a box from one
        // task would also be reported for the tasks after it.
        EXPECT_TRUE(boxes.Boxes().empty()) << row.task;

        wizard->BackButton->click();
        EXPECT_EQ(Name(wizard->ActivePage()), row.pages.back()) << row.task;
        EXPECT_FALSE(wizard->FinishButton->isVisible());
        EXPECT_TRUE(wizard->NextButton->isVisible());
        // Starts at 1 because the click above has already left the finish page. From ConvertPage2
        // two clicks lead back to MaintenancePage; a path with a single page needs none.
        for (std::size_t i = 1; i < row.pages.size(); ++i) {
            wizard->BackButton->click();
        }
        EXPECT_EQ(Name(wizard->ActivePage()), row.pages.front()) << row.task;
        wizard->BackButton->click();
        EXPECT_EQ(wizard->ActivePage(), wizard->StartPage) << row.task;
        // Back on the start page the former choice must be gone, so that the next start item
        // begins a new path instead of continuing the old count.
        EXPECT_EQ(wizard->Task, dtNone);
        EXPECT_EQ(wizard->Step, 0);
        EXPECT_EQ(wizard->StepCount, 0);
        EXPECT_FALSE(wizard->BackButton->isVisible());
        EXPECT_TRUE(wizard->StartNextButton->isVisible());
        // Only the page shown has a tab.
        int visibleTabs = 0;
        for (int i = 0; i < wizard->PageControl->count(); ++i) {
            visibleTabs += wizard->PageControl->isTabVisible(i) ? 1 : 0;
        }
        EXPECT_EQ(visibleTabs, 1) << row.task;
    }
}

// A refused choice shows one message and leaves the wizard on the same page at step 1. For type 1
// online, the alias item gets the message about maintenance and not the one about aliases, which
// shows that the general check comes first. Offline the maintenance check lets it through and the
// alias check refuses it.
TEST_F(DatabaseWizardTest, TasksTheInstallationCannotDoAreRefusedWithTheirMessage) {
    const struct {
        int type;
        bool online;
        int startItem;
        int item;
        const char* message; // null: allowed
    } table[] = {
        {2, true, 2, 1, "This version of Calyra can only connect to a local database."},
        {0, true, 2, 1, "This version of Calyra can only connect to a local database."},
        {1, true, 2, 1, nullptr},
        {1, true, 4, 0, "Database maintenance tasks must be performed on the server."},
        {1, true, 4, 5, "Database maintenance tasks must be performed on the server."},
        {1, false, 4, 0, nullptr},
        {1, false, 4, 5, "Alias management must be performed on the server."},
        {2, true, 4, 5, "Alias management must be performed on the server."},
        {0, true, 4, 5, nullptr},
    };
    for (const auto& row : table) {
        // Clears the messages of the previous row, so the counts below are per row and index 0 is
        // this row's box.
        boxes.Clear();
        WizardArgs args;
        args.type = row.type;
        args.online = row.online;
        // The alias lists are passed even where aliases are refused. A refusal therefore comes
        // from the kind of installation and not from missing lists.
        std::vector<std::string> names, paths;
        args.aliasNames = &names;
        args.aliasPaths = &paths;
        const auto wizard = Make(args);
        Start(*wizard, row.startItem);
        // Kept to tell a refusal from a move: a refused choice must leave this very page active,
        // an allowed one must leave it.
        QWidget* page = wizard->ActivePage();
        (row.startItem == 2 ? wizard->ConnectGroup : wizard->MaintenanceGroup)
            ->SetItemIndex(row.item);
        wizard->NextButton->click();
        if (row.message) {
            // Must be an ASSERT, because the next lines read the first box. A failure here ends
            // the whole test, not just the row.
            ASSERT_EQ(boxes.Count(), 1u) << row.type << row.online << row.item;
            EXPECT_EQ(boxes.Boxes()[0].text, row.message);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Not Supported");
            EXPECT_EQ(wizard->ActivePage(), page);
            EXPECT_EQ(wizard->Step, 1);
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << row.type << row.online << row.item;
            EXPECT_NE(wizard->ActivePage(), page);
            EXPECT_EQ(wizard->Step, 2);
        }
    }
}

// ---- page checks ----

TEST_F(DatabaseWizardTest, PageChecksKeepTheFaultyPageAndFocusItsControl) {
    const fs::path file = scratch.Path() / "clinic.fbk";
    std::ofstream(file) << "x";
    // A folder with the extension of a backup file. Its name looks right and it does exist, so the
    // restore page can refuse it only by asking whether it is a file.
    const fs::path folder = scratch.Path() / "folder.fbk";
    fs::create_directories(folder);

    using Setter = std::function<QWidget*(TDB_Wizard&)>;
    // Makes a function that types a text into one box and returns that box, which is also the
    // control expected to have the focus if the check fails. Box and text are captured by value,
    // because the function is kept in the table and runs much later.
    auto set = [](QLineEdit* TDB_Wizard::*edit, std::string text) {
        return Setter([edit, text](TDB_Wizard& w) {
            (w.*edit)->setText(QString::fromStdString(text));
            return static_cast<QWidget*>(w.*edit);
        });
    };
    // The page and the box are pointers to members, so the table can be written before a wizard
    // exists and applied to a new one for each row.
    struct Row {
        std::string what;
        QWidget* TDB_Wizard::*page;
        Setter fill;
        bool passes;
    };
    // The cases sit on the borders of the rules. The extension and PATIENTS.DB match in either
    // case, and .FDB also counts when it stands in a folder name. A backup needs both a name and
    // an extension. The time runs from 00:00 to 23:59, so 24:00 and 12:60 fail.
    const Row table[] = {
        {"create .FDB", &TDB_Wizard::CreatePage,
         set(&TDB_Wizard::CreateDatabaseEdit, "/db/new.fdb"), true},
        {"create .FDB in a folder name", &TDB_Wizard::CreatePage,
         set(&TDB_Wizard::CreateDatabaseEdit, "/db/Old.FDB/Clinic"), true},
        {"create without .FDB", &TDB_Wizard::CreatePage,
         set(&TDB_Wizard::CreateDatabaseEdit, "/db/new.gdb"), false},
        {"create empty", &TDB_Wizard::CreatePage, set(&TDB_Wizard::CreateDatabaseEdit, ""), false},
        {"old PATIENTS.DB", &TDB_Wizard::ConvertPage1,
         set(&TDB_Wizard::OldDBPathEdit, "/old/patients.db"), true},
        {"old other file", &TDB_Wizard::ConvertPage1,
         set(&TDB_Wizard::OldDBPathEdit, "/old/PATIENT.DB"), false},
        {"new .FDB", &TDB_Wizard::ConvertPage2, set(&TDB_Wizard::NewDBPathEdit, "/db/x.Fdb"), true},
        {"new without .FDB", &TDB_Wizard::ConvertPage2, set(&TDB_Wizard::NewDBPathEdit, "/db/x"),
         false},
        {"backup name and extension", &TDB_Wizard::BackupPage,
         set(&TDB_Wizard::BackupEdit, "/b/x.fbk"), true},
        {"backup without extension", &TDB_Wizard::BackupPage,
         set(&TDB_Wizard::BackupEdit, "/b/clinic"), false},
        {"backup folder only", &TDB_Wizard::BackupPage, set(&TDB_Wizard::BackupEdit, "/b/"), false},
        {"restore existing file", &TDB_Wizard::RestorePage,
         set(&TDB_Wizard::RestoreEdit, file.string()), true},
        {"restore missing file", &TDB_Wizard::RestorePage,
         set(&TDB_Wizard::RestoreEdit, (scratch.Path() / "gone.fbk").string()), false},
        {"restore a folder", &TDB_Wizard::RestorePage,
         set(&TDB_Wizard::RestoreEdit, folder.string()), false},
        {"import existing file", &TDB_Wizard::ImportPage,
         set(&TDB_Wizard::ImportPath, file.string()), true},
        {"import missing file", &TDB_Wizard::ImportPage,
         set(&TDB_Wizard::ImportPath, "/nowhere/x.fdb"), false},
        {"time 23:59", &TDB_Wizard::BackupServicePage, set(&TDB_Wizard::TimeOfDayEdit, "23:59"),
         true},
        {"time 00:00", &TDB_Wizard::BackupServicePage, set(&TDB_Wizard::TimeOfDayEdit, "00:00"),
         true},
        {"time 24:00", &TDB_Wizard::BackupServicePage, set(&TDB_Wizard::TimeOfDayEdit, "24:00"),
         false},
        {"time 24:01", &TDB_Wizard::BackupServicePage, set(&TDB_Wizard::TimeOfDayEdit, "24:01"),
         false},
        {"time 12:60", &TDB_Wizard::BackupServicePage, set(&TDB_Wizard::TimeOfDayEdit, "12:60"),
         false},
    };
    // Copied into a vector so that the shared keep counts can be appended and run through the same
    // loop as the fixed rows.
    std::vector<Row> rows(std::begin(table), std::end(table));
    // The keep counts of the table the backup manager's test runs as well.
    for (const backuptest::AutobackupsKeptCase& keep : backuptest::AutobackupsKeptCases())
        rows.push_back({"keep " + keep.text, &TDB_Wizard::BackupServicePage,
                        set(&TDB_Wizard::BackupHistoryEdit, keep.text), keep.accepted});
    for (const auto& row : rows) {
        WizardArgs args;
        // Type 0 is the installation with the backup service, whose page is among those checked
        // here.
        args.type = 0;
        const auto wizard = Make(args);
        // The page being checked is the current one.
        wizard->CurrentPage = wizard.get()->*row.page;
        // The setter fills the box and returns it, so the expected focus is known without naming
        // the control a second time in the table.
        QWidget* control = row.fill(*wizard);
        // Moves the focus away from the box first. If it is on the box afterwards, the failed
        // check put it there.
        wizard->GetDialog()->setFocus();
        EXPECT_EQ(wizard->ValidatePage(), row.passes) << row.what;
        if (!row.passes) {
            EXPECT_EQ(Focused(*wizard), control) << row.what;
        }
    }
    // Only the restore page says what is wrong: its two missing files.
    ASSERT_EQ(boxes.Count(), 2u);
    // Boxes are in the order of the rows, and the missing file comes before the folder, so the
    // first message names gone.fbk.
    EXPECT_EQ(boxes.Boxes()[0].text, "The backup file " + (scratch.Path() / "gone.fbk").string() + " was not found.");
}

// Next on the restore page with an empty box takes the backup selected in
// the list; with none selected it says what is missing.
TEST_F(DatabaseWizardTest, RestoreTakesTheSelectedRowOrSaysWhatIsMissing) {
    const fs::path file = scratch.Path() / "chosen.fbk";
    std::ofstream(file) << "x";
    AddListEntry(HKEY_CURRENT_USER, BackupListKey, "DB1", file.string().c_str(), "/data/clinic.fdb");
    WizardArgs args;
    args.type = 0;
    auto wizard = Make(args);
    wizard->CurrentPage = wizard->RestorePage;
    // Selects the row without calling the click handler, so the edit is still empty when the check
    // starts and the check itself has to copy the name.
    wizard->RestoreGrid->setCurrentCell(0, 0);
    EXPECT_TRUE(wizard->ValidatePage());
    EXPECT_EQ(Str(wizard->RestoreEdit->text()), file.string());
    EXPECT_EQ(boxes.Count(), 0u);

    // A second wizard, since the first now has a file name in its edit. The same backup is still
    // listed, which makes the missing selection the only difference.
    wizard = Make(args);
    wizard->CurrentPage = wizard->RestorePage;
    // Qt takes -1, -1 as no current cell. The list still has its row, so this tests a missing
    // selection and not an empty list.
    wizard->RestoreGrid->setCurrentCell(-1, -1);
    wizard->GetDialog()->setFocus();
    EXPECT_FALSE(wizard->ValidatePage());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Choose the backup file to restore in the list, or type its name in the box \"Backup file to restore\".");
    EXPECT_EQ(Focused(*wizard), wizard->RestoreEdit);
}

// Traces the schedule both ways: the constructor writes the arguments into the controls, and
// ValidateBackupService reads the controls back into the Service fields. The values going in
// differ from those coming out, so a field that is not updated shows up.
TEST_F(DatabaseWizardTest, BackupServiceCheckReadsTheSchedule) {
    WizardArgs args;
    args.type = 0;
    args.day = 8;
    args.hour = 21;
    args.minute = 5;
    args.keep = 7;
    args.serviceActive = false;
    const auto wizard = Make(args);
    // Hour and minute are padded to two digits: 21 and 5 appear as "21:05".
    EXPECT_EQ(Str(wizard->TimeOfDayEdit->text()), "21:05");
    EXPECT_EQ(Str(wizard->BackupHistoryEdit->text()), "7");
    EXPECT_EQ(wizard->DayGroupBox->ItemIndex(), 7);
    EXPECT_FALSE(wizard->ServiceActiveCheckBox->isChecked());

    wizard->ServiceActiveCheckBox->setChecked(true);
    wizard->DayGroupBox->SetItemIndex(0);
    wizard->TimeOfDayEdit->setText("07:45");
    // Blanks around the keep count are ignored, so " 42 " is read as 42.
    wizard->BackupHistoryEdit->setText(" 42 ");
    // The Service fields are compared after this call, since it is the check that fills them;
    // changing the controls alone is not expected to.
    ASSERT_TRUE(wizard->ValidateBackupService());
    EXPECT_TRUE(wizard->ServiceActive);
    EXPECT_EQ(wizard->ServiceDay, 1);
    EXPECT_EQ(wizard->ServiceHour, 7);
    EXPECT_EQ(wizard->ServiceMinute, 45);
    EXPECT_EQ(wizard->ServiceKeep, 42);

    // Blanks of the time count for nothing: "9" is 09:00.
    wizard->TimeOfDayEdit->setText("9");
    ASSERT_TRUE(wizard->ValidateBackupService());
    EXPECT_EQ(wizard->ServiceHour, 9);
    EXPECT_EQ(wizard->ServiceMinute, 0);

    // A keep count that is no number is reported and keeps the page.
    wizard->BackupHistoryEdit->setText("ten");
    EXPECT_FALSE(wizard->ValidateBackupService());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "'ten' is not a valid integer value.");
    EXPECT_EQ(Focused(*wizard), wizard->BackupHistoryEdit);

    // Other installations keep the form's values.
    const auto local = Make();
    // The arguments of this wizard ask for 12 backups at 06:30. A type 2 installation leaves them
    // aside and shows the form's own 10 and an empty time.
    EXPECT_EQ(Str(local->BackupHistoryEdit->text()), "10");
    // The box has an input mask. displayText() includes the blanks of the mask, while text() would
    // leave them out, so this is the call that shows the mask with nothing typed.
    EXPECT_EQ(Str(local->TimeOfDayEdit->displayText()), "__:__");
}

// ---- start tasks ----

TEST_F(DatabaseWizardTest, StartTasksOpenOnTheirPage) {
    // A start value replaces the choice on the start page. Start 6 opens on the second step,
    // because its path begins with the maintenance page, which counts although it is skipped. With
    // hour 24 the backup service page opens as well, but the step stays at 0.
    const struct {
        int start;
        int hour;
        std::string page;
        int step;
        int task;
    } table[] = {
        {3, 6, "ConnectPage", 1, dtConnectLocal},
        {6, 6, "BackupPage", 2, dtBackup},
        {13, 6, "BackupServicePage", 1, dtBackupService},
        {13, 24, "BackupServicePage", 0, dtBackupService},
    };
    for (const auto& row : table) {
        WizardArgs args;
        args.type = 0;
        args.start = row.start;
        args.hour = row.hour;
        const auto wizard = Make(args);
        EXPECT_EQ(Name(wizard->ActivePage()), row.page) << row.start;
        EXPECT_EQ(wizard->Step, row.step) << row.start << " " << row.hour;
        EXPECT_EQ(wizard->Task, row.task);
        // Back is offered although the user did not come from the start page, so the shared
        // buttons have to be set up on this way in too.
        EXPECT_TRUE(wizard->BackButton->isVisible());
        EXPECT_TRUE(wizard->NextButton->isVisible());
        EXPECT_FALSE(wizard->StartNextButton->isVisible());
    }
}

// The proposal joins the backup folder, the date, the database's file name without its extension,
// and .FBK. For /data/Clinic.fdb on 5 March 2011 that gives /db/Backup/2011-03-05Clinic.FBK. No
// separator stands between the date and the name.
TEST_F(DatabaseWizardTest, TheBackupProposalIsTodayAndTheDatabaseName) {
    WizardArgs args;
    args.start = 6;
    args.databasePath = "/data/Clinic.fdb";
    const auto wizard = Make(args);
    const std::string today = Str(QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(Str(wizard->BackupEdit->text()), "/db/Backup/" + today + "Clinic.FBK");
    // Start 6 opened on the last page of the backup path, so one Next runs the page check and the
    // finish check, which stores the path.
    wizard->NextButton->click();
    EXPECT_EQ(wizard->ActivePage(), wizard->FinishPage);
    EXPECT_EQ(wizard->ResultPath, "/db/Backup/" + today + "Clinic.FBK");
}

// File names are the file system's (UTF-8): a backup path with letters
// that the program's text has no byte for passes Next as typed and names
// the file under those very letters.
TEST_F(DatabaseWizardTest, ABackupPathOutsideCodePage1252IsTakenAsTyped) {
    WizardArgs args;
    args.start = 6;
    args.databasePath = "/data/Clinic.fdb";
    const auto wizard = Make(args);
    // Mixes a letter that code page 1252 has, the accented e, with Greek and Japanese letters that
    // it lacks. A detour through the program's text encoding would lose the latter, and the
    // comparison with ResultPath would fail.
    const std::string typed = "/db/Backup/Caf\xC3\xA9/\xCE\xA9\xCE\xBC \xE6\x97\xA5\xE6\x9C\xAC.FBK";
    wizard->BackupEdit->setText(QString::fromUtf8(typed));
    wizard->NextButton->click();
    EXPECT_EQ(wizard->ActivePage(), wizard->FinishPage);
    EXPECT_EQ(wizard->ResultPath, typed);
    EXPECT_TRUE(wizard->FinishPrompt->text().contains(QString::fromUtf8(typed)));
    EXPECT_EQ(boxes.Count(), 0u);
}

// Every box, list and finish text that holds a file name keeps it in the
// file system's spelling: what the user typed or chose is the file the task
// uses, and it is shown as it is.
TEST_F(DatabaseWizardTest, PathsKeepTheFileSystemsSpellingInBoxesListsAndFinishTexts) {
    const std::string path = "/srv/Caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.FDB";
    const QString shown = QString::fromUtf8(path);
    // Pairs each box that takes a path with the field FinishCheck copies it to. The conversion
    // appears twice because it reads two paths. New or target files go to ResultNewPath, the
    // default folder to ResultLocation, and the rest to ResultPath.
    const struct {
        int task;
        QLineEdit* TDB_Wizard::*box;
        std::string TDB_Wizard::*result;
    } table[] = {
        {dtCreate, &TDB_Wizard::CreateDatabaseEdit, &TDB_Wizard::ResultNewPath},
        {dtConvert, &TDB_Wizard::OldDBPathEdit, &TDB_Wizard::ResultPath},
        {dtConvert, &TDB_Wizard::NewDBPathEdit, &TDB_Wizard::ResultNewPath},
        {dtConnectLocal, &TDB_Wizard::LocalDBPathEdit, &TDB_Wizard::ResultPath},
        {dtConnectNetwork, &TDB_Wizard::ServerFileEdit, &TDB_Wizard::ResultPath},
        {dtBackup, &TDB_Wizard::BackupEdit, &TDB_Wizard::ResultPath},
        {dtRestore, &TDB_Wizard::RestoreEdit, &TDB_Wizard::ResultPath},
        {dtImport, &TDB_Wizard::ImportPath, &TDB_Wizard::ResultPath},
        {dtLocalCopy, &TDB_Wizard::LocalCopyEdit, &TDB_Wizard::ResultNewPath},
        {dtLocation, &TDB_Wizard::LocationEdit, &TDB_Wizard::ResultLocation},
    };
    for (const auto& row : table) {
        const auto wizard = Make();
        // The task is set directly, so FinishCheck runs without a walk and without the page
        // checks. The file need not exist.
        wizard->Task = row.task;
        // This and the next lines give the other required boxes valid texts, so that FinishCheck
        // cannot fail over a box the row is not about. The row's own box is filled after them,
        // because it may be one of these.
        wizard->OldDBPathEdit->setText("/old/PATIENTS.DB");
        wizard->NewDBPathEdit->setText("/db/n.fdb");
        wizard->LocalDBNameEdit->setText("Clinic");
        wizard->ServerNameEdit->setText("srv");
        // An alias and a server file together are refused. The constructor filled in an alias, so
        // it has to go before the server file is tested.
        wizard->ServerAliasEdit->clear();
        (wizard.get()->*row.box)->setText(shown);
        ASSERT_TRUE(wizard->FinishCheck()) << row.task;
        EXPECT_EQ(wizard.get()->*row.result, path) << row.task;
        EXPECT_TRUE(wizard->FinishPrompt->text().contains(shown)) << row.task << " " << Str(wizard->FinishPrompt->text());
    }

    // A file chosen in a dialog is shown as the dialog gave it, and the
    // next dialog starts in its folder.
    {
        const auto wizard = Make();
        FileDialogs dialogs(path);
        wizard->RestoreBrowseButtonClick();
        EXPECT_EQ(wizard->RestoreEdit->text(), shown);
        // The second call starts from the path the first one left in the box. The folder and the
        // file name must be split without harming the letters on either side of the slash.
        wizard->RestoreBrowseButtonClick();
        ASSERT_EQ(dialogs.asked.size(), 2u);
        EXPECT_EQ(dialogs.asked[1].initialDir, "/srv/Caf\xC3\xA9");
        EXPECT_EQ(dialogs.asked[1].fileName, "\xE6\x97\xA5\xE6\x9C\xAC.FDB");
    }

    // The lists: backups named by their files, databases by the program's
    // text (code page 1252) and their files.
    AddListEntry(HKEY_CURRENT_USER, BackupListKey, "DB1", path, "/data/Caf\xC3\xA9.fdb");
    // The name is one byte for the accented letter, as code page 1252 has it, while the path
    // beside it is UTF-8. The grid must decode the two columns differently: the name cell is
    // expected as "Caf\xC3\xA9".
    AddListEntry(HKEY_CURRENT_USER, LocalDatabaseListKey, "DB1", "Caf\xE9", path);
    const auto wizard = Make();
    EXPECT_EQ(CellText(wizard->RestoreGrid, 0, 0), path);
    EXPECT_EQ(CellText(wizard->RestoreGrid, 0, 1), "/data/Caf\xC3\xA9.fdb");
    wizard->RestoreGrid->setCurrentCell(0, 0);
    wizard->RestoreGridClick();
    EXPECT_EQ(wizard->RestoreEdit->text(), shown);
    wizard->DeleteBackupGrid->setCurrentCell(0, 0);
    wizard->DeleteBackupGridClick();
    EXPECT_EQ(wizard->SelectedBackup, path);
    EXPECT_EQ(CellText(wizard->LocalDBGrid, 0, 0), "Caf\xC3\xA9");
    wizard->LocalDBGrid->setCurrentCell(0, 0);
    wizard->LocalDBGridClick();
    EXPECT_EQ(wizard->LocalDBPathEdit->text(), shown);
    wizard->DeleteGrid->setCurrentCell(0, 0);
    wizard->DeleteGridClick();
    // The selected name comes back in code page 1252, as it is stored in the list and not as the
    // grid shows it. Code that looks up or removes the entry by name needs that form.
    EXPECT_EQ(wizard->SelectedName, "Caf\xE9");
    EXPECT_EQ(wizard->SelectedPath, path);
    EXPECT_EQ(boxes.Count(), 0u);
}

// A path that does not begin at the root would be taken from the program's
// own folder: each path page refuses it with a message and keeps it typed.
TEST_F(DatabaseWizardTest, PathsWithoutTheirFoldersAreRefusedOnTheirPages) {
    // The names satisfy the other rules of their pages, such as the extension or PATIENTS.DB, so
    // the missing root is what gets them refused. A leading "~" counts as relative too; it is not
    // expanded to the home folder.
    const struct {
        QWidget* TDB_Wizard::*page;
        QLineEdit* TDB_Wizard::*box;
        const char* typed;
    } table[] = {
        {&TDB_Wizard::CreatePage, &TDB_Wizard::CreateDatabaseEdit, "data/CALYRA.FDB"},
        {&TDB_Wizard::ConvertPage1, &TDB_Wizard::OldDBPathEdit, "old/PATIENTS.DB"},
        {&TDB_Wizard::ConvertPage2, &TDB_Wizard::NewDBPathEdit, "new.FDB"},
        {&TDB_Wizard::BackupPage, &TDB_Wizard::BackupEdit, "data/x/CALYRA.FBK"},
        {&TDB_Wizard::RestorePage, &TDB_Wizard::RestoreEdit, "~/x.FBK"},
        {&TDB_Wizard::ImportPage, &TDB_Wizard::ImportPath, "./other.fdb"},
        {&TDB_Wizard::ConnectLocalPage, &TDB_Wizard::LocalDBPathEdit, "clinic.fdb"},
        {&TDB_Wizard::LocalCopyPage, &TDB_Wizard::LocalCopyEdit, "LOCAL.FDB"},
        {&TDB_Wizard::LocationPage, &TDB_Wizard::LocationEdit, "Database"},
    };
    // The recorder is not cleared between rows, so the expected number of boxes grows by one per
    // row and the last box belongs to the current row.
    std::size_t expected = 0;
    for (const auto& row : table) {
        const auto wizard = Make();
        wizard->CurrentPage = wizard.get()->*row.page;
        QLineEdit* box = wizard.get()->*row.box;
        box->setText(row.typed);
        wizard->GetDialog()->setFocus();
        EXPECT_FALSE(wizard->ValidatePage()) << row.typed;
        ASSERT_EQ(boxes.Count(), ++expected) << row.typed;
        EXPECT_EQ(boxes.Boxes().back().text,
                  "Type the full path of the file or folder, beginning with \"/\", or choose it with Browse.");
        EXPECT_EQ(Focused(*wizard), box) << row.typed;
        // The refused text must stay in the box, so that the user can correct it instead of typing
        // it again.
        EXPECT_EQ(Str(box->text()), row.typed);
    }
}

// Checks what the constructor derives from its arguments. Folder boxes get a closing slash, so
// that a file name can be typed straight after it: "/old/data" becomes "/old/data/".
TEST_F(DatabaseWizardTest, ConstructorFillsTheFields) {
    const auto wizard = Make();
    EXPECT_EQ(Str(wizard->OldDBPathEdit->text()), "/old/data/");
    EXPECT_EQ(Str(wizard->NewDBPathEdit->text()), "/db/");
    EXPECT_EQ(Str(wizard->CreateDatabaseEdit->text()), "/db/");
    EXPECT_EQ(Str(wizard->LocalCopyEdit->text()), "/db/");
    EXPECT_EQ(wizard->BackupFolderPrefix, "/db/Backup/");
    EXPECT_EQ(Str(wizard->ImportPath->text()), "/import/other.fdb");
    // The stored location ends in a slash although the box just below shows the folder as it was
    // passed. The two forms are both expected, so neither can simply be copied from the other.
    EXPECT_EQ(wizard->ResultLocation, "/db/");
    EXPECT_EQ(Str(wizard->LocationEdit->text()), "/db");
    EXPECT_EQ(Str(wizard->DBName->toPlainText()), "/data/CALYRA.FDB (Local)");
    EXPECT_EQ(Str(wizard->ServerNameEdit->text()), "server1");
    EXPECT_EQ(Str(wizard->ServerAliasEdit->text()), "CALYRA");
    EXPECT_EQ(Str(wizard->ServerFileEdit->text()), "");
    EXPECT_EQ(Str(wizard->DBUsernameEdit->text()), "SYSDBA");
    EXPECT_EQ(Str(wizard->DBPasswordEdit->text()), "secret");
    EXPECT_EQ(wizard->ReportDate1->date(), QDate::currentDate());
    EXPECT_FALSE(wizard->AliasesChanged);

    // Both a Windows path and a Unix path count as a path on the server, because the server may
    // run another system than this program. Such a text goes into the file box and leaves the
    // alias box empty.
    for (const char* serverPath : {"C:\\Data\\calyra.fdb", "/srv/calyra.fdb"}) {
        WizardArgs args;
        args.serverDatabase = serverPath;
        const auto other = Make(args);
        EXPECT_EQ(Str(other->ServerFileEdit->text()), serverPath);
        EXPECT_EQ(Str(other->ServerAliasEdit->text()), "");
    }
}

// ---- finish checks ----

TEST_F(DatabaseWizardTest, FinishChecksFillTheResultsAndTheFinishText) {
    const fs::path existing = scratch.Path() / "local.fdb";
    std::ofstream(existing) << "x";
    // Each row has the input, the complete text of the finish page and the result fields expected.
    // An empty fill or results function means there is nothing to enter or to compare. Deleting a
    // backup puts its file into ResultName, unlike the other tasks with a single file, which use a
    // path field.
    const struct {
        int task;
        std::function<void(TDB_Wizard&)> fill;
        std::string prompt;
        std::function<void(const TDB_Wizard&)> results;
    } table[] = {
        {dtCreate, [](TDB_Wizard& w) { w.CreateDatabaseEdit->setText("/db/new.fdb"); },
         "A new patient database will be created in /db/new.fdb\n\nSelect Finish to continue.",
         [](const TDB_Wizard& w) { EXPECT_EQ(w.ResultNewPath, "/db/new.fdb"); }},
        {dtConvert,
         [](TDB_Wizard& w) {
             w.OldDBPathEdit->setText("/old/PATIENTS.DB");
             w.NewDBPathEdit->setText("/db/n.fdb");
         },
         "The old format patient database in /old/PATIENTS.DB will be converted to a new format "
         "patient database in /db/n.fdb\nNote: this will not remove or change the old database "
         "files.\n\nSelect Finish to continue.",
         [](const TDB_Wizard& w) {
             EXPECT_EQ(w.ResultPath, "/old/PATIENTS.DB");
             EXPECT_EQ(w.ResultNewPath, "/db/n.fdb");
         }},
        {dtConnectLocal,
         [](TDB_Wizard& w) {
             w.LocalDBNameEdit->setText("Clinic");
             w.LocalDBPathEdit->setText("/data/c.fdb");
         },
         "Select Finish to connect to the patient database /data/c.fdb",
         [](const TDB_Wizard& w) {
             EXPECT_EQ(w.ResultName, "Clinic");
             EXPECT_EQ(w.ResultPath, "/data/c.fdb");
         }},
        {dtConnectNetwork,
         [](TDB_Wizard& w) {
             // The server text may carry a port after a slash. It is kept whole in ResultServer
             // and shown unchanged in the finish text.
             w.ServerNameEdit->setText("srv/3051");
             w.ServerAliasEdit->setText("");
             w.ServerFileEdit->setText("/srv/c.fdb");
         },
         "Select Finish to connect to the patient database /srv/c.fdb on srv/3051",
         [](const TDB_Wizard& w) {
             EXPECT_EQ(w.ResultServer, "srv/3051");
             EXPECT_EQ(w.ResultPath, "/srv/c.fdb");
         }},
        {dtRepair, {}, "Select Finish to repair the patient database.", {}},
        {dtBackup, [](TDB_Wizard& w) { w.BackupEdit->setText("/b/x.FBK"); },
         "The patient database will be backed up to the file /b/x.FBK\n\nSelect Finish to "
         "continue.",
         [](const TDB_Wizard& w) { EXPECT_EQ(w.ResultPath, "/b/x.FBK"); }},
        {dtRestore, [](TDB_Wizard& w) { w.RestoreEdit->setText("/b/x.FBK"); },
         "The current patient database will be restored from the file /b/x.FBK\n\nWARNING: The "
         "current database will be overwritten!\n\nSelect Finish to continue.",
         [](const TDB_Wizard& w) { EXPECT_EQ(w.ResultPath, "/b/x.FBK"); }},
        {dtDeleteDatabase,
         [](TDB_Wizard& w) {
             // No database is registered in this test, so the grid gets a row by hand and the
             // selection that a click would leave behind is written into the fields directly.
             w.DeleteGrid->setRowCount(1);
             w.SelectedName = "Old";
             w.SelectedPath = "/data/old.fdb";
         },
         "The patient database /data/old.fdb will be deleted.\n\nWARNING: All data in this "
         "database will be lost!\n\nSelect Finish to continue.",
         [](const TDB_Wizard& w) {
             EXPECT_EQ(w.ResultName, "Old");
             EXPECT_EQ(w.ResultPath, "/data/old.fdb");
         }},
        {dtDeleteBackup, [](TDB_Wizard& w) { w.SelectedBackup = "/b/x.FBK"; },
         "The database backup file /b/x.FBK will be deleted.\n\nSelect Finish to continue.",
         [](const TDB_Wizard& w) { EXPECT_EQ(w.ResultName, "/b/x.FBK"); }},
        {dtImport, [](TDB_Wizard& w) { w.ImportPath->setText("/i/o.fdb"); },
         "Patient data from /i/o.fdb will be added to the current database.\n\nSelect Finish to "
         "continue.",
         [](const TDB_Wizard& w) { EXPECT_EQ(w.ResultPath, "/i/o.fdb"); }},
        {dtAliases, {}, "Select Finish to update the database aliases.", {}},
        {dtLocalCopy, [](TDB_Wizard& w) { w.LocalCopyEdit->setText("/db/none.fdb"); },
         "A local copy of the server database will be created in /db/none.fdb\n\nSelect Finish "
         "to continue.",
         [](const TDB_Wizard& w) { EXPECT_EQ(w.ResultNewPath, "/db/none.fdb"); }},
        {dtLocalCopy,
         [&](TDB_Wizard& w) {
             // The file exists, which turns the text from creating a copy into updating one. The
             // row above uses a path without a file to get the other wording.
             w.LocalCopyEdit->setText(QString::fromStdString(existing.string()));
         },
         "The existing local database " + existing.string() +
             " will be updated with new information from the server database.\n\nSelect Finish "
             "to continue.",
         {}},
        {dtBackupService, {}, "Select Finish to configure the backup service.", {}},
        {dtLocation, [](TDB_Wizard& w) { w.LocationEdit->setText("/new/place"); },
         "Select Finish to set the default database location to /new/place",
         [](const TDB_Wizard& w) { EXPECT_EQ(w.ResultLocation, "/new/place"); }},
        {dtPassword,
         [](TDB_Wizard& w) {
             w.DBUsernameEdit->setText("ANNA");
             w.DBPasswordEdit->setText("pw");
         },
         "Select Finish to store the user information.",
         [](const TDB_Wizard& w) {
             EXPECT_EQ(w.NewUserName, "ANNA");
             EXPECT_EQ(w.NewPassword, "pw");
         }},
    };
    for (const auto& row : table) {
        const auto wizard = Make();
        wizard->Task = row.task;
        // Rows written with {} hold an empty std::function, which is false here; calling it would
        // throw.
        if (row.fill) {
            row.fill(*wizard);
        }
        ASSERT_TRUE(wizard->FinishCheck()) << row.task;
        EXPECT_EQ(Str(wizard->FinishPrompt->text()), row.prompt) << row.task;
        if (row.results) {
            row.results(*wizard);
        }
    }
}

// Each row makes one input missing or contradictory and names the control that must then have the
// focus. The values from the constructor do part of the work: the server name and the alias are
// already filled, so adding a server file is enough to have both alias and path.
TEST_F(DatabaseWizardTest, FailedFinishChecksFocusTheMissingInput) {
    const struct {
        const char* what;
        int task;
        std::function<void(TDB_Wizard&)> fill;
        std::function<QWidget*(TDB_Wizard&)> focus; // null: no focus change
    } table[] = {
        {"create empty", dtCreate, [](TDB_Wizard& w) { w.CreateDatabaseEdit->clear(); },
         [](TDB_Wizard& w) -> QWidget* { return w.CreateDatabaseEdit; }},
        {"old empty", dtConvert, [](TDB_Wizard& w) { w.OldDBPathEdit->clear(); },
         [](TDB_Wizard& w) -> QWidget* { return w.OldDBPathEdit; }},
        {"new empty", dtConvert, [](TDB_Wizard& w) { w.NewDBPathEdit->clear(); },
         [](TDB_Wizard& w) -> QWidget* { return w.NewDBPathEdit; }},
        {"local name empty", dtConnectLocal,
         [](TDB_Wizard& w) { w.LocalDBPathEdit->setText("/x.fdb"); },
         [](TDB_Wizard& w) -> QWidget* { return w.LocalDBNameEdit; }},
        {"local path empty", dtConnectLocal, [](TDB_Wizard& w) { w.LocalDBNameEdit->setText("n"); },
         [](TDB_Wizard& w) -> QWidget* { return w.LocalDBPathEdit; }},
        {"server empty", dtConnectNetwork, [](TDB_Wizard& w) { w.ServerNameEdit->clear(); },
         [](TDB_Wizard& w) -> QWidget* { return w.ServerNameEdit; }},
        {"alias and path", dtConnectNetwork,
         [](TDB_Wizard& w) { w.ServerFileEdit->setText("/srv/c.fdb"); },
         [](TDB_Wizard& w) -> QWidget* { return w.ServerAliasEdit; }},
        {"neither alias nor path", dtConnectNetwork,
         [](TDB_Wizard& w) { w.ServerAliasEdit->clear(); },
         [](TDB_Wizard& w) -> QWidget* { return w.ServerAliasEdit; }},
        {"backup empty", dtBackup, [](TDB_Wizard& w) { w.BackupEdit->clear(); },
         [](TDB_Wizard& w) -> QWidget* { return w.BackupEdit; }},
        {"restore empty", dtRestore, {}, [](TDB_Wizard& w) -> QWidget* { return w.RestoreGrid; }},
        {"delete nothing chosen", dtDeleteDatabase,
         [](TDB_Wizard& w) { w.DeleteGrid->setRowCount(1); },
         [](TDB_Wizard& w) -> QWidget* { return w.DeleteGrid; }},
        {"delete without rows", dtDeleteDatabase,
         [](TDB_Wizard& w) { w.DeleteGrid->setRowCount(0); }, nullptr},
        {"delete backup nothing chosen",
         dtDeleteBackup,
         {},
         [](TDB_Wizard& w) -> QWidget* { return w.DeleteBackupGrid; }},
        {"import empty", dtImport, [](TDB_Wizard& w) { w.ImportPath->clear(); },
         [](TDB_Wizard& w) -> QWidget* { return w.ImportPath; }},
        {"local copy empty", dtLocalCopy, [](TDB_Wizard& w) { w.LocalCopyEdit->clear(); },
         [](TDB_Wizard& w) -> QWidget* { return w.LocalCopyEdit; }},
    };
    for (const auto& row : table) {
        const auto wizard = Make();
        wizard->Task = row.task;
        if (row.fill) {
            row.fill(*wizard);
        }
        // A marker text. A failed check must return before it writes the finish text, so the
        // marker has to survive.
        wizard->FinishPrompt->setText("unchanged");
        wizard->GetDialog()->setFocus();
        // Remembered for the row without an expected control: with no rows in the delete grid the
        // focus must stay where it was.
        QWidget* before = Focused(*wizard);
        EXPECT_FALSE(wizard->FinishCheck()) << row.what;
        EXPECT_EQ(Str(wizard->FinishPrompt->text()), "unchanged") << row.what;
        EXPECT_EQ(Focused(*wizard), row.focus ? row.focus(*wizard) : before) << row.what;
    }
}

// Walks to the network page and enters a server file beside the alias the constructor supplied.
// Next runs the finish check there, stays on the page at step 2 and explains why. Once the alias
// is cleared, the same click succeeds and the prompt is emptied again.
TEST_F(DatabaseWizardTest, BothAliasAndPathAreRefusedInRedUntilCorrected) {
    WizardArgs args;
    args.type = 1;
    const auto wizard = Make(args);
    Start(*wizard, 2);
    wizard->ConnectGroup->SetItemIndex(1);
    wizard->NextButton->click();
    ASSERT_EQ(wizard->ActivePage(), wizard->ConnectNetworkPage);
    wizard->ServerFileEdit->setText("/srv/c.fdb");
    wizard->NextButton->click();
    EXPECT_EQ(wizard->ActivePage(), wizard->ConnectNetworkPage);
    EXPECT_EQ(wizard->Step, 2);
    EXPECT_EQ(Str(wizard->ConnectNetworkPrompt->text()), "Don't specify both an alias and a path");
    // FinishCheck alone leaves the focus on the alias box, as the test above shows. Going through
    // Next, the rule for entering the task's page has the last word and puts it on the server
    // name.
    EXPECT_EQ(Focused(*wizard), wizard->ServerNameEdit) << "the task's focus rule applies";
    wizard->ServerAliasEdit->clear();
    wizard->NextButton->click();
    EXPECT_EQ(wizard->ActivePage(), wizard->FinishPage);
    EXPECT_EQ(Str(wizard->ConnectNetworkPrompt->text()), "");
    EXPECT_EQ(wizard->ResultPath, "/srv/c.fdb");
}

TEST_F(DatabaseWizardTest, ReportFinishReadsTheOptions) {
    const auto wizard = Make();
    Start(*wizard, 5);
    // The index is set from code and the handler is then called explicitly, so the kind list and
    // the enabled controls match the format before the options are filled in.
    wizard->ReportFormatGroup->SetItemIndex(1);
    wizard->ReportFormatGroupClick();
    // Typed as key events, so that the box treats the text as user input and turns "ab12" into
    // "AB12".
    QTest::keyClicks(wizard->ReportPatID, "ab12");
    EXPECT_EQ(Str(wizard->ReportPatID->text()), "AB12");
    // Ticking the filter enables the kind list and makes the finish check take its choice. The
    // list's index counts from zero and the result from one: index 3 gives 4, which leaves 0 free
    // for no filter.
    wizard->ReportFilterType->click();
    wizard->TraceTypeList->setCurrentIndex(3);
    wizard->ReportDateCheckbox->click();
    wizard->ReportDate1->setDate(QDate(2011, 3, 5));
    wizard->ReportDate2->setDate(QDate(2011, 4, 1));
    wizard->NextButton->click();
    ASSERT_EQ(wizard->ActivePage(), wizard->FinishPage);
    EXPECT_EQ(wizard->ReportFormat, 1);
    EXPECT_EQ(wizard->ReportPatientId, "AB12");
    EXPECT_EQ(wizard->ReportTraceType, 4) << "XY, the fourth summary kind";
    EXPECT_TRUE(wizard->ReportByDate);
    // The dates are handed on as Windows date structures, whose months count from one like those
    // of QDate, so March stays 3.
    EXPECT_EQ(wizard->ReportStart.wYear, 2011);
    EXPECT_EQ(wizard->ReportStart.wMonth, 3);
    EXPECT_EQ(wizard->ReportStart.wDay, 5);
    EXPECT_EQ(wizard->ReportEnd.wMonth, 4);

    // Returning and clearing both options must reset the results of the first visit. The list and
    // the date boxes may still hold their choices, so the check has to go by the check boxes.
    wizard->BackButton->click();
    wizard->ReportFilterType->click();
    wizard->ReportDateCheckbox->click();
    wizard->NextButton->click();
    EXPECT_EQ(wizard->ReportTraceType, 0);
    EXPECT_FALSE(wizard->ReportByDate);
}

// ---- report options ----

TEST_F(DatabaseWizardTest, ReportOptionsEnableTheirControls) {
    const auto wizard = Make();
    // Without a tick in the check boxes the controls that depend on them start out disabled.
    EXPECT_FALSE(wizard->TraceTypeList->isEnabled());
    EXPECT_FALSE(wizard->ReportDateGroupbox->isEnabled());
    EXPECT_FALSE(wizard->ReportDate1->isEnabled());

    wizard->ReportDateCheckbox->click();
    // The group box and the dates inside it are checked separately, since a control in Qt counts
    // as enabled only if its parents are enabled too.
    EXPECT_TRUE(wizard->ReportDateGroupbox->isEnabled());
    EXPECT_TRUE(wizard->ReportDate1->isEnabled());
    EXPECT_TRUE(wizard->ReportDate2->isEnabled());
    wizard->ReportDateCheckbox->click();
    EXPECT_FALSE(wizard->ReportDate2->isEnabled());

    wizard->ReportFilterType->click();
    EXPECT_TRUE(wizard->TraceTypeList->isEnabled());
    wizard->ReportFilterType->click();
    EXPECT_FALSE(wizard->TraceTypeList->isEnabled());

    // The totals format takes no options, so the patient, the kind filter and the dates are all
    // switched off, the check boxes included.
    wizard->ReportFormatGroup->SetItemIndex(2);
    wizard->ReportFormatGroupClick();
    for (QWidget* control :
         {static_cast<QWidget*>(wizard->ReportPatID),
          static_cast<QWidget*>(wizard->ReportFilterType),
          static_cast<QWidget*>(wizard->TraceTypeList),
          static_cast<QWidget*>(wizard->ReportDateCheckbox),
          static_cast<QWidget*>(wizard->ReportDateGroupbox),
          static_cast<QWidget*>(wizard->ReportDate1), static_cast<QWidget*>(wizard->ReportDate2)}) {
        EXPECT_FALSE(control->isEnabled());
    }
    // Totals, then summaries: everything is enabled, check boxes or not,
    // and the kind list offers the summary kinds with none chosen.
    wizard->ReportFormatGroup->SetItemIndex(1);
    wizard->ReportFormatGroupClick();
    EXPECT_TRUE(wizard->ReportDate1->isEnabled());
    EXPECT_TRUE(wizard->TraceTypeList->isEnabled());
    EXPECT_FALSE(wizard->ReportFilterType->isChecked());
    // The items are collected first, so one comparison covers their number, their texts and their
    // order; the order matters because the result is derived from the index.
    std::vector<std::string> kinds;
    for (int i = 0; i < wizard->TraceTypeList->count(); ++i) {
        kinds.push_back(Str(wizard->TraceTypeList->itemText(i)));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"JVA", "EMG", "EGN", "XY", "Mastication"}));
    EXPECT_EQ(wizard->TraceTypeList->currentIndex(), -1);

    // The first format offers a sixth kind, "MatScan", that the summaries lack. The list is
    // refilled on a change of format, so an index has a meaning only together with the format it
    // was chosen under.
    wizard->ReportFormatGroup->SetItemIndex(0);
    wizard->ReportFormatGroupClick();
    EXPECT_EQ(wizard->TraceTypeList->count(), 6);
    EXPECT_EQ(Str(wizard->TraceTypeList->itemText(5)), "MatScan");
}

// ---- the default user ----

TEST_F(DatabaseWizardTest, DefaultFillsTheDefaultUserAndNoPassword) {
    const auto wizard = Make();
    Start(*wizard, 6);
    // Other values are entered first, so that the button has something to replace.
    wizard->DBUsernameEdit->setText("ANNA");
    wizard->DBPasswordEdit->setText("practice-secret");
    wizard->DefaultPasswordButton->click();
    EXPECT_EQ(Str(wizard->DBUsernameEdit->text()), "SYSDBA");
    EXPECT_EQ(Str(wizard->DBPasswordEdit->text()), "");
    EXPECT_EQ(wizard->NewUserName, "") << "nothing is taken before Finish";
    // Moving on to the finish page runs the finish check, and it is there that the two boxes are
    // copied into NewUserName and NewPassword.
    wizard->NextButton->click();
    EXPECT_EQ(wizard->NewUserName, "SYSDBA");
    EXPECT_EQ(wizard->NewPassword, "");
}

// ---- grids ----

TEST_F(DatabaseWizardTest, GridsListTheKnownDatabasesAndBackups) {
    // Of the three entries the one without a name is left out, so the grids have two rows and the
    // third entry stands in the second of them.
    AddListEntry(HKEY_CURRENT_USER, LocalDatabaseListKey, "DB1", "Clinic", "/data/clinic.fdb");
    AddListEntry(HKEY_CURRENT_USER, LocalDatabaseListKey, "DB2", "", "/data/nameless.fdb");
    AddListEntry(HKEY_CURRENT_USER, LocalDatabaseListKey, "DB3", "Old", "/data/old.fdb");
    // Automatic backups are listed under the machine's root and not the user's. This entry stays
    // in place for the second wizard below, which must ignore it because of its type.
    AddListEntry(HKEY_LOCAL_MACHINE, AutoBackupKey, "DB1", "/auto/a.fbk", "/data/clinic.fdb");
    WizardArgs args;
    args.type = 0;
    const auto wizard = Make(args);

    for (QTableWidget* grid : {wizard->LocalDBGrid, wizard->DeleteGrid}) {
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(CellText(grid, 0, 0), "Clinic");
        EXPECT_EQ(CellText(grid, 1, 1), "/data/old.fdb");
        EXPECT_EQ(Str(grid->horizontalHeaderItem(0)->text()), "Name");
        EXPECT_EQ(Str(grid->horizontalHeaderItem(1)->text()), "Path");
    }
    // The user made no backups: the automatic ones come below one empty row.
    for (QTableWidget* grid : {wizard->RestoreGrid, wizard->DeleteBackupGrid}) {
        // Two rows for a single backup: the user's own list is empty and still takes up a blank
        // row, and the automatic backup follows in row 1.
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(CellText(grid, 0, 0), "");
        EXPECT_EQ(CellText(grid, 1, 0), "/auto/a.fbk");
        EXPECT_EQ(Str(grid->horizontalHeaderItem(0)->text()), "Backup File Name");
        EXPECT_EQ(Str(grid->horizontalHeaderItem(1)->text()), "Original Database Location");
    }
    EXPECT_EQ(wizard->LocalDBGrid->columnWidth(0), 167);
    EXPECT_EQ(wizard->LocalDBGrid->columnWidth(1), 578);
    EXPECT_EQ(wizard->DeleteBackupGrid->columnWidth(1), 530);

    // A local-file installation does not list the automatic backups.
    WizardArgs local;
    const auto other = Make(local);
    // A grid with nothing to list keeps one blank row. Code that wants to know whether there are
    // entries must look at the cell and not at the row count.
    EXPECT_EQ(other->RestoreGrid->rowCount(), 1);
    EXPECT_EQ(CellText(other->RestoreGrid, 0, 0), "");
}

// The click handlers take no row as an argument; they read the grid's current cell. That is why
// each step sets the cell first and then calls the handler.
TEST_F(DatabaseWizardTest, GridClicksTakeTheCurrentRow) {
    AddListEntry(HKEY_CURRENT_USER, LocalDatabaseListKey, "DB1", "Clinic", "/data/clinic.fdb");
    AddListEntry(HKEY_CURRENT_USER, LocalDatabaseListKey, "DB2", "Old", "/data/old.fdb");
    AddListEntry(HKEY_CURRENT_USER, BackupListKey, "DB1", "/b/one.fbk", "/data/clinic.fdb");
    AddListEntry(HKEY_CURRENT_USER, BackupListKey, "DB2", "/b/two.fbk", "/data/old.fdb");
    const auto wizard = Make();
    EXPECT_EQ(Str(wizard->LocalDBNameEdit->text()), "") << "filling the grid chose nothing";

    wizard->LocalDBGrid->setCurrentCell(1, 0);
    wizard->LocalDBGridClick();
    EXPECT_EQ(Str(wizard->LocalDBNameEdit->text()), "Old");
    EXPECT_EQ(Str(wizard->LocalDBPathEdit->text()), "/data/old.fdb");

    wizard->RestoreGrid->setCurrentCell(1, 0);
    wizard->RestoreGridClick();
    EXPECT_EQ(Str(wizard->RestoreEdit->text()), "/b/two.fbk");

    wizard->DeleteBackupGrid->setCurrentCell(1, 0);
    // Entering the grid takes over the current row just as a click does, so a user working with
    // the keyboard also gets a selection.
    wizard->DeleteBackupGridEnter();
    EXPECT_EQ(wizard->SelectedBackup, "/b/two.fbk");

    // Delete hides a previous connection for this run only.
    wizard->LocalDBGrid->setCurrentCell(0, 0);
    wizard->LocalDBGridKeyDown(Qt::Key_Delete);
    ASSERT_EQ(wizard->LocalDBGrid->rowCount(), 1);
    EXPECT_EQ(CellText(wizard->LocalDBGrid, 0, 0), "Old");
    // Deleting the last entry empties the row instead of removing it, because the grid is expected
    // to keep one row at all times.
    wizard->LocalDBGridKeyDown(Qt::Key_Delete);
    EXPECT_EQ(wizard->LocalDBGrid->rowCount(), 1) << "the grid keeps one row";
    EXPECT_EQ(CellText(wizard->LocalDBGrid, 0, 0), "");
    // The entry is still in the registry after both deletions; the key affects the grid alone. A
    // new wizard, as built below, therefore lists the two databases again.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1", "Name"),
              "Clinic");
    EXPECT_EQ(Make()->LocalDBGrid->rowCount(), 2);
}

// Arriving on the page focuses the grid and takes over its current row, so Next works at once
// without a click. The finish check relies on the fields filled here and not on the look of the
// grid.
TEST_F(DatabaseWizardTest, ArrivingOnTheDeletePageSelectsTheFirstDatabase) {
    AddListEntry(HKEY_CURRENT_USER, LocalDatabaseListKey, "DB1", "Clinic", "/data/clinic.fdb");
    const auto wizard = Make();
    Start(*wizard, 4);
    wizard->MaintenanceGroup->SetItemIndex(4);
    wizard->NextButton->click();
    ASSERT_EQ(wizard->ActivePage(), wizard->DeletePage);
    EXPECT_EQ(Focused(*wizard), wizard->DeleteGrid);
    EXPECT_EQ(wizard->SelectedName, "Clinic");
    EXPECT_EQ(wizard->SelectedPath, "/data/clinic.fdb");
    wizard->NextButton->click();
    EXPECT_EQ(wizard->ActivePage(), wizard->FinishPage);
}

// With no database registered the grid still shows its blank row. Arriving on the page selects
// nothing from it, and Next must refuse to go on, so the wizard stays at step 2.
TEST_F(DatabaseWizardTest, WithoutDatabasesThereIsNothingToDelete) {
    const auto none = Make();
    Start(*none, 4);
    none->MaintenanceGroup->SetItemIndex(4);
    none->NextButton->click();
    ASSERT_EQ(none->DeleteGrid->rowCount(), 1);
    EXPECT_EQ(none->SelectedName, "");
    none->NextButton->click();
    EXPECT_EQ(none->ActivePage(), none->DeletePage);
    EXPECT_EQ(none->Step, 2);
}

// ---- alias editor ----

TEST_F(DatabaseWizardTest, AliasEditorAddsRemovesAndKeepsNamesUnique) {
    std::vector<std::string> names{"CALYRA", "TEST"};
    std::vector<std::string> paths{"/data/calyra.fdb", "/data/test.fdb"};
    WizardArgs args;
    args.type = 0;
    args.aliasNames = &names;
    args.aliasPaths = &paths;
    const auto wizard = Make(args);
    // Alias rows count from one in the wizard's own methods and in AliasRow, while the table
    // widget counts from zero. AliasName(2) and the widget's item(1, 0) are the same cell, and
    // most of this test moves between the two.
    ASSERT_EQ(wizard->AliasRowCount(), 2);
    EXPECT_EQ(wizard->AliasName(2), "TEST");
    EXPECT_EQ(wizard->AliasPath(1), "/data/calyra.fdb");
    EXPECT_EQ(Str(wizard->AliasListEditor->horizontalHeaderItem(1)->text()), "Database Path");

    // A name typed a second time is refused, whatever its case.
    EXPECT_FALSE(wizard->SetAliasName(2, "calyra"));
    EXPECT_EQ(wizard->AliasName(2), "TEST");
    // Goes past SetAliasName and changes the cell itself, as typing does. The refusal must
    // therefore also work from the table's change signal, which restores the former name.
    wizard->AliasListEditor->item(1, 0)->setText("Calyra");
    EXPECT_EQ(wizard->AliasName(2), "TEST") << "typed into the cell";
    EXPECT_TRUE(wizard->SetAliasName(2, "TRIAL"));

    // Add appends a row while the selected row has an alias.
    wizard->AliasListEditor->setCurrentCell(1, 0);
    // Selecting the widget's row 1 moves AliasRow to 2, so the wizard follows the table's current
    // cell without a click handler being called.
    EXPECT_EQ(wizard->AliasRow, 2);
    wizard->AddAliasButtonClick();
    ASSERT_EQ(wizard->AliasRowCount(), 3);
    EXPECT_EQ(wizard->AliasRow, 3);
    // Add checks that the selected row has an alias. The row just added has none, so a second
    // press must not pile up blank rows.
    wizard->AddAliasButtonClick();
    EXPECT_EQ(wizard->AliasRowCount(), 3) << "the new row has no alias yet";

    // A row with an alias but no path fails the page check.
    EXPECT_TRUE(wizard->ValidateAliases()) << "an empty row passes";
    // Gives the new row a name but no path, which makes it half filled. Fully empty rows pass, so
    // a half filled one is the case the check has to catch.
    wizard->SetAliasName(3, "NEW");
    wizard->GetDialog()->setFocus();
    EXPECT_FALSE(wizard->ValidateAliases());
    EXPECT_EQ(Focused(*wizard), wizard->AliasListEditor);
    wizard->SetAliasPath(3, "/data/new.fdb");
    EXPECT_TRUE(wizard->ValidateAliases());
    wizard->SetAliasName(3, "");
    EXPECT_FALSE(wizard->ValidateAliases()) << "a path without an alias";
    // Rows the alias file could not hold as typed are refused, so that the
    // edit is not lost when the file is written.
    for (const char* name : {"A=B", "#NEW", "NEW ", " NEW"}) {
        // The name is also set when it could not be stored; the page check is what refuses it. An
        // equals sign would end the name early, a leading "#" would make the line a comment, and
        // blanks at the ends would not survive reading.
        wizard->SetAliasName(3, name);
        EXPECT_FALSE(wizard->ValidateAliases()) << name;
    }
    wizard->SetAliasName(3, "NEW");
    // Written out as it stands, this path would end its line and start a second one that defines
    // an alias named X.
    wizard->SetAliasPath(3, "/data/new.fdb\nX = /y");
    EXPECT_FALSE(wizard->ValidateAliases()) << "a line break in the path";
    wizard->SetAliasPath(3, "/data/new.fdb");
    EXPECT_TRUE(wizard->ValidateAliases());

    // Remove deletes the selected row.
    wizard->AliasListEditor->setCurrentCell(0, 0);
    // Takes away the first row, so the rows below move up: TRIAL, formerly row 2, becomes row 1.
    wizard->RemoveAliasButtonClick();
    ASSERT_EQ(wizard->AliasRowCount(), 2);
    EXPECT_EQ(wizard->AliasName(1), "TRIAL");
    EXPECT_EQ(names.size(), 2u) << "the caller's lists change only at Finish";

    // The task is set by hand because no walk was made. Finish uses it to decide that the alias
    // rows are to be written back.
    wizard->Task = dtAliases;
    wizard->FinishButtonClick();
    EXPECT_TRUE(wizard->AliasesChanged);
    // Both lists are replaced as a whole and stay parallel. The result holds the removed first row
    // no longer, the renamed second and the added third.
    EXPECT_EQ(names, (std::vector<std::string>{"TRIAL", "NEW"}));
    EXPECT_EQ(paths, (std::vector<std::string>{"/data/test.fdb", "/data/new.fdb"}));
}

// Empty lists give one blank row to type into. Add does nothing while that row has no alias, and
// Remove clears it rather than leaving a table without rows.
TEST_F(DatabaseWizardTest, AliasEditorStartsWithOneRowAndKeepsOne) {
    std::vector<std::string> names, paths;
    WizardArgs args;
    args.type = 0;
    args.aliasNames = &names;
    args.aliasPaths = &paths;
    const auto wizard = Make(args);
    ASSERT_EQ(wizard->AliasRowCount(), 1);
    EXPECT_EQ(wizard->AliasRow, 1);
    wizard->AddAliasButtonClick();
    EXPECT_EQ(wizard->AliasRowCount(), 1);
    wizard->RemoveAliasButtonClick();
    EXPECT_EQ(wizard->AliasRowCount(), 1);

    // The alias task walked through: Finish replaces the lists.
    Start(*wizard, 4);
    // Item 5 is the alias editor, which is refused unless the installation is of type 0; hence the
    // type set above.
    wizard->MaintenanceGroup->SetItemIndex(5);
    wizard->NextButton->click();
    ASSERT_EQ(wizard->ActivePage(), wizard->AliasPage);
    wizard->SetAliasName(1, "CALYRA");
    wizard->NextButton->click();
    EXPECT_EQ(wizard->ActivePage(), wizard->AliasPage) << "alias without a path";
    wizard->SetAliasPath(1, "/data/c.fdb");
    wizard->NextButton->click();
    ASSERT_EQ(wizard->ActivePage(), wizard->FinishPage);
    // Reaching the finish page changes nothing yet, so a user who cancels here leaves the caller's
    // lists as they were. The flag tells the caller whether they were rewritten.
    EXPECT_FALSE(wizard->AliasesChanged);
    wizard->FinishButton->click();
    EXPECT_TRUE(wizard->AliasesChanged);
    EXPECT_EQ(names, std::vector<std::string>{"CALYRA"});
    EXPECT_EQ(paths, std::vector<std::string>{"/data/c.fdb"});
    // Finish also closes the dialog with mrOk, the value by which a caller tells it from a
    // cancelled wizard.
    EXPECT_EQ(wizard->GetModalResult(), mrOk);
}

// Covers the two ways to browse for an alias path: the handler called for the row in AliasRow, and
// the "..." button inside the cell's editor. The second alias is empty to show that such a row
// opens no dialog.
TEST_F(DatabaseWizardTest, AliasPathEllipsisBrowsesForTheRowsDatabase) {
    std::vector<std::string> names{"CALYRA", ""};
    std::vector<std::string> paths{"/data/calyra.fdb", ""};
    WizardArgs args;
    args.type = 0;
    args.aliasNames = &names;
    args.aliasPaths = &paths;
    const auto wizard = Make(args);
    FileDialogs dialogs("/data/chosen.fdb");
    // Zero means that no row is chosen, since rows count from one. The handler then falls back to
    // the first row, whose path is proposed and replaced below.
    wizard->AliasRow = 0;
    wizard->AliasListEditorEditButtonClick();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "Select Database File");
    EXPECT_EQ(dialogs.asked[0].filter, "Calyra database files (*.FDB)|*.FDB");
    EXPECT_EQ(dialogs.asked[0].initialDir, "/db/");
    EXPECT_EQ(dialogs.asked[0].fileName, "/data/calyra.fdb");
    EXPECT_EQ(wizard->AliasPath(1), "/data/chosen.fdb");
    wizard->AliasRow = 2;
    wizard->AliasListEditorEditButtonClick();
    EXPECT_EQ(dialogs.asked.size(), 1u) << "a row without an alias browses for nothing";

    // The ellipsis of a path cell's editor: the typed path is the proposal,
    // and the choice replaces it.
    wizard->SetAliasPath(1, "/data/calyra.fdb");
    // Column 1 holds the path. The cell is made current before it is edited, so AliasRow points to
    // the same row when the button is pressed.
    wizard->AliasListEditor->setCurrentCell(0, 1);
    wizard->AliasListEditor->editItem(wizard->AliasListEditor->item(0, 1));
    // The editor widget exists only while the cell is being edited, so its button cannot be a
    // member of the wizard and is found by its text.
    QToolButton* ellipsis = nullptr;
    for (QToolButton* button : wizard->AliasListEditor->findChildren<QToolButton*>()) {
        ellipsis = button->text() == "..." ? button : ellipsis;
    }
    ASSERT_NE(ellipsis, nullptr);
    // The line edit shares a parent with the button, which finds the one belonging to this cell
    // rather than another in the table.
    auto* typed = ellipsis->parentWidget()->findChild<QLineEdit*>();
    ASSERT_NE(typed, nullptr);
    // The text is typed but not yet committed to the cell, whose stored path is still
    // /data/calyra.fdb. The dialog must propose the typed one.
    typed->setText("/data/typed.fdb");
    ellipsis->click();
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[1].fileName, "/data/typed.fdb");
    // The choice has to reach the row itself and not only the open editor; otherwise it would be
    // lost when the editor closes.
    EXPECT_EQ(wizard->AliasPath(1), "/data/chosen.fdb");
}

// ---- browse dialogs ----

TEST_F(DatabaseWizardTest, BrowseButtonsAskTheirDialogAndTakeTheChoice) {
    // Each row gives the text before, the file chosen, the dialog expected and the text after. A
    // box with a path supplies the start folder, "/db" for "/db/x.fdb"; an empty one falls back to
    // the default folder, except for the import. Save dialogs complete a missing extension, so
    // "/d/clinic" becomes "/d/clinic.FDB", but leave an existing ".fdb" as typed.
    const struct {
        const char* what;
        void (TDB_Wizard::*click)();
        QLineEdit* TDB_Wizard::*edit;
        const char* before;
        const char* answer;
        std::string title, filter, initialDir, fileName;
        bool save;
        const char* after;
    } table[] = {
        {"create", &TDB_Wizard::CreateBrowseButtonClick, &TDB_Wizard::CreateDatabaseEdit, "",
         "/d/clinic", "Choose a Folder and Database File Name",
         "Calyra database files (*.FDB)|*.FDB", "/db/", "CALYRA.FDB", true, "/d/clinic.FDB"},
        {"create keeps .fdb", &TDB_Wizard::CreateBrowseButtonClick, &TDB_Wizard::CreateDatabaseEdit,
         "/db/x.fdb", "/d/clinic.fdb", "Choose a Folder and Database File Name",
         "Calyra database files (*.FDB)|*.FDB", "/db", "CALYRA.FDB", true, "/d/clinic.fdb"},
        {"new", &TDB_Wizard::BrowseNewButtonClick, &TDB_Wizard::NewDBPathEdit, "", "/d/n",
         "Choose a Folder and Database File Name", "Calyra database files (*.FDB)|*.FDB", "/db/",
         "CALYRA.FDB", true, "/d/n.FDB"},
        {"local copy", &TDB_Wizard::LocalCopyBrowseButtonClick, &TDB_Wizard::LocalCopyEdit, "",
         "/d/l.FDB", "Choose a Folder and Database File Name",
         "Calyra database files (*.FDB)|*.FDB", "/db/", "LOCAL.FDB", true, "/d/l.FDB"},
        {"old", &TDB_Wizard::BrowseOldButtonClick, &TDB_Wizard::OldDBPathEdit, "",
         "/old/PATIENTS.DB", "Select Database File",
         "old Calyra database files (PATIENTS.DB)|PATIENTS.DB", "/old/data/", "PATIENTS.DB", false,
         "/old/PATIENTS.DB"},
        {"backup", &TDB_Wizard::BackupBrowseButtonClick, &TDB_Wizard::BackupEdit, "/b/2011x.FBK",
         "/b/mine.fbk", "Enter a Backup File Name", "Calyra database backup files (*.FBK)|*.FBK",
         "/b", "2011x.FBK", true, "/b/mine.fbk"},
        {"backup without extension", &TDB_Wizard::BackupBrowseButtonClick, &TDB_Wizard::BackupEdit,
         "", "/b/mine", "Enter a Backup File Name", "Calyra database backup files (*.FBK)|*.FBK",
         "/db/Backup", "", true, "/b/mine.FBK"},
        {"restore", &TDB_Wizard::RestoreBrowseButtonClick, &TDB_Wizard::RestoreEdit, "", "/b/r.fbk",
         "Select a Backup File", "Calyra database backup files (*.FBK)|*.FBK", "/db/Backup", "",
         false, "/b/r.fbk"},
        {"local", &TDB_Wizard::LocalBrowseButtonClick, &TDB_Wizard::LocalDBPathEdit, "/data/a.fdb",
         "/data/b.fdb", "Select a Patient Database File", "Calyra database files (*.FDB)|*.FDB",
         "/data", "a.fdb", false, "/data/b.fdb"},
        {"import", &TDB_Wizard::ImportBrowseButtonClick, &TDB_Wizard::ImportPath, "",
         "/i/other.fdb", "Select a database file to import", "Calyra database files (*.FDB)|*.FDB",
         "", "", false, "/i/other.fdb"},
    };
    for (const auto& row : table) {
        const auto wizard = Make();
        (wizard.get()->*row.edit)->setText(row.before);
        // A name that belongs to the old path. The browse button of the local connection has to
        // clear it, as the row for "local" checks below.
        wizard->LocalDBNameEdit->setText("kept?");
        {
            // Lives in its own block so that its driver is removed before the cancelling one is
            // installed further down.
            FileDialogs dialogs(row.answer);
            (wizard.get()->*row.click)();
            ASSERT_EQ(dialogs.asked.size(), 1u) << row.what;
            const auto& asked = dialogs.asked[0];
            EXPECT_EQ(asked.title, row.title) << row.what;
            EXPECT_EQ(asked.filter, row.filter) << row.what;
            EXPECT_EQ(asked.initialDir, row.initialDir) << row.what;
            EXPECT_EQ(asked.fileName, row.fileName) << row.what;
            EXPECT_EQ(asked.save, row.save) << row.what;
            EXPECT_EQ(Str((wizard.get()->*row.edit)->text()), row.after) << row.what;
        }
        // Another file means another database, so the name typed for the former one must not stick
        // to it.
        if (row.click == &TDB_Wizard::LocalBrowseButtonClick) {
            EXPECT_EQ(Str(wizard->LocalDBNameEdit->text()), "");
        }
        // A cancelled dialog changes nothing but the start folder put
        // into an empty edit.
        FileDialogs cancel("");
        (wizard.get()->*row.edit)->setText("/kept");
        (wizard.get()->*row.click)();
        // Cancel has to leave the text alone even though the handler has already read the box to
        // prepare the dialog.
        EXPECT_EQ(Str((wizard.get()->*row.edit)->text()), "/kept") << row.what;
    }
}

TEST_F(DatabaseWizardTest, LocationBrowsesForAFolder) {
    const auto wizard = Make();
    std::string root, title;
    // The replacement records what it was asked and answers at once. It refers to local variables,
    // so the former browser must be put back before the test ends.
    const TFolderBrowser previous =
        SetFolderBrowser([&](const std::string& r, const std::string& t) {
            root = r;
            title = t;
            return std::string("/new/folder");
        });
    wizard->LocationBrowseButtonClick();
    SetFolderBrowser(previous);
    // The folder shown in the box is "/db", but the dialog starts from the stored location with
    // its closing slash.
    EXPECT_EQ(root, "/db/");
    EXPECT_EQ(Str(wizard->LocationEdit->text()), "/new/folder");
}

// ---- keys and tabs ----

TEST_F(DatabaseWizardTest, EscapeCancelsFromAnyPageAndTabsDoNotChangePages) {
    const auto wizard = Make();
    Start(*wizard, 1);
    // Moves the wizard to the finish page, so that the tests of keys and tabs do not run on the
    // page it opened with.
    wizard->CreateDatabaseEdit->setText("/db/x.fdb");
    wizard->NextButton->click();
    ASSERT_EQ(wizard->ActivePage(), wizard->FinishPage);

    // Ctrl+Tab is swallowed and a change of the tab is refused.
    QTest::keyClick(wizard->FinishPrompt, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(wizard->ActivePage(), wizard->FinishPage);
    // Calls the tab widget directly and so goes past Next and Back. The wizard must undo the
    // change, since the step and the path would no longer match the page.
    wizard->PageControl->setCurrentWidget(wizard->StartPage);
    EXPECT_EQ(wizard->ActivePage(), wizard->FinishPage);

    int result = mrNone;
    // The driver plays the user while the dialog runs modally: without it ShowModal would wait for
    // input that does not come. The cast to a reference throws if another form is shown, so the
    // key cannot go to the wrong window unnoticed.
    const TShellFormDriver previous = SetShellFormDriver([&](TShellForm& form) {
        auto& w = dynamic_cast<TDB_Wizard&>(form);
        // The key goes to an edit of the create page although the finish page is current, so
        // Escape has to be handled for the whole dialog and not by single controls.
        QTest::keyClick(w.CreateDatabaseEdit, Qt::Key_Escape);
    });
    result = wizard->ShowModal();
    // The lambda refers to this test's locals, so it must not stay installed once the modal run is
    // over.
    SetShellFormDriver(previous);
    EXPECT_EQ(result, mrCancel);
}

// ---- ping ----

class LoopbackListener {
public:
    LoopbackListener() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one when the socket is bound. Tests
        // running side by side cannot collide over a fixed number.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket_, 4);
        // Reads back the address the socket was bound to, the only way to learn which port was
        // picked. It arrives in network byte order and is turned round below.
        socklen_t size = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() { Close(); }
    // May be called early to make the port refuse connections, and again by the destructor.
    // Setting the descriptor to -1 makes the second call do nothing; closing the number twice
    // could hit a descriptor that was handed out anew.
    void Close() {
        if (socket_ >= 0) {
            ::close(socket_);
            socket_ = -1;
        }
    }
    // Stays known after Close, which the tests use to address a port where nothing listens any
    // more.
    int Port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

// The server is given as host and port with a slash between them. The test covers a listening
// port, the same port after it was closed, an empty server and a name that does not resolve; of
// these only the first may report a reply.
TEST_F(DatabaseWizardTest, PingConnectsToTheServersPort) {
    LoopbackListener listener;
    const std::string server = "127.0.0.1/" + std::to_string(listener.Port());
    const TServerPing reply = PingFirebirdServer(server, 1000);
    EXPECT_TRUE(reply.Replied);
    // The address is the numeric one that answered, which the wizard shows in its status line.
    EXPECT_EQ(reply.Address, "127.0.0.1");

    const int closedPort = listener.Port();
    listener.Close();
    EXPECT_FALSE(PingFirebirdServer("127.0.0.1/" + std::to_string(closedPort), 1000).Replied);
    EXPECT_FALSE(PingFirebirdServer("", 1000).Replied);
    // A name that does not resolve: no reply, and no wait beyond the time-out.
    const auto start = std::chrono::steady_clock::now();
    // The ending ".invalid" is reserved and belongs to no real host, so the lookup fails wherever
    // the test runs.
    EXPECT_FALSE(PingFirebirdServer("no-such-host.invalid", 1000).Replied);
    // The limit is the time-out of 1000 ms plus 500 ms of slack for a slow machine. It is measured
    // with the steady clock, which a change of the system time does not move.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

// Follows the status line through its states: a reply, a closed port, no server name, and a fresh
// arrival on the page. The button works without a walk to its page, so the first three need no
// navigation.
TEST_F(DatabaseWizardTest, PingButtonShowsTheOutcome) {
    LoopbackListener listener;
    WizardArgs args;
    args.type = 1;
    const auto wizard = Make(args);
    wizard->ServerNameEdit->setText(
        QString::fromStdString("localhost/" + std::to_string(listener.Port())));
    wizard->PingButton->click();
    const std::string status = Str(wizard->PingStatus->text());
    // "localhost" may stand for the IPv4 or the IPv6 address, depending on how the machine
    // resolves it, so either text counts as success.
    EXPECT_TRUE(status == "Success: reply from 127.0.0.1" || status == "Success: reply from ::1")
        << status;

    listener.Close();
    wizard->PingButton->click();
    EXPECT_EQ(Str(wizard->PingStatus->text()), "Server not responding");

    wizard->ServerNameEdit->clear();
    wizard->PingButton->click();
    // An empty name must also wipe the failure reported just before, or the old outcome would seem
    // to belong to the empty box.
    EXPECT_EQ(Str(wizard->PingStatus->text()), "") << "no server name, no ping";

    // Showing the page empties the status.
    wizard->PingStatus->setText("old");
    // A result from an earlier visit would be misleading, since the server may have changed
    // meanwhile; the marker text set above must therefore be gone on arrival.
    Start(*wizard, 2);
    wizard->ConnectGroup->SetItemIndex(1);
    wizard->NextButton->click();
    ASSERT_EQ(wizard->ActivePage(), wizard->ConnectNetworkPage);
    EXPECT_EQ(Str(wizard->PingStatus->text()), "");
}

// ---- pictures ----

fs::path WizardOutputFolder() {
    // The base folder is a macro that has to be defined when the test is compiled. Creating the
    // folder is harmless if it is there already, so the function can be called for each picture.
    const fs::path folder = fs::path(CALYRA_TEST_OUTPUT_DIR) / "database";
    fs::create_directories(folder);
    return folder;
}

// Whether the area of `control` on the picture holds pixels other than
// the page's background.
bool DrawnOver(const QImage& image, const QWidget* control, const QWidget* dialog,
               QRgb background) {
    // The picture shows the whole dialog, so the control's corner is translated from its own
    // coordinates to the dialog's. The control must lie inside the picture, as the pixels are read
    // without a check of the bounds.
    const QRect area(control->mapTo(dialog, QPoint(0, 0)), control->size());
    int other = 0;
    // bottom() and right() of a QRect are the last row and column inside it, hence the comparisons
    // with <=.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            other += image.pixel(x, y) != background ? 1 : 0;
        }
    }
    // At least 31 pixels have to differ. A few stray ones, such as a neighbour's edge, do not pass
    // for a drawn control.
    return other > 30;
}

// Draws the pages one after the other, saves each picture for a look by eye, and checks that a
// typical control and the Cancel button left marks on it. Type 0 with filled lists gives the grids
// and the alias editor something to show.
TEST_F(DatabaseWizardTest, EveryPageIsDrawnWithItsControls) {
    AddListEntry(HKEY_CURRENT_USER, LocalDatabaseListKey, "DB1", "Clinic", "/data/clinic.fdb");
    AddListEntry(HKEY_CURRENT_USER, BackupListKey, "DB1", "/db/Backup/2011-03-05CALYRA.FBK",
                 "/data/CALYRA.FDB");
    std::vector<std::string> names{"CALYRA"};
    std::vector<std::string> paths{"/data/CALYRA.FDB"};
    WizardArgs args;
    args.type = 0;
    args.aliasNames = &names;
    args.aliasPaths = &paths;
    const auto wizard = Make(args);
    QDialog* dialog = wizard->GetDialog();

    // Each page with a control that must show on it.
    const std::vector<std::pair<QWidget*, QWidget*>> pages = {
        {wizard->StartPage, wizard->TaskRadioGroup},
        {wizard->ConnectPage, wizard->ConnectGroup},
        {wizard->MaintenancePage, wizard->MaintenanceGroup},
        {wizard->CreatePage, wizard->CreateBrowseButton},
        {wizard->ConnectLocalPage, wizard->LocalDBGrid},
        {wizard->ConnectNetworkPage, wizard->PingButton},
        {wizard->ConvertPage1, wizard->OldDBPathEdit},
        {wizard->ConvertPage2, wizard->NewDBPathEdit},
        {wizard->BackupPage, wizard->BackupEdit},
        {wizard->RestorePage, wizard->RestoreGrid},
        {wizard->DeletePage, wizard->DeleteGrid},
        {wizard->ImportPage, wizard->ImportPath},
        {wizard->DeleteBackupPage, wizard->DeleteBackupGrid},
        {wizard->AliasPage, wizard->AliasListEditor},
        {wizard->LocalCopyPage, wizard->LocalCopyBrowseButton},
        {wizard->BackupServicePage, wizard->DayGroupBox},
        {wizard->LocationPage, wizard->LocationEdit},
        {wizard->ReportPage, wizard->ReportFormatGroup},
        {wizard->PasswordPage, wizard->DefaultPasswordButton},
    };
    // The page whose tab has to be hidden next. The wizard opens on its start page, which is also
    // the first one in the list.
    QWidget* shown = wizard->StartPage;
    for (const auto& [page, control] : pages) {
        // Show the page as the wizard does: its tab alone.
        wizard->CurrentPage = page;
        // The old tab is hidden before the new one is shown. In the first round both are the same
        // page, and this order leaves it visible.
        wizard->PageControl->setTabVisible(wizard->PageControl->indexOf(shown), false);
        wizard->PageControl->setTabVisible(wizard->PageControl->indexOf(page), true);
        // CurrentPage was set beforehand because the wizard refuses a change of tab to a page it
        // does not hold as current.
        wizard->PageControl->setCurrentWidget(page);
        shown = page;
        // Lets pending layout and paint events run, so the picture is taken of the page in its
        // final arrangement.
        QApplication::processEvents();
        // In this format the pixels have no transparency of their own, so two colours can be
        // compared as plain numbers.
        const QImage image = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.save(QString::fromStdString(
            (WizardOutputFolder() / ("wizard-" + Name(page) + ".png")).string()));
        // Also makes sure that one pixel of the picture is one unit of the dialog's coordinates.
        // On a display scaled by two the picture would be 1504 wide, and the areas looked up below
        // would be wrong.
        ASSERT_EQ(image.width(), 752);
        // The page's own background, just inside its top left corner.
        const QPoint corner = page->mapTo(dialog, QPoint(2, 2));
        const QRgb background = image.pixel(corner);
        EXPECT_TRUE(DrawnOver(image, control, dialog, background)) << Name(page);
        // Radio items are wide enough for their whole text.
        for (const QRadioButton* item : page->findChildren<QRadioButton*>()) {
            // Compares the width in the fixed layout with the width Qt needs for the text in the
            // current font; a narrower button would cut its text off.
            EXPECT_GE(item->width(), item->sizeHint().width()) << Str(item->text());
        }
        // The buttons under the pages are drawn on every page.
        EXPECT_TRUE(DrawnOver(image, wizard->CancelButton, dialog, background)) << Name(page);
    }

    // The finish page as the repair task reaches it: its text, Back and
    // Finish, and no Next where Finish stands beside it.
    const auto repair = Make();
    // The repair has the maintenance page as its whole path, so it reaches the finish page with a
    // single Next and without input.
    Start(*repair, 4);
    repair->MaintenanceGroup->SetItemIndex(2);
    repair->NextButton->click();
    ASSERT_EQ(repair->ActivePage(), repair->FinishPage);
    QApplication::processEvents();
    QDialog* finishDialog = repair->GetDialog();
    const QImage image = finishDialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QString::fromStdString((WizardOutputFolder() / "wizard-FinishPage.png").string()));
    const QRgb background = image.pixel(repair->FinishPage->mapTo(finishDialog, QPoint(2, 2)));
    // Takes the background from the finish page of this picture, not from the loop above, because
    // it is another dialog.
    EXPECT_TRUE(DrawnOver(image, repair->FinishPrompt, finishDialog, background));
    EXPECT_TRUE(DrawnOver(image, repair->BackButton, finishDialog, background));
    EXPECT_TRUE(DrawnOver(image, repair->FinishButton, finishDialog, background));
    // Next stood left of Finish: that place shows the dialog's plain face.
    const QPoint nextCentre =
        repair->NextButton->geometry().center() - QPoint(repair->NextButton->width() / 2 - 4, 0);
    // The point lies four pixels inside the left edge of the hidden Next, at half its height. For
    // a button 80 wide it is 36 left of the centre. Equal colours there and at 400, 320 mean that
    // nothing of Next is left beside Finish.
    EXPECT_EQ(image.pixel(nextCentre), image.pixel(QPoint(400, 320)));
}

} // namespace
