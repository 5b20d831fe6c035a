#include "app/patients/UpgradeWorker.h"

#include "app/patients/DatabaseAttachments.h"
#include "app/patients/NewDatabase.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramStrings.h"
#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"

#include <ibase.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <stdio.h>
#include <vector>

namespace fs = std::filesystem;

namespace calyra {

namespace {

constexpr const char* kInUse =
    "The database %s is in use by another program or user. It can be converted only while nothing else "
    "has it open: close it there, then open it here again.";
constexpr const char* kRowsLost =
    "The converted database does not hold every row of %s (table %s: %lld rows before, %lld after). "
    "The database was left as it was.";

// Where a database lives and the login its object uses.
struct Login {
    std::string server;
    std::string file;
    std::string user;
    std::string password;
};

Login LoginOf(FirebirdDatabase& database) {
    IBPP::Database handle = database.GetDatabase();
    return {handle->ServerName(), handle->DatabaseName(), handle->Username(), handle->UserPassword()};
}

void ShowUpgradeError(const std::string& text) {
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(nullptr, text.c_str(), "Database Error", MB_OK | MB_ICONEXCLAMATION);
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Renames `from` to `to` unless `to` exists.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Brings the database file back online; a file that is online already is
// where it should be.
void BringOnline(const Login& login, const std::string& file) {
    try {
        IBPP::Service service = IBPP::ServiceFactory(login.server, login.user, login.password);
        service->Connect();
        service->Restart(file);
        service->Disconnect();
    } catch (const IBPP::Exception&) {
        // Online already, or the engine refuses: the administrator's
        // attachments, which the program uses, still reach the file.
    }
}

// The database file shut down completely (nobody attaches, the
// administrator neither) while the upgrade copies or replaces it; the
// engine refuses the shutdown while anything else is attached, so holding
// it means nothing else uses the file. Brought back online when the hold
// ends, under the name the file has then.
class ExclusiveHold {
public:
    explicit ExclusiveHold(const Login& login) : login_(login), file_(login.file) {}
    ~ExclusiveHold() {
        if (held_)
            BringOnline(login_, file_);
    }
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;

    // True when nothing else was attached and the file is now held.
    bool Take() {
        try {
            IBPP::Service service = IBPP::ServiceFactory(login_.server, login_.user, login_.password);
            service->Connect();
            service->Shutdown(file_, IBPP::DSM(IBPP::dsDenyAttach | IBPP::dsFull), 0);
            service->Disconnect();
            held_ = true;
        } catch (const IBPP::Exception&) {
            held_ = false;
        }
        return held_;
    }
    // The held file now goes by `file`.
    void Moved(const std::string& file) { file_ = file; }

private:
    Login login_;
    std::string file_;
    bool held_ = false;
};

// The working files of one upgrade, removed when it ends whatever its
// outcome (the copy log beside them stays).
class WorkingFiles {
public:
    explicit WorkingFiles(const std::string& path)
        : working(UpgradeWorkingName(path)), result(UpgradeResultName(path)) {
        // What an earlier upgrade that was cut off left behind.
        RemoveAll();
    }
    ~WorkingFiles() { RemoveAll(); }
    WorkingFiles(const WorkingFiles&) = delete;
    WorkingFiles& operator=(const WorkingFiles&) = delete;

    const std::string working;
    const std::string result;

private:
    void RemoveAll() {
        RemoveFile(working);
        RemoveFile(result);
        RemoveFile(DatabaseCreationName(result));
    }
};

// Copies `from` to the new file `to`; false (and no file `to`) when it
// cannot be copied whole.
bool CopyNewFile(const std::string& from, const std::string& to) {
    std::error_code error;
    if (fs::copy_file(from, to, fs::copy_options::none, error) && !error)
        return true;
    RemoveFile(to);
    return false;
}

// The character set the old database's text is read in. Its columns have
// none of their own and hold the text as the program wrote it, in the
// Windows code page of the connection; a connection character set that is
// no such code page (UTF8, or none) stands for the program's own, cp1252.
std::string OldTextCharSet(const std::string& connection) {
    std::string upper;
    for (char c : connection)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.empty() || upper == "NONE" || upper == "UTF8" || upper == "UNICODE_FSS")
        return "WIN1252";
    return connection;
}

// Runs the schema steps from the database's version up to 3.1; true when
// it reads 3.1 at the end.
bool UpgradeTo31(FirebirdDatabase& database) {
    struct Step {
        int from;
        bool (FirebirdDatabase::*run)();
    };
    static constexpr Step kSteps[] = {
        {10, &FirebirdDatabase::Convert10to11},
        {11, &FirebirdDatabase::Convert11to20},
        {20, &FirebirdDatabase::Convert20to30},
        {30, &FirebirdDatabase::Convert30to31},
    };
    int major = 0;
    int minor = 0;
    database.GetVersion(major, minor);
    for (const Step& step : kSteps) {
        if (major * 10 + minor != step.from)
            continue;
        if (!(database.*step.run)())
            return false;
        database.GetVersion(major, minor);
    }
    return major == 3 && minor == 1;
}

// Rows of every user table of the database, by table name.
std::map<std::string, long long> RowCounts(FirebirdDatabase& database) {
    std::map<std::string, long long> counts;
    IBPP::Database handle = database.GetDatabase();
    IBPP::Transaction transaction = IBPP::TransactionFactory(handle, IBPP::amRead);
    transaction->Start();
    IBPP::Statement tables = IBPP::StatementFactory(handle, transaction);
    tables->Execute(
        "select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
        "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null");
    std::vector<std::string> names;
    std::string name;
    while (tables->Fetch()) {
        tables->Get(1, name);
        names.push_back(name);
    }
    for (const std::string& table : names) {
        // The name comes from the database's own catalogue; quoted as an
        // identifier, with its quotes doubled.
        std::string quoted = "\"";
        for (char c : table)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += '"';
        IBPP::Statement count = IBPP::StatementFactory(handle, transaction);
        count->Execute("select count(*) from " + quoted);
        int64_t rows = 0;
        if (count->Fetch())
            count->Get(1, rows);
        counts[table] = rows;
    }
    transaction->Commit();
    return counts;
}

// True when every table of the new database holds as many rows as the same
// table of the old one; otherwise says which one lost rows.
bool SameRowCounts(FirebirdDatabase& before, FirebirdDatabase& after, const std::string& path) {
    const std::map<std::string, long long> old = RowCounts(before);
    for (const auto& [table, rows] : RowCounts(after)) {
        const auto found = old.find(table);
        if (found == old.end() || table == "VERSION" || found->second == rows)
            continue;
        ShowUpgradeError(clyrdb::FormatText(kRowsLost, path.c_str(), table.c_str(), found->second, rows));
        return false;
    }
    return true;
}

} // namespace

std::string SetAsideOldDatabase(const std::string& path) {
    return RenameDatabaseFileAside(path, "copy");
}

std::string UpgradeWorkingName(const std::string& path) { return path + ".upgrading"; }

std::string UpgradeResultName(const std::string& path) { return path + ".upgraded"; }

TUpgradeWorkerThread::TUpgradeWorkerThread(CALYRAApp* app, FirebirdDatabase* database, std::string charSet)
    : App(app), Database(database), CharSet(std::move(charSet)) {}

TUpgradeWorkerThread::~TUpgradeWorkerThread() {
    WaitFor();
    delete Database;
}

void TUpgradeWorkerThread::Start(std::function<void()> finished) {
    Thread = std::thread([this, finished = std::move(finished)] {
        bool ok = false;
        try {
            ok = Execute();
        } catch (const std::exception&) {
            // The client library's failures among them.
            ok = false;
        } catch (const FBException&) {
            ok = false;
        }
        // Success before Running: whoever sees Running cleared finds the
        // outcome in place.
        Success = ok;
        Running = false;
        if (finished)
            finished();
    });
}

void TUpgradeWorkerThread::WaitFor() {
    if (Thread.joinable())
        Thread.join();
}

FirebirdDatabase* TUpgradeWorkerThread::TakeDatabase() {
    return std::exchange(Database, nullptr);
}

bool TUpgradeWorkerThread::Execute() {
    const Login login = LoginOf(*Database);
    const std::string& path = login.file;
    if (OtherConnections(*Database) > 0) {
        ShowUpgradeError(clyrdb::FormatText(kInUse, path.c_str()));
        return false;
    }
    Database->Disconnect();
    WorkingFiles files(path);

    // The copy is taken while nothing else can write to the database.
    {
        ExclusiveHold hold(login);
        if (!hold.Take()) {
            ShowUpgradeError(clyrdb::FormatText(kInUse, path.c_str()));
            return false;
        }
        if (!CopyNewFile(path, files.working))
            return false;
    }
    // The copy was taken shut down, as the original was.
    BringOnline(login, files.working);

    const std::string oldText = OldTextCharSet(CharSet);
    FirebirdDatabase working(login.server, files.working, login.user, login.password, oldText);
    try {
        working.Connect();
    } catch (const DBVersionException&) {
        // Attached: an older version is what is expected here.
    } catch (const DBConnectException&) {
        return false;
    }
    if (!UpgradeTo31(working))
        return false;
    try {
        working.RepairTables();
    } catch (const IBPP::Exception&) {
        // The sent-trace names stay as they were stored.
    } catch (const FBException&) {
    }
    working.Disconnect();

    // The data of 3.1 goes into a new database of the current schema.
    if (!App->BuildNewDatabase(login.server, files.result, false))
        return false;
    {
        FirebirdDatabase result(login.server, files.result, login.user, login.password, CharSet);
        try {
            if (!result.Convert31to32(files.working, oldText))
                return false;
        } catch (const IBPP::Exception&) {
            return false;
        }
        result.Disconnect();
    }
    // The copy leaves the new database shut down.
    BringOnline(login, files.result);
    {
        FirebirdDatabase result(login.server, files.result, login.user, login.password, CharSet);
        try {
            result.Connect();
            working.GetDatabase()->Connect();
            if (!SameRowCounts(working, result, path))
                return false;
            working.Disconnect();
        } catch (const FBException&) {
            // Not a database of the current version after all.
            return false;
        }
    }

    // The new database takes the original's place, which is set aside.
    {
        ExclusiveHold hold(login);
        if (!hold.Take()) {
            ShowUpgradeError(clyrdb::FormatText(kInUse, path.c_str()));
            return false;
        }
        const std::string aside = SetAsideOldDatabase(path);
        if (aside.empty())
            return false;
        hold.Moved(aside);
        if (!RenameNoReplace(files.result, path)) {
            if (RenameNoReplace(aside, path))
                hold.Moved(path);
            return false;
        }
    }

    auto upgraded = std::make_unique<FirebirdDatabase>(login.server, path, login.user, login.password, CharSet);
    try {
        upgraded->Connect();
    } catch (const FBException&) {
        return false;
    }
    delete std::exchange(Database, upgraded.release());
    return true;
}

} // namespace calyra
