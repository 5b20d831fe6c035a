// The database wizard's construction, its navigation from page to page and
// the checks that guard each step.

#include "app/patients/DatabaseWizard.h"

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "backup/shared/BackupSchedule.h"
#include "platform/owl/QtText.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace calyra {

namespace {

namespace fs = std::filesystem;

constexpr const char* kNotSupported = "Not Supported";
constexpr const char* kContinue = "\n\nSelect Finish to continue.";
constexpr const char* kChooseRestoreFile =
    "Choose the backup file to restore in the list, or type its name in the box \"Backup file to restore\".";
constexpr const char* kFullPathNeeded =
    "Type the full path of the file or folder, beginning with \"/\", or choose it with Browse.";

// Gives the text in code page 1252, for names and passwords. File names go through Path instead,
// which keeps the file system's spelling.
std::string Text(const QLineEdit* edit) {
    return win::Utf8ToCp1252(edit->text().toStdString());
}

// The file name in a path box, in the file system's spelling.
std::string Path(const QLineEdit* edit) {
    return OWL::FileSystemName(edit->text());
}

QString QtPath(const std::string& path) {
    return OWL::QtFileName(path);
}

// Looks for the text anywhere in the path, ignoring the case of ASCII letters; upperText must be
// in capitals. "/old/Patients.db" contains "PATIENTS.DB".
bool Contains(const QLineEdit* edit, const char* upperText) {
    std::string text = Path(edit);
    // The lambda takes unsigned char because toupper is undefined for negative values, which bytes
    // above 127 would be as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text.find(upperText) != std::string::npos;
}

// The error code overload keeps the file system from throwing: a path that is missing or cannot be
// examined simply counts as no file.
bool IsFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// A decimal integer, optionally signed and surrounded by blanks.
std::optional<int> ParseInteger(const std::string& text) {
    int value = 0;
    char rest = 0;
    // The trailing %c catches anything left after the number. " 10 " converts one item and is
    // accepted, "10x" converts two and is refused, and an empty text converts none.
    if (std::sscanf(text.c_str(), " %d %c", &value, &rest) != 1) {
        return std::nullopt;
    }
    return value;
}

// Two characters of a masked time as a number; blanks count for nothing
// (" 9" and "9 " are 9, two blanks 0).
int TimeField(const std::string& text, std::size_t at) {
    int value = 0;
    for (std::size_t i = at; i < at + 2 && i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            value = value * 10 + (text[i] - '0');
        }
    }
    return value;
}

// Only the date is filled in; the hours down to the milliseconds stay zero.
SYSTEMTIME DateOf(const QDate& date) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(date.year());
    time.wMonth = static_cast<WORD>(date.month());
    time.wDay = static_cast<WORD>(date.day());
    // Qt counts Monday as 1 to Sunday as 7, while SYSTEMTIME has Sunday as 0: 7 % 7 gives 0 and
    // the other days keep their number.
    time.wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
    return time;
}

} // namespace

TDB_Wizard::TDB_Wizard(HWND owner, int databaseType, bool online, int startTask,
                       const std::string& dataPath, const std::string& databaseLocation,
                       const std::string& backupLocation, const std::string& currentDatabase,
                       const std::string& importPath, const std::string& databasePath,
                       const std::string& serverName, const std::string& serverDatabase,
                       const std::string& locationFolder, const std::string& userName,
                       const std::string& password, std::vector<std::string>* aliasNames,
                       std::vector<std::string>* aliasPaths, bool serviceActive, int serviceDay,
                       int serviceHour, int serviceMinute, int serviceKeep)
    : TShellForm(owner, 752, 343, "Database Wizard", false) {
    GetDialog()->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // The pages and their controls must exist before anything below fills them.
    BuildPages();

    // These members begin with the caller's values. Task matters most here: StartTask relies on it
    // being set already when it runs Next.
    DatabaseType = databaseType;
    Task = startTask;
    Online = online;
    ServiceActive = serviceActive;
    ServiceDay = serviceDay;
    ServiceHour = serviceHour;
    ServiceMinute = serviceMinute;
    ServiceKeep = serviceKeep;

    BackButton->hide();
    FinishButton->hide();
    StartNextButton->show();
    NextButton->hide();
    CurrentPage = StartPage;
    ActivatePage(StartPage);

    // The page paths must be ready before StartTask at the end, since Next looks up its pages
    // there.
    BuildPagePaths();
    // At most one of these two items is added. StartItemTask tells them apart by DatabaseType, so
    // the conditions here and the choice there have to agree.
    if (DatabaseType == NetworkServerDatabase && Online) {
        TaskRadioGroup->AddItem("Make a local copy of server database");
    } else if (DatabaseType == LocalServerDatabase) {
        TaskRadioGroup->AddItem("Configure automatic backup service");
    }

    OldDataFolder = dataPath + "/";
    // The folder boxes get a closing slash so that the user can add a file name. For a new
    // database the folder alone is normally not enough: ValidatePage wants ".FDB" in the path.
    OldDBPathEdit->setText(QtPath(OldDataFolder));
    NewDBPathEdit->setText(QtPath(databaseLocation + "/"));
    CreateDatabaseEdit->setText(QtPath(databaseLocation + "/"));
    LocalCopyEdit->setText(QtPath(databaseLocation + "/"));
    BackupFolderPrefix = backupLocation + "/";
    ImportPath->setText(QtPath(importPath));
    ResultLocation = locationFolder;
    LocationEdit->setText(QtPath(locationFolder));
    // The slash is added after LocationEdit was filled, so the box shows the folder without it.
    // FinishCheck later replaces ResultLocation with the text of the box.
    ResultLocation += "/";
    DBName->setPlainText(ToQt(currentDatabase));
    CurrentDatabasePath = databasePath;
    ServerNameEdit->setText(ToQt(serverName));
    DBUsernameEdit->setText(ToQt(userName));
    DBPasswordEdit->setText(ToQt(password));

    // The proposed backup: today's date and the database's name, as in
    // 2011-03-05CALYRA.FBK.
    const QDate today = QDate::currentDate();
    BackupEdit->setText(QtPath(BackupFolderPrefix) + today.toString(QStringLiteral("yyyy-MM-dd")) +
                        QtPath(fs::path(CurrentDatabasePath).stem().string()) +
                        QStringLiteral(".FBK"));

    // A server-side path (with a drive letter, or from the root of the
    // server's file system) or else an alias.
    const bool isPath = (serverDatabase.size() > 1 && serverDatabase[1] == ':') ||
                        (!serverDatabase.empty() && serverDatabase[0] == '/');
    (isPath ? ServerFileEdit : ServerAliasEdit)->setText(QtPath(serverDatabase));

    // The lists belong to the caller and are kept as pointers, so they must outlive the wizard. A
    // null aliasNames skips loading.
    AliasNames = aliasNames;
    AliasPaths = aliasPaths;
    if (AliasNames) {
        LoadAliases();
    }
    // Cleared after LoadAliases, so that filling the page does not count as a change by the user.
    AliasesChanged = false;

    for (QTableWidget* grid : {LocalDBGrid, DeleteGrid}) {
        grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Path")});
        grid->setRowCount(0);
    }
    for (QTableWidget* grid : {RestoreGrid, DeleteBackupGrid}) {
        grid->setHorizontalHeaderLabels(
            {QStringLiteral("Backup File Name"), QStringLiteral("Original Database Location")});
        grid->setRowCount(0);
    }
    // Each list is handed to two grids at once: the one to choose from and the one to delete from.
    FillDatabaseGrids(HKEY_CURRENT_USER, LocalDatabaseListKey, *LocalDBGrid, *DeleteGrid, false);
    FillDatabaseGrids(HKEY_CURRENT_USER, BackupListKey, *RestoreGrid, *DeleteBackupGrid, true);

    if (DatabaseType == LocalServerDatabase) {
        // On a local server the machine's automatic backups go to the same two grids as the user's
        // own, so the rows are cleared before both calls and not between them.
        FillDatabaseGrids(HKEY_LOCAL_MACHINE, AutoBackupKey, *RestoreGrid, *DeleteBackupGrid, true);
        ServiceActiveCheckBox->setChecked(ServiceActive);
        // ServiceDay counts from 1 and the group's items from 0: day 2 selects item 1.
        // ValidateBackupService adds the 1 again.
        DayGroupBox->SetItemIndex(ServiceDay - 1);
        BackupHistoryEdit->setText(QString::number(ServiceKeep));
        // Two digits for each part keep the minute at index 3, where ValidateBackupService reads
        // it: 6 and 0 become "06:00".
        TimeOfDayEdit->setText(QString::asprintf("%02d:%02d", ServiceHour, ServiceMinute));
    }

    PingStatus->clear();
    ReportDate1->setDate(today);
    ReportDate2->setDate(today);

    // Must stay last, because it may run Next at once, and Next validates boxes that are filled
    // above.
    StartTask(startTask);
}

TDB_Wizard::~TDB_Wizard() = default;

// ---- tasks and page paths ----

void TDB_Wizard::BuildPagePaths() {
    // Step n of a task shows entry n - 1 of its path. The finish page is not listed, as it is the
    // step after the last entry. Both connect tasks begin with ConnectPage and the maintenance
    // tasks with MaintenancePage, because that is where the task is chosen.
    PagePath[dtCreate] = {CreatePage};
    PagePath[dtConvert] = {MaintenancePage, ConvertPage1, ConvertPage2};
    PagePath[dtConnectLocal] = {ConnectPage, ConnectLocalPage};
    PagePath[dtConnectNetwork] = {ConnectPage, ConnectNetworkPage};
    PagePath[dtRepair] = {MaintenancePage};
    PagePath[dtBackup] = {MaintenancePage, BackupPage};
    PagePath[dtRestore] = {MaintenancePage, RestorePage};
    PagePath[dtDeleteDatabase] = {MaintenancePage, DeletePage};
    PagePath[dtDeleteBackup] = {MaintenancePage, DeleteBackupPage};
    PagePath[dtImport] = {ImportPage};
    PagePath[dtAliases] = {MaintenancePage, AliasPage};
    PagePath[dtLocalCopy] = {LocalCopyPage};
    PagePath[dtBackupService] = {BackupServicePage};
    PagePath[dtLocation] = {MaintenancePage, LocationPage};
    PagePath[dtReport] = {ReportPage};
    PagePath[dtPassword] = {PasswordPage};
}

// One step for each page and one for the finish page: dtConvert has three pages and so four steps,
// dtCreate one page and two steps. A task out of range or without pages gives 0.
int TDB_Wizard::TaskStepCount(int task) const {
    if (task <= dtNone || task >= static_cast<int>(PagePath.size()) || PagePath[task].empty()) {
        return 0;
    }
    return static_cast<int>(PagePath[task].size()) + 1;
}

// Items 2 and 4 give dtNone because they stand for a group of tasks; StartNextButtonClick sends
// them to the page where the task itself is picked.
int TDB_Wizard::StartItemTask(int item) const {
    switch (item) {
    case 1:
        return dtCreate;
    case 3:
        return dtImport;
    case 5:
        return dtReport;
    case 6:
        return dtPassword;
    case 7:
        return DatabaseType == NetworkServerDatabase ? dtLocalCopy : dtBackupService;
    default:
        return dtNone;
    }
}

int TDB_Wizard::MaintenanceItemTask(int item) {
    // The order must match the items of MaintenanceGroup, since the item's index picks the task.
    // With nothing selected the index is out of range, the result is dtNone, and Next does
    // nothing.
    static constexpr int tasks[] = {dtBackup,         dtRestore, dtRepair,  dtDeleteBackup,
                                    dtDeleteDatabase, dtAliases, dtConvert, dtLocation};
    return item >= 0 && item < 8 ? tasks[item] : dtNone;
}

// ---- pages ----

QWidget* TDB_Wizard::ActivePage() const {
    return PageControl->currentWidget();
}

// Also called for a page that is already active, as after a refused finish; the network page then
// runs its show handler again.
void TDB_Wizard::ActivatePage(QWidget* page) {
    // ChangingPage marks the switch as the wizard's own while the tab widget changes pages. It is
    // cleared before the show handler runs.
    ChangingPage = true;
    PageControl->setTabVisible(PageControl->indexOf(page), true);
    PageControl->setCurrentWidget(page);
    ChangingPage = false;
    if (page == ConnectNetworkPage) {
        ConnectNetworkPageShow();
    }
}

// Hiding the current tab makes the tab widget select another one by itself, so ChangingPage covers
// this as well.
void TDB_Wizard::HidePage(QWidget* page) {
    ChangingPage = true;
    PageControl->setTabVisible(PageControl->indexOf(page), false);
    ChangingPage = false;
}

void TDB_Wizard::FocusControl(QWidget* control) {
    control->setFocus(Qt::OtherFocusReason);
}

void TDB_Wizard::NotSupported(const char* text) {
    ::MessageBox(nullptr, text, kNotSupported, MB_OK);
}

// Opens the wizard on the page of a start task: the page is shown and
// Next runs once, as if the user had pressed it. Start values the program
// never passes open the start page.
void TDB_Wizard::StartTask(int startTask) {
    // Each case sets the page that Next validates first and a StepCount equal to TaskStepCount of
    // the task; as it is not 0, Next keeps it.
    switch (startTask) {
    case dtConnectLocal:
        CurrentPage = ConnectLocalPage;
        StepCount = 3;
        break;
    case dtBackup:
        CurrentPage = BackupPage;
        // Next raises this to 2, and entry 1 of the path is BackupPage again, so the wizard opens
        // there. Step 3 is the finish page, and Back from step 2 leads to MaintenancePage.
        Step = 1;
        StepCount = 3;
        break;
    case dtBackupService:
        CurrentPage = BackupServicePage;
        StepCount = 2;
        break;
    default:
        // Clears the task taken over by the constructor, so the wizard stays on the start page as
        // it was set up there.
        Task = dtNone;
        return;
    }
    HidePage(StartPage);
    StartNextButton->hide();
    ActivatePage(CurrentPage);
    NextButton->show();
    BackButton->show();
    NextButtonClick();
}

// ---- navigation ----

void TDB_Wizard::StartNextButtonClick() {
    if (ActivePage() != StartPage) {
        return;
    }
    const int item = TaskRadioGroup->ItemIndex();
    if (item <= 0) {
        return;
    }
    // Items 2 and 4 leave Task at dtNone and StepCount untouched; NextButtonClick sets both when
    // the user has chosen on the page shown here.
    if (item == 2) {
        CurrentPage = ConnectPage;
    } else if (item == 4) {
        CurrentPage = MaintenancePage;
    } else {
        Task = StartItemTask(item);
        if (Task == dtNone) {
            return;
        }
        // The path cannot be empty here, because each task that StartItemTask returns has at least
        // one page.
        CurrentPage = PagePath[Task].front();
        Step += 1;
        StepCount = TaskStepCount(Task);
    }
    HidePage(StartPage);
    StartNextButton->hide();
    ActivatePage(CurrentPage);
    NextButton->show();
    BackButton->show();
    // Counts the step for items 2 and 4, for which the branch above did not. Either way one click
    // moves one step.
    if (Task == dtNone) {
        Step += 1;
    }
}

// Settles the task on the two choosing pages, then validates the current page, and only then
// advances. A refusal returns before Step changes, so the user stays on the page.
void TDB_Wizard::NextButtonClick() {
    if (CurrentPage == ConnectPage) {
        // The user may have come back to choose another task with a different number of pages, so
        // the old count is dropped and worked out again below. Choosing repair after convert
        // changes it from 4 to 2.
        StepCount = 0;
        if (ConnectGroup->ItemIndex() == 1) {
            if (DatabaseType != NetworkServerDatabase) {
                NotSupported("This version of Calyra can only connect to a local database.");
                return;
            }
            Task = dtConnectNetwork;
        } else {
            Task = dtConnectLocal;
        }
    } else if (CurrentPage == MaintenancePage) {
        StepCount = 0;
        // A client connected to a network server gets no maintenance at all; the check comes
        // before the chosen item is even read.
        if (DatabaseType == NetworkServerDatabase && Online) {
            NotSupported("Database maintenance tasks must be performed on the server.");
            return;
        }
        const int item = MaintenanceGroup->ItemIndex();
        // Aliases are further limited to the local server kind, so a local file database is
        // refused too.
        if (MaintenanceItemTask(item) == dtAliases && DatabaseType != LocalServerDatabase) {
            NotSupported("Alias management must be performed on the server.");
            return;
        }
        Task = MaintenanceItemTask(item);
    }
    if (Task == dtNone) {
        return;
    }
    if (StepCount == 0) {
        StepCount = TaskStepCount(Task);
    }
    BackButton->show();
    if (CurrentPage != MaintenancePage && !ValidatePage()) {
        return;
    }
    // The limit matters because ShowStep recognises the finish by Step being equal to StepCount.
    // For repair, Next on MaintenancePage goes from 1 to 2 and so straight to the finish.
    Step = std::min(Step + 1, StepCount);
    ShowStep();
}

// Steps back without validating. From the finish page of a backup, step 3 becomes 2 and BackupPage
// returns with its boxes as they were.
void TDB_Wizard::BackButtonClick() {
    FinishButton->hide();
    NextButton->show();
    if (Step > 0) {
        Step -= 1;
    }
    // Back on the start page the task is forgotten, which makes ShowStep show StartPage and lets
    // the next choice begin with a fresh count.
    if (Step == 0) {
        BackButton->hide();
        StepCount = 0;
        Task = dtNone;
    }
    ShowStep();
}

void TDB_Wizard::FinishButtonClick() {
    // Aliases are the one task with work to do here. For the others the answers are already in the
    // members that FinishCheck and ValidateBackupService filled.
    if (Task == dtAliases) {
        StoreAliases();
    }
}

bool TDB_Wizard::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Reported as handled without doing anything: QTabWidget would otherwise switch pages on
    // Ctrl+Tab, past the checks and with Step no longer matching the page.
    if (key == Qt::Key_Tab && (modifiers & Qt::ControlModifier)) {
        return true;
    }
    if (key == Qt::Key_Escape) {
        EndModal(mrCancel);
        return true;
    }
    return false;
}

// Turns Task and Step into the visible page. On the last step it runs FinishCheck first and shows
// the finish page only when that succeeds.
void TDB_Wizard::ShowStep() {
    QWidget* shown = CurrentPage;
    bool finishRan = false;
    bool finished = false;
    if (Task == dtNone) {
        CurrentPage = StartPage;
        StartNextButton->show();
        NextButton->hide();
    } else if (Step == StepCount) {
        finishRan = true;
        finished = FinishCheck();
        if (finished) {
            NextButton->hide();
            FinishButton->show();
            CurrentPage = FinishPage;
        } else {
            // Takes back the step that Next added. CurrentPage was not changed, so the page with
            // the refused entry stays, and the next press of Next tries the finish again.
            Step -= 1;
        }
    } else if (Step >= 1 && Step <= static_cast<int>(PagePath[Task].size())) {
        CurrentPage = PagePath[Task][static_cast<std::size_t>(Step - 1)];
    }
    // The old page is hidden before the new one is activated, and not at all when the page stays
    // the same.
    if (shown && shown != CurrentPage) {
        HidePage(shown);
    }
    ActivatePage(CurrentPage);

    // Step 2 is the first page after the choosing page for these four tasks. The delete grids run
    // their enter handlers when reached by Next or Back, but not after a refused finish.
    if (Step >= 2 && !finished) {
        if (Task == dtConnectLocal) {
            FocusControl(LocalDBPathEdit);
        } else if (Task == dtConnectNetwork) {
            FocusControl(ServerNameEdit);
        } else if (Task == dtDeleteDatabase && !finishRan) {
            FocusControl(DeleteGrid);
            DeleteGridEnter();
        } else if (Task == dtDeleteBackup && !finishRan) {
            FocusControl(DeleteBackupGrid);
            DeleteBackupGridEnter();
        }
    }
}

// ---- checks ----

bool TDB_Wizard::ValidatePage() {
    auto check = [this](bool passes, QWidget* focus) {
        if (!passes) {
            FocusControl(focus);
        }
        return passes;
    };
    // A path typed without its folders would be taken from the program's
    // own folder, which the user never sees: it is refused.
    const std::pair<QWidget*, QLineEdit*> pathBoxes[] = {
        {ConvertPage1, OldDBPathEdit},       {ConvertPage2, NewDBPathEdit},
        {BackupPage, BackupEdit},            {CreatePage, CreateDatabaseEdit},
        {ImportPage, ImportPath},            {ConnectLocalPage, LocalDBPathEdit},
        {LocalCopyPage, LocalCopyEdit},      {LocationPage, LocationEdit}};
    // RestoreEdit is not in the table, because CheckRestoreFile may first fill it from the list
    // and then makes the same check itself.
    for (const auto& [page, box] : pathBoxes) {
        if (CurrentPage == page && !RefusePartialPath(box)) {
            return false;
        }
    }
    if (CurrentPage == ConvertPage1) {
        return check(Contains(OldDBPathEdit, "PATIENTS.DB"), OldDBPathEdit);
    }
    if (CurrentPage == ConvertPage2) {
        return check(Contains(NewDBPathEdit, ".FDB"), NewDBPathEdit);
    }
    if (CurrentPage == BackupPage) {
        const fs::path file = fs::path(Path(BackupEdit)).filename();
        // Both a name and an extension are needed. "/b/" has no file name, and for "/b/.FBK" the
        // standard library takes ".FBK" as the stem with an empty extension, so both are refused.
        return check(!file.stem().empty() && !file.extension().empty(), BackupEdit);
    }
    if (CurrentPage == CreatePage) {
        return check(Contains(CreateDatabaseEdit, ".FDB"), CreateDatabaseEdit);
    }
    if (CurrentPage == RestorePage) {
        return CheckRestoreFile();
    }
    if (CurrentPage == ImportPage) {
        return check(IsFile(Path(ImportPath)), ImportPath);
    }
    if (CurrentPage == BackupServicePage) {
        return ValidateBackupService();
    }
    if (CurrentPage == AliasPage) {
        return ValidateAliases();
    }
    return true;
}

// Returns true when the page may go on. An empty box passes as well: whether it may stay empty is
// left to the later checks.
bool TDB_Wizard::RefusePartialPath(QLineEdit* box) {
    const std::string path = Path(box);
    if (path.empty() || path.front() == '/') {
        return true;
    }
    ::MessageBox(nullptr, kFullPathNeeded, "Calyra", MB_OK | MB_ICONEXCLAMATION);
    FocusControl(box);
    return false;
}

bool TDB_Wizard::CheckRestoreFile() {
    // An empty box takes the backup selected in the list above it.
    if (RestoreEdit->text().isEmpty() && RestoreGrid->currentRow() >= 0) {
        // Must run before the box is read below, so that the path taken from the list is the one
        // checked.
        RestoreGridClick();
    }
    const std::string file = Path(RestoreEdit);
    if (!RefusePartialPath(RestoreEdit)) {
        return false;
    }
    if (IsFile(file)) {
        return true;
    }
    // An empty box passes the check for a full path and ends here, so the message asks for a
    // choice instead of naming a missing file.
    const std::string text = file.empty() ? std::string(kChooseRestoreFile)
                                          : "The backup file " + win::Utf8ToCp1252(file) + " was not found.";
    ::MessageBox(nullptr, text.c_str(), "Calyra", MB_OK | MB_ICONEXCLAMATION);
    FocusControl(RestoreEdit);
    return false;
}

// Stores each value as it is read, so a refused page can leave some members already changed.
// FinishCheck reads nothing more for this task and relies on these members.
bool TDB_Wizard::ValidateBackupService() {
    ServiceActive = ServiceActiveCheckBox->isChecked();
    ServiceDay = DayGroupBox->ItemIndex() + 1;

    const std::string keep = Text(BackupHistoryEdit);
    const std::optional<int> count = ParseInteger(keep);
    if (!count) {
        ::MessageBox(nullptr, ("'" + keep + "' is not a valid integer value.").c_str(), "Calyra",
                     MB_OK | MB_ICONSTOP);
        FocusControl(BackupHistoryEdit);
        return false;
    }
    ServiceKeep = *count;
    // A number outside the range the backup service keeps is refused without a message; only the
    // focus shows where.
    if (!calyrabackup::IsAutobackupsKept(ServiceKeep)) {
        FocusControl(BackupHistoryEdit);
        return false;
    }

    // Characters 1-2 are the hour, 4-5 the minute. A time of day runs from
    // 00:00 to 23:59: the service has no 24:00.
    const std::string time = win::Utf8ToCp1252(TimeOfDayEdit->displayText().toStdString());
    // The displayed text keeps the blanks of the input mask, which text() would drop, so the
    // positions hold: " 9:05" gives hour 9 from index 0 and minute 5 from index 3.
    ServiceHour = TimeField(time, 0);
    ServiceMinute = TimeField(time, 3);
    if (ServiceHour > 23 || ServiceMinute > 59) {
        FocusControl(TimeOfDayEdit);
        return false;
    }
    return true;
}

// Copies the boxes of the task into the result members and composes the text of the finish page.
// On failure it returns false before the text is set, and ShowStep then stays on the page.
bool TDB_Wizard::FinishCheck() {
    // Reads an edit into a result; an empty one focuses `focus` and fails.
    auto taken = [this](std::string& result, std::string text, QWidget* focus) {
        // The result is overwritten even when the text is empty, so after a refusal it no longer
        // holds its earlier value.
        result = std::move(text);
        if (result.empty()) {
            FocusControl(focus);
            return false;
        }
        return true;
    };
    auto take = [&](std::string& result, const QLineEdit* edit, QWidget* focus) {
        return taken(result, Text(edit), focus);
    };
    auto takePath = [&](std::string& result, const QLineEdit* edit, QWidget* focus) {
        return taken(result, Path(edit), focus);
    };
    // The finish text: the program's text with file names in the file
    // system's spelling, each shown as it is.
    QString prompt;
    switch (Task) {
    case dtCreate:
        if (!takePath(ResultNewPath, CreateDatabaseEdit, CreateDatabaseEdit)) {
            return false;
        }
        prompt = ToQt("A new patient database will be created in ") + QtPath(ResultNewPath) + ToQt(kContinue);
        break;
    case dtConvert:
        // The || stops at the first empty box, so the focus stays on that one.
        if (!takePath(ResultPath, OldDBPathEdit, OldDBPathEdit) ||
            !takePath(ResultNewPath, NewDBPathEdit, NewDBPathEdit)) {
            return false;
        }
        prompt = ToQt("The old format patient database in ") + QtPath(ResultPath) +
                 ToQt(" will be converted to a new format patient database in ") + QtPath(ResultNewPath) +
                 ToQt(std::string("\nNote: this will not remove or change the old database files.") + kContinue);
        break;
    case dtConnectLocal:
        if (!take(ResultName, LocalDBNameEdit, LocalDBNameEdit) ||
            !takePath(ResultPath, LocalDBPathEdit, LocalDBPathEdit)) {
            return false;
        }
        prompt = ToQt("Select Finish to connect to the patient database ") + QtPath(ResultPath);
        break;
    case dtConnectNetwork: {
        if (!take(ResultServer, ServerNameEdit, ServerNameEdit)) {
            return false;
        }
        const std::string alias = Path(ServerAliasEdit);
        const std::string file = Path(ServerFileEdit);
        // Just one of the two may be filled, as both end up in ResultPath. With both filled the
        // page's own prompt explains the refusal, and it is cleared once the entry is accepted.
        if (!alias.empty() && !file.empty()) {
            ConnectNetworkPrompt->setText(QStringLiteral("Don't specify both an alias and a path"));
            FocusControl(ServerAliasEdit);
            return false;
        }
        ResultPath = alias.empty() ? file : alias;
        if (ResultPath.empty()) {
            FocusControl(ServerAliasEdit);
            return false;
        }
        ConnectNetworkPrompt->clear();
        prompt = ToQt("Select Finish to connect to the patient database ") + QtPath(ResultPath) +
                 ToQt(" on " + ResultServer);
        break;
    }
    case dtRepair:
        prompt = ToQt("Select Finish to repair the patient database.");
        break;
    case dtBackup:
        if (!takePath(ResultPath, BackupEdit, BackupEdit)) {
            return false;
        }
        prompt = ToQt("The patient database will be backed up to the file ") + QtPath(ResultPath) +
                 ToQt(kContinue);
        break;
    case dtRestore:
        // An empty file name sends the focus to the list, not to the box, since choosing there is
        // the usual way to fill it.
        if (!takePath(ResultPath, RestoreEdit, RestoreGrid)) {
            return false;
        }
        prompt = ToQt("The current patient database will be restored from the file ") + QtPath(ResultPath) +
                 ToQt(std::string("\n\nWARNING: The current database will be overwritten!") + kContinue);
        break;
    case dtDeleteDatabase:
        if (DeleteGrid->rowCount() < 1) {
            return false;
        }
        // The database comes from the selection kept by the grid's handlers, not from a box.
        // Without both a name and a path nothing is deleted and the wizard stays on the page.
        ResultName = SelectedName;
        ResultPath = SelectedPath;
        if (ResultName.empty() || ResultPath.empty()) {
            FocusControl(DeleteGrid);
            return false;
        }
        prompt = ToQt("The patient database ") + QtPath(ResultPath) +
                 ToQt(std::string(" will be deleted.\n\nWARNING: All data in this database will be lost!") +
                      kContinue);
        break;
    case dtDeleteBackup:
        // A backup is identified by its file alone, so ResultName carries it here and ResultPath
        // is left as it was.
        ResultName = SelectedBackup;
        if (ResultName.empty()) {
            FocusControl(DeleteBackupGrid);
            return false;
        }
        prompt = ToQt("The database backup file ") + QtPath(ResultName) +
                 ToQt(std::string(" will be deleted.") + kContinue);
        break;
    case dtImport:
        if (!takePath(ResultPath, ImportPath, ImportPath)) {
            return false;
        }
        prompt = ToQt("Patient data from ") + QtPath(ResultPath) +
                 ToQt(std::string(" will be added to the current database.") + kContinue);
        break;
    case dtAliases:
        prompt = ToQt("Select Finish to update the database aliases.");
        break;
    case dtLocalCopy:
        if (!takePath(ResultNewPath, LocalCopyEdit, LocalCopyEdit)) {
            return false;
        }
        // The text depends on whether the target exists at this moment: an existing file is
        // announced as an update, any other as a new copy.
        prompt = (fs::exists(ResultNewPath)
                      ? ToQt("The existing local database ") + QtPath(ResultNewPath) +
                            ToQt(" will be updated with new information from the server database.")
                      : ToQt("A local copy of the server database will be created in ") + QtPath(ResultNewPath)) +
                 ToQt(kContinue);
        break;
    case dtBackupService:
        prompt = ToQt("Select Finish to configure the backup service.");
        break;
    case dtLocation:
        ResultLocation = Path(LocationEdit);
        prompt = ToQt("Select Finish to set the default database location to ") + QtPath(ResultLocation);
        break;
    case dtReport:
        ReportByDate = ReportDateCheckbox->isChecked();
        // Without the check mark ReportStart and ReportEnd are not touched, so they mean something
        // only while ReportByDate is true.
        if (ReportByDate) {
            ReportStart = DateOf(ReportDate1->date());
            ReportEnd = DateOf(ReportDate2->date());
        }
        ReportFormat = ReportFormatGroup->ItemIndex();
        ReportPatientId = Text(ReportPatID);
        // 0 stands for no filter, so the list's entries count from 1: the first entry, index 0,
        // gives 1.
        ReportTraceType = ReportFilterType->isChecked() ? TraceTypeList->currentIndex() + 1 : 0;
        prompt = ToQt("Select Finish to display the report.");
        break;
    case dtPassword:
        // Neither value is checked for being empty, unlike the paths above, so a blank password
        // can be stored.
        NewUserName = Text(DBUsernameEdit);
        NewPassword = Text(DBPasswordEdit);
        prompt = ToQt("Select Finish to store the user information.");
        break;
    default:
        // An unknown task can never finish, which keeps the finish page from showing an empty
        // text.
        return false;
    }
    FinishPrompt->setText(prompt);
    return true;
}

} // namespace calyra
