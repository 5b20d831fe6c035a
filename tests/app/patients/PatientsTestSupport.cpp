/*
 * Builds what the database tests stand on: a ready database file, SQL run against a given file,
 * registry values and an output folder. MadeDatabase creates its file on the first call and
 * returns the same path afterwards, while RunSql connects and disconnects on each call. The
 * registry helpers open their key anew each time and share no handle.
 */
#include "tests/app/patients/PatientsTestSupport.h"

#include "app/patients/RegistryKey.h"
#include "database/DatabaseCreation.h"
#include "platform/ibpp/ibpp.h"

#include <cstdlib>

namespace patientstest {

std::filesystem::path MadeDatabase() {
    // Static and declared before path, whose initializer uses it; the folder has to outlast this
    // call.
    static ScratchFolder folder;
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = folder.Path() / "made.fdb";
        clyrdb::CreateDatabaseFromScript("", file.string(), "");
        IBPP::Database db = IBPP::DatabaseFactory("", file.string(), "SYSDBA", "", "", "UTF8");
        db->Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::StatementFactory(db, tr)->ExecuteImmediate("insert into VERSION values(3, 2)");
        tr->Commit();
        // Ends this connection before the path is handed out for copying.
        db->Disconnect();
        return file;
    }();
    return path;
}

void SetString(HKEY root, const std::string& key, const char* name, const std::string& value) {
    calyra::RegistryKey::Create(root, key).WriteString(name, value);
}

void SetInteger(HKEY root, const std::string& key, const char* name, int value) {
    calyra::RegistryKey::Create(root, key).WriteInteger(name, value);
}

std::optional<std::string> GetString(HKEY root, const std::string& key, const char* name) {
    return calyra::RegistryKey::Open(root, key, false).ReadString(name);
}

std::optional<int> GetInteger(HKEY root, const std::string& key, const char* name) {
    return calyra::RegistryKey::Open(root, key, false).ReadInteger(name);
}

bool KeyExists(HKEY root, const std::string& key) {
    return calyra::RegistryKey::Open(root, key, false).IsOpen();
}

std::filesystem::path PatientsOutputFolder() {
    const char* root = std::getenv("CALYRA_TEST_OUTPUT");
    // Unset gives test-output/patients under the working directory; set but empty gives just
    // patients.
    const std::filesystem::path folder =
        std::filesystem::path(root ? root : "test-output") / "patients";
    std::filesystem::create_directories(folder);
    return folder;
}

void RunSql(const std::string& path, const std::string& sql) {
    IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "UTF8");
    db->Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    // If this throws, Commit is not reached and the change is not kept.
    IBPP::StatementFactory(db, tr)->ExecuteImmediate(sql);
    tr->Commit();
    db->Disconnect();
}

} // namespace patientstest
