// The creation script: what a new database holds and how its triggers and
// constraints behave.

#include "database/DatabaseCreation.h"
#include "database/DatabaseScript.h"
#include "tests/database/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace dbtest {
namespace {

using SchemaScriptTest = DatabaseTest;

// Each semicolon that ends nothing is hidden in its own way here: in a block comment, after "--",
// and inside the trigger's body. Comments, SET TERM lines and the terminators themselves leave no
// trace in the result, and nothing after exit is returned, so four statements remain.
TEST(DatabaseScriptSplit, HonoursSetTermCommentsAndQuotes) {
    const auto statements =
        clyrdb::SplitDatabaseScript("/* a; b */ CREATE GENERATOR G; -- x; y\n"
                                    "SET TERM ^ ;\nCREATE TRIGGER T FOR X AS BEGIN A = ';'; END^\n"
                                    "SET TERM ; ^\ncommit;\nexit;\nignored;");
    // Fatal on a wrong count, because the checks below index up to statements[3].
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0].text, "CREATE GENERATOR G");
    // Both semicolons of the body survive, the quoted one and the one after it, because ^ is the
    // terminator at that point.
    EXPECT_EQ(statements[1].text, "CREATE TRIGGER T FOR X AS BEGIN A = ';'; END");
    EXPECT_EQ(statements[2].kind, clyrdb::ScriptStatement::Commit);
    EXPECT_EQ(statements[3].kind, clyrdb::ScriptStatement::Exit);
}

TEST(DatabaseScriptFile, IsInstalledBesideTheLibraryWithItsLineEnds) {
    const std::string path = DatabaseScriptPath();
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::string text = ReadDatabaseScript();
    // The caller has to supply the CREATE DATABASE statement, as RunsInIsql does by writing its
    // own ahead of the script.
    EXPECT_EQ(text.find("CREATE DATABASE"), std::string::npos);
    // Without this guard a text shorter than 14 bytes would make the unsigned subtraction below
    // wrap, and substr would throw instead of the test failing plainly.
    ASSERT_GE(text.size(), 20u);
    // "commit;" is 7 bytes, CR LF 2 and "exit;" 5, which makes the 14 taken here. The last line
    // therefore has no line end of its own.
    EXPECT_EQ(text.substr(text.size() - 14), "commit;\r\nexit;");
    // Every line ends in CR LF.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << "at byte " << at;
}

// The counts are exact, so a table, domain, trigger, generator or foreign key added to the script
// needs its number raised here. Those for tables, triggers and generators stand in RunsInIsql too.
TEST_F(SchemaScriptTest, MakesEveryObjectOfTheSchema) {
    EXPECT_EQ(QueryInt("select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0"), 26);
    // The engine keeps its own domains in the same table, including an RDB$ one for each column
    // declared with a plain type. The name filters leave the domains that the script names itself.
    EXPECT_EQ(
        QueryInt("select count(*) from RDB$FIELDS where RDB$FIELD_NAME not starting 'RDB$' "
                 "and RDB$FIELD_NAME not starting 'MON$' and RDB$FIELD_NAME not starting 'SEC$'"),
        181);
    // The engine marks the triggers it makes for check constraints and foreign keys with a nonzero
    // system flag, so they do not count towards the 45.
    EXPECT_EQ(QueryInt("select count(*) from RDB$TRIGGERS where RDB$SYSTEM_FLAG = 0 and "
                       "RDB$TRIGGER_INACTIVE = 0"),
              45);
    EXPECT_EQ(QueryInt("select count(*) from RDB$GENERATORS where RDB$SYSTEM_FLAG = 0"), 18);
    // Index names are unique in a database, so a count of 6 means that each of the six names
    // exists.
    EXPECT_EQ(QueryInt("select count(*) from RDB$INDICES where RDB$INDEX_NAME in "
                       "('TRACE_PATNUM_IDX', 'ANALYSIS_TRACENUM_IDX', 'IMAGE_PATNUM_IDX', "
                       "'PATIENT_LNAME_IDX', 'PATIENT_LNAME_DESC_IDX', 'PATIENT_PATIENTID_IDX')"),
              6);
    // The engine keeps one row here for each foreign key.
    EXPECT_EQ(QueryInt("select count(*) from RDB$REF_CONSTRAINTS"), 24);
    EXPECT_EQ(
        QueryInt(
            "select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'DELETE_RMS_SUMMARY'"),
        1);
    EXPECT_EQ(QueryText("select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE"), "UTF8");
    // Text columns collate as UTF8; the RSM spelling of two RMSNUMERIC columns is kept.
    EXPECT_EQ(
        QueryInt("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'RMSNUMERIC' "
                 "and RDB$FIELD_NAME in ('RSMCHANNEL', 'RSMCHANNELLABEL')"),
        2);
}

// One table's case for NumberingTriggerTest: how to insert a row with a chosen key, and what
// becomes of a key that is neither 0 nor NULL.
struct NumberingCase {
    const char* table;
    const char* insertWithKey; // "%s" is replaced by the key given; "?" is a blob
    // True when the trigger numbers every new row, so that a given 9000 is not found afterwards;
    // false when 9000 is kept.
    bool givenReplaced;
};

// Puts the key in as bare SQL text, so "NULL" becomes the keyword and not a string: "values (%s,
// 1)" turns into "values (NULL, 1)". The pattern must hold a "%s", since replace throws when find
// returns npos; only the first one is replaced.
std::string WithKey(const char* pattern, const char* key) {
    std::string text = pattern;
    text.replace(text.find("%s"), 2, key);
    return text;
}

// GoogleTest finds this through the parameter's namespace and prints the table's name in its
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const NumberingCase& c, std::ostream* out) {
    *out << c.table;
}

class NumberingTriggerTest : public DatabaseTest,
                             public ::testing::WithParamInterface<NumberingCase> {
protected:
    // Builds one chain of parents after the base class has made the database: patient 500, trace
    // 600, analysis 700, EMG summary 800. The cases' inserts refer to 500, 600 and 800, so a
    // change of these keys must be made there too.
    void SetUp() override {
        DatabaseTest::SetUp();
        AddPatient(500);
        AddTrace(600, 500);
        Execute("insert into ANALYSIS values(700, '2011-03-07', 'T', 'EMG', null, 600)");
        Execute("insert into EMGSUMMARY values(800, 1, 0, '0', 700)");
    }
};

TEST_P(NumberingTriggerTest, NumbersNewRowsAsTheTableDemands) {
    const NumberingCase& c = GetParam();
    const std::string count = std::string("select count(*) from ") + c.table;
    // PATIENT and TRACE already hold a row from SetUp, so the test compares growth and not totals:
    // PATIENT goes from 1 to 4.
    const int64_t before = QueryInt(count);

    for (const char* given : {"0", "NULL", "9000"}) {
        const std::string sql = WithKey(c.insertWithKey, given);
        if (sql.find('?') != std::string::npos)
            ExecuteWithBlob(sql, "x");
        else
            Execute(sql);
    }
    EXPECT_EQ(QueryInt(count), before + 3);

    const std::string key = std::string("select count(*) from ") + c.table + " where ";
    // Field positions count from 0, so this reads the name of the table's first column. A table
    // can be a case only if its key stands there.
    const std::string keyColumn =
        QueryText(std::string("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where "
                              "RDB$RELATION_NAME = '") +
                  c.table + "' and RDB$FIELD_POSITION = 0");
    // 0 and NULL always get a number; a given key is kept unless the
    // table's trigger always numbers.
    EXPECT_EQ(QueryInt(key + keyColumn + " = 0"), 0) << c.table;
    EXPECT_EQ(QueryInt(key + keyColumn + " = 9000"), c.givenReplaced ? 0 : 1) << c.table;
}

// The last argument names each test after its table. GoogleTest demands unique names of letters,
// digits and underscores, so a table can appear in one case only.
INSTANTIATE_TEST_SUITE_P(
    Tables, NumberingTriggerTest,
    ::testing::Values(
        NumberingCase{"PATIENT",
                      "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATNOTES) "
                      "values (%s, '1961-03-07', 'A', 'M', 'B', ?)",
                      false},
        NumberingCase{
            "TRACE",
            "insert into TRACE (TRACENUM, RECORDDATE, TRACEDATA, TRACEID, PATNUM) values (%s, "
            "'2011-03-07', ?, 'T', 500)",
            false},
        NumberingCase{"IMAGE", "insert into IMAGE values (%s, 0, ?, null, 'T', 500)", false},
        NumberingCase{"SENTTRACES", "insert into SENTTRACES values (%s, '2011-03-07', null, 'N')",
                      false},
        NumberingCase{"EMGMARKER", "insert into EMGMARKER values (%s, 1, 2, 800)", true},
        NumberingCase{"REPORT_REQUEST",
                      "insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, REQUESTID) values "
                      "(%s, 600, 'R')",
                      true}),
    [](const ::testing::TestParamInfo<NumberingCase>& p) { return std::string(p.param.table); });

// ANALYSIS differs from the tables numbered above: 0 is exchanged for a number, but NULL is
// refused. The patient and trace are made first so that a missing parent cannot be the reason for
// the refusal.
TEST_F(SchemaScriptTest, AnalysisAndEgnMarkerAreNumberedOnlyForZero) {
    AddPatient(1);
    AddTrace(1, 1);
    Execute("insert into ANALYSIS values(0, '2011-03-07', 'T', 'EMG', null, 1)");
    EXPECT_EQ(QueryInt("select count(*) from ANALYSIS where ANALYSISNUM = 0"), 0);
    EXPECT_THROW(Execute("insert into ANALYSIS values(NULL, '2011-03-07', 'T', 'EMG', null, 1)"),
                 IBPP::Exception);
}

// Patient 1 gets rows at every level below it, while patient 2 with trace 20 is the control that
// must outlive the delete.
TEST_F(SchemaScriptTest, DeletingAPatientRemovesEverythingBeneathIt) {
    AddPatient(1);
    AddPatient(2);
    AddTrace(10, 1);
    AddTrace(20, 2);
    ExecuteWithBlob("insert into IMAGE values (10, 0, ?, null, 'T', 1)", "x");
    // Parents come before the rows that refer to them: analysis 10, then its summaries, then their
    // channels, markers and cycles. Rows that others refer to have the fixed key 10; the others
    // pass 0 and are numbered by their triggers.
    for (const char* sql : {
             "insert into ANALYSIS values(10, '2011-03-07', 'T', 'EMG', null, 10)",
             "insert into EMGSUMMARY values(10, 1, 0, '0', 10)",
             "insert into EMGCHANNEL values(0, 1.5, 'M', 4, 7, 10)",
             "insert into EMGMARKER values(0, 1, 2, 10)",
             "insert into CHEWSUMMARY (CHEWSUMMARYNUM, BOLUSTYPE, CHEWSDLIMIT, CHEWSIDE, "
             "MAXCYCLES, "
             "OCCLUSALTHRESHOLD, STARTCYCLE, ANALYSISNUM) values (10, 'gum', 1, 'R', 5, 1, 0, 10)",
             "insert into ACP values(0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 10)",
             "insert into CHEWCYCLE values(0, 1, 1, 0, 0, 1, 1, 10)",
             "insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, REQUESTID) values (0, 10, 'R')",
         })
        Execute(sql);
    ExecuteWithBlob(
        "insert into REPORT (REPORTNUM, TRACENUM, REPORTDATA, COMPRESSED) values (0, 10, ?, 0)",
        "pdf");

    Execute("delete from PATIENT where PATNUM = 1");

    // All rows in these tables hung from patient 1, so each table must now be empty.
    for (const char* table : {"IMAGE", "ANALYSIS", "EMGSUMMARY", "EMGCHANNEL", "EMGMARKER",
                              "CHEWSUMMARY", "ACP", "CHEWCYCLE", "REPORT_REQUEST", "REPORT"})
        EXPECT_EQ(QueryInt(std::string("select count(*) from ") + table), 0) << table;
    EXPECT_EQ(QueryInt("select count(*) from TRACE where PATNUM = 1"), 0);
    // The one left is trace 20 of patient 2, which shows that the delete did not spread sideways.
    EXPECT_EQ(QueryInt("select count(*) from TRACE"), 1);
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 1);
}

// RMS summary 7 belongs to both chew summary 5 and analysis 2. Deleting 5 has to take 7 with it
// and then go upwards to analysis 2, which a plain cascade from parent to child would leave
// behind.
TEST_F(SchemaScriptTest, DeletingAChewSummaryRemovesTheAnalysesOfItsRmsSummaries) {
    AddPatient(1);
    AddTrace(1, 1);
    Execute("insert into ANALYSIS values(1, '2011-03-07', 'Chew', 'MAST', null, 1)");
    Execute("insert into ANALYSIS values(2, '2011-03-07', 'Rms', 'RMS', null, 1)");
    Execute("insert into CHEWSUMMARY (CHEWSUMMARYNUM, BOLUSTYPE, CHEWSDLIMIT, CHEWSIDE, MAXCYCLES, "
            "OCCLUSALTHRESHOLD, STARTCYCLE, ANALYSISNUM) values (5, 'gum', 1, 'L', 5, 1, 0, 1)");
    Execute("insert into RMSSUMMARY (RMSSUMMARYNUM, RMSTIMECONSTANT, RMSCYCLELENGTH, "
            "CHEWSUMMARYNUM, ANALYSISNUM) values(7, 100, 0, 5, 2)");
    Execute("delete from CHEWSUMMARY where CHEWSUMMARYNUM = 5");
    EXPECT_EQ(QueryInt("select count(*) from ANALYSIS where ANALYSISNUM = 2"), 0);
    EXPECT_EQ(QueryInt("select count(*) from RMSSUMMARY"), 0);
    // The chew summary's own analysis stays; only the one reached through the RMS summary goes.
    EXPECT_EQ(QueryInt("select count(*) from ANALYSIS where ANALYSISNUM = 1"), 1);
}

// Each statement has one value outside its set: GENDER 'X', DATATSCAN 2, the second IMAGE column
// 2, PATINACTIVE 5. The rest must stay valid, because any IBPP exception satisfies these checks.
TEST_F(SchemaScriptTest, ChecksRefuseValuesOutsideTheirSets) {
    EXPECT_THROW(Execute("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) values (1, "
                         "'1961-03-07', "
                         "'A', 'X', 'B')"),
                 IBPP::Exception);
    // Gives the rows below a parent and the last update a row to change; an update that matches no
    // row would not throw. Key 1 is still free because the insert above was refused.
    AddPatient(1);
    EXPECT_THROW(
        ExecuteWithBlob(
            "insert into TRACE (TRACENUM, RECORDDATE, TRACEDATA, TRACEID, PATNUM, DATATSCAN) "
            "values (1, '2011-03-07', ?, 'T', 1, 2)",
            "x"),
        IBPP::Exception);
    EXPECT_THROW(ExecuteWithBlob("insert into IMAGE values (1, 2, ?, null, 'T', 1)", "x"),
                 IBPP::Exception);
    EXPECT_THROW(Execute("update PATIENT set PATINACTIVE = 5"), IBPP::Exception);
}

// The script also runs unchanged in Firebird's isql, as database creation
// uses it; the result has the same objects.
TEST_F(SchemaScriptTest, RunsInIsql) {
    const char* isql = "/usr/bin/isql-fb";
    if (!fs::exists(isql))
        GTEST_SKIP() << "isql-fb is not installed";
    // isql writes with forced writes: a memory file system keeps it quick.
    const ScratchFolder isqlFolder(fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                                : fs::temp_directory_path());
    const fs::path made = isqlFolder.Path() / "isql.fdb";
    const fs::path script = isqlFolder.Path() / "create.sql";
    {
        // Binary mode writes the script's CR LF line ends unchanged.
        std::ofstream out(script, std::ios::binary);
        out << "CREATE DATABASE '" << made.string()
            << "' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 4096 "
            << "DEFAULT CHARACTER SET UTF8;\n"
            << ReadDatabaseScript();
    }
    const fs::path output = isqlFolder.Path() / "isql.out";
    // The error stream is redirected after the output, so both land in the file that the assertion
    // below prints on failure.
    const std::string command =
        std::string(isql) + " -q -i '" + script.string() + "' > '" + output.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(output).rdbuf();

    FirebirdDatabase other("", made.string(), User, Password, Charset);
    // Connect reports the version of this fresh database by throwing, yet the attachment stays:
    // the transaction and query below use the same handle without connecting again.
    EXPECT_THROW(other.Connect(), DBVersionException);
    IBPP::Database db = other.GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    // RDB$DATABASE has exactly one row, so the three counts come back together in a single fetch.
    IBPP::Statement st = IBPP::StatementFactory(
        db, tr,
        "select (select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0), "
        "(select count(*) from RDB$TRIGGERS where RDB$SYSTEM_FLAG = 0), "
        "(select count(*) from RDB$GENERATORS where RDB$SYSTEM_FLAG = 0) from RDB$DATABASE");
    st->Execute();
    ASSERT_TRUE(st->Fetch());
    int32_t tables = 0, triggers = 0, generators = 0;
    // IBPP numbers result columns from 1.
    st->Get(1, tables);
    st->Get(2, triggers);
    st->Get(3, generators);
    EXPECT_EQ(tables, 26);
    EXPECT_EQ(triggers, 45);
    EXPECT_EQ(generators, 18);
}

} // namespace
} // namespace dbtest
