// The gateway's server services: backup, restore, repair, drop, accounts,
// attached users and the engine version, through the service manager.

#include "database/BackupTarget.h"
#include "database/EngineVersion.h"
#include "database/ErrorBox.h"
#include "database/FileAccess.h"
#include "database/FirebirdDatabase.h"
#include "database/InterruptedJob.h"
#include "database/JobMarkLines.h"
#include "database/ScopedTempFile.h"
#include "platform/ibpp/Environment.h"
#include "platform/win/Cp1252.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <ibase.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* BackupErrorCaption = "Database Backup Error";
// The name a backup is written under beside its file until it is complete.
constexpr const char* PartialBackupSuffix = ".partial";
constexpr const char* CreationErrorCaption = "Database Creation Error";

bool HasHandle(const IBPP::Database& db) {
    return db.intf() != nullptr;
}

void ShowBackupError(const std::string& text) {
    MessageBox(GetFocus(), text.c_str(), BackupErrorCaption, MB_OK | MB_ICONWARNING);
}

void ShowStaysShutDown(const std::string& file, const std::string& error) {
    clyrdb::ShowErrorBox(
        clyrdb::FormatText("The database %s stays shut down: it could not be brought back online.\n%s",
                           win::Utf8ToCp1252(file).c_str(), error.c_str()),
        clyrdb::DatabaseErrorCaption);
}

void Report(void (*progress)(const char*), const char* text) {
    if (progress)
        progress(text);
}

// Server, database file and login of the handle, read before the handle is
// detached.
struct ServiceLogin {
    std::string server;
    std::string file;
    std::string user;
    std::string password;
};

ServiceLogin LoginOf(const IBPP::Database& db) {
    return {db->ServerName(), db->DatabaseName(), db->Username(), db->UserPassword()};
}

IBPP::Service ConnectService(const ServiceLogin& login) {
    IBPP::Service service = IBPP::ServiceFactory(login.server, login.user, login.password);
    service->Connect();
    return service;
}

// The last words of a restore that read its backup to the end. A backup
// file that ends early (a copy cut short) makes the engine stop the restore
// without reporting a failure, leaving a database with part of the data;
// only this line tells the two apart.
constexpr const char* RestoreCompleteLine = "finishing, closing, and going home";

// How a job's output ended.
struct JobOutput {
    bool cancelled = false; // the job was asked to stop meanwhile
    bool sawMark = false;   // a line held the mark looked for
};

// Reads the running job's output to its end, counting the lines for `job`
// and looking for `mark` (null: none). The engine cannot stop a running job,
// so after a cancel request the rest of its output is still read and the
// caller discards what the job made.
JobOutput FollowJob(IBPP::Service& service, ServiceJob* job, const char* mark = nullptr) {
    JobOutput output;
    while (const char* line = service->WaitMsg()) {
        output.sawMark = output.sawMark || (mark != nullptr && std::strstr(line, mark) != nullptr);
        if (job) {
            job->CountLine();
            output.cancelled = output.cancelled || job->CancelRequested();
        }
    }
    return output;
}

// While it lives, the process's standard input reads as empty. A restore
// by the embedded engine that reaches the end of a backup file too early
// asks for the file's next volume on the standard input of the process and
// waits for an answer; a program started from a terminal would wait there
// forever. With nothing to read the engine gives up, and the restore fails.
class NoStandardInput {
public:
    NoStandardInput() {
        const int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
        saved_ = empty >= 0 ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
        if (saved_ >= 0)
            dup2(empty, STDIN_FILENO);
        if (empty >= 0)
            close(empty);
    }
    ~NoStandardInput() {
        if (saved_ < 0)
            return;
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    NoStandardInput(const NoStandardInput&) = delete;
    NoStandardInput& operator=(const NoStandardInput&) = delete;

private:
    int saved_ = -1;
};

bool Cancelled(const ServiceJob* job) {
    return job != nullptr && job->CancelRequested();
}

// True for the embedded engine and for a server on this computer, whose
// files this program reaches under the same names as the server does.
bool ServerOnThisComputer(const std::string& server) {
    const std::string host = server.substr(0, server.find('/'));
    return host.empty() || host == "localhost" || host == "127.0.0.1" || host == "::1";
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Copies `from` over `to`; the system's reason in `error` when it fails.
bool CopyOver(const std::string& from, const std::string& to, std::string& error) {
    std::error_code code;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, code);
    if (code)
        error = code.message();
    return !code;
}

bool IsRegularFile(const std::string& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

// The database's file as this program sees it. A database attached
// through an alias of the server's alias file is named by the alias, which
// is no file here: the attached database then says which file it is.
// Empty for a server of another computer, or when the file is not found.
std::string DatabaseFileHere(const IBPP::Database& db, const ServiceLogin& login) {
    if (!ServerOnThisComputer(login.server))
        return "";
    if (IsRegularFile(login.file))
        return login.file;
    try {
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        // As the bytes the engine keeps (the file system's), not
        // transliterated to the connection's character set.
        st->Execute("select cast(MON$DATABASE_NAME as varchar(1020) character set octets) from MON$DATABASE");
        std::string file;
        if (st->Fetch())
            st->Get(1, file);
        tr->Commit();
        if (IsRegularFile(file))
            return file;
    } catch (const IBPP::Exception&) {
        // Without the monitoring table the file stays unknown.
    }
    return "";
}

// Puts the restored file `restored` in the place of `database`, with the
// database's group and permissions, so that whoever could use the database
// (the automatic backup among them) still can; a database whose group or
// permissions cannot be kept is not replaced, nor one that a program still
// has open (one that the shutdown did not reach would go on writing into a
// file without a name). What went wrong in `error`.
bool ReplaceWithRestored(const std::string& restored, const std::string& database,
                         std::string& error) {
    if (const std::optional<std::string> refusal = clyrdb::KeepFileAccess(database, restored)) {
        error = *refusal + "; the database was left as it was";
        return false;
    }
    const int hold = IBPP::HoldDatabaseFileAlone(database);
    if (hold < 0 && IBPP::DatabaseFileInUse(database)) {
        error = "another program or user has the database open; the database was left as it was";
        return false;
    }
    std::error_code code;
    fs::rename(restored, database, code);
    IBPP::ReleaseDatabaseFileHold(hold);
    if (code)
        error = code.message();
    return !code;
}

// The tables of a patient database of the schema version `version`
// (major * 10 + minor): those of every version since 1.0, the RMS tables
// that 2.0 added and the report tables of 3.0. None for a version the
// program neither opens nor converts.
std::vector<std::string> PatientTables(int version) {
    static const char* const sinceFirst[] = {
        "ACP",        "ANALYSIS",   "CHEWCYCLE",  "CHEWNUMERIC", "CHEWSUMMARY", "EGNCHANNEL",
        "EGNMARKER",  "EGNSUMMARY", "EMGCHANNEL", "EMGMARKER",   "EMGSUMMARY",  "IMAGE",
        "JVACHANNEL", "JVAMARKER",  "JVAMASK",    "JVASUMMARY",  "PATIENT",     "SENTTRACES",
        "TRACE",      "VERSION",    "XYRESTSUMMARY", "XYSUMMARY"};
    static const char* const sinceRms[] = {"RMSNUMERIC", "RMSSUMMARY"};
    static const char* const sinceReports[] = {"REPORT", "REPORT_REQUEST"};
    switch (version) {
    case 10:
    case 11:
    case 20:
    case 30:
    case 31:
    case 32:
        break;
    default:
        return {};
    }
    std::vector<std::string> tables(std::begin(sinceFirst), std::end(sinceFirst));
    if (version >= 20)
        tables.insert(tables.end(), std::begin(sinceRms), std::end(sinceRms));
    if (version >= 30)
        tables.insert(tables.end(), std::begin(sinceReports), std::end(sinceReports));
    return tables;
}

// The tables of `wanted` that the attached database lacks, separated by ", ".
std::string MissingTables(const IBPP::Database& db, const std::vector<std::string>& wanted) {
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    std::string missing;
    for (const std::string& table : wanted) {
        st->Prepare("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ? "
                    "and coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null");
        st->Set(1, table);
        st->Execute();
        int64_t count = 0;
        if (st->Fetch())
            st->Get(1, count);
        st->Close();
        if (count == 0)
            missing += (missing.empty() ? "" : ", ") + table;
    }
    tr->Commit();
    return missing;
}

// Why the restored file `restored` cannot take the database's place, or
// nothing when it is a patient database of a version the program opens or
// converts, with every table of that version. The file is attached with
// the restore's login, read and detached.
std::optional<std::string> RestoredDatabaseRefusal(const ServiceLogin& login, const std::string& restored) {
    int major = 0;
    int minor = 0;
    std::string missing;
    try {
        const bool embedded = login.server.empty();
        IBPP::Database db = IBPP::DatabaseFactory(login.server, restored,
                                                  embedded ? clyrdb::AdministratorUser : login.user,
                                                  embedded ? "" : login.password, "", "NONE", "");
        db->Connect();
        {
            IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(db, tr);
            st->Execute("select VERSIONMAJOR, VERSIONMINOR from VERSION");
            int32_t foundMajor = 0;
            int32_t foundMinor = 0;
            if (st->Fetch()) {
                st->Get(1, foundMajor);
                st->Get(2, foundMinor);
            }
            major = foundMajor;
            minor = foundMinor;
            tr->Commit();
        }
        const std::vector<std::string> tables = PatientTables(major * 10 + minor);
        if (!tables.empty())
            missing = MissingTables(db, tables);
        db->Disconnect();
    } catch (const IBPP::Exception& e) {
        return std::string("it is not a patient database (") + e.ErrorMessage() + ")";
    }
    if (PatientTables(major * 10 + minor).empty())
        return clyrdb::FormatText("it holds a database of version %d.%d, which Calyra cannot open", major, minor);
    if (!missing.empty())
        return clyrdb::FormatText("it is not a patient database of version %d.%d (it lacks the tables %s)", major,
                                  minor, missing.c_str());
    return std::nullopt;
}

// Leading decimal digits of `text` from `begin` up to `end`, 0 when none.
} // namespace

std::optional<std::string> BackupTargetRefusal(const std::string& target, const std::string& database) {
    if (IBPP::SameDatabaseFile(target, database))
        return "that file is the patient database itself";
    switch (IBPP::ContentOfFile(target)) {
    case IBPP::FileContent::Database:
        return "that file is a database, which the backup would destroy";
    case IBPP::FileContent::Unreadable:
        return "that file cannot be read to make sure that it is no database";
    case IBPP::FileContent::Missing:
    case IBPP::FileContent::Other:
        break;
    }
    // A database that is being made has no header page yet.
    if (IBPP::DatabaseFileInUse(target))
        return "that file is a database, which the backup would destroy";
    return std::nullopt;
}

bool CheckBackupTarget(const IBPP::Database& db, const std::string& file) {
    if (!HasHandle(db))
        return true;
    const ServiceLogin login = LoginOf(db);
    // A server of another computer writes files this program cannot see.
    if (!ServerOnThisComputer(login.server))
        return true;
    const std::string here = DatabaseFileHere(db, login);
    const std::string& database = here.empty() ? login.file : here;
    std::optional<std::string> refusal = BackupTargetRefusal(file, database);
    if (!refusal)
        refusal = BackupTargetRefusal(file + PartialBackupSuffix, database);
    if (!refusal)
        return true;
    ShowBackupError(clyrdb::FormatText("The backup cannot be written to %s: %s. Choose another file for the backup.",
                                       win::Utf8ToCp1252(file).c_str(), refusal->c_str()));
    return false;
}

bool FirebirdDatabase::BringOnline(IBPP::Service& service, const std::string& file,
                                   std::string& error) {
    try {
        service->Restart(file);
        return true;
    } catch (const IBPP::SQLException& e) {
        // A restore leaves the file online already; the engine then refuses
        // the change of mode, and the database is where it should be.
        if (e.EngineCode() == isc_bad_shutdown_mode)
            return true;
        error = e.ErrorMessage();
    } catch (const IBPP::Exception& e) {
        error = e.ErrorMessage();
    }
    return false;
}

void FirebirdDatabase::RecoverOnline(const std::string& file) {
    std::string error;
    try {
        IBPP::Service service = ConnectService(LoginOf(db));
        if (BringOnline(service, file, error))
            return;
    } catch (const IBPP::Exception& e) {
        error = e.ErrorMessage();
    }
    ShowStaysShutDown(file, error);
}

bool FirebirdDatabase::Backup(std::string file, void (*progress)(const char*), ServiceJob* job) {
    if (!HasHandle(db))
        return false;
    const ServiceLogin login = LoginOf(db);
    // Where this program sees the server's files, the server writes under a
    // name of its own that takes the backup's name once the backup is
    // complete.
    const bool local = ServerOnThisComputer(login.server);
    const std::string target = local ? file + PartialBackupSuffix : file;
    // A backup written over the database, or over any other database,
    // would replace it with a backup stream.
    if (!CheckBackupTarget(db, file))
        return false;
    bool complete = false;
    try {
        IBPP::Service service = ConnectService(login);
        Report(progress, "Creating backup...");
        service->StartBackup(login.file, target,
                             IBPP::BRF(IBPP::brVerbose | IBPP::brNoGarbageCollect));
        complete = !FollowJob(service, job).cancelled;
        service->Disconnect();
        db->Disconnect();
        db->Connect();
    } catch (const IBPP::Exception& e) {
        if (local)
            RemoveFile(target);
        ShowBackupError(e.ErrorMessage());
        return false;
    }
    if (!complete) {
        if (local)
            RemoveFile(target);
        return false;
    }
    if (!local)
        return true;
    std::error_code code;
    fs::rename(target, file, code);
    if (code) {
        RemoveFile(target);
        ShowBackupError(clyrdb::FormatText("Could not create file %s : %s", win::Utf8ToCp1252(file).c_str(),
                                           code.message().c_str()));
        return false;
    }
    return true;
}

bool FirebirdDatabase::Restore(std::string file, void (*progress)(const char*), ServiceJob* job) {
    if (!HasHandle(db))
        return false;
    const ServiceLogin login = LoginOf(db);
    // Where this program sees the database file (under an alias too), the
    // backup is restored into a file beside it that replaces the database
    // only once complete; the database itself is never touched by a failed
    // restore. Elsewhere the database is restored in place, with a safety
    // copy in the user's private temporary folder (mode 0700): it holds
    // every patient.
    const std::string here = DatabaseFileHere(db, login);
    const bool beside = !here.empty();
    // The server knows the database by its login's name (an alias
    // perhaps); the files beside it are this program's.
    const std::string& databaseFile = beside ? here : login.file;
    // Says why the restore failed in a box of its own.
    auto fail = [job](const std::string& text, const char* caption) {
        clyrdb::ShowErrorBox(text, caption);
        if (job)
            job->NoteFailureShown();
    };
    std::optional<clyrdb::ScopedTempFile> safety;
    if (!beside) {
        safety.emplace("CLY");
        if (!safety->Valid())
            return false;
    }
    const std::string target = beside ? clyrdb::RestoreWorkingName(here) : login.file;
    // Marked while it runs, so that a restore whose process dies leaves no
    // database shut down behind it (RecoverInterruptedJob).
    std::optional<clyrdb::JobMark> mark;
    if (beside) {
        mark.emplace(here);
        mark->Work(target);
    }
    db->Disconnect();

    bool shutDown = false;
    bool copied = false;
    std::string error;
    try {
        IBPP::Service service = ConnectService(login);
        Report(progress, "Shutting down database...");
        service->Shutdown(login.file, IBPP::dsForce, 0);
        shutDown = true;
        clyrdb::JobStep("restoring");

        Report(progress, "Restoring database...");
        if (beside) {
            RemoveFile(target); // left by an earlier restore that was cut off
        } else if (!CopyOver(login.file, safety->Path(), error)) {
            fail(clyrdb::FormatText("The database %s was not restored: no safety copy of it could be made (%s).",
                                    win::Utf8ToCp1252(login.file).c_str(), error.c_str()),
                 CreationErrorCaption);
            RecoverOnline(login.file);
            return false;
        } else {
            copied = true;
        }
        bool restored = false;
        if (!Cancelled(job)) {
            std::optional<NoStandardInput> noInput;
            if (login.server.empty())
                noInput.emplace();
            service->StartRestore(file, target, 0, IBPP::BRF(IBPP::brReplace | IBPP::brVerbose));
            const JobOutput output = FollowJob(service, job, RestoreCompleteLine);
            restored = !output.cancelled && output.sawMark;
        }
        // The restored file takes the database's place only once it is
        // known to be a patient database the program can use.
        if (restored && beside) {
            if (const std::optional<std::string> refusal = RestoredDatabaseRefusal(login, target)) {
                fail(clyrdb::FormatText("The backup %s was not restored: %s. The database %s was left as it was.",
                                        win::Utf8ToCp1252(file).c_str(), refusal->c_str(), win::Utf8ToCp1252(databaseFile).c_str()),
                     clyrdb::DatabaseErrorCaption);
                restored = false;
            }
        }
        if (restored && beside && !ReplaceWithRestored(target, databaseFile, error)) {
            fail(clyrdb::FormatText("Could not create file %s : %s", win::Utf8ToCp1252(databaseFile).c_str(), error.c_str()),
                 CreationErrorCaption);
            restored = false;
        }
        if (restored) {
            Report(progress, "Restarting database...");
            if (BringOnline(service, login.file, error))
                return true;
            // The backup was restored: what failed is bringing it online.
            ShowStaysShutDown(login.file, error);
            if (job)
                job->NoteFailureShown();
            return false;
        }
    } catch (const IBPP::Exception&) {
        // Handled below like any other failed restore.
    }
    // A failed or cancelled restore: the database goes back to how it stood
    // just before.
    if (beside)
        RemoveFile(target);
    if (copied && !CopyOver(safety->Path(), login.file, error)) {
        clyrdb::ShowErrorBox(
            clyrdb::FormatText("The database %s could not be put back from its safety copy %s : %s",
                               win::Utf8ToCp1252(login.file).c_str(), win::Utf8ToCp1252(safety->Path()).c_str(), error.c_str()),
            clyrdb::DatabaseErrorCaption);
        safety->Release(); // the only good copy left
        return false;
    }
    if (shutDown)
        RecoverOnline(login.file);
    return false;
}

bool FirebirdDatabase::Repair(void (*progress)(const char*), ServiceJob* job) {
    if (!HasHandle(db))
        return false;
    const ServiceLogin login = LoginOf(db);
    std::optional<clyrdb::JobMark> mark;
    if (const std::string here = DatabaseFileHere(db, login); !here.empty())
        mark.emplace(here);
    db->Disconnect();
    bool result = false;
    bool shutDown = false;
    try {
        IBPP::Service service = ConnectService(login);
        Report(progress, "Shutting down database...");
        service->Shutdown(login.file, IBPP::dsForce, 0);
        shutDown = true;
        if (!Cancelled(job)) {
            Report(progress, "Repairing database...");
            service->Repair(login.file, IBPP::RPF(IBPP::rpMendRecords | IBPP::rpIgnoreChecksums |
                                                  IBPP::rpKillShadows));
            Report(progress, "Restarting database...");
            std::string error;
            shutDown = !BringOnline(service, login.file, error);
            result = !shutDown;
        }
    } catch (const IBPP::Exception&) {
        result = false;
    }
    if (shutDown)
        RecoverOnline(login.file);
    db->Connect();
    return result;
}

bool FirebirdDatabase::Drop() {
    try {
        db->Drop();
        return true;
    } catch (const IBPP::Exception&) {
        return false;
    }
}

namespace {

IBPP::User Account(const std::string& user, const std::string& password,
                   const std::string& first, const std::string& middle, const std::string& last) {
    IBPP::User account;
    account.username = user;
    account.password = password;
    account.firstname = first;
    account.middlename = middle;
    account.lastname = last;
    return account;
}

} // namespace

bool FirebirdDatabase::AddUser(const std::string& user, const std::string& password,
                               const std::string& first, const std::string& middle,
                               const std::string& last) {
    try {
        ConnectService(LoginOf(db))->AddUser(Account(user, password, first, middle, last));
        return true;
    } catch (const IBPP::Exception&) {
        return false;
    }
}

bool FirebirdDatabase::ModifyUser(const std::string& user, const std::string& password,
                                  const std::string& first, const std::string& middle,
                                  const std::string& last) {
    try {
        ConnectService(LoginOf(db))->ModifyUser(Account(user, password, first, middle, last));
        return true;
    } catch (const IBPP::Exception&) {
        return false;
    }
}

bool FirebirdDatabase::RemoveUser(const std::string& user) {
    try {
        ConnectService(LoginOf(db))->RemoveUser(user);
        return true;
    } catch (const IBPP::Exception&) {
        return false;
    }
}

bool FirebirdDatabase::GetUsers(std::vector<std::string>& users) {
    try {
        db->Users(users);
        return true;
    } catch (const IBPP::Exception&) {
        return false;
    }
}

void GetFirebirdEngineVersion(const std::string& server, const std::string& user,
                              const std::string& password, int& major, int& minor) {
    std::string version;
    try {
        IBPP::Service service = server.empty()
                                    ? IBPP::ServiceFactory(server, clyrdb::AdministratorUser, "")
                                    : IBPP::ServiceFactory(server, user, password);
        service->Connect();
        service->GetVersion(version);
        service->Disconnect();
    } catch (const IBPP::Exception&) {
        version.clear();
    }
    ParseEngineVersion(version, major, minor);
}
