// The usage report: its due check, its text, the counting of recordings by
// month on a small database, and the report sent from its thread to the
// local usage server, with the due date moving on only once it was sent.

#include "app/reports/OnlineEndpoints.h"
#include "app/reports/OnlineTransport.h"
#include "app/reports/UsageCounts.h"
#include "app/reports/UsageReport.h"
#include "app/patients/RegistryKey.h"
#include "app/settings/SettingsPaths.h"
#include "shared/RegistryPaths.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestReportServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {


TEST(UsageReportDueTest, TheDateMovesOnOnlyWhenNothingIsOwedOrTheReportWasSent) {
    const int today = 45000;
    struct Case {
        const char* name;
        // Empty when no date has been stored yet, as on a first start.
        std::optional<int> reportDate;
        bool willing;
        bool send;
        // The date to store at once; empty means the stored date is left as it is.
        std::optional<int> next;
    };
    // With today at 45000, a stored date of 44999 is due while 45000 is not. A first start and an
    // opted-out user both get 45028, four weeks on, without anything being sent.
    const Case cases[] = {
        {"first start schedules", std::nullopt, true, false, today + 28},
        {"not due", today + 3, true, false, std::nullopt},
        {"due today is not yet due", today, true, false, std::nullopt},
        {"due and opted out", today - 1, false, false, today + 28},
        // Sent: the thread writes the date once the service took the report.
        {"due and willing", today - 1, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const calyra::TUsageReportDecision decision = calyra::DecideUsageReport(c.reportDate, today, c.willing);
        EXPECT_EQ(decision.Send, c.send);
        EXPECT_EQ(decision.NextDate, c.next);
    }
}

TEST(UsageReportTextTest, TwelveMonthsEndWithTheCurrentOneEachWithItsOwnYear) {
    std::vector<std::pair<TCalendarDay, TCalendarDay>> asked;
    // The counting is handed in as a function that gets the first and last day of a month, so the
    // text can be checked without a database. January 2024 as the current month makes the list
    // begin in February 2023, which shows that the year is worked out for each month.
    const std::string text = calyra::UsageReportText(
        "Dr Ann Lee", "1/31/2024", 3, 2, 2024, 1, [&](const TCalendarDay& first, const TCalendarDay& last) {
            asked.emplace_back(first, last);
            UsageCounts counts;
            // Twelve months in a row hold each month number once, so this matches February 2023
            // alone.
            if (first.Month == 2) { // February 2023: two kinds
                counts.recordings = 3;
                counts.patients = 2;
                counts.egn = 2;
                counts.mastication = 1;
            }
            return counts;
        });
    ASSERT_EQ(asked.size(), 12u);
    EXPECT_EQ(asked.front().first.Year, 2023);
    EXPECT_EQ(asked.front().first.Month, 2);
    EXPECT_EQ(asked.front().second.Day, 28);
    EXPECT_EQ(asked.back().first.Year, 2024);
    EXPECT_EQ(asked.back().first.Month, 1);
    EXPECT_EQ(asked.back().first.Day, 1);
    EXPECT_EQ(asked.back().second.Day, 31);
    // The indented line of kinds appears only under a month that has some, and it leaves out the
    // kinds that are zero. Each entry ends with two spaces, the last one too.
    const std::string expected =
        "Calyra usage by Dr Ann Lee over the last 12 months (report generated on 1/31/2024 with version 3.2)\n"
        "FEB 2023\t3 recordings on 2 patients\n"
        "\tEGN: 2  \tMastication: 1  \n"
        "MAR 2023\t0 recordings on 0 patients\n"
        "APR 2023\t0 recordings on 0 patients\n"
        "MAY 2023\t0 recordings on 0 patients\n"
        "JUN 2023\t0 recordings on 0 patients\n"
        "JUL 2023\t0 recordings on 0 patients\n"
        "AUG 2023\t0 recordings on 0 patients\n"
        "SEP 2023\t0 recordings on 0 patients\n"
        "OCT 2023\t0 recordings on 0 patients\n"
        "NOV 2023\t0 recordings on 0 patients\n"
        "DEC 2023\t0 recordings on 0 patients\n"
        "JAN 2024\t0 recordings on 0 patients\n";
    EXPECT_EQ(text, expected);
}

TEST(UsageReportTextTest, MonthsAreCountedFromTheirFirstToTheirLastDay) {
    // 1900 is the century case: divisible by 4 and by 100 but not by 400, it is no leap year, so
    // February has 28 days.
    const std::pair<TCalendarDay, int> cases[] = {
        {{2024, 2, 1}, 29}, {{2023, 2, 1}, 28}, {{2024, 4, 1}, 30}, {{2024, 12, 1}, 31}, {{1900, 2, 1}, 28}};
    for (const auto& [day, last] : cases) {
        EXPECT_EQ(calyra::DaysInMonth(day.Year, day.Month), last) << day.Year << "-" << day.Month;
    }
}

class UsageCountTest : public dbtest::DatabaseTest {
protected:
    void AddKind(int number, int patnum, const char* date, const char* egn, const char* emg, const char* jva,
                 const char* mast, int matScan, int tScan) {
        // A null pointer becomes SQL null, which is how a recording lacks a kind. Other values are
        // put between quotes as they are, so they must not contain a quote themselves.
        auto text = [](const char* value) { return value ? "'" + std::string(value) + "'" : std::string("null"); };
        ExecuteWithBlob("insert into TRACE (TRACENUM, DATAEGN, DATAEMG, DATAJVA, DATAMAST, DATAMATSCAN, "
                        "DATATSCAN, RECORDDATE, TRACEDATA, TRACEID, PATNUM) values (" +
                            std::to_string(number) + ", " + text(egn) + ", " + text(emg) + ", " + text(jva) +
                            ", " + text(mast) + ", " + std::to_string(matScan) + ", " + std::to_string(tScan) +
                            ", '" + date + "', ?, 'T" + std::to_string(number) + "', " + std::to_string(patnum) +
                            ")",
                        "x");
    }

    // Transactions of the gateway's attachment other than the one asking.
    int64_t OtherTransactions() {
        // Uses the gateway's own connection, so that transactions opened by the counting code are
        // visible here. Tests compare a number taken before with one taken after, since the
        // gateway may have others open.
        IBPP::Database db = database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute("select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                    "and MON$TRANSACTION_ID <> CURRENT_TRANSACTION");
        int64_t count = -1;
        if (st->Fetch()) {
            st->Get(1, count);
        }
        // Ended here so that the next call does not count this transaction as a leftover.
        tr->Commit();
        return count;
    }
};

TEST_F(UsageCountTest, AMonthIsCountedByKindWithItsPatients) {
    AddPatient(1);
    AddPatient(2, "Bo", "Berg");
    // Each recording is counted under one kind at most, the first that applies. This one has data
    // for mastication, EGN, JVA, T-Scan and MatScan, yet adds only to mastication.
    AddKind(1, 1, "2024-03-01", "X", nullptr, "JT", "M", 1, 1); // mastication first
    AddKind(2, 1, "2024-03-15", "X", nullptr, "ZZ", nullptr, 0, 0); // another JVA kind with EGN: EGN
    AddKind(3, 2, "2024-03-31", nullptr, nullptr, "QS", nullptr, 0, 0);
    AddKind(4, 2, "2024-03-20", nullptr, "E", nullptr, nullptr, 0, 0);
    AddKind(5, 2, "2024-03-21", nullptr, nullptr, nullptr, nullptr, 1, 1); // T-Scan before MatScan
    AddKind(6, 2, "2024-03-22", nullptr, nullptr, nullptr, nullptr, 1, 0);
    AddKind(7, 2, "2024-03-23", nullptr, nullptr, nullptr, nullptr, 0, 0); // no kind
    AddKind(8, 1, "2024-02-29", "X", nullptr, nullptr, nullptr, 0, 0);  // the month before
    AddKind(9, 1, "2024-04-01", "X", nullptr, nullptr, nullptr, 0, 0);  // the month after

    const int64_t transactions = OtherTransactions();
    UsageCounts counts;
    counts.images = 99; // zeroed first
    ASSERT_TRUE(CountRecordings(*database, {2024, 3, 1}, {2024, 3, 31}, counts));
    // Recordings 1 to 7 fall in March, the first and last day included. The seventh has no kind
    // but still counts here, so the kinds add up to only 6.
    EXPECT_EQ(counts.recordings, 7);
    // Patients are counted once each, though patient 1 has two of these recordings and patient 2
    // has five.
    EXPECT_EQ(counts.patients, 2);
    EXPECT_EQ(counts.mastication, 1);
    EXPECT_EQ(counts.egn, 1);
    EXPECT_EQ(counts.jvaQuick, 1);
    // Recording 1 carries JT, but it was already taken as mastication.
    EXPECT_EQ(counts.jvaJT, 0);
    EXPECT_EQ(counts.emg, 1);
    EXPECT_EQ(counts.tScan, 1);
    EXPECT_EQ(counts.matScan, 1);
    EXPECT_EQ(counts.images, 0);
    EXPECT_EQ(OtherTransactions(), transactions);

    // The same counts object is used again, so the zeros also show that March's numbers do not
    // carry over.
    ASSERT_TRUE(CountRecordings(*database, {2024, 5, 1}, {2024, 5, 31}, counts));
    EXPECT_EQ(counts.recordings, 0);
    EXPECT_EQ(counts.patients, 0);
}

TEST_F(UsageCountTest, AFailedCountEndsItsTransaction) {
    // A table that no longer has a counted column: the query fails.
    Execute("alter table TRACE drop DATAMAST");
    // Taken after the table was altered, so that only what the failed count leaves behind can make
    // a difference.
    const int64_t transactions = OtherTransactions();
    UsageCounts counts;
    // The database exception reaches the caller, but the transaction must have ended by then; one
    // left open would raise the number checked next.
    EXPECT_THROW(CountRecordings(*database, {2024, 3, 1}, {2024, 3, 31}, counts), IBPP::Exception);
    EXPECT_EQ(OtherTransactions(), transactions);
}

// The report sent from its thread, against the local usage server.
class UsageReportSendTest : public UsageCountTest {
protected:
    void SetUp() override {
        // The base class goes first because the rows added below and the raw pointer need its
        // database.
        UsageCountTest::SetUp();
        docviewtest::EnsureQtApp();
        ASSERT_TRUE(server.Start());
        online::AddTrustedCaFile(testsupport::TestReportServer::TestCaFile());
        online::SetTimeouts({2000, 2000, 2000});
        server.SetUsageAccount("practice-7", "s3cret");
        // The address is taken from the running server, so this has to follow Start. It goes into
        // the registry, where the program looks for it, and the registry scope member is already
        // in place by now.
        calyra::RegistryKey::Create(RegistryRoot, online::UpdatesKey())
            .WriteString(online::kUsageServerUrlValue, server.BaseUrl().toStdString());
        AddPatient(1);
        AddKind(1, 1, "2024-03-05", "X", nullptr, nullptr, nullptr, 0, 0);
        raw = database.get();
    }
    void TearDown() override {
        // The time-outs are set outside the fixture and would otherwise stay in force for later
        // tests.
        online::SetTimeouts({});
        UsageCountTest::TearDown();
    }

    // The job points to members of this fixture, the database pointer and the lock, so it must not
    // be used after the test ends. The day is given as text, as a number and as year and month;
    // these have to be changed together.
    calyra::TUsageReportJob Job() {
        calyra::TUsageReportJob job;
        job.Account = {"practice-7", "s3cret"};
        job.DoctorName = "Dr Lee";
        job.Today = "3/31/2024";
        job.TodayNumber = 45382;
        job.Year = 2024;
        job.Month = 3;
        job.VersionMajor = 3;
        job.VersionMinor = 2;
        job.Database = &raw;
        job.DatabaseLock = &lock;
        // The real sending function, so a report travels all the way to the local server.
        job.Send = calyra::SendUsageMessage;
        return job;
    }

    std::optional<int> ReportDate() {
        return calyra::RegistryKey::Open(RegistryRoot, online::UpdatesKey(), false).ReadInteger("ReportDate");
    }

    // Must be declared before the registry scope, which is built from its path. Members are
    // destroyed in reverse order, so the scope ends before the folder goes.
    calytest::ScratchFolder hives;
    calytest::RegistryScope registry{hives.Path()};
    testsupport::TestReportServer server;
    // Not owned: it repeats the base fixture's database pointer, because the job wants the address
    // of a plain pointer.
    FirebirdDatabase* raw = nullptr;
    std::mutex lock;
};

TEST_F(UsageReportSendTest, ASentReportMovesTheDueDateOnAndAFailedOneLeavesIt) {
    struct Case {
        const char* name;
        testsupport::Misbehaviour what;
        int status;
        bool sent;
    };
    // In the refused case the exchange itself works and the server answers with status 2. That
    // counts as not sent, just like a transport failure.
    const Case cases[] = {
        {"sent", testsupport::Misbehaviour::None, 0, true},
        {"HTTP error", testsupport::Misbehaviour::HttpError, 0, false},
        {"refused", testsupport::Misbehaviour::Status, 2, false},
        {"time-out", testsupport::Misbehaviour::Timeout, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each case; otherwise the date written by the first, successful case would
        // still be there when the failing ones are checked.
        calyra::RegistryKey::Create(RegistryRoot, online::UpdatesKey()).WriteInteger("ReportDate", 45300);
        server.ClearBehaviours();
        server.SetBehaviour(testsupport::ServerService::Usage, "SendMessageA", {c.what, c.status});
        // The server keeps its messages from case to case, so a new one is recognised by the
        // growth of the list.
        const std::size_t before = server.Messages().size();
        calyra::TUsageReportThread thread(Job());
        thread.Start();
        // Lets the thread finish by itself, since an earlier Stop could cut the report short.
        while (!thread.Finished()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        thread.Stop();
        EXPECT_EQ(thread.Succeeded(), c.sent);
        // A sent report stores today plus 28 days, 45382 + 28 = 45410. Otherwise the old 45300
        // stays, so the report remains due.
        EXPECT_EQ(ReportDate(), c.sent ? 45382 + 28 : 45300);
        if (c.sent) {
            ASSERT_EQ(server.Messages().size(), before + 1);
            const testsupport::ReceivedMessage message = server.Messages().back();
            EXPECT_EQ(message.Name, "practice-7");
            EXPECT_EQ(message.UserName, "Dr Lee");
            // The one recording added in SetUp, EGN data dated 5 March, gives this month its count
            // and its single kind.
            EXPECT_NE(message.Message.find("MAR 2024\t1 recordings on 1 patients\n\tEGN: 1  \n"), std::string::npos);
        }
    }
}

TEST_F(UsageReportSendTest, ADatabaseFailureSendsNothing) {
    Execute("alter table TRACE drop DATAEGN");
    const int64_t transactions = OtherTransactions();
    calyra::RegistryKey::Create(RegistryRoot, online::UpdatesKey()).WriteInteger("ReportDate", 45300);
    // Never set, so the false result below cannot come from a request to stop.
    const std::atomic<bool> stop{false};
    // Called directly instead of through the thread, to check the result itself. CountRecordings
    // throws on a missing column, but here the failure comes back as false, with no message sent
    // and the due date unchanged.
    EXPECT_FALSE(calyra::SendUsageReport(Job(), stop));
    EXPECT_TRUE(server.Messages().empty());
    EXPECT_EQ(ReportDate(), 45300);
    EXPECT_EQ(OtherTransactions(), transactions);
}

TEST_F(UsageReportSendTest, TheConsentIsOffUntilTheUserAgrees) {
    // Nothing has been stored in this test's registry yet, so a missing value has to read as no
    // consent.
    EXPECT_FALSE(calyra::ReadSendUsageReport());
    ASSERT_TRUE(calyra::WriteSendUsageReport(true));
    EXPECT_TRUE(calyra::ReadSendUsageReport());
    // Reads the stored value directly, which pins its name and its form, the integer 1, apart from
    // the pair of functions that write and read it.
    EXPECT_EQ(calyra::RegistryKey::Open(RegistryRoot, online::UpdatesKey(), false).ReadInteger("Send Usage Report"),
              1);
    ASSERT_TRUE(calyra::WriteSendUsageReport(false));
    EXPECT_FALSE(calyra::ReadSendUsageReport());
}

} // namespace
