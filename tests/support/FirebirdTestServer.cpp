#include "tests/support/FirebirdTestServer.h"

#include "platform/ibpp/Environment.h"
#include "platform/ibpp/ibpp.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace calytest {

namespace {

constexpr const char* kSecurityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";
constexpr const char* kAdministrator = "SYSDBA";

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Runs `change` on the embedded engine's service manager, one process at
// a time; the engine has let go of the file when it returns.
template <typename Change> void ChangeSecurityDatabase(Change change) {
    SecurityDatabaseLock lock;
    IBPP::Service service = IBPP::ServiceFactory("", kAdministrator, "");
    service->Connect();
    try {
        change(service);
    } catch (...) {
        service->Disconnect();
        throw;
    }
    service->Disconnect();
}

constexpr const char* kSystemLibrary = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

// The root of a private server: the installation's plugins, messages and
// character sets, and a configuration of its own.
void BuildServerRoot(const fs::path& folder, int port) {
    const fs::path root = folder / "root";
    const fs::path library = kSystemLibrary;
    fs::create_directories(root / "intl");
    fs::create_directories(folder / "lock");
    fs::create_directories(folder / "tmp");
    fs::create_symlink(library / "plugins", root / "plugins");
    fs::create_symlink(library / "firebird.msg", root / "firebird.msg");
    fs::create_symlink("/etc/firebird/3.0/plugins.conf", root / "plugins.conf");
    // The engine looks its character-set module up under the resolved
    // path: a copy, not a link.
    fs::copy_file(library / "intl/libfbintl.so", root / "intl/libfbintl.so");
    fs::create_symlink(library / "intl/fbintl.conf", root / "intl/fbintl.conf");
    std::ofstream(root / "databases.conf") << "";
    std::ofstream(root / "firebird.conf")
        << "ServerMode = Super\n"
        << "RemoteServicePort = " << port << "\n"
        << "RemoteBindAddress = 127.0.0.1\n"
        << "SecurityDatabase = " << (folder / "security.fdb").string() << "\n"
        << "TempDirectories = " << (folder / "tmp").string() << "\n";
}

std::vector<std::string> ServerEnvironment(const fs::path& folder) {
    return {"FIREBIRD=" + (folder / "root").string(), "FIREBIRD_LOCK=" + (folder / "lock").string(),
            "FIREBIRD_TMP=" + (folder / "tmp").string(), "ISC_USER", "ISC_PASSWORD"};
}

std::string RandomPassword() {
    std::mt19937 random{std::random_device{}()};
    std::string password = "T";
    for (int i = 0; i < 15; ++i)
        password += "abcdefghijkmnpqrstuvwxyz23456789"[random() % 32];
    return password;
}

// Makes the security database with the administrator's login through the
// embedded engine of isql, run with the server's own root, where it is the
// security database of every database, itself included. Empty on success.
std::string MakeSecurityDatabase(const fs::path& folder, const std::string& password) {
    const fs::path script = folder / "security.sql";
    std::ofstream(script) << "create database '" << (folder / "security.fdb").string()
                          << "' user '" << PrivateFirebirdServer::Administrator << "';\n"
                          << "create user " << PrivateFirebirdServer::Administrator
                          << " password '" << password << "';\ncommit;\nexit;\n";
    int code = -1;
    {
        ChildProcess isql(PrivateFirebirdServer::Isql, {"-q", "-b", "-i", script.string()},
                          ServerEnvironment(folder));
        isql.CloseInput();
        code = isql.Wait();
    }
    fs::remove(script);
    if (code != 0 || !fs::exists(folder / "security.fdb"))
        return std::string("isql could not make the security database (exit code ") +
               std::to_string(code) + ")";
    return {};
}

} // namespace

SecurityDatabaseLock::SecurityDatabaseLock() {
    fd_ = open("/tmp/calyra-test-security-database.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        fchmod(fd_, 0666); // other users' test runs take it too
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

SecurityDatabaseLock::~SecurityDatabaseLock() {
    if (fd_ >= 0)
        close(fd_); // and with it the lock
}

int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool IsListening(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(port);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

FirebirdLogin::FirebirdLogin(const std::string& prefix) {
    // Each login of a process gets a number of its own, so a login the
    // engine did not remove in time never stands in the way of the next.
    static std::atomic<int> made{0};
    name_ = prefix + std::to_string(getpid()) + "_" + std::to_string(++made);
    password_ = RandomPassword();
    IBPP::User user;
    user.username = name_;
    user.password = password_;
    ChangeSecurityDatabase([&](IBPP::Service& service) {
        // A login of this name is left over from an ended process that had
        // the same id: it is nobody's now.
        std::vector<IBPP::User> users;
        service->GetUsers(users);
        for (const IBPP::User& old : users)
            if (old.username == name_)
                service->RemoveUser(name_);
        service->AddUser(user);
    });
}

FirebirdLogin::~FirebirdLogin() {
    try {
        ChangeSecurityDatabase([&](IBPP::Service& service) { service->RemoveUser(name_); });
    } catch (const IBPP::Exception& e) {
        // A destructor must not throw; the login stays in the security
        // database, which the next test does not mind. Say why.
        std::fprintf(stderr, "the test login %s was not removed: %s\n", name_.c_str(), e.what());
    }
}

bool FirebirdTestServer::Available() {
    return access(Program, X_OK) == 0 && access(kSecurityDatabase, W_OK) == 0;
}

FirebirdTestServer::~FirebirdTestServer() {
    if (process_)
        process_->Terminate();
}

bool FirebirdTestServer::Start(const fs::path& root) {
    const IBPP::EnvironmentInfo& env = IBPP::PrepareEnvironment();
    fs::create_directories(root / "intl");
    for (const char* entry : {"plugins", "firebird.msg", "plugins.conf"})
        fs::create_symlink(fs::path(env.root) / entry, root / entry);
    if (!fs::exists(root / "databases.conf"))
        fs::create_symlink(fs::path(env.root) / "databases.conf", root / "databases.conf");
    fs::copy_file(fs::path(env.root) / "intl/libfbintl.so", root / "intl/libfbintl.so");
    std::ofstream(root / "firebird.conf")
        << "ServerMode = SuperClassic\nRemoteBindAddress = 127.0.0.1\n";

    // The free port may be taken by another test's server before this one
    // binds it. Then this server ends at once while the other one answers
    // on the port: only a server of our own that still runs once the port
    // answers is taken, else another port is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int port = FreeLoopbackPort();
        process_ = std::make_unique<ChildProcess>(
            Program, std::vector<std::string>{"-p", std::to_string(port)},
            std::vector<std::string>{"FIREBIRD=" + root.string(), "FIREBIRD_LOCK=" + env.lockFolder});
        for (int i = 0; i < 100 && process_->Running() && !IsListening(port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (IsListening(port) && process_->Running()) {
            name_ = "127.0.0.1/" + std::to_string(port);
            return true;
        }
        process_->Terminate();
        process_.reset();
    }
    return false;
}

PrivateFirebirdServer::~PrivateFirebirdServer() {
    if (process_)
        process_->Terminate();
}

std::string PrivateFirebirdServer::Start(const fs::path& folder) {
    for (const char* program : {Program, Isql}) {
        if (access(program, X_OK) != 0)
            return std::string(program) +
                   " is missing: the server tests need the packages firebird3.0-server and "
                   "firebird3.0-utils";
    }
    const int port = FreeLoopbackPort();
    try {
        BuildServerRoot(folder, port);
    } catch (const fs::filesystem_error& e) {
        return std::string("cannot build the server's root: ") + e.what();
    }
    password_ = RandomPassword();
    if (std::string error = MakeSecurityDatabase(folder, password_); !error.empty())
        return error;

    process_ = std::make_unique<ChildProcess>(Program, std::vector<std::string>{},
                                              ServerEnvironment(folder));
    // A daemon reads nothing: a restore job that asks the server's console
    // for a backup's next volume finds no answer and fails.
    process_->CloseInput();
    name_ = "127.0.0.1/" + std::to_string(port);
    std::string error = "it did not listen on 127.0.0.1 port " + std::to_string(port);
    for (int i = 0; i < 200; ++i) {
        if (IsListening(port)) {
            try {
                IBPP::Service service = IBPP::ServiceFactory(name_, Administrator, password_);
                service->Connect();
                service->Disconnect();
                return {};
            } catch (const IBPP::Exception& e) {
                error = std::string("it refused the administrator's login: ") + e.ErrorMessage();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    process_->Terminate();
    process_.reset();
    return std::string(Program) + " did not start within ten seconds: " + error;
}

} // namespace calytest
