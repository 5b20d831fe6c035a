#include "tests/app/patients/PatientsTestSupport.h"

#include "app/patients/RegistryKey.h"
#include "database/DatabaseCreation.h"

#include <cstdlib>
#include <stdexcept>

namespace patientstest {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "calyra-patients-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

EnvironmentScope::EnvironmentScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name))
        previous_ = old;
    setenv(name, value.c_str(), 1);
}

EnvironmentScope::~EnvironmentScope() {
    if (previous_)
        setenv(name_.c_str(), previous_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

RegistryScope::RegistryScope()
    : user_("CALYRA_USER_REGISTRY_DIR", (folder_.Path() / "user").string()),
      machine_("CALYRA_MACHINE_REGISTRY_DIR", (folder_.Path() / "machine").string()) {
    std::filesystem::create_directories(folder_.Path() / "user");
    std::filesystem::create_directories(folder_.Path() / "machine");
}

std::filesystem::path MadeDatabase() {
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

} // namespace patientstest
