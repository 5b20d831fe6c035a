// Report requests and the reports received for them.

#include "tests/database/DatabaseFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace dbtest {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// Follows a report from request to reading. StoreReportRequest adds a row with status 0,
// StoreReport finds that row by its text identifier and sets it to 1, and GetReport writes the
// stored bytes to a new file and sets the report's own status to 1. The outstanding and unread
// counts move with these two status columns. Expected failures show up in the return value and in
// the message boxes recorded in `boxes`.
class ReportTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The patient goes in before the trace that refers to it. Tests use trace number 10 as the
        // existing one.
        AddPatient(1);
        AddTrace(10, 1);
        pdf = (folder->Path() / "report.pdf").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test reads it. It holds 9 + 40000 + 5 = 40014 bytes.
        std::ofstream(pdf, std::ios::binary)
            << std::string("%PDF-1.4\n") + std::string(40000, '\x7f') + "%%EOF";
    }

    // Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an
    // empty string.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::string pdf;
};

// The returned number must find the row again, and a later request gets a higher number.
TEST_F(ReportTest, RequestNumberIsTheKeyStored) {
    const int first = database->StoreReportRequest(10, "Lee, Ann", "REQ-1", true, "12.50");
    const int second = database->StoreReportRequest(10, "Lee, Ann", "REQ-2", false, "");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    const std::string row = " from REPORT_REQUEST where REQUESTNUM = " + std::to_string(first);
    EXPECT_EQ(QueryText("select trim(REQUESTID)" + row), "REQ-1");
    EXPECT_EQ(QueryText("select PATIENTNAME" + row), "Lee, Ann");
    EXPECT_EQ(QueryInt("select CLINICIAN" + row), 1);
    EXPECT_EQ(QueryText("select COST" + row), "12.50");
    EXPECT_EQ(QueryInt("select STATUS" + row), 0);
    // A new request has a send time at once, while its receive time stays null until the report
    // arrives.
    EXPECT_TRUE(QueryIsNull("select RCVTIMESTAMP" + row));
    EXPECT_FALSE(QueryIsNull("select SENDTIMESTAMP" + row));
    EXPECT_EQ(QueryInt("select TRACENUM from REPORT_REQUEST where REQUESTNUM = " +
                       std::to_string(second)),
              10);
    EXPECT_EQ(boxes->Count(), 0u);
}

// A refused request returns 0, leaves no row and shows one error box. The text comes from the
// database engine, so the test requires that there is some and does not fix the wording.
TEST_F(ReportTest, RequestForAMissingTraceShowsTheEnginesText) {
    EXPECT_EQ(database->StoreReportRequest(99, "Lee, Ann", "REQ-1", false, ""), 0);
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Error Storing Request");
    EXPECT_EQ(boxes->Boxes()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_FALSE(boxes->Boxes()[0].text.empty());
    EXPECT_EQ(QueryInt("select count(*) from REPORT_REQUEST"), 0);
}

TEST_F(ReportTest, StoredReportMarksItsRequestReceivedAndCountsChange) {
    database->StoreReportRequest(10, "Lee, Ann", "REQ-1", false, "");
    database->StoreReportRequest(10, "Lee, Ann", "REQ-2", false, "");
    // Both requests are pending here. Storing one report moves the counts from 2 outstanding and 0
    // unread to 1 and 1.
    EXPECT_EQ(database->GetOutstandingReportCount(), 2);
    EXPECT_EQ(database->GetUnreadReportCount(), 0);

    const int report = database->StoreReport(pdf, "Normal findings", "REQ-1");
    ASSERT_GT(report, 0);
    const std::string row = " from REPORT where REPORTNUM = " + std::to_string(report);
    // StoreReport is never given a trace number, so the 10 has to come from the request that
    // matches the identifier.
    EXPECT_EQ(QueryInt("select TRACENUM" + row), 10);
    EXPECT_EQ(QueryText("select COMMENTS" + row), "Normal findings");
    EXPECT_EQ(QueryText("select trim(REPORTID)" + row), "REQ-1");
    // The blob must equal the file byte for byte, in keeping with the COMPRESSED value of 0.
    EXPECT_EQ(QueryInt("select COMPRESSED" + row), 0);
    EXPECT_EQ(QueryBlob("select REPORTDATA" + row), ReadFile(pdf));
    EXPECT_EQ(QueryInt("select STATUS from REPORT_REQUEST where REQUESTID = 'REQ-1'"), 1);
    EXPECT_FALSE(QueryIsNull("select RCVTIMESTAMP from REPORT_REQUEST where REQUESTID = 'REQ-1'"));

    EXPECT_EQ(database->GetOutstandingReportCount(), 1);
    EXPECT_EQ(database->GetUnreadReportCount(), 1);
    EXPECT_EQ(boxes->Count(), 0u);
}

// A request answers with one report: a report for a request already
// answered, or one whose report is already stored, is dropped without a
// word and the stored one stays.
TEST_F(ReportTest, AReportIsStoredOnceForItsRequest) {
    database->StoreReportRequest(10, "Lee, Ann", "REQ-1", false, "");
    const int report = database->StoreReport(pdf, "First", "REQ-1");
    ASSERT_GT(report, 0);
    // This attempt meets a request whose status is already 1. The later one meets status 0 again,
    // so there the stored report itself has to stop the duplicate.
    EXPECT_EQ(database->StoreReport(pdf, "Again", "REQ-1"), 0);

    // Pending again by hand, but its report is there.
    Execute("update REPORT_REQUEST set STATUS = 0 where REQUESTID = 'REQ-1'");
    EXPECT_EQ(database->StoreReport(pdf, "Once more", "REQ-1"), 0);

    EXPECT_EQ(QueryInt("select count(*) from REPORT"), 1);
    EXPECT_EQ(QueryText("select COMMENTS from REPORT"), "First");
    EXPECT_EQ(boxes->Count(), 0u);
}

// An unknown identifier returns 0 without a message box, unlike a file that cannot be read, which
// does show one.
TEST_F(ReportTest, ReportForAnUnknownRequestIsNotStoredAndNotReported) {
    EXPECT_EQ(database->StoreReport(pdf, "x", "NO-SUCH"), 0);
    EXPECT_EQ(QueryInt("select count(*) from REPORT"), 0);
    EXPECT_EQ(boxes->Count(), 0u);
}

// The request stays outstanding after the failure, so its report can still be stored later. The
// box names the file so that the user can find the cause.
TEST_F(ReportTest, ReportFileThatCannotBeReadStoresNothing) {
    database->StoreReportRequest(10, "Lee, Ann", "REQ-1", false, "");
    EXPECT_EQ(database->StoreReport((folder->Path() / "missing.pdf").string(), "x", "REQ-1"), 0);
    EXPECT_EQ(QueryInt("select count(*) from REPORT"), 0);
    EXPECT_EQ(database->GetOutstandingReportCount(), 1);
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Error Storing Report");
    EXPECT_THAT(boxes->Boxes()[0].text, HasSubstr("missing.pdf"));
}

// Two calls for the same report must give two different paths with identical content, so one
// opened copy does not overwrite another.
TEST_F(ReportTest, OpeningAReportWritesANewPdfEachTimeAndMarksItRead) {
    database->StoreReportRequest(10, "Lee, Ann", "REQ-1", false, "");
    const int report = database->StoreReport(pdf, "", "REQ-1");
    const std::string first = database->GetReport(report);
    const std::string second = database->GetReport(report);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_THAT(first, EndsWith(".PDF"));
    EXPECT_THAT(std::filesystem::path(first).filename().string(), ::testing::StartsWith("RPT"));
    EXPECT_EQ(ReadFile(first), ReadFile(pdf));
    EXPECT_EQ(ReadFile(second), ReadFile(pdf));
    EXPECT_EQ(QueryInt("select STATUS from REPORT where REPORTNUM = " + std::to_string(report)), 1);
    // Opening the report twice still leaves a count of 0, down from the 1 that storing it caused.
    EXPECT_EQ(database->GetUnreadReportCount(), 0);
    // The caller owns the two files; nothing else is left behind.
    EXPECT_EQ(TempFilesLeft().size(), 2u);
}

// An unknown number gives an empty path, with no message box and no temporary file left over.
TEST_F(ReportTest, MissingReportGivesAnEmptyPath) {
    EXPECT_EQ(database->GetReport(42), "");
    EXPECT_EQ(boxes->Count(), 0u);
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(ReportTest, OutstandingIdentifiersComeOldestFirstAndAreAppended) {
    // The rows are inserted directly because StoreReportRequest takes no send time. B goes in
    // before A although A was sent earlier, so insertion order would give the wrong result. C is
    // the oldest but has status 1 and must not appear.
    Execute("insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, SENDTIMESTAMP, REQUESTID, STATUS) "
            "values (0, 10, "
            "'2026-01-02 10:00', 'B', 0)");
    Execute("insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, SENDTIMESTAMP, REQUESTID, STATUS) "
            "values (0, 10, "
            "'2026-01-01 10:00', 'A', 0)");
    Execute("insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, SENDTIMESTAMP, REQUESTID, STATUS) "
            "values (0, 10, "
            "'2025-12-31 10:00', 'C', 1)");
    std::vector<std::string> ids{"kept"};
    database->GetOutstandingReportIDs(ids);
    // The second call shows that the list is neither cleared nor checked for duplicates: 1 entry
    // kept + 2 + 2 = 5.
    database->GetOutstandingReportIDs(ids);
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_THAT(ids, ElementsAre("kept", "A", "B", "A", "B"));
}

TEST_F(ReportTest, CountsAndListOfALostConnectionAreZeroAndUnchanged) {
    // One request is outstanding before the connection goes, so the 0 below comes from the lost
    // connection and not from an empty table.
    database->StoreReportRequest(10, "Lee, Ann", "REQ-1", false, "");
    database->Disconnect();
    EXPECT_EQ(database->GetOutstandingReportCount(), 0);
    EXPECT_EQ(database->GetUnreadReportCount(), 0);
    std::vector<std::string> ids;
    database->GetOutstandingReportIDs(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(boxes->Count(), 0u);
}

} // namespace
} // namespace dbtest
