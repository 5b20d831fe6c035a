#include "tests/app/patients/DatabaseMaintenanceSupport.h"

#include "app/patients/DatabaseConfig.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "tests/database/DatabaseContents.h"

namespace fs = std::filesystem;

namespace patientstest {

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

    databasePath = CopyOfMadeDatabase("clinic.fdb");
    ConnectTo(databasePath);
    dbtest::AddPatientsWithTraces(*app->Database, 3, 2);
    before = dbtest::ContentsOf(*app->Database);
}

void MaintenanceTest::TearDown() {
    recorder.reset();
    app.reset();
    calyra::NewInstallationState = 0;
}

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
    transaction->Commit();
    return database.Backup(file, nullptr);
}

void MaintenanceTest::ConnectTo(const std::string& path) {
    Disconnect();
    auto database = std::make_unique<FirebirdDatabase>(app->DatabaseServer, path, app->DatabaseUser,
                                                       app->DatabasePassword, app->DatabaseCharSet);
    database->Connect();
    app->Database = database.release();
    app->DatabasePath = path;
}

void MaintenanceTest::Disconnect() {
    delete app->Database;
    app->Database = nullptr;
}

} // namespace patientstest
