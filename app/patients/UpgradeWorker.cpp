#include "app/patients/UpgradeWorker.h"

#include "app/patients/DatabaseAttachments.h"
#include "app/patients/NewDatabase.h"
#include "app/shell/CALYRAApp.h"
#include "database/ErrorBox.h"
#include "database/FileAccess.h"
#include "database/InterruptedJob.h"
#include "database/JobMarkLines.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"

#include <cctype>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdio.h>

namespace fs = std::filesystem;

namespace calyra {

namespace {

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

// The working files of one upgrade (the copy the schema steps run on, and
// the new 3.2 database the data is copied to), removed when it ends
// whatever its outcome (the copy log beside them stays).
class WorkingFiles {
public:
    explicit WorkingFiles(const std::string& path)
        : working(clyrdb::UpgradeWorkingName(path)), result(clyrdb::UpgradeResultName(path)) {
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

// Copies the database file to `copy` while nothing else can reach it, and
// brings the copy online (it was taken shut down). False, said when the
// database is in use, when no copy was made.
bool CopyHeldFile(const Login& login, const std::string& copy) {
    {
        ExclusiveHold hold(login);
        if (!hold.Take()) {
            ShowUpgradeError(DatabaseInUseText(login.file));
            return false;
        }
        clyrdb::JobStep("holding");
        if (!CopyNewFile(login.file, copy))
            return false;
    }
    BringOnline(login, copy);
    return true;
}

// Runs the schema steps on the working copy `file` up to 3.1 and repairs
// its sent-trace names; true when it is at 3.1.
bool UpgradeCopyTo31(const Login& login, const std::string& file, const std::string& charSet) {
    FirebirdDatabase working(login.server, file, login.user, login.password, charSet);
    try {
        working.Connect();
    } catch (const DBVersionException&) {
        // Attached: an older version is what is expected here.
    } catch (const DBConnectException&) {
        return false;
    }
    clyrdb::JobStep("working");
    if (!UpgradeTo31(working))
        return false;
    try {
        working.RepairTables();
    } catch (const IBPP::Exception&) {
        // The sent-trace names stay as they were stored.
    } catch (const FBException&) {
    }
    return true;
}

// Copies the working copy's 3.1 data into the new, empty database of the
// current schema; true when every row arrived (the copy counts them) and
// the new database opens at 3.2.
bool FillNewDatabase(const Login& login, const WorkingFiles& files, const std::string& oldText,
                     const std::string& charSet) {
    {
        FirebirdDatabase result(login.server, files.result, login.user, login.password, charSet);
        try {
            if (!result.Convert31to32(files.working, oldText))
                return false;
        } catch (const IBPP::Exception&) {
            return false;
        }
    }
    // Online, whatever state the copy left it in.
    BringOnline(login, files.result);
    FirebirdDatabase result(login.server, files.result, login.user, login.password, charSet);
    try {
        result.Connect();
    } catch (const FBException&) {
        // Not a database of the current version after all.
        return false;
    }
    return true;
}

// The new database `result` takes the place of the database file, which is
// kept under its copy name; true when done. Nothing is moved while the
// database is in use. The original first gets its copy name as a second
// name, then the new database replaces it under its own in one rename: at
// every moment the database's name holds a whole database, the original or
// the new one.
bool PutInPlace(const Login& login, const std::string& result, clyrdb::JobMark& mark) {
    ExclusiveHold hold(login);
    if (!hold.Take()) {
        ShowUpgradeError(DatabaseInUseText(login.file));
        return false;
    }
    // Whoever used the database through its group (the automatic backup
    // among them) keeps it.
    if (const std::optional<std::string> refusal = clyrdb::KeepFileAccess(login.file, result)) {
        ShowUpgradeError(clyrdb::FormatText("The database %s was not converted: %s. It was left as it was.",
                                            login.file.c_str(), refusal->c_str()));
        return false;
    }
    const std::string aside = LinkDatabaseFileAside(login.file, "copy");
    if (aside.empty())
        return false;
    mark.Aside(aside);
    clyrdb::JobStep("swapping");
    if (rename(result.c_str(), login.file.c_str()) != 0) {
        RemoveFile(aside);
        return false;
    }
    hold.Moved(aside);
    clyrdb::JobStep("swapped");
    return true;
}

} // namespace

std::string DatabaseInUseText(const std::string& path) {
    return clyrdb::FormatText("The database %s is in use by another program or user. It can be converted only "
                              "while nothing else has it open: close it there, then open it here again.",
                              path.c_str());
}

std::string SetAsideOldDatabase(const std::string& path) {
    return RenameDatabaseFileAside(path, "copy");
}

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
        ShowUpgradeError(DatabaseInUseText(path));
        return false;
    }
    Database->Disconnect();
    // Marked while it runs: when the process dies on the way, the next
    // attachment brings the original back online and removes the working
    // files (RecoverInterruptedJob). The mark goes after them.
    clyrdb::JobMark mark(path);
    WorkingFiles files(path);
    if (!mark.Valid() || !mark.Work(files.working) || !mark.Work(files.result) ||
        !mark.Work(DatabaseCreationName(files.result)))
        return false;
    const std::string oldText = OldTextCharSet(CharSet);
    if (!CopyHeldFile(login, files.working) || !UpgradeCopyTo31(login, files.working, oldText) ||
        !App->BuildNewDatabase(login.server, files.result, false) ||
        !FillNewDatabase(login, files, oldText, CharSet) || !PutInPlace(login, files.result, mark))
        return false;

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
