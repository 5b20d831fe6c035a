// The network kind against a real Firebird server: the test starts the
// installation's server program on a loopback port of its own, with a root
// whose alias file names the test's database, and a login of its own.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/FirebirdServer.h"
#include "app/shell/CALYRAApp.h"
#include "database/DatabaseCreation.h"
#include "platform/ibpp/Environment.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/platform/ibpp/ChildProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace calyra;
using namespace patientstest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSecurity = "/var/lib/firebird/3.0/system/security3.fdb";
constexpr const char* kAlias = "CLINIC";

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

void RunSql(const std::string& path, const std::string& sql) {
    IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "", "", "UTF8");
    db->Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::StatementFactory(db, tr)->ExecuteImmediate(sql);
    tr->Commit();
    db->Disconnect();
}

class NetworkServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(FirebirdServerProgram, X_OK) != 0 || access(kSecurity, W_OK) != 0)
            GTEST_SKIP() << "needs the server program and a writable security database";
        const IBPP::EnvironmentInfo& env = IBPP::PrepareEnvironment();

        std::mt19937 random{std::random_device{}()};
        user_.username = "CLY_APP_" + std::to_string(getpid());
        user_.password = "p" + std::to_string(random() % 1000000000);
        IBPP::Service service = IBPP::ServiceFactory("", "SYSDBA", "");
        service->Connect();
        service->AddUser(user_);
        service->Disconnect();
        userAdded_ = true;

        // The database the alias names, readable by the test's login.
        databasePath_ = (folder_.Path() / "clinic.fdb").string();
        fs::copy_file(MadeDatabase(), databasePath_);
        RunSql(databasePath_, "grant select on VERSION to " + user_.username);

        // A server root beside the client's, with an alias file of its own.
        const fs::path root = folder_.Path() / "server";
        fs::create_directories(root / "intl");
        for (const char* entry : {"plugins", "firebird.msg", "plugins.conf"})
            fs::create_symlink(env.root + "/" + entry, root / entry);
        fs::copy_file(env.root + "/intl/libfbintl.so", root / "intl/libfbintl.so");
        std::ofstream(root / "firebird.conf")
            << "ServerMode = SuperClassic\nRemoteBindAddress = 127.0.0.1\n";
        ASSERT_TRUE(WriteFirebirdAliases({kAlias}, {databasePath_}, (root / "databases.conf").string()));

        const int port = FreePort();
        server_ = std::make_unique<ibpp_test::ChildProcess>(
            FirebirdServerProgram, std::vector<std::string>{"-p", std::to_string(port)},
            std::vector<std::string>{"FIREBIRD=" + root.string(), "FIREBIRD_LOCK=" + env.lockFolder});
        for (int i = 0; i < 100 && !IsAcceptingConnections(port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(IsAcceptingConnections(port)) << "the server did not start";
        serverName_ = "127.0.0.1/" + std::to_string(port);

        SetInteger(HKEY_LOCAL_MACHINE, DatabaseKey, "Type", NetworkServerDatabase);
        SetString(HKEY_CURRENT_USER, DatabaseKey, "Server", serverName_);
        SetString(HKEY_CURRENT_USER, DatabaseKey, "ServerDB", kAlias);
        SetString(HKEY_CURRENT_USER, DatabaseKey, "UserName", user_.username);
        NewInstallationState = 0;
        app_ = std::make_unique<CALYRAApp>(TProgramArguments{{"calyra"}, SW_SHOWNORMAL});
        boxes_ = std::make_unique<win::MessageBoxRecorder>();
    }

    void TearDown() override {
        boxes_.reset();
        app_.reset();
        if (server_)
            server_->Terminate();
        if (userAdded_) {
            IBPP::Service service = IBPP::ServiceFactory("", "SYSDBA", "");
            service->Connect();
            service->RemoveUser(user_.username);
        }
    }

    RegistryScope registry_;
    ScratchFolder folder_;
    EnvironmentScope xdgData_{"XDG_DATA_HOME", (folder_.Path() / "data").string()};
    std::unique_ptr<win::MessageBoxRecorder> boxes_;
    IBPP::User user_;
    bool userAdded_ = false;
    std::string databasePath_;
    std::unique_ptr<ibpp_test::ChildProcess> server_;
    std::string serverName_;
    std::unique_ptr<CALYRAApp> app_;
};

TEST_F(NetworkServerTest, ConnectsThroughTheServersAlias) {
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Password", user_.password);
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "offline", 0);
    app_->LoadDatabaseConfig();
    app_->ConnectDatabase();
    ASSERT_NE(app_->Database, nullptr);
    EXPECT_EQ(boxes_->Count(), 0u);
    EXPECT_EQ(app_->DatabasePath, kAlias);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Server"), serverName_);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "ServerDB"), kAlias);
}

TEST_F(NetworkServerTest, BackOnlineAfterWorkingOfflineAsksToSendTheLocalData) {
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Password", user_.password);
    app_->LoadDatabaseConfig();
    app_->Offline = true;
    NewInstallationState = 1; // no client-connect form on the first start
    app_->ConnectDatabase();
    ASSERT_NE(app_->Database, nullptr);
    EXPECT_FALSE(app_->Offline);
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "offline"), 0);
    ASSERT_EQ(boxes_->Count(), 1u);
    EXPECT_EQ(boxes_->Boxes()[0].caption, "Network Reconnected");
    EXPECT_EQ(boxes_->Boxes()[0].text,
              "Would you like to send new data from the local database to the network database?");
}

TEST_F(NetworkServerTest, WrongPasswordOffersALocalDatabase) {
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Password", user_.password + "x");
    app_->LoadDatabaseConfig();
    boxes_->QueueAnswer(IDNO);
    app_->ConnectDatabase();
    EXPECT_EQ(app_->Database, nullptr);
    ASSERT_EQ(boxes_->Count(), 1u);
    EXPECT_EQ(boxes_->Boxes()[0].caption, "Network Connection Unavailable");
    EXPECT_EQ(boxes_->Boxes()[0].text,
              "Calyra couldn't connect to the network database. Would you like to use a local database?");
    EXPECT_FALSE(app_->Offline);
    for (const auto& box : boxes_->Boxes())
        EXPECT_EQ(box.text.find(user_.password), std::string::npos) << "no password is shown";
}

} // namespace
