// Backup, restore, repair and deletion of a patient database: the four
// maintenance actions of the database wizard.

#include "app/patients/DatabaseAttachments.h"
#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/ServiceProgress.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramStrings.h"
#include "database/BackupTarget.h"
#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/Environment.h"
#include "platform/owl/Frame.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <filesystem>

using namespace calyra;
namespace fs = std::filesystem;

namespace {

constexpr const char* kNoDatabaseToBackUp = "No database is connected, so there is nothing to back up.";
constexpr const char* kOthersWillBeDisconnected =
    "Other users are connected to this database. They will be disconnected while the database is %s, "
    "and their unsaved work will be lost.\nDo you want to continue?";
constexpr const char* kRepairFailed = "The repair of the database failed.";
constexpr const char* kNotDeleted = "The database %s could not be deleted. It may be in use by another user.";
constexpr const char* kOpenNotDeleted =
    "The database %s could not be deleted: it is open in another program or by another user.";

constexpr const char* kBackedUp = "The patient database was backed up to the file %s.";
constexpr const char* kBackupCaption = "Database Backup";
constexpr const char* kRestored = "The patient database was restored from the file %s.";
constexpr const char* kRestoreCaption = "Database Restore";

bool FileExists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

} // namespace

void CALYRAApp::ShowMaintenanceBox(const std::string& text, UINT captionId, UINT icon) {
    MessageBeep(icon);
    MessageBox(FormOwner(), text.c_str(), LoadString(captionId).c_str(), MB_OK | icon);
}

void CALYRAApp::ReportMaintenanceDone(const std::string& text, const char* caption) {
    // The status bar says it too, in place of an older message.
    ShowStatusText(text.c_str());
    MessageBeep(MB_ICONASTERISK);
    MessageBox(FormOwner(), text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
}

bool CALYRAApp::AgreeToDisconnectOthers(const char* action) {
    int others = OtherConnections(*Database);
    if (others < 0) {
        // Without the monitoring tables, the attached users' names.
        std::vector<std::string> users;
        others = Database->GetUsers(users) ? static_cast<int>(users.size()) - 1 : 0;
    }
    if (others <= 0)
        return true;
    MessageBeep(MB_ICONQUESTION);
    const std::string text = clyrdb::FormatText(kOthersWillBeDisconnected, action);
    return MessageBox(FormOwner(), text.c_str(), LoadString(IDS_WARNING).c_str(),
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool CALYRAApp::ReconnectDatabase(bool upgradeOlder) {
    try {
        Database->Connect();
        return true;
    } catch (const DBConnectException& error) {
        ReplaceDatabase(nullptr);
        ShowConnectError(DatabasePath, error.message);
    } catch (const DBVersionException&) {
        // A restored backup of an older database is upgraded before it is
        // used, without a second backup offer. Otherwise the older database
        // is the one an upgrade is backing up: it stays attached for it.
        return upgradeOlder ? UpgradeDatabase(false) : true;
    }
    return false;
}

bool CALYRAApp::BackupDatabase(const std::string& file) {
    if (!Database) {
        ShowMaintenanceBox(kNoDatabaseToBackUp, IDS_DATABASE_ERROR, MB_ICONEXCLAMATION);
        return false;
    }
    // A file that no backup may replace (the database itself, another
    // database) is refused before the user is asked whether to replace it.
    if (!CheckBackupTarget(Database->GetDatabase(), file))
        return false;
    if (FileExists(file)) {
        MessageBeep(MB_ICONQUESTION);
        const std::string question = clyrdb::FormatText(LoadString(IDS_REPLACE_BACKUP_FILE).c_str(), win::Utf8ToCp1252(file).c_str());
        if (MessageBox(FormOwner(), question.c_str(), LoadString(IDS_WARNING).c_str(),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    FirebirdDatabase* database = Database;
    bool cancelled = false;
    // What the status bar said of an earlier backup or restore goes: only
    // this one's outcome may stand there.
    ShowStatusText("");
    const bool made = RunServiceJob(
        GetMainWindow(), this, DatabaseLock,
        [&](ServiceJob& job) { return database->Backup(file, ShowServiceProgress, &job); }, cancelled);
    if (made) {
        AddDatabaseToList(HKEY_CURRENT_USER, BackupListKey, file, DatabasePath, false, true);
        ReportMaintenanceDone(clyrdb::FormatText(kBackedUp, win::Utf8ToCp1252(file).c_str()), kBackupCaption);
    } else if (!cancelled) {
        // The status bar says it too, as it says a success.
        const std::string failed = LoadString(IDS_BACKUP_FAILED);
        ShowStatusText(failed.c_str());
        ShowMaintenanceBox(failed, IDS_DATABASE_ERROR, MB_ICONEXCLAMATION);
    }
    // A backup reattaches the database; when that failed the object is of
    // no further use.
    if (!Database->ConnectionOK())
        ReconnectDatabase(false);
    return made;
}

bool CALYRAApp::RestoreDatabase(const std::string& file) {
    if (!Database) {
        ShowMaintenanceBox(LoadString(IDS_CREATE_BEFORE_RESTORE), IDS_DATABASE_ERROR, MB_ICONEXCLAMATION);
        return false;
    }
    if (!AgreeToDisconnectOthers("restored"))
        return false;
    FirebirdDatabase* database = Database;
    bool cancelled = false;
    // A failure whose reason the restore has shown already needs no second,
    // more general box.
    bool reasonShown = false;
    ShowStatusText("");
    const bool restored = RunServiceJob(
        GetMainWindow(), this, DatabaseLock,
        [&](ServiceJob& job) {
            const bool done = database->Restore(file, ShowServiceProgress, &job);
            reasonShown = job.FailureShown();
            return done;
        },
        cancelled);
    if (!restored && !cancelled) {
        const std::string failed = LoadString(IDS_RESTORE_FAILED);
        ShowStatusText(failed.c_str());
        if (!reasonShown)
            ShowMaintenanceBox(failed, IDS_DATABASE_ERROR, MB_ICONEXCLAMATION);
    }
    // The restore leaves the database detached whatever its outcome: the
    // restored database, or the one put back after a failure, is attached
    // again.
    ReconnectDatabase(true);
    // Reported once the restored database is the one in use (an older one
    // whose upgrade was declined is not).
    if (restored && Database && Database->ConnectionOK()) {
        ReportMaintenanceDone(clyrdb::FormatText(kRestored, win::Utf8ToCp1252(file).c_str()), kRestoreCaption);
    }
    return restored;
}

bool CALYRAApp::RepairDatabase() {
    if (!Database)
        return false;
    if (!AgreeToDisconnectOthers("repaired"))
        return false;
    FirebirdDatabase* database = Database;
    bool cancelled = false;
    const bool repaired = RunServiceJob(
        GetMainWindow(), this, DatabaseLock,
        [&](ServiceJob& job) { return database->Repair(ShowServiceProgress, &job); }, cancelled);
    if (!repaired && !cancelled)
        ShowMaintenanceBox(kRepairFailed, IDS_DATABASE_ERROR, MB_ICONEXCLAMATION);
    if (!Database->ConnectionOK())
        ReconnectDatabase(false);
    return repaired;
}

bool CALYRAApp::DeleteDatabase(const std::string& name, const std::string& path) {
    if (path.empty())
        return false;
    // The databases of the local list are files of this computer: opened by
    // the server on this computer or by the program itself, never by a
    // network server, which could hold another file under the same name.
    const std::string server = DatabaseType == LocalServerDatabase ? "localhost" : "";
    // The current database is recognised by the file's identity: letter
    // case makes another file here, and a link or "./" name is the same.
    const bool current = path == DatabasePath || IBPP::SameDatabaseFile(path, DatabasePath);
    if (current)
        ReplaceDatabase(nullptr);

    bool dropped = false;
    if (!FileExists(path)) {
        // Nothing left to drop: the entry names a file that is gone.
        dropped = true;
    } else if (IBPP::DatabaseFileInUse(path)) {
        // Another program, or another user, has it open: said at once,
        // and nothing is dropped.
        ShowMaintenanceBox(clyrdb::FormatText(kOpenNotDeleted, path.c_str()), IDS_ERROR_DELETING_DATABASE,
                           MB_ICONEXCLAMATION);
    } else {
        FirebirdDatabase database(server, path, DatabaseUser, DatabasePassword, DatabaseCharSet);
        bool attached = true;
        try {
            database.Connect();
        } catch (const DBConnectException&) {
            attached = false;
            ShowMaintenanceBox(clyrdb::FormatText(LoadString(IDS_UNABLE_TO_CONNECT).c_str(), win::Utf8ToCp1252(path).c_str()),
                               IDS_ERROR_DELETING_DATABASE, MB_ICONEXCLAMATION);
        } catch (const DBVersionException&) {
            // A database of another version is deleted all the same; it
            // stays attached.
        }
        if (attached) {
            dropped = database.Drop();
            if (!dropped)
                ShowMaintenanceBox(clyrdb::FormatText(kNotDeleted, win::Utf8ToCp1252(path).c_str()), IDS_ERROR_DELETING_DATABASE,
                                   MB_ICONEXCLAMATION);
        }
    }
    if (dropped) {
        RemoveDatabaseFromList(HKEY_CURRENT_USER, LocalDatabaseListKey, name);
    } else if (current) {
        // The file is still there: the program goes on working with it.
        OpenLocalDatabase(DatabaseServer);
    }
    return dropped;
}
