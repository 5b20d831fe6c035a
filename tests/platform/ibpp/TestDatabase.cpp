/*
 * Builds what each test works on: a private folder first, then test.fdb in it, then the attachment
 * in db_. Run and CountOf each start a transaction of their own through Begin. A test must
 * therefore commit its own work before CountOf can count it.
 */
#include "tests/platform/ibpp/TestDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ibpp_test {

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ibpp-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern must be writable.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

IBPP::Database CreateDatabase(const std::string& path, const std::string& charset) {
    IBPP::Database db = IBPP::DatabaseFactory("", path, kUser, "", "", charset, "");
    db->Create(3);
    return db;
}

void DatabaseTest::SetUp() {
    path_ = folder_.File("test.fdb");
    db_ = CreateDatabase(path_);
    db_->Connect();
}

void DatabaseTest::TearDown() {
    // TearDown also runs after a SetUp that threw, when db_ may still be empty.
    if (db_.intf() != nullptr) {
        db_->Disconnect();
    }
}

IBPP::Transaction DatabaseTest::Begin() {
    IBPP::Transaction tr = IBPP::TransactionFactory(db_);
    tr->Start();
    return tr;
}

void DatabaseTest::Run(const std::string& sql) {
    IBPP::Transaction tr = Begin();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr);
    st->ExecuteImmediate(sql);
    tr->Commit();
}

int64_t DatabaseTest::CountOf(const std::string& sql) {
    IBPP::Transaction tr = Begin();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr, sql);
    st->Execute();
    // Stays -1 when no row comes back, which no count equals.
    int64_t value = -1;
    if (st->Fetch()) {
        st->Get(1, value);
    }
    return value;
}

} // namespace ibpp_test
