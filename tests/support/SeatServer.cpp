// A private Firebird server for tests that run the program itself from a
// shell script, several seats at once: it starts the server in FOLDER,
// gives it a login of its own, makes an empty patient database owned by
// that login and reachable under ALIAS, and prints what a seat's settings
// need, one "name=value" a line:
//
//   server=127.0.0.1/<port>
//   alias=<ALIAS>
//   user=<login>
//   password=<login's password>
//   ready
//
// It then waits for SIGTERM (or SIGINT) and stops the server. When the
// server's programs are not installed it says so on standard error and
// exits with 77, the code a script takes for "skipped"; any other failure
// exits with 1.
//
//   calyra_seat_server FOLDER ALIAS

#include "database/DatabaseCreation.h"
#include "database/DatabaseScript.h"
#include "platform/ibpp/ibpp.h"
#include "tests/support/FirebirdTestServer.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int SkipCode = 77;
constexpr const char* Login = "SEATS";

std::string RandomPassword() {
    std::mt19937 random{std::random_device{}()};
    std::string password = "S";
    for (int i = 0; i < 15; ++i)
        password += "abcdefghijkmnpqrstuvwxyz23456789"[random() % 32];
    return password;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds the login, which may create databases, to the server's security
// database (in the server's folder).
void AddLogin(const calytest::PrivateFirebirdServer& server, const fs::path& serverFolder,
              const std::string& password) {
    IBPP::Service service = IBPP::ServiceFactory(
        server.Name(), calytest::PrivateFirebirdServer::Administrator, server.Password());
    service->Connect();
    IBPP::User user;
    user.username = Login;
    user.password = password;
    service->AddUser(user);
    service->Disconnect();

    IBPP::Database security = IBPP::DatabaseFactory(
        server.Name(), (serverFolder / "security.fdb").string(),
        calytest::PrivateFirebirdServer::Administrator, server.Password(), "", "", "");
    security->Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(security);
    tr->Start();
    IBPP::StatementFactory(security, tr)->ExecuteImmediate(std::string("grant create database to user ") + Login);
    tr->Commit();
    security->Disconnect();
}

// An empty patient database of schema 3.2, made through the server by the
// login, which thereby owns it and every table in it.
void MakeDatabase(const calytest::PrivateFirebirdServer& server, const fs::path& file,
                  const std::string& password) {
    IBPP::Database db = IBPP::DatabaseFactory(server.Name(), file.string(), Login, password, "",
                                              "UTF8", "PAGE_SIZE 4096 DEFAULT CHARACTER SET UTF8");
    db->Create(3);
    db->Connect();
    clyrdb::RunDatabaseScript(db, ReadFile(DatabaseScriptPath()));
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::StatementFactory(db, tr)->ExecuteImmediate("insert into VERSION values(3, 2)");
    tr->Commit();
    db->Disconnect();
}

// The server reads its alias file again when it changes.
void AddAlias(const fs::path& serverFolder, const std::string& alias, const fs::path& file) {
    std::ofstream(serverFolder / "root" / "databases.conf", std::ios::app)
        << alias << " = " << file.string() << "\n";
}

// Opens the database by its alias, as a seat will.
void CheckAlias(const calytest::PrivateFirebirdServer& server, const std::string& alias,
                const std::string& password) {
    IBPP::Database db = IBPP::DatabaseFactory(server.Name(), alias, Login, password, "", "UTF8", "");
    db->Connect();
    db->Disconnect();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER ALIAS\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    const std::string alias = argv[2];

    // Blocked before any thread starts, so that only sigwait takes them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    for (const char* program : {calytest::PrivateFirebirdServer::Program,
                                calytest::PrivateFirebirdServer::Isql}) {
        if (access(program, X_OK) != 0) {
            std::fprintf(stderr, "the test server cannot run here: %s is missing\n", program);
            return SkipCode;
        }
    }
    calytest::PrivateFirebirdServer server;
    const fs::path serverFolder = folder / "server";
    fs::create_directories(serverFolder);
    if (const std::string error = server.Start(serverFolder); !error.empty()) {
        std::fprintf(stderr, "the test server did not start: %s\n", error.c_str());
        return 1;
    }
    const std::string password = RandomPassword();
    try {
        AddLogin(server, serverFolder, password);
        const fs::path file = folder / "seats.fdb";
        MakeDatabase(server, file, password);
        AddAlias(serverFolder, alias, file);
        CheckAlias(server, alias, password);
    } catch (const IBPP::Exception& e) {
        std::fprintf(stderr, "the shared database could not be made: %s\n", e.ErrorMessage());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the shared database could not be made: %s\n", e.what());
        return 1;
    }

    std::printf("server=%s\nalias=%s\nuser=%s\npassword=%s\nready\n", server.Name().c_str(),
                alias.c_str(), Login, password.c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stop, &signal);
    return 0; // the server stops as `server` goes
}
