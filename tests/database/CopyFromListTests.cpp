// Operation C of the copy engine: the tables and generators of a definition
// list copied from one embedded database into another.

#include "tests/database/CopyEngineFixture.h"

#include <gmock/gmock.h>

namespace {

using fbcopytest::CopyEngineTest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Gives both databases the same tables and generators but puts rows in the source alone. Whatever
// a test finds in the destination was therefore copied by the engine or inserted by that test.
class CopyFromListTest : public CopyEngineTest {
protected:
    // The base SetUp creates the two files, so it must come before any SQL.
    void SetUp() override {
        CopyEngineTest::SetUp();
        // "Mixed Case" has no primary key on purpose: update and compare need one, and tests below
        // check what happens without it. Its quoted names also have to keep their case and their
        // blank on the way through the list.
        Both({"CREATE TABLE PERSON (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
              "AMOUNT NUMERIC(18,4))",
              // The key's order is not its columns' name order.
              "CREATE TABLE VISIT (PERSON_ID INTEGER NOT NULL, SEQ INTEGER NOT NULL, "
              "NOTE VARCHAR(20), PRIMARY KEY (SEQ, PERSON_ID))",
              "CREATE TABLE \"Mixed Case\" (\"lower col\" INTEGER)", "CREATE GENERATOR PERSON_GEN",
              "CREATE GENERATOR OTHER_GEN"});
        // The amounts use all 18 digits of NUMERIC(18,4), more than a double can carry exactly. In
        // VISIT neither PERSON_ID nor SEQ is unique alone: 1 appears twice in both columns, so a
        // row is identified by the pair.
        Source({"INSERT INTO PERSON VALUES (1, 'Ann', 99999999999999.9999)",
                "INSERT INTO PERSON VALUES (2, 'Bob', -99999999999999.9999)",
                "INSERT INTO PERSON VALUES (3, 'Cy', NULL)", "INSERT INTO VISIT VALUES (1, 1, 'a')",
                "INSERT INTO VISIT VALUES (1, 2, 'b')", "INSERT INTO VISIT VALUES (2, 1, 'c')",
                "INSERT INTO \"Mixed Case\" VALUES (7)", "SET GENERATOR PERSON_GEN TO 42"});
    }

    // The casts are needed because rows are read as strings, and the ORDER BY because ElementsAre
    // compares in order.
    std::vector<std::string> People() {
        return DestinationRows("SELECT CAST(ID AS VARCHAR(9)), NAME, CAST(AMOUNT AS VARCHAR(30)) "
                               "FROM PERSON ORDER BY ID");
    }
    std::vector<std::string> Visits() {
        return DestinationRows("SELECT CAST(PERSON_ID AS VARCHAR(9)), CAST(SEQ AS VARCHAR(9)), "
                               "NOTE FROM VISIT ORDER BY PERSON_ID, SEQ");
    }
    // GEN_ID with a step of 0 returns the current value without changing it. RDB$DATABASE has
    // exactly one row, so index 0 exists. The name goes into the SQL unquoted and is folded to
    // upper case.
    std::string Generator(const char* name) {
        return DestinationRows(std::string("SELECT CAST(GEN_ID(") + name +
                               ", 0) AS VARCHAR(20)) FROM RDB$DATABASE")[0];
    }
};

TEST_F(CopyFromListTest, NewFormatCopiesTablesWithTheirConditionsAndGenerators) {
    // A table line holds the name, the quoted column list and, after three more colons, an
    // optional condition in SQL. The table name stands unquoted even when it contains a blank. A
    // generator line names the source generator and then the destination one.
    const fbcopytest::Outcome run =
        Run("C", "#T:PERSON:\"ID\",\"NAME\",\"AMOUNT\":::\n"
                 "#T:VISIT:\"PERSON_ID\",\"SEQ\",\"NOTE\":::where SEQ > 1\n"
                 "#T:Mixed Case:\"lower col\":::\n"
                 "#G:PERSON_GEN:OTHER_GEN:\n");
    ASSERT_EQ(run.result, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("New format detected.\n"));
    EXPECT_THAT(run.out, HasSubstr("Copying table: PERSON\n"));
    EXPECT_THAT(run.out, HasSubstr("Copying table: VISIT\n"));
    // NUMERIC(18,4) at both ends of its range arrives exactly.
    EXPECT_THAT(People(), ElementsAre("1|Ann|99999999999999.9999", "2|Bob|-99999999999999.9999",
                                      "3|Cy|<null>"));
    // Of the three source visits, (1,1), (1,2) and (2,1), only (1,2) has a SEQ above 1.
    EXPECT_THAT(Visits(), ElementsAre("1|2|b"));
    EXPECT_THAT(DestinationRows("SELECT CAST(\"lower col\" AS VARCHAR(9)) FROM \"Mixed Case\""),
                ElementsAre("7"));
    // From the source generator named first into the destination one named
    // second.
    EXPECT_EQ(Generator("OTHER_GEN"), "42");
    // The destination generator with the source's name keeps its initial 0, so the value went to
    // the second name alone.
    EXPECT_EQ(Generator("PERSON_GEN"), "0");
}

TEST_F(CopyFromListTest, OldFormatCopiesTheListedColumnsUpToALastLineWithoutLineEnd) {
    // Old lines have no "#T:" prefix. The first ends in CR LF, and the CR must not end up in its
    // condition; the second ends with the input itself and must still be processed. The lower-case
    // "c" selects the same operation as "C".
    const fbcopytest::Outcome run =
        Run("c", "PERSON:\"ID\",\"NAME\":::\r\nVISIT:\"PERSON_ID\",\"SEQ\":::");
    ASSERT_EQ(run.result, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Old format detected.\n"));
    // AMOUNT is not in the list, so it stays NULL in the new rows although the source has values
    // for it.
    EXPECT_THAT(People(), ElementsAre("1|Ann|<null>", "2|Bob|<null>", "3|Cy|<null>"));
    EXPECT_THAT(Visits(), ElementsAre("1|1|<null>", "1|2|<null>", "2|1|<null>"));
}

TEST_F(CopyFromListTest, MalformedLinesAreReportedAndSkippedAndTheRestIsCopied) {
    // The heading has no colon and does not settle the format; the first "#T:" line does. Next
    // come an empty column list, a missing name, an unterminated column list and an unterminated
    // generator. The last line is valid and shows that reading went on.
    const fbcopytest::Outcome run = Run("C", "a heading\n"
                                             "#T:VISIT::\"SEQ\"::\n"
                                             "#T:\n"
                                             "#T:VISIT:\n"
                                             "#G:PERSON_GEN:\n"
                                             "#T:PERSON:\"ID\":::\n");
    ASSERT_EQ(run.result, 0) << run.err;
    // The messages are matched as one string, which fixes their order and allows nothing in
    // between. The empty column list is the one reported as an object that does not exist.
    EXPECT_THAT(run.err, HasSubstr("Received line without colon, ignoring.\n"
                                   "New format detected.\n"
                                   "Object VISIT does not exist in destination db, skipping.\n"
                                   "Received line without object name, ignoring.\n"
                                   "Column list for VISIT not terminated, ignoring.\n"
                                   "Generator for PERSON_GEN not terminated, ignoring.\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("Copying table: VISIT")));
    // Three lines were wrong for VISIT or lacked a name, and none of them may have copied a row.
    EXPECT_THAT(Visits(), IsEmpty());
    EXPECT_EQ(People().size(), 3u);
    EXPECT_EQ(Generator("PERSON_GEN"), "0");
}

TEST_F(CopyFromListTest, ALineLongerThanAnyBufferIsReadWhole) {
    // The condition starts beyond 32000 characters; cut there, the line
    // would copy every row and its condition would be read as a line of
    // its own.
    const std::string line =
        "#T:PERSON:\"ID\",\"NAME\":::" + std::string(40000, ' ') + "where ID > 1\n";
    const fbcopytest::Outcome run = Run("C", line);
    ASSERT_EQ(run.result, 0) << run.err;
    // A cut-off rest such as "where ID > 1" has no colon and would be reported as an ignored line.
    EXPECT_THAT(run.err, Not(HasSubstr("ignoring")));
    EXPECT_THAT(People(), ElementsAre("2|Bob|<null>", "3|Cy|<null>"));
}

TEST_F(CopyFromListTest, AnEmptyListDoesNothing) {
    const fbcopytest::Outcome run = Run("C", "");
    ASSERT_EQ(run.result, 0) << run.err;
    // The format is detected from a line of the list, so without lines no format is reported
    // either. The run still counts as a success.
    EXPECT_THAT(run.err, Not(HasSubstr("format detected")));
    EXPECT_THAT(run.out, IsEmpty());
    EXPECT_THAT(People(), IsEmpty());
}

TEST_F(CopyFromListTest, WithUpdateARowThatIsThereAlreadyIsUpdatedByItsKey) {
    // PERSON 1 must be overwritten, while 2 and 3 are missing and must be inserted. VISIT (2,1)
    // shares its SEQ with the row being copied, so an update that looked at SEQ alone would change
    // it too.
    Destination({"INSERT INTO PERSON VALUES (1, 'Old', 0)",
                 "INSERT INTO VISIT VALUES (1, 1, 'old')",
                 "INSERT INTO VISIT VALUES (2, 1, 'keep')"});
    const fbcopytest::Outcome run =
        Run("CU", "#T:PERSON:\"ID\",\"NAME\",\"AMOUNT\":::\n"
                  "#T:VISIT:\"PERSON_ID\",\"SEQ\",\"NOTE\":::where SEQ = 1 "
                  "and PERSON_ID = 1\n");
    ASSERT_EQ(run.result, 0) << run.err;
    EXPECT_THAT(People(), ElementsAre("1|Ann|99999999999999.9999", "2|Bob|-99999999999999.9999",
                                      "3|Cy|<null>"));
    // The composite key finds (1, 1) only; (2, 1) is left alone.
    EXPECT_THAT(Visits(), ElementsAre("1|1|a", "2|1|keep"));
}

TEST_F(CopyFromListTest, UpdateOfATableWithoutPrimaryKeyEndsTheRunWithADatabaseError) {
    // No key finds a row again: the update cannot be prepared, and the run
    // says so instead of copying without it.
    const fbcopytest::Outcome run = Run("CU", "#T:Mixed Case:\"lower col\":::\n");
    EXPECT_EQ(run.result, 3);
    EXPECT_THAT(run.err, HasSubstr("ERROR!\n"));
    // The row with 7 must not have been inserted before the error stopped the run.
    EXPECT_THAT(DestinationRows("SELECT CAST(\"lower col\" AS VARCHAR(9)) FROM \"Mixed Case\""),
                IsEmpty());
}

TEST_F(CopyFromListTest, WithoutUpdateARowThatIsThereAlreadyFailsAndIsCountedUnderKeepGoing) {
    Destination({"INSERT INTO PERSON VALUES (1, 'Old', 0)"});
    // "K" lets the run continue after a failed record and still return 0. The insert of ID 1
    // violates the primary key and is counted, and the rows after it are copied.
    const fbcopytest::Outcome run = Run("CK", "#T:PERSON:\"ID\",\"NAME\",\"AMOUNT\":::\n");
    ASSERT_EQ(run.result, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Failed to copy 1 records"));
    // The old row stays whole; its amount 0 is shown with the four decimals of the column.
    EXPECT_THAT(People(), ElementsAre("1|Old|0.0000", "2|Bob|-99999999999999.9999", "3|Cy|<null>"));
}

// Uses the output of one run as the input of the next two, so the list written by "D" must be
// readable by "C" and "X" without editing. The copy has to come before the comparison, which would
// otherwise find an empty destination.
TEST_F(CopyFromListTest, WhatDefineWritesCopiesEveryTableAndThenComparesSame) {
    const fbcopytest::Outcome define = Run("D");
    ASSERT_EQ(define.result, 0) << define.err;
    EXPECT_THAT(define.out, HasSubstr("#T:Mixed Case:\"lower col\":::\n"));
    const fbcopytest::Outcome copy = Run("C", define.out);
    ASSERT_EQ(copy.result, 0) << copy.err;
    EXPECT_THAT(People(), ElementsAre("1|Ann|99999999999999.9999", "2|Bob|-99999999999999.9999",
                                      "3|Cy|<null>"));
    EXPECT_THAT(Visits(), ElementsAre("1|1|a", "1|2|b", "2|1|c"));
    EXPECT_THAT(DestinationRows("SELECT CAST(\"lower col\" AS VARCHAR(9)) FROM \"Mixed Case\""),
                ElementsAre("7"));

    const fbcopytest::Outcome compare = Run("X", define.out);
    ASSERT_EQ(compare.result, 0) << compare.err;
    // The first number counts the three rows that agree. The zeros after it show that no
    // differences were found.
    EXPECT_THAT(
        compare.out,
        HasSubstr("PERSON                                  3        0        0        0\n"));
    EXPECT_THAT(
        compare.out,
        HasSubstr("VISIT                                   3        0        0        0\n"));
    // A table without primary key cannot be compared.
    EXPECT_THAT(compare.err, HasSubstr("Table Mixed Case doesn't have primary key. Skipping.\n"));
}

} // namespace
