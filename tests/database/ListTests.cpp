// Plain-text lists and single-value look-ups for the practice-management link.

#include "tests/database/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace dbtest {
namespace {

// Checks the exact text that the database's list and look-up methods return, down to tabs, row
// order and line ends. The fixture first stores three patients, five traces and five analyses,
// where an analysis points to its trace and a trace to its patient. The expected strings follow
// from those rows, so a change to one row can alter the results of several tests. Date limits go
// in as SYSTEMTIME values, and a parameterised test repeats one trace query with different filter
// numbers.
SYSTEMTIME Day(WORD year, WORD month, WORD day) {
    SYSTEMTIME time;
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    // With an hour after midnight, a query that compared times as well as days would lose rows on
    // its from date.
    time.wHour = 13; // ignored
    return time;
}

class ListTest : public DatabaseTest {
protected:
    void SetUp() override {
        // An override replaces the base set-up, so it has to be called here, before the inserts
        // that rely on it.
        DatabaseTest::SetUp();
        // The inserts name no columns, so the values must keep the table's column order. The nulls
        // in the next two rows (middle initial, chart, notes, patient ID) each exercise a
        // different gap in the list line.
        Execute("insert into PATIENT values (1, '1961-03-07', 'Ann', 'F', 'B', 'Lee', 'P-1', 0, "
                "'Left side clicks.', "
                "0, 'chart 7')");
        Execute("insert into PATIENT values (2, '1990-12-31', 'Bo', 'M', null, 'May', 'P-2', 0, "
                "null, 0, null)");
        Execute("insert into PATIENT values (5, '2001-01-02', 'Cy', 'M', 'D', 'Ng', null, 0, null, "
                "0, null)");
        // Traces of patient 5 on three days, and of patient 1.
        AddTraceRow(10, 5, "2011-03-01", "null, 'F', null, null, 0, 0", "EMG only");
        // Has two categories, EGN 'F' and JVA 'JT'. The unfiltered list shows only the JVA one.
        AddTraceRow(11, 5, "2011-03-15", "'F', null, 'JT', null, 0, 0", "Jaw and joints");
        AddTraceRow(12, 5, "2011-03-31", "null, 'F', null, null, 0, 1", "T-Scan with EMG");
        AddTraceRow(13, 5, "2011-04-01", "null, null, null, null, 0, 0", "Nothing recognised");
        // Without any category this trace is left out of the lists, even when no dates are given.
        AddTraceRow(14, 1, "2011-03-15", "'R', null, null, 'CH', 1, 0", "Chewing");
        Execute(
            "insert into ANALYSIS values(100, '2011-03-02', 'Clench', 'EMG', 'EMG narrative', 10)");
        Execute("insert into ANALYSIS values(101, '2011-03-16', 'Chew', 'RMS', null, 11)");
        Execute("insert into ANALYSIS values(102, '2011-03-16', 'Joints', 'JVA', null, 11)");
        Execute("insert into ANALYSIS values(103, '2011-03-20', '', 'EGN', '', 14)");
        Execute("insert into ANALYSIS values(104, '2011-03-21', 'Untyped', '', null, 14)");
    }

    // The categories text supplies six column values in order: EGN, EMG, JVA, MAST, then the
    // MATSCAN and TSCAN flags. The trace ID is "T" plus the number, so trace 14 gets "T14".
    void AddTraceRow(int number, int patnum, const char* date, const char* categories,
                     const char* comment) {
        ExecuteWithBlob("insert into TRACE values(" + std::to_string(number) + ", " + categories +
                            ", '" + date + "', '" + comment + "', ?, 'T" + std::to_string(number) +
                            "', " + std::to_string(patnum) + ")",
                        "x");
    }
};

TEST_F(ListTest, PatientListOfEveryoneHasNoNotes) {
    // Zero asks for everyone. A null chart drops its field and tab, a null middle initial leaves
    // the space after "Bo", and a null patient ID leaves the bare "PatID: " label.
    EXPECT_EQ(database->GetPatientList(0),
              "1\tPatID: P-1\tLee,\tAnn B\tF\tchart 7\t03/07/1961\t\r\n"
              "2\tPatID: P-2\tMay,\tBo \tM\t12/31/1990\t\r\n"
              "5\tPatID: \tNg,\tCy D\tM\t01/02/2001\t\r\n");
}

TEST_F(ListTest, PatientListOfOnePatientEndsWithTheNotes) {
    EXPECT_EQ(database->GetPatientList(1),
              "1\tPatID: P-1\tLee,\tAnn B\tF\tchart 7\t03/07/1961\tLeft side clicks.\r\n");
    EXPECT_EQ(database->GetPatientList(2), "2\tPatID: P-2\tMay,\tBo \tM\t12/31/1990\t\r\n");
    EXPECT_EQ(database->GetPatientList(3), "");
}

TEST_F(ListTest, TraceListOfOnePatientWithAndWithoutDates) {
    SYSTEMTIME march1 = Day(2011, 3, 1);
    SYSTEMTIME march31 = Day(2011, 3, 31);
    SYSTEMTIME march15 = Day(2011, 3, 15);
    const std::string all = "10\t03/01/2011\tEMG: F\tEMG only\r\n"
                            "11\t03/15/2011\tJVA: JT\tJaw and joints\r\n"
                            "12\t03/31/2011\tTSCAN\tT-Scan with EMG\r\n";
    EXPECT_EQ(database->GetTraceList(5, nullptr, nullptr, 0), all);
    EXPECT_EQ(database->GetTraceList(5, nullptr, &march15, 0), all); // a to date alone is ignored
    EXPECT_EQ(database->GetTraceList(5, &march1, &march31, 0), all); // both days included
    // A from date alone means that single day, not everything since: trace 12 of 31 March is
    // missing.
    EXPECT_EQ(database->GetTraceList(5, &march15, nullptr, 0),
              "11\t03/15/2011\tJVA: JT\tJaw and joints\r\n");
    EXPECT_EQ(database->GetTraceList(4, nullptr, nullptr, 0), "");
}

struct FilterCase {
    int kind;
    const char* list;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FilterCase. Failure messages then show the kind rather than raw bytes.
void PrintTo(const FilterCase& c, std::ostream* out) {
    *out << "kind " << c.kind;
}

class TraceFilterTest : public ListTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(TraceFilterTest, FilterBringsTheCategoryForward) {
    EXPECT_EQ(database->GetTraceList(5, nullptr, nullptr, GetParam().kind), GetParam().list);
}

// Trace 12 is both EMG and T-Scan: kind 2 shows it as "EMG: F", kind 5 as "TSCAN". Numbers such as
// 7 and -1 give an empty list, not the unfiltered one that 0 gives.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TraceFilterTest,
    ::testing::Values(
        FilterCase{1, "11\t03/15/2011\tJVA: JT\tJaw and joints\r\n"},
        FilterCase{
            2, "10\t03/01/2011\tEMG: F\tEMG only\r\n12\t03/31/2011\tEMG: F\tT-Scan with EMG\r\n"},
        FilterCase{3, "11\t03/15/2011\tEGN: F\tJaw and joints\r\n"}, FilterCase{4, ""},
        FilterCase{5, "12\t03/31/2011\tTSCAN\tT-Scan with EMG\r\n"}, FilterCase{6, ""},
        FilterCase{7, ""}, FilterCase{-1, ""}));

TEST_F(ListTest, TraceListOfAllPatientsIsOrderedByPatient) {
    SYSTEMTIME march15 = Day(2011, 3, 15);
    // Trace 14 precedes 11 because patient 1 comes before patient 5. The last argument chooses
    // between the patient ID and the name.
    EXPECT_EQ(database->GetTraceList(&march15, nullptr, 0, false),
              "14\tPatID: P-1\t03/15/2011\tMAST: CH\tMATSCAN\tChewing\r\n"
              "11\tPatID: \t03/15/2011\tJVA: JT\tJaw and joints\r\n");
    EXPECT_EQ(database->GetTraceList(&march15, nullptr, 0, true),
              "14\tLee, Ann B\t03/15/2011\tMAST: CH\tMATSCAN\tChewing\r\n"
              "11\tNg, Cy D\t03/15/2011\tJVA: JT\tJaw and joints\r\n");
    const std::string all = database->GetTraceList(nullptr, nullptr, 0, false);
    EXPECT_EQ(all.find("14\t"), 0u);
    EXPECT_NE(all.find("12\tPatID: \t03/31/2011\tTSCAN\t"), std::string::npos);
    EXPECT_EQ(all.find("Nothing recognised"), std::string::npos);
}

TEST_F(ListTest, SummaryListOfOnePatient) {
    EXPECT_EQ(database->GetSummaryList(5, nullptr, nullptr, 0),
              "100\t03/02/2011\tEMG\tClench\t\r\n"
              "101\t03/16/2011\tRMS\tChew\t\r\n"
              "102\t03/16/2011\tJVA\tJoints\t\r\n");
    // Kind 5 selects RMS here, though it selects TSCAN in the trace lists. The filter looks at the
    // analysis's own type, not at the categories of its trace.
    EXPECT_EQ(database->GetSummaryList(5, nullptr, nullptr, 5), "101\t03/16/2011\tRMS\tChew\t\r\n");
    EXPECT_EQ(database->GetSummaryList(5, nullptr, nullptr, 1),
              "102\t03/16/2011\tJVA\tJoints\t\r\n");
    for (int kind : {3, 4, 6})
        EXPECT_EQ(database->GetSummaryList(5, nullptr, nullptr, kind), "") << kind;
    SYSTEMTIME march16 = Day(2011, 3, 16);
    SYSTEMTIME march2 = Day(2011, 3, 2);
    // The limits apply to the analysis date. Analyses 101 and 102 also lie within them, but kind 2
    // keeps only EMG.
    EXPECT_EQ(database->GetSummaryList(5, &march2, &march16, 2),
              "100\t03/02/2011\tEMG\tClench\t\r\n");
    // An analysis without a type is never listed; an empty title adds no field.
    EXPECT_EQ(database->GetSummaryList(1, nullptr, nullptr, 0), "103\t03/20/2011\tEGN\t\r\n");
}

TEST_F(ListTest, SummaryListOfAllPatients) {
    SYSTEMTIME march16 = Day(2011, 3, 16);
    const std::string named = database->GetSummaryList(nullptr, nullptr, 0, true);
    // Unlike the trace list, this is not grouped by patient: 103 of patient 1 comes last.
    EXPECT_EQ(named, "100\tNg, Cy D\t03/02/2011\tEMG\tClench\t\r\n"
                     "101\tNg, Cy D\t03/16/2011\tRMS\tChew\t\r\n"
                     "102\tNg, Cy D\t03/16/2011\tJVA\tJoints\t\r\n"
                     "103\tLee, Ann B\t03/20/2011\tEGN\t\r\n");
    const std::string day = database->GetSummaryList(&march16, nullptr, 1, false);
    EXPECT_EQ(day, "102\tPatID: \t03/16/2011\tJVA\tJoints\t\r\n");
}

TEST_F(ListTest, NarrativeAndLookUps) {
    EXPECT_EQ(database->GetNarrative(100), "EMG narrative");
    EXPECT_EQ(database->GetNarrative(101), "");
    // A null narrative (101) and an empty one (103) both read as empty text; only a missing
    // analysis gives "Not found".
    EXPECT_EQ(database->GetNarrative(103), "");
    EXPECT_EQ(database->GetNarrative(999), "Not found");
    EXPECT_EQ(database->GetPatientFromTrace(12), 5);
    EXPECT_EQ(database->GetPatientFromTrace(99), 0);
    // An analysis row holds no patient number, so the answer comes through its trace: 103 leads to
    // trace 14, and that to patient 1.
    EXPECT_EQ(database->GetPatientFromSummary(103), 1);
    EXPECT_EQ(database->GetPatientFromSummary(999), 0);
    EXPECT_EQ(database->GetTraceFromSummary(102), 11);
    EXPECT_EQ(database->GetTraceFromSummary(999), 0);
    EXPECT_EQ(database->GetSummaryType(101), "RMS");
    EXPECT_EQ(database->GetSummaryType(999), "");
    EXPECT_EQ(database->GetTraceID(14), "T14");
    EXPECT_EQ(database->GetTraceID(99), "");
}

TEST_F(ListTest, LostConnectionGivesBadQueryFormatAndEmptyLookUps) {
    database->Disconnect();
    SYSTEMTIME day = Day(2011, 3, 1);
    EXPECT_EQ(database->GetPatientList(0), "Bad query format");
    EXPECT_EQ(database->GetTraceList(5, &day, nullptr, 0), "Bad query format");
    EXPECT_EQ(database->GetTraceList(&day, nullptr, 0, true), "Bad query format");
    EXPECT_EQ(database->GetSummaryList(5, nullptr, nullptr, 0), "Bad query format");
    EXPECT_EQ(database->GetSummaryList(nullptr, nullptr, 0, false), "Bad query format");
    EXPECT_EQ(database->GetNarrative(100), "Bad query format");
    // Trace 12 belongs to patient 5, yet the result is 0, the same as for an unknown trace. A
    // caller cannot tell a lost connection from a missing row here.
    EXPECT_EQ(database->GetPatientFromTrace(12), 0);
    EXPECT_EQ(database->GetTraceID(14), "");
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(ListTest, DateThatCannotBeFormattedUsesMonthDayYear) {
    // Year 100 lies before 1601, where the SYSTEMTIME range begins. The fallback text has no
    // leading zeros: 3/7/100, not 03/07/0100.
    Execute("update PATIENT set BIRTHDATE = '0100-03-07' where PATNUM = 2");
    EXPECT_EQ(database->GetPatientList(2), "2\tPatID: P-2\tMay,\tBo \tM\t3/7/100\t\r\n");
}

} // namespace
} // namespace dbtest
