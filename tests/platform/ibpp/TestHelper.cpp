// A second process for the tests.
//
//   ibpp_test_helper attach <database>
//     attaches the database through the embedded engine, inserts a row with
//     its process id into table T and commits, writes "attached" and waits
//     until its standard input closes; then writes the number of rows in T
//     and detaches. When the attachment fails it writes "refused: " and the
//     error's text on one line.
//   ibpp_test_helper env
//     prepares the Firebird environment and writes the root and the lock
//     folder in effect, one per line.
//
// Exit code 0 on success, 2 on a database error (its text on stderr).

#include "platform/ibpp/Environment.h"
#include "platform/ibpp/ibpp.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int64_t RowCount(IBPP::Database db) {
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr, "select count(*) from T");
    st->Execute();
    int64_t count = 0;
    if (st->Fetch()) {
        st->Get(1, count);
    }
    return count;
}

int Attach(const std::string& path) {
    IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "WIN1252", "");
    try {
        db->Connect();
    } catch (const IBPP::Exception& e) {
        std::string text = e.what(); // on one line
        for (char& c : text) {
            c = c == '\n' ? ' ' : c;
        }
        std::printf("refused: %s\n", text.c_str());
        std::fflush(stdout);
        throw;
    }
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr, "insert into T (ID) values (?)");
        st->Set(1, static_cast<int32_t>(getpid()));
        st->Execute();
        tr->Commit();
    }
    std::printf("attached\n");
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    std::printf("%lld\n", static_cast<long long>(RowCount(db)));
    std::fflush(stdout);
    db->Disconnect();
    return 0;
}

int Environment() {
    const IBPP::EnvironmentInfo& info = IBPP::PrepareEnvironment();
    std::printf("%s\n%s\n", info.root.c_str(), info.lockFolder.c_str());
    std::fflush(stdout);
    return 0;
}

} // namespace

// In sanitizer builds: the helper's exit code is its result, and the leak
// checker at exit can trip over the engine's threads; the test process
// checks leaks of this code.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "attach") == 0) {
            return Attach(argv[2]);
        }
        if (argc == 2 && std::strcmp(argv[1], "env") == 0) {
            return Environment();
        }
    } catch (const IBPP::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "usage: ibpp_test_helper attach <database> | env\n");
    return 1;
}
