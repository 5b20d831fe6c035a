#pragma once

// TDB_Wizard: "Database Wizard", the modal form through which the user
// chooses one database task (create, connect, convert, import, back up,
// restore, repair, delete, manage the server's aliases, set the default
// folder, configure the automatic backup service, show the database report,
// change the database user) and enters its inputs.
//
// The wizard changes nothing itself: after ShowModal returned mrOk (Finish)
// the caller reads `Task` and the result fields of that task and carries it
// out; mrCancel (Cancel, Escape, closing) means do nothing. The only thing
// Finish does is replace the caller's alias lists with the editor's rows for
// the alias task (and set `AliasesChanged`).
//
// Each task has a page path (its pages in order) and a step count, the
// length of the path plus the finish page. Next checks the page shown
// before it moves on; the last Next runs the task's finish check, which
// reads the pages into the result fields and shows the finish text. A
// failed check keeps the page and focuses the faulty control.
//
// The controls are public so that the caller's tests can fill them as a
// user would; the handlers are public for the same reason. Texts are code
// page 1252.

#include "app/shell/ShellForm.h"
#include "platform/win/FileTime.h"
#include "platform/win/Registry.h"

#include <QGroupBox>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace calyra {

// A framed group of radio buttons of which one (or none: -1) is chosen.
// `OnClick` runs when the user picks an item.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(QWidget* parent, const std::string& caption, const std::vector<std::string>& items,
                int columns = 1);

    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;
    std::string Item(int index) const;
    void AddItem(const std::string& text);

    std::function<void()> OnClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    QButtonGroup* Buttons;
    int Columns;
};

// The task codes of the wizard. Code 16 is not used.
enum TDatabaseTask {
    dtNone = 0,
    dtCreate = 1,
    dtConvert = 2,
    dtConnectLocal = 3,
    dtConnectNetwork = 4,
    dtRepair = 5,
    dtBackup = 6,
    dtRestore = 7,
    dtDeleteDatabase = 8,
    dtDeleteBackup = 9,
    dtImport = 10,
    dtAliases = 11,
    dtLocalCopy = 12,
    dtBackupService = 13,
    dtLocation = 14,
    dtReport = 15,
    dtPassword = 17,
};

class TDB_Wizard : public TShellForm {
public:
    // The values in the order the caller keeps them: the owner window; the
    // database type (0 server on this computer, 1 network client, 2 local
    // file); online (not working offline); the start task (0, 3, 6 or 13);
    // the old-data folder; the database folder; the backup folder; the
    // current database text; the import path; the current database path;
    // the server name; the server database (alias or server-side path); the
    // database folder again (for the location page); the database user and
    // password; the server's alias names and paths (borrowed, null when
    // there are none); the backup-service schedule: active, day (1 Sunday
    // to 7 Saturday, 8 every day), hour, minute and backups kept.
    TDB_Wizard(HWND owner, int databaseType, bool online, int startTask,
               const std::string& dataPath, const std::string& databaseLocation,
               const std::string& backupLocation, const std::string& currentDatabase,
               const std::string& importPath, const std::string& databasePath,
               const std::string& serverName, const std::string& serverDatabase,
               const std::string& locationFolder, const std::string& userName,
               const std::string& password, std::vector<std::string>* aliasNames,
               std::vector<std::string>* aliasPaths, bool serviceActive, int serviceDay,
               int serviceHour, int serviceMinute, int serviceKeep);
    ~TDB_Wizard() override;

    // ---- navigation and checks ----
    void StartNextButtonClick();
    void NextButtonClick();
    void BackButtonClick();
    void FinishButtonClick();
    // The form's key preview: true when the key was taken (Ctrl+Tab is
    // swallowed; Escape cancels the wizard).
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Changes of the page by its tab are always refused.
    bool PageControlChanging() const { return false; }

    void ShowStep();
    bool ValidatePage();
    bool ValidateBackupService();
    // The restore page's file: the box, else the list's selected row; a
    // missing file is said in a box.
    bool CheckRestoreFile();
    // A path box holding a path that does not begin at the root: says so,
    // focuses the box and returns false. An empty box passes.
    bool RefusePartialPath(QLineEdit* box);
    // The finish check of the current task: reads its pages into the
    // result fields and sets the finish text; false keeps the page.
    bool FinishCheck();

    // ---- page handlers ----
    void CreateBrowseButtonClick();
    void LocalBrowseButtonClick();
    void BrowseOldButtonClick();
    void BrowseNewButtonClick();
    void BackupBrowseButtonClick();
    void RestoreBrowseButtonClick();
    void ImportBrowseButtonClick();
    void LocalCopyBrowseButtonClick();
    void LocationBrowseButtonClick();
    void LocalDBGridClick();
    // The Delete key removes the grid's current row for this run only.
    void LocalDBGridKeyDown(int key);
    void DeleteGridClick();
    void DeleteGridEnter();
    void RestoreGridClick();
    void RestoreGridEnter();
    void DeleteBackupGridClick();
    void DeleteBackupGridEnter();
    void AliasListEditorSelectCell(int row);
    void AliasListEditorEditButtonClick();
    void AddAliasButtonClick();
    void RemoveAliasButtonClick();
    void PingButtonClick();
    void ConnectNetworkPageShow();
    void ReportFormatGroupClick();
    void ReportFilterTypeClick();
    void ReportDateCheckboxClick();
    void DefaultPasswordButtonClick();

    void LoadAliases();
    bool ValidateAliases();
    void StoreAliases();

    // The alias editor's rows, 1-based as the editor counts them (row 0 is
    // its heading).
    int AliasRowCount() const;
    std::string AliasName(int row) const;
    std::string AliasPath(int row) const;
    // Sets a row's alias name; false, with the name unchanged, when another
    // row already holds that name (ignoring case): names are unique.
    bool SetAliasName(int row, const std::string& name);
    void SetAliasPath(int row, const std::string& path);

    // The page shown now, by its tab sheet.
    QWidget* ActivePage() const;

    // ---- data ----
    int DatabaseType = 0;
    int Step = 0;
    int StepCount = 0;
    int AliasRow = 0;
    std::vector<std::string>* AliasNames = nullptr;
    std::vector<std::string>* AliasPaths = nullptr;
    bool Online = false;
    // The page path of each task, indexed by the task code (0 and 16 empty).
    std::array<std::vector<QWidget*>, 18> PagePath;
    QWidget* CurrentPage = nullptr;
    std::string SelectedName;
    std::string SelectedPath;
    std::string BackupFolderPrefix;
    std::string SelectedBackup;
    std::string CurrentDatabasePath;
    int Task = dtNone;
    std::string ResultPath;
    std::string ResultNewPath;
    std::string ResultServer;
    std::string ResultName;
    std::string ResultLocation;
    bool ServiceActive = false;
    int ServiceDay = 0;
    int ServiceHour = 0;
    int ServiceMinute = 0;
    int ServiceKeep = 0;
    bool AliasesChanged = false;
    bool ReportByDate = false;
    SYSTEMTIME ReportStart{};
    SYSTEMTIME ReportEnd{};
    int ReportFormat = 0;
    int ReportTraceType = 0;
    std::string ReportPatientId;
    std::string NewUserName;
    std::string NewPassword;

    // ---- controls ----
    QTabWidget* PageControl = nullptr;
    QWidget* StartPage = nullptr;
    QWidget* ConnectPage = nullptr;
    QWidget* MaintenancePage = nullptr;
    QWidget* CreatePage = nullptr;
    QWidget* ConnectLocalPage = nullptr;
    QWidget* ConnectNetworkPage = nullptr;
    QWidget* ConvertPage1 = nullptr;
    QWidget* ConvertPage2 = nullptr;
    QWidget* BackupPage = nullptr;
    QWidget* RestorePage = nullptr;
    QWidget* DeletePage = nullptr;
    QWidget* ImportPage = nullptr;
    QWidget* DeleteBackupPage = nullptr;
    QWidget* AliasPage = nullptr;
    QWidget* FinishPage = nullptr;
    QWidget* LocalCopyPage = nullptr;
    QWidget* BackupServicePage = nullptr;
    QWidget* LocationPage = nullptr;
    QWidget* ReportPage = nullptr;
    QWidget* PasswordPage = nullptr;

    QPushButton* CancelButton = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* FinishButton = nullptr;
    QPushButton* StartNextButton = nullptr;

    TRadioGroup* TaskRadioGroup = nullptr;
    QPlainTextEdit* DBName = nullptr;
    TRadioGroup* ConnectGroup = nullptr;
    TRadioGroup* MaintenanceGroup = nullptr;
    QLineEdit* CreateDatabaseEdit = nullptr;
    QPushButton* CreateBrowseButton = nullptr;
    QLineEdit* LocalDBPathEdit = nullptr;
    QLineEdit* LocalDBNameEdit = nullptr;
    QPushButton* LocalBrowseButton = nullptr;
    QTableWidget* LocalDBGrid = nullptr;
    QLineEdit* ServerNameEdit = nullptr;
    QLineEdit* ServerAliasEdit = nullptr;
    QLineEdit* ServerFileEdit = nullptr;
    QPushButton* PingButton = nullptr;
    QLabel* PingStatus = nullptr;
    QLabel* ConnectNetworkPrompt = nullptr;
    QLineEdit* OldDBPathEdit = nullptr;
    QPushButton* BrowseOldButton = nullptr;
    QLineEdit* NewDBPathEdit = nullptr;
    QPushButton* BrowseNewButton = nullptr;
    QLineEdit* BackupEdit = nullptr;
    QPushButton* BackupBrowseButton = nullptr;
    QTableWidget* RestoreGrid = nullptr;
    QLineEdit* RestoreEdit = nullptr;
    QPushButton* RestoreBrowseButton = nullptr;
    QTableWidget* DeleteGrid = nullptr;
    QLineEdit* ImportPath = nullptr;
    QPushButton* ImportBrowseButton = nullptr;
    QTableWidget* DeleteBackupGrid = nullptr;
    QTableWidget* AliasListEditor = nullptr;
    QPushButton* AddAliasButton = nullptr;
    QPushButton* RemoveAliasButton = nullptr;
    QLabel* FinishPrompt = nullptr;
    QLineEdit* LocalCopyEdit = nullptr;
    QPushButton* LocalCopyBrowseButton = nullptr;
    QCheckBox* ServiceActiveCheckBox = nullptr;
    TRadioGroup* DayGroupBox = nullptr;
    QLineEdit* TimeOfDayEdit = nullptr;
    QLineEdit* BackupHistoryEdit = nullptr;
    QLineEdit* LocationEdit = nullptr;
    QPushButton* LocationBrowseButton = nullptr;
    TRadioGroup* ReportFormatGroup = nullptr;
    QLineEdit* ReportPatID = nullptr;
    QCheckBox* ReportFilterType = nullptr;
    QComboBox* TraceTypeList = nullptr;
    QCheckBox* ReportDateCheckbox = nullptr;
    QGroupBox* ReportDateGroupbox = nullptr;
    QDateEdit* ReportDate1 = nullptr;
    QDateEdit* ReportDate2 = nullptr;
    QLineEdit* DBUsernameEdit = nullptr;
    QLineEdit* DBPasswordEdit = nullptr;
    QPushButton* DefaultPasswordButton = nullptr;

private:
    // Construction of the pages (DatabaseWizardPages.cpp).
    void BuildPages();
    QWidget* AddPage(const char* name, const char* caption);
    QTableWidget* AddGrid(QWidget* page, int x, int y, int w, int h, int firstWidth,
                          int secondWidth);
    void ConnectGrids();
    void ConnectAliasEditor();

    // The page path and step count of a task from the task table.
    void BuildPagePaths();
    int TaskStepCount(int task) const;
    // The task that a start item or maintenance item chooses (0: none).
    int StartItemTask(int item) const;
    static int MaintenanceItemTask(int item);

    // Shows `page` as the only tab and makes it current.
    void ActivatePage(QWidget* page);
    void HidePage(QWidget* page);
    void FocusControl(QWidget* control);
    void StartTask(int startTask);
    // A file dialog of the browse buttons; the chosen file, or nothing when
    // the user cancelled or chose nothing.
    std::optional<std::string> BrowseFile(bool save, const char* title, const char* filter,
                                          const std::string& startFolder,
                                          const std::string& proposed, bool mustExist);
    // The browse buttons of the new-database edits: start folder and
    // proposed name, ".FDB" appended to a choice that holds none.
    void BrowseNewDatabase(QLineEdit* edit, const char* proposed);
    void NotSupported(const char* text);

    // The old-data folder, where the browser for an old database starts.
    std::string OldDataFolder;
    bool ChangingPage = false;
};

// Appends the entries of the database list `key` below `root` (name and
// path, both non-empty) to two grids, from the first grid's first free row
// on; afterwards both grids have as many rows as used, at least one (an
// empty row under the heading when the list had no entries). Paths are
// file names in the file system's spelling; so are the names when
// `namesArePaths` (the lists of backups), else they are the program's text.
void FillDatabaseGrids(HKEY root, const std::string& key, QTableWidget& first,
                       QTableWidget& second, bool namesArePaths);

// The outcome of a server ping: the address that accepted the connection,
// or nothing when no server answered within the time-out.
struct TServerPing {
    bool Replied = false;
    std::string Address;
};

// Asks the Firebird server named `server` ("host", or "host/port" as
// Firebird writes a server with its port) for a TCP connection on its port
// (3050 unless given). Waits at most `timeoutMs` milliseconds, the name
// lookup included; a lookup or connection still running then is left to
// finish on its own.
TServerPing PingFirebirdServer(const std::string& server, int timeoutMs = 1000);

} // namespace calyra
