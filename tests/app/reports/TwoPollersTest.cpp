// Two copies of the program polling one database (served by a Firebird
// server of the test's own) both fetch the same finished report from the
// local report server: the report is stored once, under its request, and
// the copy that comes second drops its download without a word, whether it
// stores after the first has committed or at the same moment.

#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"
#include "tests/app/reports/ReportRoadSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FirebirdTestServer.h"
#include "tests/support/OldDatabases.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kRequest = "5D1C0F00-7E57-4A11-9C0B-0000000000A4";

// The parameter: whether the two store at the same moment.
class TwoPollersTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        try {
            Prepare();
        } catch (const IBPP::Exception& e) {
            FAIL() << e.what();
        } catch (const FBException& e) {
            FAIL() << e.message;
        }
    }
    void Prepare() {
        const std::string error = server.Start(folder.Path() / "server");
        ASSERT_TRUE(error.empty()) << "the test server did not start: " << error;
        path = folder.Path() / "shared.fdb";
        calytest::CreateNewDatabase(path);
        {
            // The schema's version, as a database made by the program has it.
            IBPP::Database db =
                IBPP::DatabaseFactory(server.Name(), path.string(), calytest::PrivateFirebirdServer::Administrator,
                                      server.Password(), "", "UTF8", "");
            db->Connect();
            IBPP::Transaction tr = IBPP::TransactionFactory(db);
            tr->Start();
            IBPP::StatementFactory(db, tr, "insert into VERSION values(3, 2)")->Execute();
            tr->Commit();
            db->Disconnect();
        }
        database = std::make_unique<FirebirdDatabase>(server.Name(), path.string(),
                                                      calytest::PrivateFirebirdServer::Administrator,
                                                      server.Password(), "UTF8");
        database->Connect();
        Run("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) values (1, '1961-03-07', 'ANN', 'F', "
            "'LEE')");
        IBPP::Database db = database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        blob->Create();
        blob->Write("x", 1);
        blob->Close();
        IBPP::Statement st = IBPP::StatementFactory(
            db, tr, "insert into TRACE (TRACENUM, RECORDDATE, TRACEDATA, TRACEID, PATNUM) values (10, "
                    "'2024-05-14', ?, '24051401', 1)");
        st->Set(1, blob);
        st->Execute();
        tr->Commit();
        ASSERT_GT(database->StoreReportRequest(10, "LEE, ANN", kRequest, true, "120.00"), 0);
    }

    void Run(const std::string& sql) {
        IBPP::Transaction tr = IBPP::TransactionFactory(database->GetDatabase());
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(database->GetDatabase(), tr, sql);
        st->Execute();
        tr->Commit();
    }
    int Count(const std::string& sql) { return onlinetest::CountOf(database->GetDatabase(), sql); }

    std::unique_ptr<calytest::ChildProcess> StartPoller() {
        return std::make_unique<calytest::ChildProcess>(
            REPORT_POLL_HELPER,
            std::vector<std::string>{server.Name(), path.string(), calytest::PrivateFirebirdServer::Administrator,
                                     server.Password(), testsupport::TestReportServer::TestCaFile().toStdString(),
                                     onlinetest::kAccount, onlinetest::kPassword});
    }

    // What one poller said after its store: the report number it stored
    // and every line after it.
    struct Said {
        int stored = -1;
        std::vector<std::string> boxes;
    };
    static Said Finish(calytest::ChildProcess& poller) {
        Said said;
        const std::string stored = poller.ReadLine();
        if (stored.rfind("stored ", 0) == 0) {
            said.stored = std::stoi(stored.substr(7));
        }
        for (std::string line = poller.ReadLine(); !line.empty(); line = poller.ReadLine()) {
            if (line.rfind("box ", 0) == 0) {
                said.boxes.push_back(line);
            }
        }
        EXPECT_EQ(poller.Wait(), 0);
        return said;
    }

    calytest::ScratchFolder folder;
    onlinetest::ReportServerWorld world;
    calytest::PrivateFirebirdServer server;
    fs::path path;
    std::unique_ptr<FirebirdDatabase> database;
};

TEST_P(TwoPollersTest, OneReportFetchedByTwoCopiesIsStoredOnce) {
    const int number =
        world.Server().AddReport(onlinetest::kAccount, kRequest, onlinetest::SmallPdf(), "Findings", true);
    auto first = StartPoller();
    auto second = StartPoller();
    // Both have the report in hand before either stores it.
    ASSERT_EQ(first->ReadLine(), std::string("downloaded ") + kRequest);
    ASSERT_EQ(second->ReadLine(), std::string("downloaded ") + kRequest);
    EXPECT_EQ(world.Server().Served(), (std::vector<int>{number, number}));

    Said one;
    Said other;
    if (GetParam()) {
        // At the same moment.
        first->CloseInput();
        second->CloseInput();
        one = Finish(*first);
        other = Finish(*second);
    } else {
        // The second stores after the first has committed.
        first->CloseInput();
        one = Finish(*first);
        second->CloseInput();
        other = Finish(*second);
    }
    EXPECT_TRUE(one.boxes.empty()) << ::testing::PrintToString(one.boxes);
    EXPECT_TRUE(other.boxes.empty()) << ::testing::PrintToString(other.boxes);
    // One of them stored it, the other nothing.
    EXPECT_EQ((one.stored > 0) + (other.stored > 0), 1) << one.stored << " " << other.stored;
    EXPECT_EQ(std::min(one.stored, other.stored), 0);
    EXPECT_EQ(Count(std::string("select count(*) from REPORT where REPORTID = '") + kRequest + "'"), 1);
    EXPECT_EQ(Count("select count(*) from REPORT"), 1);
    EXPECT_EQ(Count(std::string("select STATUS from REPORT_REQUEST where REQUESTID = '") + kRequest + "'"), 1);
    EXPECT_EQ(database->GetOutstandingReportCount(), 0);
    EXPECT_EQ(database->GetUnreadReportCount(), 1);
    // Acknowledged once, by the copy that stored it.
    EXPECT_EQ(world.Server().Acknowledged(), std::vector<int>{number});
}

INSTANTIATE_TEST_SUITE_P(Stores, TwoPollersTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "AtTheSameMoment" : "OneAfterTheOther");
                         });

} // namespace
