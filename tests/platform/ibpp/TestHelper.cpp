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
//   ibpp_test_helper claim <database>
//     claims the database file as an attachment does, writes "claimed" (or
//     "refused: " and the error's text) and holds the claim until its
//     standard input closes.
//   ibpp_test_helper readlock <file>...
//     opens each file (making it, mode 0644, when it is missing), holds a
//     read lock on it whole, writes "locked" and waits until its standard
//     input closes: a user who can read a claim file and locks it.
//
// Exit code 0 on success, 2 on a database error (its text on stderr).

#include "platform/ibpp/Environment.h"
#include "platform/ibpp/ibpp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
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

void WaitForInputEnd() {
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

std::string OneLine(std::string text) {
    for (char& c : text) {
        c = c == '\n' ? ' ' : c;
    }
    return text;
}

int Attach(const std::string& path) {
    IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "WIN1252", "");
    try {
        db->Connect();
    } catch (const IBPP::Exception& e) {
        std::printf("refused: %s\n", OneLine(e.what()).c_str());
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
    WaitForInputEnd();
    std::printf("%lld\n", static_cast<long long>(RowCount(db)));
    std::fflush(stdout);
    db->Disconnect();
    return 0;
}

int Claim(const std::string& path) {
    IBPP::PrepareEnvironment();
    int claim = -1;
    try {
        claim = IBPP::ClaimDatabaseFile(path);
    } catch (const IBPP::Exception& e) {
        std::printf("refused: %s\n", OneLine(e.what()).c_str());
        std::fflush(stdout);
        throw;
    }
    std::printf("claimed\n");
    std::fflush(stdout);
    WaitForInputEnd();
    IBPP::ReleaseDatabaseFile(claim);
    return 0;
}

int ReadLock(int count, char** files) {
    for (int i = 0; i < count; ++i) {
        const int fd = open(files[i], O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            std::printf("cannot lock %s: %s\n", files[i], std::strerror(errno));
            return 1;
        }
    }
    std::printf("locked\n");
    std::fflush(stdout);
    WaitForInputEnd();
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
        if (argc == 3 && std::strcmp(argv[1], "claim") == 0) {
            return Claim(argv[2]);
        }
        if (argc >= 3 && std::strcmp(argv[1], "readlock") == 0) {
            return ReadLock(argc - 2, argv + 2);
        }
    } catch (const IBPP::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "usage: ibpp_test_helper attach <database> | env | claim <database> | readlock <file>...\n");
    return 1;
}
