#pragma once

// CALYRAApp: the main program's one application object. It owns the main
// window, the document manager, the database connection and the program's
// settings; its member functions are the program's commands. The members
// are grouped by the part of the program that reads and writes them; each
// group's functions live in that part's own source files (app/shell,
// app/settings, app/patients).

#include "platform/owl/Application.h"

#include "app/shell/ClyDocManager.h"
#include "app/acquisition/TScanLinkProtocol.h"

#include "app/shell/ProgramArguments.h"
#include "app/reports/PrintTemplate.h"
#include "app/settings/ClyColorScheme.h"
#include "app/settings/LibraryRecord.h"
#include "app/shell/TemplateRegistry.h"
#include "data/ChannelRecord.h"
#include "data/Filter.h"
#include "data/RawDataReader.h"
#include "database/PatientRecord.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/Printer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OWL {
class TDocument;
class THarbor;
class TMDIChild;
class TMDIClient;
class TMutex;
class TStatic;
class TStatusBar;
class TView;
} // namespace OWL
namespace VCL {
class TCustomIniFile;
} // namespace VCL
class TClyDocManager;
class TDataDocument;
class TImageDocument;
class TNotebookDocument;
class TScrollingTabControl;
class TSmartToolbar;
class TSplashDialog;
class RawDataFile;
class FirebirdDatabase;
namespace calyra::reports {
struct TReportAccount;
class TReportThread;
class TReportThreadHost;
} // namespace calyra::reports
namespace calyra {
class TScanLinkChannel;
struct TDatabaseLogin;
class TDB_Wizard;
class TQueryService;
}
namespace calyra {
struct TKeptChange;
class TComparableViewsLoader;
class TFirewallCheck;
}
class TPreset;
class TPresetBar;
class RecordMDIChild;
class TRealTimeWindow;
enum GraphType : int;
class TRecordStatusDialog;
class TMetronomeWindow;
class TMetronomeThread;
class TMetronomeSounds;
class QTimer;
struct TChewInfoStruct;
// Live modes.
class TActivityWindow;
class TBiteRegView;
class TEGNSlider;
class TSkull_Demo_View;
class T3D_Skull_Document;
class TLiveEMGView;
class RawDataReader;
struct ChannelList;
// The 3D jaw-tracker set-up.
class T3D_Calibration_Document;
class T3D_Calibration_View;
class TJTTutorialForm;
class TAsteroidsWindow;
namespace calyra {
struct ConvertOptions;
} // namespace calyra
namespace calyra::updates {
struct TAppUpdates;
} // namespace calyra::updates

// One file dropped on the main window: its path, where it was dropped (in
// the main window's client coordinates) and whether that was inside the
// client area.
struct TFileDrop {
    std::string FileName;
    POINT Point{};
    bool InClientArea = false;
};


class CALYRAApp : public OWL::TApplication, public TDocManagerHost {
public:
    // ---- shell: construction, start-up and the application's windows ----

    // Makes the program's module (string table and resources), reads the
    // version, parses the command line and loads all settings. The main
    // window is made later, by Run (InitInstance, InitMainWindow).
    explicit CALYRAApp(const calyra::TProgramArguments& args);
    ~CALYRAApp() override;

    static const OWL::TResponseTable<CALYRAApp> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Start-up (a second start only brings the running instance forward
    // and quits with 0) and the main window.
    void InitInstance() override;
    void InitMainWindow() override;
    // Closes the splash on its timer, a key press or a mouse click.
    bool ProcessAppMsg(MSG& msg) override;
    // After OWL's own check (or, while the session ends, after keeping what
    // is not stored): tells the linked program, writes the settings back and
    // stops a running real-time mode. False, with nothing done, when a
    // window or document refused (Closing.cpp).
    bool CanClose() override;

    bool IsPatientSelected() const override { return PatientSelected; }
    // True while the acquisition hardware streams: a recording (paused or
    // not), the live EMG monitor of ZQV mode, or a real-time mode that
    // marks the acquisition running while live (bite registration, 3D
    // calibration).
    // Whether a recording runs is RealTimeRunning (RecordingControl.cpp).
    bool IsAcquiring() const;
    // Whether another instance was already running when this one started.
    bool IsSecondStart() const { return SecondStart; }
    // The document manager as the program's own (null before start-up).
    TClyDocManager* GetClyDocManager() const;

    // Command line.
    void ParseCommandLine(int argc, const char* const* argv);
    bool OpenCommandLineTrace();
    // Hand-over between instances: a second start writes its arguments
    // (each NUL-terminated, then one more NUL; at most 512 bytes) and sends
    // 0x800C with their number to the running instance, which takes the
    // line up as its own. HandOverCommandLine is false when nothing was
    // handed over (a line too long, no answer).
    bool HandOverCommandLine(HWND running);
    LRESULT ReceiveCommandLine(WPARAM count, LPARAM);
    // Acts on a handed-over line (the program path first): a patient named
    // who is not the current one ends a running linked recording and takes
    // the current one's place; then the recording at the partner's time,
    // the trace named, or, when the line names neither a patient nor a
    // trace, the partner program for the selected patient.
    void TakeUpCommandLine(const std::vector<std::string>& args);
    // Whether a patient named on a handed-over line is `current`: each of
    // first name, initial, last name, sex, birth-date text and Patient Id
    // is empty on the line or exactly the current patient's.
    static bool CommandLinePatientMatches(const PatientRecord& commandLine, const PatientRecord& current);

    // The enabler of the commands that are always available.
    void CeAlways(OWL::TCommandEnabler& enabler);

    // Document templates of every document/view pair (before the manager exists).
    void RegisterDocumentTemplates();

    // Document events, activation and file drop.
    void EvNewView(OWL::TView& view) override;
    void EvCloseView(OWL::TView& view) override;
    void EvNewDocument(OWL::TDocument& doc) override;
    void EvCloseDocument(OWL::TDocument& doc) override;
    void EvDocumentCreated(OWL::TDocument& doc);
    void EvDocumentClosed(OWL::TDocument& doc);
    void EvViewCreated(OWL::TView& view);
    void EvViewClosed(OWL::TView& view);
    void ActivateDocument(OWL::TDocument* doc);
    // WM_DROPFILES on the main window: opens the files when a patient is selected.
    LRESULT EvDropFiles(WPARAM drop, LPARAM);
    void OpenDroppedFiles(const std::vector<TFileDrop>& files);

    // Tells whether another instance was already running.
    std::unique_ptr<OWL::TMutex> AppMutex;

    // windows
    OWL::TStatusBar* StatusBar = nullptr; // owned by the main frame
    std::unique_ptr<OWL::THarbor> Harbor;
    TSplashDialog* SplashDialog = nullptr;
    UINT_PTR SplashTimer = 0;

    // patient
    PatientRecord CurrentPatient;
    bool PatientSelected = false;
    PatientRecord CommandLinePatient;

    // mode
    int Mode = 0;
    bool ZQVMode = false;
    bool HelpCursorMode = false;
    HCURSOR HelpCursor = nullptr;
    // Set while the chewing-pattern summaries are being tiled.
    bool Tiling = false;

    // command line (the partner's window and kind of -H/-A are TScanWindow
    // and TScanLinkKind; -R's recording time is kept here)
    std::string TraceToOpen;
    unsigned long long LinkTime = 0;
    std::string ImportFolder;

    // version of the program
    int ProductVersionMajor = 0;
    int ProductVersionMinor = 0;

    // report notice handed over by the report thread
    std::string ReportNoticeText;
    int ReportNoticeNumber = 0;


    // hardware
    std::array<float, 360> WaveTable{};
    int SettleTime = 500;
    std::array<ChannelRecord, 16> Channels;
    std::array<ChannelRecord, 3> EGNChannels;
    std::array<ChannelRecord, 8> EMGChannels;
    std::vector<std::shared_ptr<Filter<int>>> EGNFilters;
    std::vector<std::shared_ptr<Filter<int>>> EMGFilters;
    std::string FacePicture;
    int PatientSortOrder = 1;

private:
    // Start-up steps.
    void WriteLinkLogHeader();
    void CreateDocumentManager();
    // Connects the database and opens what the command line names; false
    // when it names neither a patient nor a trace (the splash is shown then).
    bool TakeUpCommandLine();
    // The splash's closing and the start-up steps it defers.
    void CloseSplash();
    // The template for a recording file's first view, null when the file
    // is not a complete recording or no template fits.
    OWL::TDocTemplate* TraceTemplateForFile(const std::string& path);
    // A document of `tpl` on `path` with its first view; null (and nothing
    // left open) when it did not open. The recording is read with progress
    // when it is large; `cancelled` tells that the user stopped the read (or
    // the session ends), or that a recording too large was refused with a message.
    OWL::TDocument* OpenTraceDocument(OWL::TDocTemplate& tpl, const std::string& path, bool& cancelled);

    calyra::TProgramArguments Arguments;
    bool SecondStart = false;
    // The document templates of this run (the document manager refers to them).
    calyra::TTemplateList DocTemplates;

public:

    // ---- settings store ----

    // Finds the program folder and the settings key, copies the factory
    // INI file into the settings key on the first start (or always when
    // `force` is set), imports a waiting update file and reads every value
    // from the settings key.
    void LoadSettings(bool force);
    // Reads every value from either form of the store.
    void ReadSettings(VCL::TCustomIniFile& store);
    // Writes every value to the settings key; store errors pass to the caller.
    void SaveSettings();
    // Rebuilds ImageLibraries from section "IMAGE_LIBRARIES" of `store`.
    void ReadImageLibraries(VCL::TCustomIniFile& store);
    // Rewrites the ZQV summary-title mirror below the program key.
    void MirrorSummaryTitles();
    // Command 246: asks, then reloads the factory settings.
    void CmRestoreDefaults();
    // Command 241: writes chosen groups of settings to a registry file.
    void CmExportSettings();
    // Command 126: the preferences form.
    void CmPreferences();
    // Command 124: the three display fonts.
    void CmFonts();
    // Command 123 and 600: the stock trace comments and summary titles.
    void CmEditCommentList();
    void CmEditSummaryTitles();
    // Command 600 is there in ZQV mode only.
    void CeEditSummaryTitles(OWL::TCommandEnabler& enabler);
    // The graph-colour dialog's work on the application's colours: runs the
    // dialog and, on OK, takes its colours and scheme.
    void RunColorDialog();
    // Shows the weekly web page when it is wanted and due (start-up).
    void ShowWeeklyWebPage();

    // Names of the store, fixed by LoadSettings.
    std::string IniFileName;   // "CALYRA.INI"; "CALYRAZQV.INI" in ZQV mode
    std::string ProgramFolder; // the installation's folder, without a trailing separator
    std::string SettingsKey;   // RegistryRootKey + "\" + IniFileName under HKEY_CURRENT_USER
    // The message of the last start-up whose factory file could not be
    // read ("" when it was read or missing).
    std::string FactoryFileProblem;

    // Section "HARDWARE".
    int MetronomeSpeed = 1500;       // "MetronomeSpeed", ms
    int MetronomeSpeedSlow = 2500;   // "MetronomeSpeedSlow", ms
    int MetronomeSound = 2;          // "MetronomeSound": 0 quiet, 1 PC speaker, 2 sound card
    int EGN12BitRecordFilter = 30;   // "EGN12BitRecordFilter"
    int EGN12BitBiteRegFilter = 12;  // "EGN12BitBiteRegFilter"
    int EMGBiteRegFilter = 30;       // "EMGBiteRegFilter"
    std::array<double, 6> EGNScale{1.0, 1.0, 1.0, 1.0, 1.0, 1.0}; // "EGNScale1".."6"
    std::array<double, 8> EMGGain{5000.0, 5000.0, 5000.0, 5000.0,
                                  5000.0, 5000.0, 5000.0, 5000.0}; // "EMGGain1".."8"
    int NumDAQInterfaces = 0;        // "NumDAQInterfaces", 0..2
    int DAQInterfaceType = 0;        // "DAQInterfaceType"
    std::array<int, 2> DAQInterface{}; // "DAQInterface1", "DAQInterface2"
    int Magnet = 0;                  // "Magnet"
    bool EMGRealTimeFilter = false;  // "EMG_RT_Filter"
    std::array<double, 12> CalibrationLimits{3.0, 1.3, 2.1, 0.0, 0.9, -0.9,
                                             2.5, 0.8, 2.1, 0.0, 0.9, -0.9}; // "VexaLimit1".."12"


    // Section "CALYRA".
    std::string DataPath;                      // "DataPath", only a non-empty value replaces it
    OWL::TRect MainWindowRect{0, 0, 800, 300}; // "X", "Y", "W", "H" as left, top, right, bottom
    std::string EMailAddress;                  // "EMail Address"
    std::string EMailName = "Halvorstead";     // "EMail Name"
    std::string HomePage;                      // "Home Page"
    std::string InstaCalPage;                  // "FTP Site"
    std::string VideoPage;                     // "Video Page" (not written)
    std::string HelpDeskPage;                  // "Help Desk"
    std::string WebPage;                       // "WebPage"
    std::string ReportAccount;                 // "Report Account"
    std::string ReportPassword;                // "Report Password"; never shown or logged
    std::string AccountSetupPage;              // "Account Setup" (not written)
    bool StayOnTop = false;                    // "Topmost"
    bool SkipTutorial = false;                 // "SkipTutorial"
    bool ShowPatientName = true;               // "ShowName"
    bool AutoZoom = true;                      // "AutoZoom"
    bool AutoRecord = true;                    // "AutoRecord"
    bool AutoPause = false;                    // "AutoPause"
    bool AutoMirrorQuery = true;               // "AutoMirrorQuery"
    bool LargeIcons = true;                    // "LargeIcons": the preset bar's larger font
    bool ShowWebPage = true;                   // "Website"
    bool ShowWebDocs = false;                  // "Webdocs"
    std::string ImageFolder;                   // "ImagePath", with its trailing separator

    // Section "IMAGE_LIBRARIES".
    std::vector<TLibraryRecord> ImageLibraries;

    // Sections "Trace Comments" and (ZQV mode) "Summary Titles".
    std::vector<std::string> TraceComments;
    std::vector<std::string> SummaryTitles;

    // Section "MARGINS" and the print templates.
    std::array<float, 5> PrintMargins{}; // left, right, top, bottom, separation
    int PrintTile = 4;
    bool PrintSequence = false;
    bool SinglePageReports = true;
    bool UseTemplates = true;
    short PrintOrientation = 2; // 1 portrait, 2 landscape
    std::vector<TPrintTemplate> PrintTemplates;

    // The current colour scheme and the graph colours handed to the view
    // libraries (SetColors).
    ClyColorScheme ColorScheme;
    std::array<OWL::TColor, 27> Colors{};

    // Help pages below the program folder (handed to WinHelpPath and ChewHelpPath).
    std::string HelpFile;
    std::string MasticationHelpFile;
    // Folders opened by the movie-library and web-documents commands.
    std::string MovieFolder;
    std::string WebDocumentsFolder;
    std::string InsuranceFolder;
    // Folders derived at start-up: "Database" in the user's data folder and
    // its "Backup" folder; the database configuration may replace them.
    std::string DatabaseLocation;
    std::string BackupLocation;

    // The shared printer (CreatePrinter); null when no printer is installed.
    std::unique_ptr<OWL::TPrinter> Printer;

    // Preset lists: read, saved and merged by the presets' own functions.
    // The settings load calls them where the comments in LoadSettings say.

    // ---- database connection ----

    // Reads the database configuration from the registry (start-up, before
    // the first ConnectDatabase).
    void LoadDatabaseConfig();
    // Opens the configured database into Database, creating the first
    // local one on a fresh installation; Database stays null when that
    // fails (the failure has been shown).
    void ConnectDatabase();
    // Creates the database file `path`, lists it among the local databases
    // and connects to it when it becomes the current one; true only when
    // it is now connected to the new database.
    bool CreateLocalDatabase(const std::string& path);
    // First start after an installation that kept the databases in the
    // program's folder: copies the listed databases and backups into
    // DatabaseLocation and BackupLocation.
    void MoveDatabasesFromProgramFiles();
    // "Unable to connect to the patient database <path>" with `details`.
    void ShowConnectError(const std::string& path, const std::string& details);
    // Status gadget 80: the kind of connection.
    void ShowDatabaseStatus();
    // Makes a new, empty database file of schema 3.2 (with `stamp`, its
    // version row written); true when it exists afterwards.
    bool BuildNewDatabase(const std::string& server, const std::string& path, bool stamp);
    // True, after a "Database Creation Error" box that says why, when the
    // database file `path` is open (the database in use here, or a file
    // any program has attached) and so may not be replaced.
    bool RefuseOpenDatabaseFile(const std::string& path);
    // Command 233: the connection character set.
    void CmDatabaseCharSet();

    // ---- database wizard and database maintenance ----
    // (app/patients: RunDatabaseWizard.cpp, DatabaseMaintenance.cpp)

    // Command 128 (always enabled) and Ctrl+W while no patient is open:
    // the wizard on its first page; the result is not used.
    void OpenDatabaseWizard();
    // Opens the database wizard on `startTask` (0 the first page, 3 a local
    // database, 6 a backup, 13 the backup service), carries out the task
    // chosen with Finish, writes back edited aliases and refreshes the
    // status bar. True when the wizard was cancelled or the task has no
    // result of its own, otherwise the task's result; false after a failed
    // connection, a connection that needs an upgrade, and a local copy.
    bool RunDatabaseWizard(int startTask);
    // Backs the current database up into `file` (asking before replacing
    // an existing file) and lists the backup; true when it was made.
    bool BackupDatabase(const std::string& file);
    // Replaces the current database by the backup in `file` and connects
    // again; true when the restore succeeded. Without a database nothing
    // is restored.
    bool RestoreDatabase(const std::string& file);
    // Mends the current database; false without one or when it failed.
    bool RepairDatabase();
    // The current database is of an older version (its connection found
    // that): tells the user, offers the conversion to 3.2 (with
    // `offerBackup`, after a backup in the database wizard) and runs it on
    // a worker thread while a waiting form shows. True when Database now
    // holds the upgraded database; otherwise Database is null, and the
    // database file is as it was. Refused with a message for a version
    // that cannot be converted, for a database on a network server and
    // while another program uses the database.
    bool UpgradeDatabase(bool offerBackup);
    // Drops the database file `path` listed as `name` (the current one is
    // disconnected first) and removes its list entry once the file is gone.
    // True only when the file no longer exists.
    bool DeleteDatabase(const std::string& name, const std::string& path);
    // Makes a new database of the current schema from the old flat-file
    // patient database in `source` (its folder, or a file in it) at
    // `destination` (a file, which takes the extension ".fdb", or a folder
    // for "CALYRA.FDB"), lists it among the local databases and connects to
    // it when the user asks, when it is the installation's first database
    // or when it replaced the current one. True when the user accepted the
    // new database in the completion form or the program is now connected
    // to it.
    bool ConvertOldDatabase(const std::string& source, const std::string& destination);

    // ---- backup reminder and the backup service ----

    // On closing, after the settings are written: when the last backup of
    // a local database is older than the chosen interval ("Backup
    // Interval" under "\Database": 0 daily, 1 weekly, 2 monthly), asks in
    // TBackupReminderForm whether to back it up now; Yes opens the
    // database wizard on its backup task. Nothing for a network server, nor
    // for the local server while automatic backup is active.
    void CheckBackupReminder();
    // Hands the schedule in AutoBackupActive, AutoBackupDay,
    // AutoBackupHour, AutoBackupMinute and MaxAutobackups, with
    // DatabasePath and the backup folder, to the backup manager started
    // with administrator rights (BackupManagerLaunch.h), waits for it with
    // the window alive and shows how it ended. The fields stay as they are
    // whatever the outcome.
    void ConfigureBackupService();

    // The configuration (registry values under "\Database").
    int DatabaseType = 2;         // "Type": 0 local server, 1 network server, 2 local file
    std::string ServerDatabase;   // "ServerDB": alias on the network server
    bool Offline = false;         // "offline": working locally instead of on the server
    std::string DatabaseServer;   // "Server"
    std::string DatabasePath;     // "Path"
    std::string DatabaseUser;     // "UserName"
    std::string DatabasePassword; // "Password"; never shown or logged
    std::string DatabaseCharSet;  // "CharSet"
    bool OpenSummary = true;      // "OpenSummary"
    bool OpenReport = true;       // "OpenReport"
    // The automatic backup schedule (machine "\Database\AutoBackup").
    bool AutoBackupActive = false;
    int AutoBackupDay = 2;
    int AutoBackupHour = 6;
    int AutoBackupMinute = 0;
    int MaxAutobackups = 10;

    // The database named on the command line ("-P" or a ".FDB" path) and
    // its server ("-O").
    std::string CommandLineDatabase;
    std::string CommandLineServer;

    // The connection; null when there is none. Replaced or deleted only
    // under DatabaseLock, which the report thread holds while it uses it.
    FirebirdDatabase* Database = nullptr;
    std::mutex DatabaseLock;

    // The query server for practice-management software.
    // Made with the first database (ServeQueries, from ReplaceDatabase) and
    // kept until the program ends; answers from the connected database.
    std::unique_ptr<calyra::TQueryService> QueryService;
    void ServeQueries();
    // At start-up, when the practice software's link is not set up yet:
    // asks the user, and sets it up on Yes.
    void OfferPracticeSoftwareLink();
    // The practice software's commands, run only while the user allows
    // them; each true when done. A trace or summary is opened for its
    // patient, who becomes the current patient (the open documents of
    // another patient close first: false when one refuses).
    bool OpenQueriedTrace(int traceNumber);
    bool OpenQueriedSummary(int summaryNumber);
    // Posts "Close this trace file" (command 24339) to the main window.
    bool CloseQueriedTrace();
    // Sends the copy-view message (0x801E, width x height; 0 x 0 for the
    // view's own size) to the view `viewIndex` of the query's view table
    // among the views of the current document's root document.
    bool CopyQueriedView(int viewIndex, int width, int height);

private:
    // Replaces Database by `database` (null: deletes it) under the lock.
    void ReplaceDatabase(FirebirdDatabase* database);
    // The text of status gadget 80, when the status bar has one.
    void SetDatabaseStatusText(const std::string& text);
    // Connects a new object for (server, DatabasePath) into Database; the
    // connection and version errors are shown as start-up shows them and
    // leave no connection. True when connected.
    bool OpenLocalDatabase(const std::string& server);
    // The list entry of a new local database: on a computer without a
    // configured database "default", to be connected; otherwise the name
    // and choice the user gives in TConversionDoneForm (with `caption`,
    // null for "Conversion Finished").
    struct NewDatabaseChoice {
        std::string name;
        bool connect = false;
        bool asked = false;
    };
    NewDatabaseChoice AskNewDatabaseName(const char* caption);
    // Makes the new local database `path`, opened through `server`, the
    // current one; a network client then works offline. True when connected.
    bool UseNewLocalDatabase(const std::string& server, const std::string& path);
    // The network connection of kind 1; false when ConnectDatabase ends
    // there.
    bool ConnectNetworkDatabase(bool fromCommandLine);
    void OfferAutomaticBackup(bool aliasRegistered);
    // The file found at the default database path when the settings name
    // no database: a database of ours becomes the current one (recorded in
    // the settings); a file that is not one (an interrupted creation, a
    // damaged or foreign file) is named in a message and set aside, so that
    // a new one is made. One that cannot be opened for another reason is
    // reported and left as it is.
    void TakeDefaultDatabaseFile(const std::string& path);
    // The maintenance actions' boxes: `text` under the string `captionId`
    // with the sound and icon `icon`.
    void ShowMaintenanceBox(const std::string& text, UINT captionId, UINT icon);
    // A backup or restore is done: said in a box and in the status bar.
    void ReportMaintenanceDone(const std::string& text, const char* caption);
    // The question of the upgrade: the version found, the conversion to
    // 3.2, with `offerBackup` the backup sentence, and whether to go on.
    std::string UpgradeQuestion(int major, int minor, bool offerBackup);
    // Before a forced shutdown of the current database: true when no other
    // connection uses it or the user agrees to throw them out; `action`
    // completes "while the database is ...".
    bool AgreeToDisconnectOthers(const char* action);
    // Attaches the current database object again after a service job; a
    // failure (shown) leaves no database object. An older database is
    // upgraded with `upgradeOlder` (after a restore) and otherwise left
    // attached. True when attached.
    bool ReconnectDatabase(bool upgradeOlder);
    // The wizard's text of the current database: its path with " (Local)"
    // or " (on <server>)"; empty without a database.
    std::string CurrentDatabaseText() const;
    // Carries out the task the wizard closed with Finish on; its result.
    bool CarryOutWizardTask(calyra::TDB_Wizard& wizard);
    // The wizard's connections: a local database file listed as `name`, a
    // database (alias or server-side path) on a network server. On success
    // they become the configured database; a failure is shown, leaves no
    // database object and the configuration as it was.
    bool ConnectWizardLocalDatabase(const std::string& name, const std::string& path);
    // The connected local database `path` becomes the configured one:
    // listed as `name` and current, and worked on offline.
    void UseWizardLocalDatabase(const std::string& name, const std::string& path);
    bool ConnectWizardNetworkDatabase(const std::string& server, const std::string& database);
    // Deletes a backup file and, once it is gone, its entry of the backup
    // list; a file that cannot be deleted is reported and keeps its entry.
    bool DeleteBackupFile(const std::string& file);

public:
    // ---- recording presets ----

    // Replaces PresetList, OrderedPresets, MaxPresets and the special
    // presets from the store; `list` 1 is the "PresetM%d" list, 0 the
    // "Preset%d" one.
    void ReadPresets(VCL::TCustomIniFile& store, int list);
    // Writes PresetList under list `list`'s names, and the special presets,
    // into the settings key.
    void SavePresets(int list);
    // Reads the current list (PresetListKind) from the INI file `iniPath`,
    // or from the settings key when it is null.
    void LoadPresets(const char* iniPath = nullptr);
    // Moves presets an update delivered under "\NewPresets\" into the stored
    // lists, unless a preset of that name is there already.
    void MergeNewPresets();
    // The first start's (and restore-defaults') copy of both preset lists
    // of the factory INI file into the settings key.
    void ImportFactoryPresets(VCL::TCustomIniFile& factory);
    // The first ordered preset named `name` (case ignored), or null.
    TPreset* FindPreset(const std::string& name) const;
    // The preset to act on: the only one offered, or the user's choice;
    // null when there is none.
    TPreset* ChoosePreset(const char* caption);
    // Edits `preset` in the preset sheet; IDOK when it was changed. `special`
    // is set by the live modes that edit their own preset.
    int EditPreset(TPreset& preset, bool special);
    // Rebuilds the preset bar and the preset entries of the "&Presets" menu
    // (record mode only).
    void CreatePresetBar(OWL::TFrameWindow* frame);
    // Adds the preset entries to the "&Presets" menu when they are missing
    // (record mode only).
    void PreProcessMenu(HMENU menuBar);

    // Preset commands.
    void CmNewPreset();
    void CmEditPreset();
    void CmDeletePreset();
    void CmRestorePresets();
    void CmSelectPreset(UINT id);
    // Command 136: the enabled presets' order, in the order dialog.
    void CmOrderPresets();

    // Every preset of the current list, in stored order; null before the first read.
    std::unique_ptr<std::vector<std::shared_ptr<TPreset>>> PresetList;
    // The presets offered in menus and on the bar, by ascending order.
    std::vector<TPreset*> OrderedPresets;
    int PresetListKind = 0; // which stored list is current
    int MaxPresets = 16;    // "MaxPresets", 16..30
    // The special presets of the live modes.
    std::unique_ptr<TPreset> EMGActivityPreset;
    std::unique_ptr<TPreset> BiteRegistrationPreset;
    std::unique_ptr<TPreset> AnimationPreset;
    std::unique_ptr<TPreset> TScanPreset;
    std::unique_ptr<TPreset> MatScanPreset;
    // The preset bar of the record mode (a decoration of the main frame), or null.
    TPresetBar* PresetBar = nullptr;
    // Set when record mode finds no usable acquisition interface.
    bool DemoMode = false;
    // Channel sets of the acquisition units that carry the jaw tracker.
    std::vector<ChannelList> JawTrackerChannelSets;

private:
    // The first ordered preset named exactly `name`, or null.
    TPreset* FindOrderedPreset(const std::string& name) const;
    // Saves the current list and reads it back unless the demonstration
    // runs outside ZQV mode; then rebuilds the bar and the menu entries.
    void StoreAndRebuildPresets(bool saveInDemoMode);
    void RebuildPresetMenus();

public:

    // ---- stopping ----

    // Runs the application; when the session ended (WM_ENDSESSION) the run
    // ends with calyra::TXEndSession, which the restart loop takes as a
    // normal end.
    int Run() override;
    // The main frame's WM_ENDSESSION with `ending` set: the main window goes
    // and the message loop ends.
    void EndSession();
    // While the session ends: every changed document that holds a
    // recording the database does not hold (trace number 0: recorded,
    // opened from a file, or whose store failed) is kept as a file
    // (RecoveredFiles.h) instead of being asked about. A stored recording
    // is not kept whole (storing it again would add it twice): what the
    // user changed of it that the database does not hold, its comment, EMG
    // type or jaw marks, is kept as a change of its own (KeptChanges.h).
    // None is left changed.
    void KeepUnsavedDocuments();
    // First start: tells in one box where the recordings kept when the
    // last session ended are, then offers each kept change of a stored
    // recording (OfferKeptChanges).
    void ReportRecoveredFiles();
    // With the database connected: asks for each kept change of a stored
    // recording whether to save it; Yes writes the changed fields into the
    // stored recording, leaving everything else of it as it is. The change
    // goes after Yes or No; it stays for the next start when the database
    // could not store it or the session ended while the question was open.
    void OfferKeptChanges();

private:
    // Keeps what the user changed of a stored recording (KeepUnsavedDocuments).
    void KeepStoredRecordingChange(TDataDocument& trace);
    // The box about the recordings kept whole.
    void ReportRecoveredRecordings();
    // Asks about one kept change and saves or drops it (OfferKeptChanges).
    void OfferKeptChange(const std::string& path);
    // Writes the change into its stored recording; false when the database
    // could not (the change is then kept for the next start).
    bool ApplyKeptChange(const calyra::TKeptChange& change);

    bool SessionEnded = false;

public:

    // ---- frame and closing ----

    // Set only while the print-all command prints: the MDI children paint
    // their views into the printer's DC and may grow beyond the screen.
    bool PrintingAll = false;
    // A downloaded program update is to be installed when the program
    // ends; the end of the session clears it.
    bool InstallUpdateAtExit = false;

    // The practitioner's name: the one of the preferences; without one, the
    // user logged in to the system. It heads every printout ("Printed by
    // ...") and stamps every recording.
    std::string GetDoctorName() const;

private:
    // The closing steps of CanClose, in their order.
    void TellLinkedProgramWindowGone();
    void SaveSettingsOnClose();
    void StopRealTimeMode();
    // The destructor's steps.
    // Stops the acquisition interface and takes its file away, so that
    // nothing writes into a file that the documents own once they go.
    void StopAcquisitionForExit();
    void ReleasePresets();
    void DetachDatabase();

public:

    // ---- print-template editor ----

    // Command 147: the user picks one of the templates with a meaning
    // elsewhere (at once when there is only one) and edits it; on OK the
    // edited template takes its place in PrintTemplates, which reaches the
    // settings store when the settings are saved.
    void CmEditPrintTemplates();

    // ---- The link with the occlusion programs: protocol, transport, send operations, link log ----
    // (app/acquisition: TScanLink.cpp, TScanLinkStart.cpp, TScanLinkLog.cpp;
    // the bytes in TScanLinkProtocol.h, the socket in TScanLinkChannel.h)
    //
    // The partner (T-Scan or MatScan) talks to Calyra over a private local
    // socket instead of window messages and file mappings. A frame from the
    // accepted partner is sent to the main window as the registered message
    // TScanMessages[index] with its wParam and lParam, so it reaches the
    // handler that the response table holds for that number (an entry made
    // with TScanMessageNumber); while the handler runs, TScanMappingText
    // is the text that came with the frame. The handler's result is the
    // reply. When the partner's connection ends while TScanWindow is set,
    // the handler of "Tscan_Calyra-WindowHandle" receives window 0 (lParam
    // 0 for T-Scan, 1 for MatScan) as if the partner had said goodbye.

    // The number of a link message, for the response table's entries (the
    // same number whenever it is asked, also before the constructor ran).
    static UINT TScanMessageNumber(calyra::tscan::TScanMessage message);

    // Link state. TScanWindow is the partner's announced window: a token
    // that is only compared and passed back (the partner's own number, or
    // the value of -H/-A), never a window of this process; null while not
    // linked.
    HWND TScanWindow = nullptr;
    int TScanLinkKind = 0; // 0 none, 1 T-Scan, 2 MatScan
    // The numbers of the 31 link messages, in the protocol's order.
    std::array<UINT, calyra::tscan::kMessageCount> TScanMessages{};
    // The partner programs named by their App Paths keys, and whether each can be read.
    std::string TScanProgramPath;
    std::string MatScanProgramPath;
    bool TScanInstalled = false;
    bool MatScanInstalled = false;
    // Set while Calyra itself closes or discards a paired recording: the
    // partner's echo of it is ignored.
    bool TScanClosingDocument = false;
    // The link log: the default value of RegistryRootKey + "\TScan\LogFile";
    // a non-empty path switches logging on. Lines wait in TScanLogBuffer
    // until a flush finds the file; the buffer keeps at most
    // kMaxTScanLogBuffer bytes, the oldest whole lines going first.
    bool TScanLogging = false;
    std::string TScanLogPath;
    std::string TScanLogBuffer;
    static constexpr std::size_t kMaxTScanLogBuffer = 256 * 1024;

    // The socket (null until StartTScanLink).
    std::unique_ptr<calyra::TScanLinkChannel> TScanChannel;
    // Listens for the partner (start-up). Started with -H/-A, the process
    // that started Calyra is the partner expected; otherwise none until
    // StartTScanProgram starts one. False when there is no socket.
    bool StartTScanLink();
    void StopTScanLink();
    // While a link message's handler runs: the text that came with it (the
    // Comments or Folder text); empty at any other time.
    std::string TScanMappingText() const;

    // Starts the partner of TScanLinkKind with "-h<Calyra's process id>"
    // (and "-r<identifier>" in review mode): the patient switches are sent
    // over the socket once it has connected, never on its command line.
    // A partner already connected gets the switches as a new start line.
    void StartTScanProgram();
    // Message 0x8011: shows the recording of that time in the partner.
    LRESULT StartTScanProgramAtTime(WPARAM timeLow, LPARAM timeHigh);

    // Private messages of the link (the response table's entries).
    LRESULT SendTScanWindowHandle(WPARAM window, LPARAM = 0);      // 0x800D
    LRESULT SendTScanRecordCommand(WPARAM start, LPARAM = 0);      // 0x800E
    LRESULT SendTScanSynch(WPARAM timeLow, LPARAM timeHigh);       // 0x800F
    LRESULT SendTScanPatientId(WPARAM = 0, LPARAM = 0);            // 0x8010
    LRESULT EvTScanSaveRecording(WPARAM saved, LPARAM document);   // 0x8012
    LRESULT SendTScanClenchOnset(WPARAM timeLow, LPARAM timeHigh); // 0x801C
    LRESULT EvTScanCloseRecording(WPARAM, LPARAM document);        // 0x8020
    LRESULT EvTScanUpdateRecording(WPARAM, LPARAM document);       // 0x8021

    // The send operations. Each does nothing and returns 1 without a
    // partner window, unless its comment says otherwise.
    // 0 at once for no document, no recording, one without partner data or
    // without a time; 1 while TScanClosingDocument is set.
    LRESULT SendTScanSaveRecording(TDataDocument* document, bool saved);
    // 0 without a partner or while TScanClosingDocument is set; else
    // whether the partner's result was non-zero.
    LRESULT SendTScanDiscardRecording(std::uint32_t timeLow, std::uint32_t timeHigh);
    LRESULT SendTScanCloseRecording(TDataDocument* document);
    LRESULT SendTScanUpdateRecording(TDataDocument* document);
    LRESULT SendTScanTrim(std::uint32_t timeLow, std::uint32_t timeHigh);
    // Bit 0 EMG, bit 1 jaw tracking, bit 2 joint vibrations.
    LRESULT SendTScanRecordOptions(unsigned bits);
    LRESULT SendTScanPrepareToRecord();

    // One line of the link log: "<date> hh:mm:ss:mmm " + event + text,
    // then a blank and the detail when one is given, then a line feed.
    void LogTScan(std::string_view event, std::string_view text = {}, std::string_view detail = {});
    // Appends the waiting lines to the log file when it exists.
    void FlushTScanLog();

private:
    // The frame of the partner, sent to the main window as its message.
    std::int64_t DispatchTScanFrame(const calyra::tscan::TFrame& frame);
    void TScanPartnerConnected();
    void TScanPartnerGone();
    // Posts or sends link message `message` to the partner; false / 0
    // without a partner.
    bool PostTScan(calyra::tscan::TScanMessage message, std::int64_t wParam, std::int64_t lParam);
    std::int64_t SendTScan(calyra::tscan::TScanMessage message, std::int64_t wParam, std::int64_t lParam,
                           std::string text);
    // The recording of a data document that takes part in the link: it
    // holds partner data and a time. Null otherwise.
    RawDataFile* LinkedRecording(TDataDocument* document) const;
    // The current patient's switches for the partner (-f -m -l -y -d -j
    // -i -g); none without a selected patient.
    std::vector<std::string> TScanPatientSwitches() const;
    // The start arguments waiting for the partner that was started.
    std::vector<std::string> TScanPendingArguments;
    // Flushes the link log once the program is idle again.
    std::unique_ptr<QTimer> TScanLogFlushTimer;

public:

    // ---- live modes' timers ----

    // The live modes, in the order the real-time timer's tick asks them.
    enum TLiveMode {
        lmEMGActivity,
        lmLiveEMGMonitor,
        lmRecordingLiveEMG,
        lmBiteRegistration,
        lmSkullAnimation,
        lm3DCalibration,
        lmCount
    };

    // The shared periodic timer: its callback only posts WM_TIMER (the
    // timer's id) to the main window. A period below 1 changes nothing;
    // otherwise a running timer is stopped first. No free timer: Retry or
    // Cancel (RealTimeTimerId stays 0).
    void StartRealTimeTimer(int period);
    void StopRealTimeTimer();
    // WM_TIMER: the real-time timer's tick goes to the first live mode
    // that runs; every other timer id is ignored.
    LRESULT EvTimer(WPARAM timerId, LPARAM);
    // The T-Scan link counts as busy from each start until 250 ms after
    // the last one.
    void StartTScanBusyTimer();
    void ClearTScanBusy();
    bool IsTScanBusy() const { return TScanBusy.load(); }

    UINT RealTimeTimerId = 0;
    std::atomic<UINT> TScanBusyTimerId{0};
    std::atomic<bool> TScanBusy{false};
    // A live mode puts its tick in its slot while it runs and clears it
    // when it stops.
    std::array<std::function<void()>, lmCount> LiveModeTicks;

    // ---- trace tabs ----

    // The review toolbar's tab strip (null while there is none; the
    // toolbar that holds it sets it). Every operation below does nothing
    // without it.
    TScrollingTabControl* TraceTabs = nullptr;
    // Adds a tab for a named recording, or renames its tab; the strip
    // shows once it holds two tabs.
    void AddTraceTab(OWL::TDocument& doc);
    // Removes the recording's tab; with fewer than two left the strip
    // hides and the first recording left comes to the front.
    void RemoveTraceTab(OWL::TDocument& doc);
    // Each tab's tooltip is its recording's whole description.
    void UpdateTraceTabTips();
    // Command 0x8019: the user selected another tab.
    void CmSelectTraceTab();
    // Message 0x801A: a view was activated; its recording's tab is selected.
    LRESULT EvViewActivated(WPARAM, LPARAM view);

    // ---- document manager: saving, stored traces, the analysis-views menu ----

    // The patients-and-traces operations the document commands call. Each
    // does nothing (false, 0 or an empty text) without a database.
    // Stores the recording for the current patient (naming it first when
    // it has no path); the trace number is recorded in the document.
    bool StoreTrace(TDataDocument* doc) override;
    // A recording not stored yet gets the next free trace file name of the
    // current patient as its path: "%02d%02d%02d%02d" of year, month, day
    // and a running number, then ".TRC".
    void AssignTraceId(TDataDocument* doc);
    bool DeleteTrace(TDataDocument* doc) override;
    int PendingReportRequests(TDataDocument* doc) override;
    // A row of the sent-traces log; its sequence number, 0 on failure.
    int LogSentTrace(const std::string& name, const std::string& description) override;
    // Deletes the log row with this number (a departure that failed or was
    // cancelled); errors are ignored.
    void DeleteSentTraceLogEntry(int number) override;
    // Command 222: the current trace, anonymised, handed to the desktop's
    // mail composer as an attachment; enabled for a trace document while a
    // database is connected and the composer is installed.
    void MailTrace();
    void MailTraceEnable(OWL::TCommandEnabler& enabler);
    // Attachments handed to the composer, removed when the program ends
    // (the composer reads them after the hand-over returns).
    std::vector<std::string> MailAttachments;
    void RemoveMailAttachments();
    bool StorePatientImage(TImageDocument* doc) override;
    bool UpdatePatientNotes(TNotebookDocument* doc) override;
    // A temporary PDF file holding the report (the caller removes it).
    std::string GetReport(int reportNumber);
    // The trace-comment dialog over the recording's description; IDOK or
    // IDCANCEL (IDCANCEL without a document or recording).
    int EditTraceComments(TDataDocument* doc, bool saving) override;
    // Command 121.
    void CmTraceComments();
    void CeTraceComments(OWL::TCommandEnabler& enabler);

    // What the trace selection form hands back: the chosen trace numbers
    // and their names (parallel lists), and for a single choice the kind
    // text, summary number and report number of a selected summary/report.
    struct TTraceChoice {
        std::vector<std::string> TraceNumbers;
        std::vector<std::string> TraceNames;
        std::string Kind;
        std::string SummaryNumber;
        std::string ReportNumber;
    };
    // Lets the user choose stored traces of the current patient and opens
    // them; the document of the last one, or null.
    OWL::TDocument* OpenTrace(bool autoZoom, unsigned short mask, bool several, bool createViews) override;
    // Opens the chosen traces from the database, each in its first view.
    OWL::TDocument* OpenChosenTraces(const TTraceChoice& choice, bool autoZoom, unsigned short mask,
                                     bool createViews);
    // A saved summary of the recording; its number, 0 when none.
    int OpenSavedSummary(TDataDocument* doc) override;
    bool IsPrinting() const override { return Printing; }
    bool GetAutoZoom() const override { return AutoZoom; }
    void ShowStatusText(const char* text) override;
    // The view kind asked for by a selection form's kind text.
    int ViewKindOfText(const std::string& kind) const;

    // The pop-up menu of the analysis-views menu button (gadget 240) on
    // the review toolbar; null while there is none (the toolbar that holds
    // the button sets it). Every operation below does nothing without it.
    HMENU ViewsMenu = nullptr;
    void ClearViewsMenu();
    void AddViewToViewsMenu(OWL::TView& view);
    void BuildViewsMenu(OWL::TDocument& doc);
    // Message 0x8024: lParam a document whose views the menu lists.
    LRESULT EvRebuildViewsMenu(WPARAM, LPARAM doc);
    // Commands 8020 to 8027 and 240.
    void CmAnalysisView(UINT id);
    void CeAnalysisView(OWL::TCommandEnabler& enabler);
    // Command 125: the graph colours.
    void EditColorSchemes();

    // ---- trace forms and the application's database operations ----

    // The login the data-aware forms connect with: that of the program's
    // own connection (the configuration's when there is none).
    calyra::TDatabaseLogin FormLogin() const;
    HWND FormOwner() const;
    // Message 0x8014 (wParam the contents mask, lParam the asking window):
    // one stored trace, without views, answered with 0x8015 (lParam the
    // document or 0).
    LRESULT EvOpenTraceForView(WPARAM mask, LPARAM window);
    // Command 221: the sent-traces log.
    void CmTraceLog();
    // Report requests and reports of the online report service.
    bool StoreReportRequest(int traceNumber, const std::string& requestId,
                            const std::string& patientName, bool clinician,
                            const std::string& cost);
    bool StoreReport(const std::string& path, const std::string& description,
                     const std::string& requestId);
    int GetOutstandingReportCount();
    int GetUnreadReportCount();
    void GetOutstandingReportIDs(std::vector<std::string>& ids);
    // False, after saying so, when the two database paths name one file.
    bool CheckDifferentDatabases(const std::string& source, const std::string& destination);

    // "TraceSortOrder" of the trace form (-1: none stored).
    int TraceSortOrder = -1;
    // Set while the views of the open documents print; no document closes then.
    bool Printing = false;

private:
    // Restores the active MDI child when it is maximized.
    void RestoreMaximizedChild();

    // Stops both timers when the application object goes, before any of
    // its other members.
    struct TLiveTimerStop {
        CALYRAApp& App;
        ~TLiveTimerStop();
    } LiveTimerStop{*this};


public:
    // ---- Recording control: arming a preset, the recording's life, its set-up and the metronome ----
    // (app/acquisition: RecordingControl.cpp, RecordingSetup.cpp,
    // RecordingFinish.cpp, Metronome.cpp)

    // Message 0x8002 (wParam the preset's command id, lParam the preset):
    // arms the preset, or posts the command of a special preset.
    LRESULT OnSelectPreset(WPARAM id, LPARAM preset);
    // Command 108 and key S in mode 3: starts a recording with the armed preset.
    void StartRecording();
    // Command 112: the armed preset in the preset editor; OK arms the edited copy.
    void EditCurrentPreset();
    // Messages 0x8003 (keep), 0x8004 (drop), 0x8005 (record again),
    // 0x8006 (pause) and 0x8007 (resume).
    LRESULT FinishRecording(WPARAM = 0, LPARAM = 0);
    LRESULT AbandonRecording(WPARAM = 0, LPARAM = 0);
    // 0x8004 with kAbandonAskFirst: asks before a recording that holds data
    // is dropped; yes drops it through the record status dialog.
    void ConfirmAbandonRecording();
    LRESULT RestartRecording(WPARAM = 0, LPARAM = 0);
    LRESULT PauseRecording(WPARAM = 0, LPARAM = 0);
    LRESULT ResumeRecording(WPARAM = 0, LPARAM = 0);
    // Key Z while paused: drops the data back to the last pause mark.
    void DeleteLastPause();
    // Stops acquisition and closes the recording's windows.
    void EndRecording();
    // The idle check while acquiring: an interface error, a full file.
    // After a board error that is not reported: a pause mark where the
    // frames the board lost would have been.
    void MarkLostFrames();
    void MonitorRecording();
    // Enablers of menu 54's Start (108) and Edit (112).
    void CeStartRecording(OWL::TCommandEnabler& enabler);
    void CeEditCurrentPreset(OWL::TCommandEnabler& enabler);

    // Set-up: arms the interface with `preset` (with `test` it is configured
    // and settled; without, only the channel list and the file are made and
    // the result is false). True when the interface is ready to record.
    bool StartAcquisition(TPreset* preset, bool test);
    // A new recording file for the current preset at `rate`, of the
    // interface's resolution (8, 12 or 16 bits).
    std::unique_ptr<RawDataFile> CreateDataFile(int rate);
    // The gain code of `channel` in Channels, 0 when it is not recorded.
    int GetChannelGain(int channel) const;
    // Patient name, date, start time and doctor into the document's recording.
    void StampRecording(TDataDocument* doc);
    // The header of a finished recording: duration, statistics, jaw
    // measurements, quick-scan values, name, trace type and section headers.
    void CompleteRecordingHeader(RawDataFile& file);

    // Metronome: fills WaveTable and the recording's Metronome field.
    void PrepareMetronome();
    // Message 0x8017: one tick of the metronome thread.
    LRESULT OnMetronomeTick(WPARAM = 0, LPARAM = 0);

    // The armed preset (a private copy) and the recording being filled.
    std::unique_ptr<TPreset> CurrentPreset;
    std::unique_ptr<RawDataFile> RecordingFile;
    bool RealTimeRunning = false;
    bool Paused = false;
    bool RecordingStarting = false;
    // The recording's windows (owned by their MDI children).
    TRealTimeWindow* RealTimeWindow = nullptr;
    RecordMDIChild* RecordChild = nullptr;
    TRealTimeWindow* XYWindow = nullptr;
    RecordMDIChild* XYChild = nullptr;
    TMetronomeWindow* MetronomeWindow = nullptr;
    OWL::TMDIChild* MetronomeChild = nullptr;
    TRecordStatusDialog* RecordStatusDialog = nullptr;
    FILETIME RecordingStartTime{};
    // The record status dialog's text: 80 characters of prompt from the
    // start, the preset's name (16 characters) from character 81.
    std::array<char, 98> PresetPrompt{};
    // Set by the T-Scan link while a recording is linked with its partner.
    bool TScanRecordingLinked = false;

    // The acquisition set-up derived from the preset. SampleTotal counts
    // samples of all channels and is 64 bits wide: a long recording of many
    // channels at a high rate passes 2^32.
    int ChannelCount = 0;
    int SampleRate = 0;
    int SampleLength = 0;
    std::uint64_t SampleTotal = 0;
    bool RecordMusclesA = false;
    bool RecordMusclesB = false;
    bool RecordMusclesC = false;
    bool RecordMusclesD = false;
    bool RecordJawTracking = false;
    bool RecordRotation = false;
    bool RecordVibration = false;
    bool RecordMetronome = false;
    bool MetronomeWithoutJawData = false;
    bool Continuous = false;
    double JawZeroScale = 0.8;
    // Measurements entered before a joint-vibration recording.
    int MaxOpening = 0;
    int LateralDeflection = 0;
    int DeflectionSide = 0;
    int LeftExcursion = -1;
    int RightExcursion = -1;
    int Protrusion = -1;
    int ProtrusionDirection = 0;
    bool QuickScanEntered = false;
    // The chewing information of the last mastication recording.
    std::unique_ptr<TChewInfoStruct> ChewInfo;

    // Metronome state on the user-interface side. The last phase is
    // written by the timer's thread and read here.
    std::atomic<int> MetronomeLastPhase{0};
    int MetronomeSoundState = 0; // 0 waiting for the middle turn, 1 for the start turn
    int MetronomeHalfWidth = 0;  // degrees either side of a turning point
    bool MetronomeSoundDue = false;
    int MetronomeDirection = 0;
    std::unique_ptr<TMetronomeThread> MetronomeThread;
    std::unique_ptr<TMetronomeSounds> MetronomeWaves;

private:
    // Steps of the recording's life.
    void BeginRecording();
    bool SetUpRecordingMeasurements(GraphType& graphType);
    void OpenRecordingWindows(GraphType graphType);
    void CloseRecordingWindows();
    // The real-time windows: frozen while paused, started again from the
    // file's start, or moved back to a frame (with `restart` from 0).
    void FreezeDisplays(bool freeze);
    void RestartDisplays();
    void MoveDisplaysBack(unsigned int frame, bool restart);
    // Pauses through the record status dialog (command 10008), so that its
    // buttons follow; directly when there is no dialog.
    void PauseFromStatusDialog();
    // The idle check runs on a timer of the user-interface thread while a
    // recording runs; the flag keeps its error prompt from nesting.
    std::unique_ptr<QTimer> RecordingMonitor;
    bool ErrorPromptOpen = false;
    // The question before a recording is dropped is open.
    bool DiscardQuestionOpen = false;
    void StartMetronome();
    void StopMetronome();
    void ResetMetronomeState();
    // The set-up steps of StartAcquisition.
    void SetDataKinds(const TPreset& preset);
    bool SettleInterface();
    // Configure with the current set-up (rate, channels, file, metronome,
    // wrap and the jaw-tracker filter's width).
    void ConfigureInterface();
    // The measurements before a joint-vibration recording and the chewing
    // information before a mastication recording; false when cancelled.
    bool AskJointMeasurements();
    bool AskChewingInfo(RawDataFile& file);
    // Minimises every MDI child and activates the one that was active.
    void MinimiseChildren();
    // Greys (or enables again) the frame's Maximize, Minimize and Size.
    void EnableFrameSizing(bool enable);
    // The checks of FinishRecording; false when the user re-records.
    bool CheckOpening(RawDataFile& file);
    bool CheckLimiting(RawDataFile& file);
    // Shows a "Record Error" box after a beep of `beep`.
    int RecordError(const std::string& text, UINT type, UINT beep);

public:
    // ---- The recording beside the live EMG monitor of ZQV mode, and the
    // preset sequence (app/acquisition: RecordingControl.cpp,
    // RecordingFinish.cpp, PresetSequence.cpp) ----

    // Commands 117 (F9) and 118 (F8) in mode 3: arms the preset after or
    // before the current one in the offered order; past either end the
    // real-time mode is left.
    void SelectNextPreset();
    void SelectPreviousPreset();

private:
    // Stops the monitor (its window stays) and sets the interface up for
    // the recording again, on the recording's file from its end; with
    // `sample` it samples again (held paused while the recording is).
    void TakeInterfaceFromMonitor(bool sample);
    // Steps of FinishRecording after the end: the header, the checks and
    // the document. False when the user records again or no document
    // could be made.
    bool KeepRecording(std::unique_ptr<RawDataFile> file);
    // ZQV mode: the kept recording's first view fills the client area's
    // width and its upper three quarters.
    void PlaceKeptRecordingView(OWL::TView* view);

public:
    // ---- What streams beside a recording, and the live views' documents
    // (app/acquisition: RecordingControl.cpp, PresetSequence.cpp,
    // LiveEMGMonitor.cpp) ----

    // The live EMG monitor's document and the recording's live levels
    // document: the program's own, never saved, closed or deleted by the
    // document manager's commands.
    bool IsLiveDocument(const OWL::TDocument& doc) const override;

private:
    // Whether the hardware streams for something other than the live EMG
    // monitor: a recording or a live real-time mode.
    bool AcquiringBesidesMonitor() const;
    // Whether F8/F9 may step through the presets now.
    bool PresetStepAllowed() const;

public:
    // ---- The link with the occlusion programs: linked recording
    // (app/acquisition: TScanRecording.cpp, TScanTraceAtTime.cpp) ----

    // Commands 201 and 209: close the link after asking, or open it with
    // the partner of that kind (its program is started).
    void CmTScanLink();
    void CmMatScanLink();
    // Closes the link after the user's Yes, or opens one of `kind` (1 T-Scan,
    // 2 MatScan) by starting its program.
    void OpenOrCloseTScanLink(int kind);
    void CeTScanLink(OWL::TCommandEnabler& enabler);
    void CeMatScanLink(OWL::TCommandEnabler& enabler);
    // Commands 202 and 207: the linked mode with the special preset.
    void EnterTScanMode();
    void EnterMatScanMode();
    void CeTScanPreset(OWL::TCommandEnabler& enabler);
    void CeMatScanPreset(OWL::TCommandEnabler& enabler);
    // Commands 204 and 208: edit the special preset and arm it again.
    void EditTScanPreset();
    void EditMatScanPreset();
    // Command 205: a linked recording started from here; command 206 and
    // the end of a linked recording: the partner is told to stop.
    void StartTScanRecording();
    void StopTScanRecording();

    // Handlers of the partner's messages; each result goes back to the partner.
    LRESULT OnTScanWindowHandle(WPARAM window, LPARAM sender);
    LRESULT OnTScanPrepareToRecord(WPARAM, LPARAM);
    LRESULT OnTScanRecord(WPARAM start, LPARAM);
    LRESULT OnTScanSynch(WPARAM low, LPARAM high);
    LRESULT OnTScanSaveRecording(WPARAM saved, LPARAM);
    LRESULT OnTScanTrimRecording(WPARAM low, LPARAM high);
    LRESULT OnTScanOptionReply(WPARAM, LPARAM options);
    LRESULT OnTScanCloseRecording(WPARAM, LPARAM);
    LRESULT OnTScanUpdateRecording(WPARAM, LPARAM);
    LRESULT OnTScanResize(WPARAM low, LPARAM high);
    // The 16 line messages: `line` 0 to 15 is A, B, C, D of bite 1, then
    // of bites 2, 3 and 4.
    LRESULT OnTScanLine(int line, WPARAM low, LPARAM high);

    // Shows the recording of `time` (100-ns units since 1601, UTC): an
    // open one fills the client area, else the patient's stored trace of
    // the partner's kind opens with `tpl` (or the template that fits it).
    // 1 when one was shown, else 0.
    int OpenTraceAtTime(std::uint64_t time, OWL::TDocTemplate* tpl);

    // A trim that the partner sent while the linked recording ran; it is
    // applied to the kept recording when the recording has ended.
    std::uint64_t PendingTScanTrim = 0;

private:
    // The first open recording that covers `time`, or null.
    TDataDocument* FindOpenRecordingAt(std::uint64_t time);
    // Trims the open recording of `time` to start there; 1 when one was
    // found. A recording already stored is stored again trimmed.
    LRESULT TrimRecordingTo(std::uint64_t time);
    // The pending trim, once the recording it waited for has a document.
    void ApplyPendingTScanTrim();
    // Menu items of the linked mode: Start or Stop, Quit greyed while it records.
    void ShowTScanRecordingItems(bool recording);
    // The linked mode of link kind `kind` (1 T-Scan, 2 MatScan).
    void EnterLinkedMode(int kind);
    void EditLinkedPreset(TPreset* preset);
    // Marks the recording being made as T-Scan or MatScan data; false without one.
    bool MarkLinkedRecording();

public:
    // ---- Modes and toolbars ----

    // The application's modes (Mode): patient mode, record mode, review
    // mode and a running real-time mode.
    enum TMode { mdPatient = 0, mdRecord = 1, mdReview = 2, mdRealTime = 3 };

    // After the current patient was filled: the patient counts as
    // selected, the status bar shows the name, the trace sequence and the
    // measurements start again, and record or review mode begins.
    void OnPatientSelected(bool record);
    // The EMG activity picture of the patient's sex ("fface.bmp" or
    // "mface.bmp", on the search path or in the program folder).
    void SetPatientFace(bool female);
    // Commands 111 and 110; 109 and 115 leave the current mode.
    void EnterRecordMode();
    void EnterReviewMode();
    void ExitCurrentMode();
    // Whether the interface now reports other identifiers than remembered.
    bool HardwareChanged() const;
    // Asks to run InstaCal with string `messageId`; IDOK or IDCANCEL.
    int RunInstaCal(UINT messageId);
    // Command 142 and the end of patient and review mode: every document
    // is asked, then all close, and the frame goes back to patient mode.
    // False (and nothing closed) when a document refused.
    bool ClosePatient();
    // "First M. Last" of `patient` (the current patient when null).
    std::string GetPatientDisplayName(const PatientRecord* patient = nullptr) const;
    // Buttons 201 and 209 show pressed while the partner link is up.
    void UpdateTScanButton();
    // "&Quit" is greyed while the hardware streams, except in ZQV mode.
    void CeExitCurrentMode(OWL::TCommandEnabler& enabler);

    // The mode toolbars: the main toolbar of patient mode and the review
    // toolbar with its trace tabs. With docked toolbars they are built
    // once and go in and out of the harbour; without, they are fixed
    // decorations at the top of the frame, built each time they show.
    void CreateMainToolbar();
    void ShowMainToolbar();
    void RemoveMainToolbar();
    void CreateReviewToolbar();
    void ShowReviewToolbar();
    void RemoveReviewToolbar();
    // Builds the bars again after the glyph size changed: every bar goes,
    // and those of the current mode come back at once.
    void RebuildToolbars();

    bool DockedToolbars = true;
    TSmartToolbar* MainToolbar = nullptr;   // owned by the frame's window
    TSmartToolbar* ReviewToolbar = nullptr; // owned by the frame's window
    TSmartToolbar* TabToolbar = nullptr;    // docked toolbars only

    // The acquisition interface, once record mode found one; made by
    // CreateAcquisitionInterface, which the acquisition layer provides
    // (without it record mode runs in demo mode).
    std::unique_ptr<HardwareInterface> AcquisitionInterface;
    std::function<std::unique_ptr<HardwareInterface>(const std::array<float, 360>&)> CreateAcquisitionInterface;
    bool InterfaceReplaced = false;
    int CalibrationValue = 0;
    // Two sets of six jaw-tracker zero targets.
    std::array<std::array<unsigned short, 6>, 2> ZeroTargets{};
    bool DirectRead = false;
    std::vector<ChannelList> OtherChannelSets;
    // The running number of new traces of the patient (1 to 99).
    int TraceSequence = 1;
    // Seven jaw-tracker positions (-1: not measured), the tooth width,
    // the Shimbashi number and two further values.
    struct TPatientMeasurements {
        std::array<int, 7> Positions{-1, -1, -1, -1, -1, -1, -1};
        double ToothWidth = 0;
        double Shimbashi = 0;
        std::array<double, 2> Values{};
    } PatientMeasurements;

private:
    // The caption of record or review mode: "Calyra - <mode>" and the
    // patient's name when it is to be shown.
    std::string ModeCaption(UINT modeString) const;
    // Steps of EnterRecordMode: finds and checks the interface; false
    // when record mode is not entered.
    bool FindAcquisitionInterface();
    bool CheckInterfaceStatus();
    void ReadInterfaceSetup();
    void ShowRecordMode();
    // The text of status gadget 77.
    void SetPatientGadgetText(const std::string& text);
    // The frame's active MDI child, if any.
    OWL::TMDIChild* ActiveChild() const;
    // Merges the active child's menu into the frame's new menu again.
    static void ReactivateChild(OWL::TMDIChild* child);
    // The tab strip of the toolbar built last.
    void AttachTraceTabs(TScrollingTabControl* tabs);
    void AddOpenRecordingTabs();
    void DeleteReviewToolbar();
    // Takes the preset bar out of the harbour and deletes it (if there is one).
    void DeletePresetBar();

public:
    // ---- Live modes: the live EMG monitor and ZQV commands, bite
    // registration, EMG activity (app/acquisition: LiveEMGMonitor.cpp,
    // ZQVCommands.cpp, BiteRegistration.cpp, EMGActivityMode.cpp) ----

    // The live EMG monitor of ZQV mode: a continuous 250 Hz file of its
    // own, shown across the bottom quarter of the MDI client while no
    // recording samples; and the recording's own levels in the same place
    // while one does.
    void StartLiveEMG();
    // Stops the monitor; `close` also closes its window and drops its file.
    void StopLiveEMG(bool close);
    void StartRecordingLiveEMG();
    void CloseRecordingLiveEMG();
    void UpdateLiveEMG();
    void UpdateRecordingLiveEMG();
    // Puts `view` (else the monitor's, else the recording's) across the
    // bottom quarter of the MDI client.
    void PlaceLiveEMGWindow(TLiveEMGView* view = nullptr);

    TLiveEMGView* LiveEMGView = nullptr;
    TDataDocument* LiveEMGDocument = nullptr; // owns LiveEMGFile
    RawDataFile* LiveEMGFile = nullptr;
    RecordMDIChild* LiveEMGWindow = nullptr;
    bool LiveEMGRunning = false;
    TLiveEMGView* RecordingLiveEMGView = nullptr;
    TDataDocument* RecordingLiveEMGDocument = nullptr; // borrows RecordingFile
    RecordMDIChild* RecordingLiveEMGChild = nullptr;
    // The sample rate kept while the monitor runs, and the frames whose
    // statistics the live averages last took (shared by both views).
    int LiveEMGSavedSampleRate = 0;
    unsigned LiveEMGFramesAveraged = 0;

    // ZQV commands.
    void MarkZQVPosition();
    void MarkZQVEdgePosition();
    void ZeroToZQVEdgePosition();
    void EditZQVMarkers();
    void ToggleZQVGoldenVertical();
    void EditShimbashiMeasurements();
    void RecalibrateAndRestart();
    void RestartKeepingZero();
    void ToggleRealtimeEMGFilter();
    void EditSectionLabels();
    void CmZQVLiveEnable(OWL::TCommandEnabler& enabler);
    void CmZQVModeEnable(OWL::TCommandEnabler& enabler);
    void CmRealtimeEMGFilterEnable(OWL::TCommandEnabler& enabler);

    float ZQVToothWidth = 0;
    float ShimbashiNumber = 0;
    // 0 until the Shimbashi form was accepted: the form then shows the
    // usual height-to-width percentage.
    float ShimbashiScale = 0;
    float ZQVGoldenVertical = 0;

    // Bite registration (commands 23568-23592, 346, 1311, 1317; the
    // special preset's command 23569).
    void EnterBiteRegistration();
    void CloseBiteRegistration();
    void StartBiteRegistration();
    void StopBiteRegistration();
    void UpdateBiteRegistration();
    void UpdateBiteRegistrationDirect();
    void BuildBiteRegFilters();
    // The resting EMG levels, from 750 ms of EMG alone unless the
    // acquisition already runs; false when that acquisition could not start.
    bool MeasureEMGBaseline();
    void MarkUserPosition();
    void MarkOpenPosition();
    void MarkClosePosition();
    void MarkForwardPosition();
    void SetBiteRegTargetPoint();
    void RefreshBiteRegView();
    void ToggleBiteRegCursor();
    void ClearBiteRegMarkings();
    void ZeroToTarget();
    void EditBiteRegFilters();
    void EditRecordingFilter();
    void EditBiteRegistrationPreset();
    void CeBiteRegIdle(OWL::TCommandEnabler& enabler);
    void CeBiteRegLive(OWL::TCommandEnabler& enabler);
    void CeBiteRegView(OWL::TCommandEnabler& enabler);
    void CeRealTimeTimerOff(OWL::TCommandEnabler& enabler);

    TBiteRegView* BiteRegView = nullptr;
    RecordMDIChild* BiteRegChild = nullptr;
    // Its recording: jaw channels 1, 0 and 3 in that order (EGNChannels),
    // the EMG channels 4 to 11 (EMGChannels, shared with EMG activity).
    int BiteRegEMGCount = 0;
    std::unique_ptr<RawDataReader> BiteRegReader;
    int BiteRegTimerPeriod = 100;
    // Set while the live display runs (the acquisition counts as running).
    bool BiteRegAcquiring = false;
    // Set while a refresh repaints the view: the ticks leave it alone.
    bool BiteRegHoldUpdates = false;
    // The three X/Y display options, switched off while the mode is open.
    std::array<bool, 3> BiteRegSavedXYOptions{};

    // ---- The 3D jaw-tracker set-up (app/acquisition/Calibration3D.cpp) ----

    // Command 1333: with an interface of status 0 and the MDI client, arms
    // the interface with the special preset "Calibration" (jaw channels
    // only, 10 Hz), opens the calibration view maximised in a child
    // "Calibration" with the magnet region of the CO limits, gives the
    // frame menu 63 and shows the tutorial over the client's lower left.
    void Enter3DCalibration();
    // Command 1330: the live sensor position, read on the 20 ms real-time
    // timer (only while the view exists and the timer is off).
    void Start3DCalibration();
    // Command 1332: the timer stops and the interface goes idle.
    void Stop3DCalibration();
    // Command 1334: the view's positioner animation.
    void StartPositionerAnimation();
    // Command 1331 has no effect.
    void Calibration3DNothing();
    // The real-time tick: the three jaw channels' values, smoothed, move
    // the scene's sensor. A board that reports a failure or no number
    // stops the live position with a message.
    void Update3DCalibration();
    // Leaving the mode (Quit, or the program closing): the timer stops,
    // the tutorial's skip flag is kept, the view, its child, the document,
    // the filters and the tutorial go.
    void Close3DCalibration();
    // Command 232: the limits form; OK takes its limits.
    void EditVexaLimits();
    // 1333 while an acquisition interface exists.
    void CeJawTrackerSetup(OWL::TCommandEnabler& enabler);

    std::unique_ptr<TPreset> CalibrationPreset;
    T3D_Calibration_View* CalibrationView = nullptr;
    T3D_Calibration_Document* CalibrationDocument = nullptr;
    RecordMDIChild* CalibrationChild = nullptr;
    TJTTutorialForm* TutorialForm = nullptr;
    // Moving averages of the vertical, A/P and lateral values.
    std::array<std::unique_ptr<Filter<double>>, 3> CalibrationFilters;

    // EMG activity (commands 23562-23567).
    void EnterEMGActivity();
    void StartEMGActivity();
    void StopEMGActivity();
    void UpdateEMGActivity();
    void MoveEMGIndicators();
    void EditEMGActivityPreset();
    void CloseEMGActivity();
    void CeEMGActivityStart(OWL::TCommandEnabler& enabler);
    void CeEMGActivityStop(OWL::TCommandEnabler& enabler);
    void CeMoveEMGIndicators(OWL::TCommandEnabler& enabler);
    void CeEMGActivityPreset(OWL::TCommandEnabler& enabler);
    void CmEMGActivityF6() {}

    TActivityWindow* EMGActivityWindow = nullptr; // owned by its MDI child
    RecordMDIChild* EMGActivityChild = nullptr;
    std::string EMGActivityCaption; // the frame's caption before the mode
    std::array<std::string, 8> EMGActivityLabels;
    std::array<const char*, 8> EMGActivityLabelTexts{};

    // Shared by bite registration and EMG activity: the resting level and
    // the latest level of each EMG channel, and microvolts per raw unit.
    std::array<unsigned, 16> EMGBaseline{};
    std::array<float, 16> EMGLevels{};
    double EMGScale = 0;
    // How long the resting levels are measured (ms).
    int BaselineMilliseconds = 750;

private:
    // The live modes' shared steps.
    void ShowLiveModeMenu(UINT menuId, const std::string& caption);
    HMENU FrameMenu() const;
    // Each EMG channel's rectified deviation from its resting level into
    // its moving average, then the averages in microvolts into EMGLevels.
    void AddEMGSample(int index, unsigned short value);
    void StoreEMGLevels();
    // Lets waiting messages run for `milliseconds` (the baseline measurement).
    void DispatchFor(int milliseconds);
    // The live EMG monitor's MDI child and document, made once.


public:
    // ---- trace transfer: ASCII export, copying traces to and from folders ----
    // (app/patients: AsciiExportCommand.cpp, TraceFolderCopy.cpp,
    // DosTraceImport.cpp, FolderDialogs.cpp)

    // The folder dialog: the folder the user chose, or nothing when the
    // user cancelled.
    std::optional<std::string> ChooseDirectory(const char* prompt, const char* initialFolder);
    // A stop box of string `textId` (its "%s" filled with `path` when one is
    // given) under caption `captionId`.
    void ShowFileError(UINT textId, UINT captionId, const char* path = nullptr);
    // Command 116: the current trace as a tab-separated text file.
    void ConvertToAscii();
    void ConvertToAsciiEnable(OWL::TCommandEnabler& enabler);
    // Writes the export with the wait box up; true when every row was written.
    bool WriteAsciiTrace(RawDataFile& trace, const std::string& path,
                         const calyra::ConvertOptions& options);
    // Command 114: chosen traces of the current patient into a folder.
    void CopyTracesToFolder();
    // Writes the chosen traces into `folder` (with its trailing '/'), each
    // logged as sent and carrying its log number as patient name; false
    // when the user gave up after a failed write.
    bool CopyChosenTracesToFolder(const std::string& folder, const TTraceChoice& choice);
    // Command 105: recordings of an old trace folder into the program.
    void CopyTracesFromFolder();
    // A folder of the DOS program: the chosen recordings open as new documents.
    void ImportLegacyRecordings(const std::string& folder);
    // A folder of an old installation: the chosen ".TRC" files become new
    // traces of the current patient, each stored on its own.
    void ImportDosTraces(const std::string& folder);
    // The recording of a DOS program file, for the current patient; null
    // when no filter translates it.
    RawDataFile* TranslateDOSTrace(const std::string& path);

    // The folder last copied from (without a trailing separator).
    std::string ExternalDrivePath;

private:
    // The traces of the current patient to copy to a folder, chosen by the user.
    bool SelectTracesToCopy(TTraceChoice& choice);
    // Writes the current patient's "PATINFO.CLY" into `folder`; false
    // (after "Disk full.", with nothing left behind) when it cannot.
    bool WritePatientInfo(const std::string& folder);

public:
    // ---- help, web pages, folders, notebook and the window's place ----

    // Help: the table of contents of the help file of the active view,
    // the help on help, the context-help mode and the mastication help.
    void CmHelpContents();
    void CmHelpUsing();
    void CmContextHelp();
    void CmMasticationHelp();
    // The help file for the active view: MasticationHelpFile while it
    // shows a mastication or EMG RMS document, else HelpFile.
    const std::string& ActiveHelpFile() const;
    // The web pages of the settings, in the user's browser.
    void CmHomePage();
    void CmInstaCalPage();
    void CmVideoPage();
    void CmHelpDeskPage();
    // The movie and web-document folders, in the user's file manager.
    void CmMovieLibrary();
    void CeMovieLibrary(OWL::TCommandEnabler& enabler);
    void CmWebDocuments();
    // The selected patient's notebook; greyed without a patient or while
    // it is open.
    void CmPatientNotebook();
    void CePatientNotebook(OWL::TCommandEnabler& enabler);
    // "Patient Images...": the current patient's images chosen in the
    // open-image form open as image documents.
    void OpenPatientImages();
    // Brings the active view's document to the front; greyed unless the
    // active view shows a recording.
    void CmRestoreTrace();
    void CeRestoreTrace(OWL::TCommandEnabler& enabler);
    // The system menu's "Stay On Top": toggles StayOnTop and its check
    // mark; the window stays on top only while the T-Scan link is active.
    void CmStayOnTop();
    void UpdateStayOnTop();
    // The view of the active MDI child; null when there is none.
    OWL::TView* GetCurrentView() const;

    // ---- keyboard rules and context help of the message filter ----

    // ProcessAppMsg's work after the splash: context help, the system
    // menu's "Stay On Top" and the global keys. True when handled.
    bool ProcessShellMessage(MSG& msg);

private:
    // WM_KEYDOWN (and Ctrl+Alt keys): the key rules; true when one fired.
    bool ProcessKeyDown(UINT key);
    // Alt+letter in the record status strip: the main window's menu.
    bool OpenMenuFromRecordingStrip(const MSG& msg);
    // Turns the context-help mode on with its cursor, or leaves it.
    void EnterHelpCursorMode();
    void LeaveHelpCursorMode();
    // Posts a command to the main window.
    void PostCommand(UINT id);

public:
    // ---- patient selection (app/patients/PatientSelection.cpp) ----

    // Command 141: the patient list; a patient chosen with OK becomes the
    // current one. Does nothing while the list is already open.
    void CmPatientList();
    // Command 142: closes the patient (ClosePatient).
    void CmClosePatient();
    // Command 200 and the hand-over: selects the command-line patient
    // when no patient is selected.
    void SelectCommandLinePatient();
    // A patient handed over from outside: found by Patient Id and by name,
    // confirmed, or entered as a new patient, and selected.
    void SelectExternalPatient(const PatientRecord& patient);
    // The new-patient form pre-filled from `patient`; the stored patient
    // becomes the current one.
    void EnterNewPatient(PatientRecord* patient);
    // Asks what to do with an imported patient that resembles `existing`:
    // IDYES copy into it, IDRETRY insert `incoming` (as edited), IDCANCEL skip.
    int ConfirmPatientImport(PatientRecord& incoming, PatientRecord& existing);
    // Commands 141, 145 and 149 need the database; 142 a selected patient.
    void CeDatabaseOpen(OWL::TCommandEnabler& enabler);
    void CePatientSelected(OWL::TCommandEnabler& enabler);

private:
    // Makes `patient` the current patient and enters its mode.
    void SelectPatient(const PatientRecord& patient);
    bool PatientListOpen = false;
public:
    // ---- Acquisition board, jaw-tracker zeroing, magnet strength, scaling and loopback test ----
    // (app/acquisition: AcquisitionBoardChoice.cpp, JawTrackerZeroing.cpp,
    // MagnetStrength.cpp, JawTrackerCommands.cpp)

    // Sets CreateAcquisitionInterface to the board that the environment or
    // the setting AcquisitionBoard chooses; without one record mode runs
    // as a demonstration.
    void ChooseAcquisitionBoard();
    std::string AcquisitionBoard; // "AcquisitionBoard" of section HARDWARE: "Simulated" or nothing

    // The calibration loop before a jaw-tracking recording (command 107,
    // key Space or plus in bite registration): the calibration prompt
    // until the jaw tracker is zeroed or the user cancels.
    void RunEGNCalibration();
    // Message 0x8009 from the prompt's OK: zeroes the jaw tracker.
    LRESULT OnCalibrateEGN(WPARAM = 0, LPARAM = 0);
    // Zeroes the axes, checks the magnet and measures the jaw's raw zero.
    void CalibrateEGN();
    // Drives each axis to its target (teeth together or at rest); false
    // when an axis did not zero or none answers.
    bool ZeroEGN(bool teethTogether);
    // Command 237, and record mode when a new interface asks for it: the
    // magnet strength form.
    void ChooseMagnet();
    // The magnet scale to the interface and the status bar's gadget 75.
    void ApplyMagnet();
    // Command 135: the loopback test dialog.
    void CmEGNLoopbackTest();
    // Command 106: the interface's service function.
    void CmInterfaceService();
    // Command 348: the jaw-tracker scaling form.
    void EditJawTrackerScales();
    void CmMagnetStrengthEnable(OWL::TCommandEnabler& enabler);
    void CmEGNLoopbackTestEnable(OWL::TCommandEnabler& enabler);
    void CmEditJawTrackerScalesEnable(OWL::TCommandEnabler& enabler);
    // Waits `milliseconds`, dispatching every window message meanwhile.
    void PumpMessagesFor(int milliseconds);

    bool JawTrackerZeroed = false;
    bool ZeroTeethTogether = true;
    bool Zeroing = false;
    bool AskMagnet = false;
    // The jaw's raw zero of channels 1, 0 and 3.
    std::array<unsigned short, 3> JawZero{};

public:
    // ---- Bite registration's filter slider (app/acquisition/BiteRegSlider.cpp) ----

    // Puts the label "EGN Filter" and the filter-width slider (control 83,
    // 1 to 1000, at EGN12BitBiteRegFilter) at the top of the main window;
    // keys other than the slider's own go to the bite-registration view.
    void ShowBiteRegSlider();
    // Destroys the slider and its label.
    void RemoveBiteRegSlider();
    // The slider moved (its scroll codes 0 to 8, passed on by the main
    // window): its position becomes the jaw filter width, and a live
    // display restarts with filters of that width.
    void ChangeBiteRegFilter();
    TEGNSlider* BiteRegSlider = nullptr;
    OWL::TStatic* BiteRegSliderLabel = nullptr;

public:
    // ---- the live skull demonstration (app/acquisition/SkullDemo.cpp) ----

    // Command 23594: opens the mode (the skull in a maximised live child,
    // menu 61, the "EGN Filter" slider); a board that reports a problem
    // keeps it closed with "Record Error".
    void EnterSkullAnimation();
    // Command 23593: zeroes the tracker through the calibration prompt and
    // starts the 20 ms tick; nothing while it runs or without the view.
    void StartSkullAnimation();
    // Command 23595 (and Esc): the tick stops, the board goes idle.
    void StopSkullAnimation();
    // Command 23596: the mode's preset in the jaw-tracker-only preset
    // sheet; on OK it is kept, saved, and the mode opens again with it.
    void EditAnimationPreset();
    // Closes the mode: the child with the view, the document, the slider.
    void LeaveSkullAnimation();
    // The tick: the three jaw channels, averaged, in millimetres to the view.
    void UpdateSkullAnimation();
    void CeSkullAnimationIdle(OWL::TCommandEnabler& enabler);
    void CeSkullAnimationLive(OWL::TCommandEnabler& enabler);

    TSkull_Demo_View* SkullDemoView = nullptr;
    T3D_Skull_Document* SkullDocument = nullptr;
    RecordMDIChild* SkullDemoChild = nullptr;
    TEGNSlider* SkullDemoSlider = nullptr;
    OWL::TStatic* SkullDemoSliderLabel = nullptr;
    // Moving averages of the vertical, antero-posterior and lateral channels.
    std::vector<std::shared_ptr<Filter<unsigned short>>> SkullDemoFilters;
    // Millimetres per converter count (80 mm over the converter's range).
    double MillimetresPerCount = 0.0;
    int SkullDemoFilterWidth = 0;
    // Set while the tick runs.
    bool SkullDemoSampling = false;

public:
    // ---- The link with the occlusion programs: patient exchange ----
    // (app/acquisition/TScanPatientExchange.cpp; the folder work in
    // PatientExchange.h)

    // "Tscan_Calyra-Export-Patient" (wParam not 0 anonymises): the folder and
    // the alias come as the message's text. 1 when the patient file and
    // every recording were written, else 0.
    LRESULT OnTScanExportPatient(WPARAM anonymise, LPARAM = 0);
    // "Tscan_Calyra-Import-Patient": the folder comes as the message's
    // text. 1 when the patient was found or added and every recording of
    // the folder is stored, else 0.
    LRESULT OnTScanImportPatient(WPARAM = 0, LPARAM = 0);
    // The current patient and its traces of the link's kind into the
    // existing folder `folder`; false without a selected patient or when
    // anything could not be written (logged "Export failed.").
    bool ExportPatientForTScan(const std::string& folder, bool anonymise, const std::string& alias);
    // The patient of the folder's "PATINFO.CLY", after the user agreed,
    // found or added with the folder's recordings and selected; false (and
    // logged "Import failed.", with the files not stored named to the
    // user) when the patient cannot be had or a recording was not stored.
    bool ImportPatientFromTScan(const std::string& folder);

public:
    // ---- patient disk copy and moving a trace (app/patients/PatientDiskCommands.cpp) ----

    // Command 145: the patient of an old patient disk is found or added and
    // selected, and the disk's recordings become its traces.
    void CmCopyPatientDisk();
    // Command 225: the move form, for a trace of the current patient.
    void CmMoveTrace();

private:
    // The patient of the disk folder `folder` (with its trailing '/'), from
    // "PAT.FIL" (then `dosDisk`), "PATIENT.INF" or "PATINFO.CLY"; false
    // when none names a last name.
    bool ReadPatientDisk(const std::string& folder, PatientRecord& patient, bool& dosDisk);
    // The database number of the disk's patient, found (and confirmed) or
    // added; 0 when the user cancelled or the patient could not be stored.
    int FindOrAddDiskPatient(PatientRecord& patient);
    // Stores every recording of the folder as a trace of the current patient.
    void CopyDiskRecordings(const std::string& folder, bool dosDisk);

public:
    // ---- moving patients between databases (app/patients: PatientExport.cpp,
    // PatientTransfer.cpp) ----

    // Command 149: the chosen patients of the current database, with their
    // traces, analyses, reports and images, into a new database file.
    void ExportPatients();
    // Brings every patient of `source` into `target` with their traces and
    // images: matched by Patient Id and name, merged, asked about or added.
    // Adds to the four counters; false when a database error ended it
    // (also false without either database), true otherwise (also after
    // Cancel).
    bool TransferPatients(FirebirdDatabase* source, FirebirdDatabase* target, int& patients,
                          int& traces, int& summaries, int& images);
    // The patients of the database file `path` into the current database;
    // the path is kept as ImportPath. False without a current database,
    // when nothing was transferred or the transfer failed.
    bool ImportDatabase(const std::string& path);
    // The current network database into the local database file `path`
    // (made when missing), for work while the network is away. Only with a
    // network connection that is online.
    void CopyToLocalDatabase(const std::string& path);
    // The data of the local database file `path` sent to the current
    // (network) database after offline work; false when the file cannot be
    // opened, without a current database, or when the transfer failed.
    bool SendLocalData(const std::string& path);

public:
    // ---- reports: the database report ----

    // Builds the database report (kind 0 traces, 1 summaries, 2 totals; for
    // one patient or all; on a day or over days when `useDates`) and opens
    // it in a report window ("REPORT"). Nothing without a database.
    // Database errors leave as IBPP::Exception, for the caller to show.
    void ShowDatabaseReport(int kind, const std::string& patientId, int kindFilter, bool useDates,
                            const SYSTEMTIME& from, const SYSTEMTIME& to);

    // ---- reports: received PDF reports ----

    // Opens a PDF report file (a temporary file the program wrote, which
    // the report document then owns and deletes) in a report window,
    // titled as and owned by the recording's document. Nothing opens
    // without the MDI client or the "PDF" template.
    void OpenPDFReport(std::string path, TDataDocument* document);

    // ---- program and documentation updates, the web page window ----
    // (app/reports/UpdateCommands.cpp)

    // The due check of the program update and, when due (or `forced`),
    // the update on its own thread. Nothing without an update site and an
    // update key, except a message when `forced`.
    void CheckForProgramUpdate(bool forced);
    // The same for the documentation (after an up-to-date program check).
    void CheckForDocumentUpdate(bool forced);
    // 0 when no update runs; otherwise its state code, with its percent.
    int GetUpdateStatus(int& percent) const;
    // Ends the current update (cancelling it while it checks or downloads)
    // and acts on its result.
    void UpdateFinished();
    // Hands the downloaded and verified package to the package installer
    // and closes the program (restart mode 1); false when there is no
    // package waiting or the installer could not be started.
    bool InstallProgramUpdate();
    // Command 226: the what's-new page, once after an update.
    void ShowWhatsNew();
    // Command 129: the update set-up dialog.
    void ShowUpdateSetup();
    // While an update runs, every 200 ms on the user-interface thread: its
    // state in the status bar, and its end.
    void ShowUpdateProgress();

    // Set while an update runs.
    bool UpdateRunning = false;
    // The running update, its thread and the package waiting to be installed.
    std::shared_ptr<calyra::updates::TAppUpdates> Updates;

    // ---- reports: the online report service ----

    // Command 228: sends the current trace with a questionnaire as a report request.
    void CmRequestReport();
    void CmRequestReportEnable(OWL::TCommandEnabler& enabler);
    // Command 229: the report account, checked with the server before it is kept.
    void CmReportAccount();
    // Command 230: the report list; a chosen report opens beside its trace.
    void CmViewReports();
    void CmViewReportsEnable(OWL::TCommandEnabler& enabler);
    // Sends a pending request again under its own id, from what was kept
    // of its upload (the report list's "Resend").
    void ResendReportRequest(const std::string& requestId);
    // Command 231: the notice of new or unread reports.
    void CmReportNotice();
    // The poll thread: started when there is something to wait for, at most one.
    void StartReportThread();
    void StopReportThread();
    // Keeps the notice and posts command 231; callable from any thread.
    bool PostReportMessage(const std::string& text, int command);
    // "Unread reports: %d" in the status bar, empty at 0 (GUI thread).
    void ShowUnreadReportCount(int count);
    // The report account as one copy, read and replaced under its lock.
    calyra::reports::TReportAccount ReportAccountCopy();
    void SetReportAccount(const std::string& number, const std::string& password);
    int OutstandingReportRequests = 0;
    // How long the poll thread waits between passes (tests shorten it).
    int ReportPollMilliseconds = 300000;
    calyra::reports::TReportThread* ReportThread = nullptr;

    // ---- online services: direct upload and the usage report ----

    // Command 224: the current trace, anonymised and compressed, uploaded
    // to the maker's upload service with the user's note
    // (app/patients/DirectUpload.cpp); enabled for a trace document while a
    // database is connected.
    void SendTraceDirect();
    void SendTraceDirectEnable(OWL::TCommandEnabler& enabler);
    // Command 223: the recipient of mailed traces and the upload service's
    // account.
    void SetupMailAddress();
    // At start-up, once the database is connected: reads the report
    // account name and starts the usage report when it is due and the user
    // agreed to it (app/reports/UsageReportStart.cpp).
    void CheckUsageReport();
    // Set once CheckUsageReport ran (it runs once a run).
    bool UsageReportChecked = false;

private:
    void SendReportRequest(TDataDocument& doc, RawDataFile& recording, int traceNumber,
                           const calyra::reports::TReportAccount& account, const std::string& price,
                           const std::string& errorPrice, const std::string& narrative);
    void OpenReportBesideTrace(const std::string& path, int traceNumber);
    calyra::reports::TReportThreadHost* ReportThreadHost = nullptr;
    // Guards the report account and the notice text (the poll thread reads them).
    std::mutex ReportAccountLock;

public:
    // ---- pictures: the clipboard, the palette, resource pictures, the
    // reference-image libraries and the About box ----
    // (app/shell: ImageCommands.cpp, ReferenceImages.cpp, AboutForm.cpp)

    // Command 24330 (and Ctrl+I with a patient selected): the clipboard's
    // picture as a new, unsaved image document. Nothing without a picture,
    // for one the image library refuses, or without the "IMAGE" template.
    void CmPasteImage();
    void CePasteImage(OWL::TCommandEnabler& enabler);
    // WM_QUERYNEWPALETTE: the active child realises its palette (0x8008).
    LRESULT EvQueryNewPalette(WPARAM, LPARAM);
    // WM_PALETTECHANGED: passed on to every MDI child, once at a time.
    LRESULT EvPaletteChanged(WPARAM, LPARAM);
    // The RCDATA picture `resourceId` of the program in an image window of
    // its own MDI child titled `title`, with `text` as its description.
    // False, with nothing opened, for a missing or undecodable picture or
    // without an MDI client.
    bool ShowResourceImage(int resourceId, const char* title, const char* text);

    // Commands 103 and 32778: the "IMAGE LIBRARIES" pop-up at the cursor.
    void CmImageLibraries();
    // A reference library's pictures chosen in the "Image Library" dialog,
    // each in its own MDI child (commands 170-179, 186-189, 194-197).
    void ShowReferenceImages(UINT command);
    // Every picture of a comparable-views library, the other children
    // minimised and the new ones tiled (commands 180-185, 190-193).
    void ShowComparableViews(UINT command);
    // The library message `stringId` under "Image Library Error".
    void ShowImageLibraryError(UINT stringId);
    // The first configured library of that command, or null.
    const TLibraryRecord* FindImageLibrary(UINT command) const;

    // Command 7003: the About box.
    void CmAbout();

private:
    // The library of that command when its folder is there; else null,
    // after "Image directory not found.".
    const TLibraryRecord* FindImageLibraryFolder(UINT command);
    // One chosen reference picture (and its description text when asked)
    // in MDI children; an undecodable picture is reported.
    void OpenReferenceImage(OWL::TMDIClient& client, const std::string& path,
                            const std::string& description, const std::string& libraryTitle,
                            bool includeText);

public:
    // ---- the hidden game ----

    // F12 in the patient menu (app/shell/game/OpenAsteroids.cpp): opens the
    // Asteroids game in a maximised MDI child, unless one is open.
    void OpenAsteroids();
    // The open game's window; cleared when that window is destroyed.
    TAsteroidsWindow* GameWindow = nullptr;
    // The comparable-views library whose pictures are still opening.
    std::unique_ptr<calyra::TComparableViewsLoader> ComparableViewsLoader;

    // ---- the periphery: reminders, small commands and the firewall ----
public:
    // Message 0x8013, posted when the splash closes: the dated reminders,
    // each due one shown once (app/shell/SmallCommands.cpp).
    LRESULT EvCheckReminders(WPARAM, LPARAM);
    void CheckReminders();
    // Command 138: the EMG amplifier gains of the settings, set in pairs.
    void CmAmplifierGains();
    // Command 215: a document of the insurance-documents folder, chosen by
    // the user and opened with the desktop's handler; 0 when none was
    // chosen, a value below 33 when it could not be opened.
    void CmInsuranceDocument();
    int OpenInsuranceDocument();
    // Command 380: the chewing-pattern and summary views of a left-side and
    // a right-side recording side by side.
    void CmTileACPs();
    void CeTileACPs(OWL::TCommandEnabler& enabler);
    // At start-up, when this computer serves the database to other seats:
    // a bounded look at the firewall off the user-interface thread, and
    // the rule to add when it keeps the server's port closed.
    void CheckFirewallPort();
    // Declared last, so it goes first: its answer never reaches a
    // half-destroyed application.
    std::shared_ptr<calyra::TFirewallCheck> FirewallCheck;
};
