// A database named with a server goes through the network client. The test
// starts the installation's server program on a loopback port of its own,
// sharing this process's lock folder so that it and the embedded engines
// may open the same files, and gives it a login of its own for the test.

#include "tests/platform/ibpp/TestDatabase.h"
#include "tests/support/FirebirdTestServer.h"

#include <ibase.h>
#include <memory>
#include <optional>

namespace ibpp_test {
namespace {

class IbppServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!calytest::FirebirdTestServer::Available()) {
            GTEST_SKIP() << "needs the server program and a writable security database";
        }
        login_.emplace("CLY_SRV_");
        // The installation's alias file: databases are named by path.
        ASSERT_TRUE(server_.Start(folder_.File("server"))) << "the server did not start";
        serverName_ = server_.Name();
    }

    TempFolder folder_;
    std::optional<calytest::FirebirdLogin> login_;
    calytest::FirebirdTestServer server_;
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
        st->ExecuteImmediate("grant all on T to " + login_->Name());
        tr->Commit();
    }

    IBPP::Database remote =
        IBPP::DatabaseFactory(serverName_, path, login_->Name(), login_->Password(), "", "WIN1252");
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

    IBPP::Service service = IBPP::ServiceFactory(serverName_, login_->Name(), login_->Password());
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
        IBPP::DatabaseFactory(serverName_, path, login_->Name(), login_->Password() + "x")
            ->Connect();
        FAIL() << "attached with a wrong password";
    } catch (const IBPP::SQLException& e) {
        EXPECT_EQ(isc_login, e.EngineCode());
    }
}

} // namespace
} // namespace ibpp_test
