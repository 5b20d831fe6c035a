// Running the database wizard and carrying out the task chosen in it.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseWizard.h"
#include "app/patients/FirebirdServer.h"
#include "app/patients/NewDatabase.h"
#include "app/patients/RegistryKey.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramStrings.h"
#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "platform/owl/Frame.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <filesystem>
#include <memory>

using namespace calyra;
namespace fs = std::filesystem;

namespace {

// Shows the database wizard filled with the program's current settings and, when it is confirmed,
// hands the chosen task to the method that does it. The bool from that method becomes the wizard's
// result, which a failed alias write can still turn to false. The two connect methods install a
// new database object first and then connect; the members and stored settings follow only once the
// connection stands, except that an old local database is made current for the time of its
// upgrade.
constexpr const char* kServiceNotStarted = "Firebird service not started.";
constexpr const char* kBackupNotDeleted = "The backup file %s could not be deleted:\n%s";
constexpr const char* kAliasesNotWritten = "The database aliases could not be written to %s.";
constexpr const char* kLocalCaption = " (Local)";

// A folder as the database settings keep it: without a trailing separator.
std::string WithoutTrailingSeparator(std::string folder) {
    // The size test keeps a lone "/" from becoming an empty string: "/data//" becomes "/data",
    // while "/" stays as it is. Only forward slashes are stripped.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

void CALYRAApp::OpenDatabaseWizard() {
    RunDatabaseWizard(0);
}

// Builds the text from the path and the server: "/db/a.fdb" on server "srv1" gives "/db/a.fdb (on
// srv1)", while an empty server or "localhost" gives "/db/a.fdb (Local)". Without an open database
// the text is empty.
std::string CALYRAApp::CurrentDatabaseText() const {
    if (!Database)
        return "";
    // The path is the file system's; the text is the program's.
    const std::string path = win::Utf8ToCp1252(DatabasePath);
    if (!DatabaseServer.empty() && DatabaseServer != "localhost")
        return path + " (on " + DatabaseServer + ")";
    return path + kLocalCaption;
}

bool CALYRAApp::RunDatabaseWizard(int startTask) {
    const std::string dataFolder = DataPath;
    const std::string databaseFolder = DatabaseLocation;
    const std::string backupFolder = BackupLocation;

    std::string importPath;
    std::string server;
    // Create also makes the key when it is missing, so a first run finds no values rather than no
    // key. If even that fails, both strings stay empty, and the fallback to the database folder is
    // skipped too.
    if (const RegistryKey settings = RegistryKey::Create(HKEY_CURRENT_USER, DatabaseKey); settings.IsOpen()) {
        importPath = settings.ReadString("ImportPath").value_or("");
        server = settings.ReadString("Server").value_or("");
        if (importPath.empty())
            importPath = DatabaseLocation;
    }

    // The server's aliases, edited by the wizard's alias page.
    std::unique_ptr<std::vector<std::string>> aliasNames;
    std::unique_ptr<std::vector<std::string>> aliasPaths;
    // Only a local server has aliases to edit; for other database types both pointers stay null
    // and the wizard is given null lists.
    if (DatabaseType == LocalServerDatabase) {
        aliasNames = std::make_unique<std::vector<std::string>>();
        aliasPaths = std::make_unique<std::vector<std::string>>();
        ReadFirebirdAliases(*aliasNames, *aliasPaths, "");
    }

    // A wizard closed without Finish did nothing: an upgrade that asked for
    // a backup first must not go on as if one had been made.
    bool result = false;
    {
        // The wizard gets plain pointers to the alias lists, so they are declared outside this
        // block and outlive it.
        TDB_Wizard wizard(FormOwner(), DatabaseType, !Offline, startTask, dataFolder, databaseFolder,
                          backupFolder, CurrentDatabaseText(), importPath, DatabasePath, server, ServerDatabase,
                          DatabaseLocation, DatabaseUser, DatabasePassword, aliasNames.get(), aliasPaths.get(),
                          AutoBackupActive, AutoBackupDay, AutoBackupHour, AutoBackupMinute, MaxAutobackups);
        if (wizard.ShowModal() == mrOk) {
            result = CarryOutWizardTask(wizard);
            // Aliases are written after the task and whatever its result was. The write comes last
            // in the condition, so it runs only when the aliases really changed; its failure makes
            // the whole result false even if the task succeeded.
            if (DatabaseType == LocalServerDatabase && wizard.AliasesChanged && aliasNames &&
                !WriteFirebirdAliases(*aliasNames, *aliasPaths, "")) {
                ShowMaintenanceBox(clyrdb::FormatText(kAliasesNotWritten, win::Utf8ToCp1252(FirebirdAliasFile()).c_str()),
                                   IDS_DATABASE_ERROR, MB_ICONEXCLAMATION);
                result = false;
            }
        }
    }
    // Reached after a cancelled wizard as well as a confirmed one.
    ShowDatabaseStatus();
    return result;
}

// False does not always mean failure: the local copy returns false in every case, and a report
// returns true even after its error box.
bool CALYRAApp::CarryOutWizardTask(TDB_Wizard& wizard) {
    switch (wizard.Task) {
    case dtCreate:
        return CreateLocalDatabase(NewDatabaseFile(wizard.ResultNewPath));
    case dtConvert:
        return ConvertOldDatabase(wizard.ResultPath, wizard.ResultNewPath);
    case dtConnectLocal:
        // An empty path means there is nothing to connect to; it counts as success and leaves the
        // current database alone.
        return wizard.ResultPath.empty() || ConnectWizardLocalDatabase(wizard.ResultName, wizard.ResultPath);
    case dtConnectNetwork:
        return wizard.ResultPath.empty() || ConnectWizardNetworkDatabase(wizard.ResultServer, wizard.ResultPath);
    case dtRepair:
        return RepairDatabase();
    case dtBackup:
        return BackupDatabase(wizard.ResultPath);
    case dtRestore:
        return RestoreDatabase(wizard.ResultPath);
    case dtDeleteDatabase:
        return DeleteDatabase(wizard.ResultName, wizard.ResultPath);
    case dtDeleteBackup:
        return DeleteBackupFile(wizard.ResultName);
    case dtImport:
        return ImportDatabase(wizard.ResultPath);
    case dtLocalCopy:
        CopyToLocalDatabase(wizard.ResultNewPath);
        return false;
    case dtBackupService:
        // ConfigureBackupService takes no arguments, so the new schedule has to be in the members
        // before the call.
        AutoBackupActive = wizard.ServiceActive;
        AutoBackupDay = wizard.ServiceDay;
        AutoBackupHour = wizard.ServiceHour;
        AutoBackupMinute = wizard.ServiceMinute;
        MaxAutobackups = wizard.ServiceKeep;
        ConfigureBackupService();
        return true;
    case dtLocation: {
        const std::string folder = WithoutTrailingSeparator(wizard.ResultLocation);
        // "/data/" is stored as "/data", which makes the backup folder "/data/Backup" without a
        // doubled separator. A folder that cannot be created does not change the result.
        WriteDatabaseString("Location", folder);
        DatabaseLocation = folder;
        BackupLocation = folder + "/Backup";
        std::error_code ignored;
        fs::create_directories(BackupLocation, ignored);
        return true;
    }
    case dtReport:
        try {
            ShowDatabaseReport(wizard.ReportFormat, wizard.ReportPatientId, wizard.ReportTraceType,
                               wizard.ReportByDate, wizard.ReportStart, wizard.ReportEnd);
        } catch (const IBPP::Exception& error) {
            ShowMaintenanceBox(error.ErrorMessage(), IDS_DATABASE_ERROR, MB_ICONEXCLAMATION);
        }
        return true;
    case dtPassword:
        // An empty field keeps the present value, so the name and the password can be changed
        // separately. The connect methods below read these members when they build their next
        // database object.
        if (!wizard.NewUserName.empty()) {
            DatabaseUser = wizard.NewUserName;
            WriteDatabaseString("UserName", DatabaseUser);
        }
        if (!wizard.NewPassword.empty()) {
            DatabasePassword = wizard.NewPassword;
            WriteDatabaseString("Password", DatabasePassword);
        }
        return true;
    default:
        // The aliases (written by the caller) and no task at all.
        return true;
    }
}

bool CALYRAApp::ConnectWizardLocalDatabase(const std::string& name, const std::string& path) {
    // "localhost" goes through the local server, while an empty server name leaves the path alone
    // to name the database.
    const std::string server = DatabaseType == LocalServerDatabase ? "localhost" : "";
    auto* database = new FirebirdDatabase(server, path, DatabaseUser, DatabasePassword, DatabaseCharSet);
    // The new object becomes the current one before it has connected, so a failed attempt must
    // take it out again, and the database open before is not brought back.
    ReplaceDatabase(database);
    try {
        // A stopped service is thrown as a connect error so that both failures share the handler
        // below. Other database types skip the check.
        if (DatabaseType == LocalServerDatabase && !CheckFirebirdService())
            throw DBConnectException(DBConnectException::Code, kServiceNotStarted);
        database->Connect();
    } catch (const DBConnectException& error) {
        // The settings keep naming the database they named before.
        ReplaceDatabase(nullptr);
        ShowConnectError(path, error.message);
        return false;
    } catch (const DBVersionException&) {
        // An older database is upgraded before it is used, after a backup;
        // meanwhile it is the current one, so that the backup is listed
        // under it. Upgraded or not, the wizard's result is false.
        const std::string previousServer = std::exchange(DatabaseServer, server);
        const std::string previousPath = std::exchange(DatabasePath, path);
        if (UpgradeDatabase(true)) {
            // The server and path members already name this database, so only the list entry and
            // the local mode remain to be set.
            UseWizardLocalDatabase(name, path);
        } else {
            // Without an upgrade, the members go back to the server and path they held before the
            // attempt.
            DatabaseServer = previousServer;
            DatabasePath = previousPath;
        }
        return false;
    }
    DatabaseServer = server;
    DatabasePath = path;
    UseWizardLocalDatabase(name, path);
    return true;
}

// Callers set DatabaseServer and DatabasePath themselves; this records the list entry and keeps
// the Offline member and its stored value in step.
void CALYRAApp::UseWizardLocalDatabase(const std::string& name, const std::string& path) {
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, name, path, true, false);
    Offline = true;
    WriteDatabaseInteger("offline", 1);
}

bool CALYRAApp::ConnectWizardNetworkDatabase(const std::string& server, const std::string& database) {
    auto* connection = new FirebirdDatabase(server, database, DatabaseUser, DatabasePassword, DatabaseCharSet);
    ReplaceDatabase(connection);
    try {
        connection->Connect();
    } catch (const DBConnectException& error) {
        ReplaceDatabase(nullptr);
        ShowConnectError(database, error.message);
        return false;
    } catch (const DBVersionException& error) {
        // No upgrade is offered for a database on a server.
        ReplaceDatabase(nullptr);
        MessageBeep(MB_ICONSTOP);
        const std::string text =
            clyrdb::FormatText(LoadString(IDS_WRONG_DATABASE_VERSION).c_str(), error.major, error.minor);
        MessageBox(FormOwner(), text.c_str(), LoadString(IDS_DATABASE_ERROR).c_str(), MB_OK | MB_ICONSTOP);
        return false;
    }
    // Reached only after a successful connection, so a failed attempt leaves both the members and
    // the stored server and database as they were.
    DatabaseServer = server;
    DatabasePath = database;
    Offline = false;
    WriteDatabaseString("Server", server);
    WriteDatabaseString("ServerDB", database);
    WriteDatabaseInteger("offline", 0);
    return true;
}

bool CALYRAApp::DeleteBackupFile(const std::string& file) {
    std::error_code error;
    // remove returns false both for a missing file and for a failure, so the error code is what
    // tells them apart.
    fs::remove(file, error);
    if (error) {
        // The entry stays while its file does; a file already gone counts
        // as deleted.
        ShowMaintenanceBox(clyrdb::FormatText(kBackupNotDeleted, win::Utf8ToCp1252(file).c_str(), error.message().c_str()),
                           IDS_DATABASE_ERROR, MB_ICONEXCLAMATION);
        return false;
    }
    // The list entry goes only after the file, so a backup still on disk remains listed and can be
    // tried again.
    RemoveDatabaseFromList(HKEY_CURRENT_USER, BackupListKey, file);
    return true;
}
