#include "tests/support/FirebirdTestServer.h"

#include "platform/ibpp/Environment.h"
#include "platform/ibpp/ibpp.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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

// Runs `change` on the embedded engine's service manager.
template <typename Change> void ChangeSecurityDatabase(Change change) {
    IBPP::Service service = IBPP::ServiceFactory("", kAdministrator, "");
    service->Connect();
    change(service);
    service->Disconnect();
}

} // namespace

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
    std::mt19937 random{std::random_device{}()};
    name_ = prefix + std::to_string(getpid());
    password_ = "p" + std::to_string(random() % 1000000000);
    IBPP::User user;
    user.username = name_;
    user.password = password_;
    ChangeSecurityDatabase([&](IBPP::Service& service) { service->AddUser(user); });
}

FirebirdLogin::~FirebirdLogin() {
    try {
        ChangeSecurityDatabase([&](IBPP::Service& service) { service->RemoveUser(name_); });
    } catch (const IBPP::Exception&) {
        // A destructor must not throw; a login left behind only makes a
        // later test of the same process id fail to add it.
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

    const int port = FreeLoopbackPort();
    process_ = std::make_unique<ChildProcess>(
        Program, std::vector<std::string>{"-p", std::to_string(port)},
        std::vector<std::string>{"FIREBIRD=" + root.string(), "FIREBIRD_LOCK=" + env.lockFolder});
    for (int i = 0; i < 100 && !IsListening(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    name_ = "127.0.0.1/" + std::to_string(port);
    return IsListening(port);
}

} // namespace calytest
