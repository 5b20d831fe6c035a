// Operation X of the copy engine: rows of two embedded databases compared
// by primary key, with the plain-text and HTML reports held against golden
// files in tests/database/fbcopy.

#include "tests/database/CopyEngineFixture.h"

#include <gmock/gmock.h>

namespace {

using fbcopytest::CopyEngineTest;
using fbcopytest::ExpectGolden;
using testing::HasSubstr;
using testing::Not;

// Ten thousand bytes: a blob of more than one 8192-byte block.
std::string Photo() {
    std::string bytes(10000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The pattern starts 0, 7, 14 and repeats after 251 bytes, having taken each value from 0
        // to 250 once. It therefore holds zero bytes and bytes above 127, which code that treats a
        // blob as text would damage.
        bytes[i] = static_cast<char>(i * 7 % 251);
    }
    return bytes;
}

// One line for each situation of the report: a table with every kind of difference, one whose
// source has rows left over at the end, an empty one, one without a primary key, and a generator.
const char* const List = "#T:PERSON:\"NAME\",\"AMOUNT\",\"PRICE\",\"RATIO\",\"BORN\",\"STAMP\","
                         "\"PHOTO\",\"NOTE\":::\n"
                         "#T:TAIL:\"V\":::\n"
                         "#T:EMPTY_ONE:\"V\":::\n"
                         "#T:NOKEY:\"A\":::\n"
                         "#G:PERSON_GEN:PERSON_GEN:\n";

// SetUp gives PERSON a known count in each class: rows 1 and 2 are the same, 3 to 5 differ, 6 and
// 9 are missing from the destination, and 7, 10 and 11 are extra there. The tests below and the
// golden files depend on these counts, so a row added here changes them all.
class DataComparisonTest : public CopyEngineTest {
protected:
    void SetUp() override {
        CopyEngineTest::SetUp();
        Both({"CREATE TABLE PERSON (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
              "AMOUNT NUMERIC(18,4), PRICE NUMERIC(9,2), RATIO DOUBLE PRECISION, BORN DATE, "
              "STAMP TIMESTAMP, PHOTO BLOB SUB_TYPE 0, NOTE VARCHAR(20))",
              "CREATE TABLE TAIL (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)",
              "CREATE TABLE EMPTY_ONE (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)",
              "CREATE TABLE NOKEY (A INTEGER)", "CREATE GENERATOR PERSON_GEN",
              "INSERT INTO NOKEY VALUES (1)", "INSERT INTO TAIL VALUES (1, 10)"});
        // TAIL has row 1 on both sides and rows 2 and 3 in the source only, so here the
        // destination runs out first, the opposite of PERSON. The generators are set to 5 and 3 so
        // that their values differ as well.
        Source({"INSERT INTO TAIL VALUES (2, 20)", "INSERT INTO TAIL VALUES (3, 30)",
                "SET GENERATOR PERSON_GEN TO 5"});
        Destination({"SET GENERATOR PERSON_GEN TO 3"});

        const std::string photo = Photo();
        std::string changed = photo;
        // Offset 9000 lies beyond the first 8192 bytes. The byte there is 9000 * 7 % 251 = 250 and
        // becomes 251, a value the pattern doesn't produce, while the length stays the same, so
        // only a comparison of the content finds the change.
        changed[9000] = static_cast<char>(changed[9000] + 1); // in the second block
        // Same rows (1, 2), then rows that differ in one column each: the
        // last digit of an 18-digit NUMERIC (3), a blob's second block (4),
        // NULL against a value (5).
        AddPerson(Side::Both,
                  "1, 'Ann', 1.5, 2.25, 0.1, '1961-03-07', '2011-03-07 10:20:30', ?, NULL", photo);
        AddPerson(Side::Both, "2, 'Bob', 99999999999999.9999, 9999999.99, NULL, NULL, NULL, NULL, "
                              "'same'");
        // As scaled integers the two amounts are -999999999999999999 and -999999999999999998. A
        // double keeps only 15 to 17 significant digits and could not tell them apart, so this row
        // shows that the comparison is exact.
        AddPerson(Side::Source, "3, 'Cy', -99999999999999.9999, 0, 1e300, NULL, NULL, NULL, NULL");
        AddPerson(Side::Destination,
                  "3, 'Cy', -99999999999999.9998, 0, 1e300, NULL, NULL, NULL, NULL");
        AddPerson(Side::Source, "4, 'Di', 0, 0, 0, NULL, NULL, ?, NULL", photo);
        AddPerson(Side::Destination, "4, 'Di', 0, 0, 0, NULL, NULL, ?, NULL", changed);
        // Both sides get the same small negative amounts, with a zero before the decimal point,
        // and the same leap-day timestamp with four decimals of a second; only NOTE differs, NULL
        // in the source and 'x' in the destination.
        AddPerson(Side::Source, "5, 'Ed', -0.0005, -0.05, NULL, NULL, "
                                "'2020-02-29 23:59:59.1234', NULL, NULL");
        AddPerson(Side::Destination, "5, 'Ed', -0.0005, -0.05, NULL, NULL, "
                                     "'2020-02-29 23:59:59.1234', NULL, 'x'");
        // Only in the source (6, 9) and only in the destination (7, 10, 11):
        // 10 waits in the destination when the source runs out.
        AddPerson(Side::Source, "6, 'Flo <&>', 6, 6, NULL, NULL, NULL, NULL, NULL");
        AddPerson(Side::Source, "9, 'Gus', 9, 9, NULL, NULL, NULL, NULL, NULL");
        AddPerson(Side::Destination, "7, 'Hal', 7, 7, NULL, NULL, NULL, NULL, NULL");
        AddPerson(Side::Destination, "10, 'Ida', 10, 10, NULL, NULL, NULL, NULL, NULL");
        AddPerson(Side::Destination, "11, 'Jo', 11, 11, NULL, NULL, NULL, NULL, NULL");
    }

    enum class Side { Source, Destination, Both };

    // A question mark anywhere in the values selects the blob path and binds the photo to it, so a
    // text value must not contain one. The photo is ignored when there is no question mark.
    void AddPerson(Side side, const std::string& values, const std::string& photo = "") {
        const std::string sql = "INSERT INTO PERSON VALUES (" + values + ")";
        const bool withBlob = values.find('?') != std::string::npos;
        // The two conditions are not exclusive: Both passes each of them, so the same statement
        // runs once in either database and gives identical rows.
        if (side != Side::Destination) {
            withBlob ? SourceBlob(sql, photo) : Source({sql});
        }
        if (side != Side::Source) {
            withBlob ? DestinationBlob(sql, photo) : Destination({sql});
        }
    }
};

TEST_F(DataComparisonTest, TextReportCountsEachClassPerTable) {
    const fbcopytest::Outcome run = Run("X", List);
    ASSERT_EQ(run.result, 0) << run.err;
    ExpectGolden("compare.txt", Neutral(run.out));
    // A table without primary key is named on standard error only.
    EXPECT_THAT(run.err, HasSubstr("Table NOKEY doesn't have primary key. Skipping.\n"));
    EXPECT_THAT(run.err, Not(HasSubstr("WARNING")));
}

TEST_F(DataComparisonTest, HtmlSummaryHasOneRowPerTable) {
    const fbcopytest::Outcome run = Run("XH", List);
    ASSERT_EQ(run.result, 0) << run.err;
    ExpectGolden("compare-summary.html", Neutral(run.out));
}

TEST_F(DataComparisonTest, HtmlRowListingShowsTheRowsOfEveryChosenClass) {
    // H asks for HTML and the digits choose the row classes to list. With all four digits every
    // class appears; without digits, as in the test above, only the summary is printed.
    const fbcopytest::Outcome run = Run("XH1234", List);
    ASSERT_EQ(run.result, 0) << run.err;
    ExpectGolden("compare-rows.html", Neutral(run.out));
}

TEST_F(DataComparisonTest, HtmlRowListingLeavesOutTheClassesNotChosen) {
    // Only NAME and NOTE are compared, so rows 3 and 4, which differ in AMOUNT and PHOTO, now
    // count as the same. That makes 4 same rows (1 to 4) and 1 different row (5).
    const fbcopytest::Outcome run = Run("XH4", "#T:PERSON:\"NAME\",\"NOTE\":::\n");
    ASSERT_EQ(run.result, 0) << run.err;
    // Only the different row (5: NULL against 'x') is listed.
    EXPECT_THAT(run.out, HasSubstr("<TR BGCOLOR=#FFFFCC><TD rowspan=2 bgcolor=#CCFFCC>Ed</TD>"
                                   "<TD bgcolor=#FFFFCC>NULL</TD></TR>\n"
                                   "<TR><TD bgcolor=#DDDD99>x</TD></TR>\n"));
    // These patterns look for listed rows of the other classes by their row colour. The shared
    // NAME cell above has the colour #CCFFCC too, but is followed by its text and not by a new
    // cell, so it doesn't match. The summary line still counts the classes that are not listed.
    EXPECT_THAT(run.out, Not(HasSubstr("#CCFFCC><TD>")));
    EXPECT_THAT(run.out, Not(HasSubstr("<TR BGCOLOR=#FFCCCC><TD>")));
    EXPECT_THAT(run.out, Not(HasSubstr("<TR BGCOLOR=#CCCCFF><TD>")));
    EXPECT_THAT(run.out, HasSubstr("Same: 4, Different: 1, Missing: 2, Extra: 3."));
}

TEST_F(DataComparisonTest, AConditionNarrowsBothSides) {
    // Between 6 and 10 the source has rows 6 and 9 and the destination 7 and 10, hence 2 missing
    // and 2 extra; row 11 falls outside. In TAIL the shared row has V = 10 and is filtered out on
    // both sides, which leaves rows 2 and 3 as missing.
    const fbcopytest::Outcome run = Run("X", "#T:PERSON:\"NAME\":::where ID between 6 and 10\n"
                                             "#T:TAIL:\"V\":::where V >= 20\n");
    ASSERT_EQ(run.result, 0) << run.err;
    EXPECT_THAT(
        run.out,
        HasSubstr("PERSON                                  0        0        2        2\n"));
    EXPECT_THAT(
        run.out,
        HasSubstr("TAIL                                    0        0        2        0\n"));
}

TEST_F(DataComparisonTest, IdenticalTablesAreAllSame) {
    const fbcopytest::Outcome run =
        Run("X", "#T:PERSON:\"NAME\",\"AMOUNT\",\"PHOTO\":::where ID < 3\n");
    ASSERT_EQ(run.result, 0) << run.err;
    EXPECT_THAT(
        run.out,
        HasSubstr("PERSON                                  2        0        0        0\n"));
}

TEST_F(DataComparisonTest, AColumnTheDestinationLacksEndsTheRunWithADatabaseError) {
    // The column is added to the source alone, so the list is valid for one side and fails on the
    // other.
    Source({"ALTER TABLE TAIL ADD W INTEGER"});
    const fbcopytest::Outcome run = Run("X", "#T:TAIL:\"W\":::\n");
    EXPECT_EQ(run.result, 3);
    EXPECT_THAT(run.err, HasSubstr("ERROR!\n"));
}

} // namespace
