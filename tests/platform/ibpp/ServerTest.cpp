// A database named with a server goes through the network client. The test
// starts the installation's server program on a loopback port of its own,
// sharing this process's lock folder so that it and the embedded engines
// may open the same files, and gives it a login of its own for the test.

#include "platform/ibpp/Environment.h"
#include "tests/platform/ibpp/ChildProcess.h"
#include "tests/platform/ibpp/TestDatabase.h"

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <ibase.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ibpp_test {
namespace {

constexpr const char* kServer = "/usr/sbin/firebird";
constexpr const char* kSecurity = "/var/lib/firebird/3.0/system/security3.fdb";

int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool Listening(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

class IbppServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kServer, X_OK) != 0 || access(kSecurity, W_OK) != 0) {
            GTEST_SKIP() << "needs the server program and a writable security database";
        }
        const IBPP::EnvironmentInfo& env = IBPP::PrepareEnvironment();

        // The login.
        std::mt19937 random{std::random_device{}()};
        user_.username = "CLY_SRV_" + std::to_string(getpid());
        user_.password = "p" + std::to_string(random() % 1000000000);
        IBPP::Service service = IBPP::ServiceFactory("", kUser, "");
        service->Connect();
        service->AddUser(user_);
        service->Disconnect();
        userAdded_ = true;

        // A server root beside ours: the same installation, a server mode
        // whose engines share files with the embedded ones.
        const std::string root = folder_.File("server");
        std::filesystem::create_directories(root + "/intl");
        for (const char* entry : {"plugins", "firebird.msg", "plugins.conf", "databases.conf"}) {
            std::filesystem::create_symlink(env.root + "/" + entry, root + "/" + entry);
        }
        std::filesystem::copy_file(env.root + "/intl/libfbintl.so", root + "/intl/libfbintl.so");
        std::ofstream(root + "/firebird.conf")
            << "ServerMode = SuperClassic\nRemoteBindAddress = 127.0.0.1\n";

        port_ = FreePort();
        server_ = std::make_unique<ChildProcess>(
            kServer, std::vector<std::string>{"-p", std::to_string(port_)},
            std::vector<std::string>{"FIREBIRD=" + root, "FIREBIRD_LOCK=" + env.lockFolder});
        for (int i = 0; i < 100 && !Listening(port_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(Listening(port_)) << "the server did not start";
        serverName_ = "127.0.0.1/" + std::to_string(port_);
    }

    void TearDown() override {
        if (server_) {
            server_->Terminate();
        }
        if (userAdded_) {
            IBPP::Service service = IBPP::ServiceFactory("", kUser, "");
            service->Connect();
            service->RemoveUser(user_.username);
        }
    }

    TempFolder folder_;
    IBPP::User user_;
    bool userAdded_ = false;
    int port_ = 0;
    std::unique_ptr<ChildProcess> server_;
    std::string serverName_;
};

TEST_F(IbppServerTest, DatabaseAndServicesWorkOverTheNetwork) {
    const std::string path = folder_.File("remote.fdb");
    IBPP::Database local = CreateDatabase(path);
    local->Connect(); // stays attached: the server shares the file
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(local);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(local, tr);
        st->ExecuteImmediate("create table T (ID integer, NAME varchar(20))");
        tr->CommitRetain();
        st->ExecuteImmediate("grant all on T to " + user_.username);
        tr->Commit();
    }

    IBPP::Database remote =
        IBPP::DatabaseFactory(serverName_, path, user_.username, user_.password, "", "WIN1252");
    remote->Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(remote);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(remote, tr, "insert into T values (?, ?)");
    st->Set(1, 7);
    st->Set(2, std::string("\xB5V"));
    st->Execute();
    st->Execute(std::string("select MON$REMOTE_PROTOCOL from MON$ATTACHMENTS "
                            "where MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    ASSERT_TRUE(st->Fetch());
    std::string protocol;
    st->Get(1, protocol);
    EXPECT_EQ("TCPv4", protocol.substr(0, 5));
    tr->Commit();
    remote->Disconnect();

    tr = IBPP::TransactionFactory(local);
    tr->Start();
    st = IBPP::StatementFactory(local, tr, "select ID, NAME from T");
    st->Execute();
    ASSERT_TRUE(st->Fetch());
    int32_t id = 0;
    std::string name;
    st->Get(1, id);
    st->Get(2, name);
    EXPECT_EQ(7, id);
    EXPECT_EQ("\xB5V", name);
    tr->Commit();
    local->Disconnect();

    IBPP::Service service = IBPP::ServiceFactory(serverName_, user_.username, user_.password);
    service->Connect();
    std::string version;
    service->GetVersion(version);
    EXPECT_EQ("LI-V3.0.", version.substr(0, 8));
    service->Disconnect();
}

TEST_F(IbppServerTest, WrongPasswordIsRefused) {
    const std::string path = folder_.File("remote.fdb");
    CreateDatabase(path);
    try {
        IBPP::DatabaseFactory(serverName_, path, user_.username, user_.password + "x")->Connect();
        FAIL() << "attached with a wrong password";
    } catch (const IBPP::SQLException& e) {
        EXPECT_EQ(isc_login, e.EngineCode());
    }
}

} // namespace
} // namespace ibpp_test
