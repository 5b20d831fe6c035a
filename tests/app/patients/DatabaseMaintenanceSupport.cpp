/*
 * Gives the maintenance tests an application connected to a database file of their own, and
 * outside processes that hold such a file open. SetUp copies the made database, connects to the
 * copy, adds patients and keeps the contents in `before`, against which tests compare later.
 * ConnectTo and Disconnect replace the object behind the application's raw Database pointer. For a
 * file in foreign hands, a test asks AvailableHolders, starts HoldOpen, waits for "attached",
 * acts, closes the input and waits for the end; only then does HeldRows give the final count.
 */
#include "tests/app/patients/DatabaseMaintenanceSupport.h"

#include "app/patients/DatabaseConfig.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "tests/database/DatabaseContents.h"

#include <cstdint>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace patientstest {

namespace {

constexpr const char* kTool = "/usr/bin/isql-fb";
constexpr const char* kSetpriv = "/usr/bin/setpriv";

} // namespace

void MaintenanceTest::SetUp() {
    calyra::NewInstallationState = 0;
    app = std::make_unique<CALYRAApp>(calyra::TProgramArguments{{"calyra"}, SW_SHOWNORMAL});
    // After the application object, which installs the program's own
    // message boxes.
    recorder = std::make_unique<win::MessageBoxRecorder>();
    app->DatabaseType = calyra::LocalFileDatabase;
    app->DatabaseServer.clear();
    app->DatabaseUser = "SYSDBA";
    app->DatabasePassword = "masterkey";
    app->DatabaseCharSet = "UTF8";
    app->DatabaseLocation = (data.Path() / "Database").string();
    app->BackupLocation = app->DatabaseLocation + "/Backup";
    backupFolder = app->BackupLocation;
    fs::create_directories(backupFolder);

    // Needs DatabaseLocation, which is set above, since the copy goes into that folder.
    databasePath = CopyOfMadeDatabase("clinic.fdb");
    ConnectTo(databasePath);
    dbtest::AddPatientsWithTraces(*app->Database, 3, 2);
    // Taken after the patients were added, so that a restore that loses them is noticed.
    before = dbtest::ContentsOf(*app->Database);
}

// The reverse of SetUp: the recorder was installed over the application's message boxes and goes
// before the application does.
void MaintenanceTest::TearDown() {
    recorder.reset();
    app.reset();
    calyra::NewInstallationState = 0;
}

// Copying without an overwrite option throws when the target exists, so each name can be used once
// per test.
std::string MaintenanceTest::CopyOfMadeDatabase(const char* name) {
    const fs::path target = fs::path(app->DatabaseLocation) / name;
    fs::create_directories(target.parent_path());
    fs::copy_file(MadeDatabase(), target);
    return target.string();
}

std::string MaintenanceTest::BackupFile(const char* name) const {
    return (fs::path(backupFolder) / name).string();
}

bool MaintenanceTest::BackupOfChangedDatabase(const char* name, const char* sql, const std::string& file) {
    FirebirdDatabase database("", CopyOfMadeDatabase(name), "SYSDBA", "masterkey", "UTF8");
    database.Connect();
    IBPP::Database handle = database.GetDatabase();
    IBPP::Transaction transaction = IBPP::TransactionFactory(handle);
    transaction->Start();
    IBPP::StatementFactory(handle, transaction)->ExecuteImmediate(sql);
    // A backup holds committed data only, so the change has to be committed before it is made.
    transaction->Commit();
    return database.Backup(file, nullptr);
}

void MaintenanceTest::ConnectTo(const std::string& path) {
    Disconnect();
    // The unique_ptr frees the new object if Connect throws; the application is then left with a
    // null Database and not with a dead one.
    auto database = std::make_unique<FirebirdDatabase>(app->DatabaseServer, path, app->DatabaseUser,
                                                       app->DatabasePassword, app->DatabaseCharSet);
    database->Connect();
    app->Database = database.release();
    app->DatabasePath = path;
}

const char* HolderName(Holder holder) {
    return holder == Holder::kAnotherUser ? "another user's command-line tool" : "this user's command-line tool";
}

std::vector<Holder> AvailableHolders() {
    std::vector<Holder> holders;
    if (access(kTool, X_OK) != 0)
        return holders;
    // Only root may start a process as another user.
    if (geteuid() == 0 && access(kSetpriv, X_OK) == 0)
        holders.push_back(Holder::kAnotherUser);
    holders.push_back(Holder::kThisUser);
    return holders;
}

calytest::ChildProcess HoldOpen(const std::string& path, Holder holder) {
    // The first echo makes the table, commits row 1 and prints "attached". Then cat keeps the pipe
    // open until this side closes the input, and the last echo commits row 2. The path arrives as
    // $0, so it needs no quoting inside the script.
    const std::string script = std::string("{ echo 'recreate table HELD (ID integer); commit; insert into HELD values "
                                           "(1); commit; shell echo attached;'; cat; echo 'insert into HELD values "
                                           "(2); commit;'; } | ") +
                               kTool + " -q -user SYSDBA \"$0\"";
    if (holder == Holder::kThisUser) {
        // This process's engine settings and lock folder, inherited.
        return calytest::ChildProcess("/bin/sh", {"-c", script, path});
    }
    // The file and the folders up to it open to the other user.
    for (fs::path folder = fs::path(path).parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
        // Folders above the scratch folder may belong to someone else; a refused change there is
        // no reason to stop.
        std::error_code ignored;
        fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add, ignored);
    }
    fs::permissions(path, fs::perms::others_read | fs::perms::others_write, fs::perm_options::add);
    return calytest::ChildProcess(kSetpriv,
                                  {"--reuid=nobody", "--regid=nogroup", "--groups=firebird", "/bin/sh", "-c", script,
                                   path},
                                  {"HOME=/tmp", "FIREBIRD", "FIREBIRD_LOCK", "TMPDIR"});
}

int HeldRows(const std::string& path) {
    try {
        IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "NONE", "");
        db->Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr, "select count(*) from HELD");
        st->Execute();
        int64_t rows = 0;
        if (st->Fetch())
            st->Get(1, rows);
        tr->Commit();
        db->Disconnect();
        return static_cast<int>(rows);
    } catch (const IBPP::Exception&) {
        // Distinct from 0, which means that the table exists and is empty.
        return -1;
    }
}

void MaintenanceTest::Disconnect() {
    // Deleting null does nothing, so this works without a database too, as in the first ConnectTo
    // of SetUp.
    delete app->Database;
    app->Database = nullptr;
}

} // namespace patientstest
