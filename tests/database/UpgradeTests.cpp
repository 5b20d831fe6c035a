// The upgrade chain of older patient databases, each step on a database of
// its own version made at test time (tests/support/OldDatabases).

#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"
#include "tests/support/OldDatabases.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using calytest::OldContents;
using calytest::OldDatabaseOptions;

namespace {

// Puts one patient database of an old version into a scratch folder, runs upgrade steps on it
// through the gateway and checks the result through separate connections. Make comes first: it
// sets the path that Attach, Query and Execute work on, and keeps a snapshot of the contents for
// later comparison. A test then attaches, converts, and in most cases drops the gateway before it
// looks at the file. The copy tests derive from the same fixture and point the path at the new
// database once they want to inspect that one instead.
class UpgradeTest : public ::testing::Test {
protected:
    // The file name is fixed, so a test has one such database at a time. The snapshot in before is
    // taken here, ahead of any step or extra statement a test runs, so it stands for the contents
    // that an upgrade has to preserve.
    fs::path Make(int major, int minor, const OldDatabaseOptions& options = {}) {
        path = folder.Path() / "patients.fdb";
        before = calytest::CreateOldDatabase(path, major, minor, options);
        return path;
    }

    // A gateway attached to the test database as the upgrade worker
    // attaches it: Connect refuses the old version and stays attached.
    std::unique_ptr<FirebirdDatabase> Attach(const char* charset = "UTF8") {
        auto db = std::make_unique<FirebirdDatabase>("", path.string(), calytest::OldDatabaseUser,
                                                     calytest::OldDatabasePassword, charset);
        // Only the version refusal is swallowed, because the old version is what the test wants to
        // work on. Any other exception leaves Attach and fails the test instead of handing out a
        // gateway that is not attached.
        try {
            db->Connect();
        } catch (const DBVersionException&) {
        }
        return db;
    }

    // The step the worker calls for the version the database holds.
    static bool Step(FirebirdDatabase& db) {
        int major = 0, minor = 0;
        db.GetVersion(major, minor);
        // Major and minor fold into one number, so 1.1 gives 1 * 10 + 1 = 11 and runs
        // Convert11to20. This stays unambiguous as long as the minor version has one digit.
        switch (major * 10 + minor) {
        case 10:
            return db.Convert10to11();
        case 11:
            return db.Convert11to20();
        case 20:
            return db.Convert20to30();
        case 30:
            return db.Convert30to31();
        // Version 3.1 ends up here, since the step to 3.2 copies into a second database and needs
        // more arguments. The false makes a caller's ASSERT_TRUE stop instead of looping on.
        default:
            return false;
        }
    }

    std::string Version() {
        // The concatenation turns the two numbers into text, so Query takes its string branch and
        // 3 and 1 come back as "3.1".
        return Query("select VERSIONMAJOR || '.' || VERSIONMINOR from VERSION");
    }

    // The first column of the first row as text through a connection of
    // its own; "<none>" without a row, "<null>" for NULL.
    std::string Query(const std::string& sql) {
        // The connection character set is WIN1252 whatever the database stores, so the engine
        // converts text from a UTF8 column on the way out. That lets one accented constant be
        // compared with both the old and the new database.
        IBPP::Database db = IBPP::DatabaseFactory("", path.string(), calytest::OldDatabaseUser,
                                                  calytest::OldDatabasePassword, "", "WIN1252", "");
        db->Connect();
        std::string value = "<none>";
        {
            // The inner block lets go of the statement and the transaction before Disconnect is
            // called.
            IBPP::Transaction tr = IBPP::TransactionFactory(db);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(db, tr);
            st->Execute(sql);
            if (st->Fetch()) {
                // Columns count from 1 in IBPP. NULL gets a marker of its own, so a test can tell
                // it from an empty text or a 0.
                if (st->IsNull(1)) {
                    value = "<null>";
                } else if (st->ColumnType(1) == IBPP::sdString) {
                    st->Get(1, value);
                } else {
                    // Whatever is not text is read as a 64-bit integer, which covers small columns
                    // and count(*) alike. A query for a text blob has to cast it to varchar first,
                    // as the one for the description of DATAMATSCAN$ does.
                    int64_t number = 0;
                    st->Get(1, number);
                    value = std::to_string(number);
                }
            }
            tr->Commit();
        }
        db->Disconnect();
        return value;
    }

    // Runs one statement in a transaction of its own and commits it before returning, so a table
    // or trigger made here exists for the next connection. A refused statement throws out of this
    // function and fails the test.
    void Execute(const std::string& sql) {
        IBPP::Database db = IBPP::DatabaseFactory("", path.string(), calytest::OldDatabaseUser,
                                                  calytest::OldDatabasePassword, "", "WIN1252", "");
        db->Connect();
        {
            IBPP::Transaction tr = IBPP::TransactionFactory(db);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(db, tr);
            st->ExecuteImmediate(sql);
            tr->Commit();
        }
        db->Disconnect();
    }

    bool Has(const char* systemTable, const char* nameColumn, const std::string& name) {
        // The engine keeps unquoted names in capitals, so the name has to be passed that way. The
        // blanks that pad names in the system tables do not matter to the SQL comparison. Query
        // returns text, hence the comparison with "0" and not with a number.
        return Query(std::string("select count(*) from ") + systemTable + " where " + nameColumn +
                     " = '" + name + "'") != "0";
    }
    bool HasTable(const std::string& name) {
        return Has("RDB$RELATIONS", "RDB$RELATION_NAME", name);
    }
    bool HasConstraint(const std::string& name) {
        return Has("RDB$RELATION_CONSTRAINTS", "RDB$CONSTRAINT_NAME", name);
    }
    // The characters a text column takes.
    std::string ColumnLength(const std::string& table, const std::string& column) {
        return Query("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f "
                     "on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = '" +
                     table + "' and r.RDB$FIELD_NAME = '" + column + "'");
    }

    calytest::ScratchFolder folder;
    // Lives as long as the test, so a count of 0 at the end covers the attach and each step before
    // it.
    win::MessageBoxRecorder boxes;
    // The file that Attach, Query, Execute and the helpers built on them open. Assigning another
    // path redirects them all, while before keeps describing the database that Make created.
    fs::path path;
    OldContents before;
};

// ---- Each step from a database of its own version ---------------------------

TEST_F(UpgradeTest, From10To11AddsMatscanZeroInEveryTrace) {
    Make(1, 0);
    auto db = Attach();
    ASSERT_TRUE(db->Convert10to11());
    // The gateway goes before the checks, so they see what was committed to the file and not the
    // view of its session.
    db.reset();
    EXPECT_EQ("1.1", Version());
    // Both counts are needed to pin down the fill: a NULL does not satisfy "= 0", so one unfilled
    // row would make this 3 and the next count 1.
    EXPECT_EQ("4", Query("select count(*) from TRACE where DATAMATSCAN = 0"));
    EXPECT_EQ("0", Query("select count(*) from TRACE where DATAMATSCAN is null"));
    // Sixth column (positions count from 0 in the system table).
    EXPECT_EQ("5", Query("select RDB$FIELD_POSITION from RDB$RELATION_FIELDS where "
                         "RDB$RELATION_NAME = 'TRACE' and RDB$FIELD_NAME = 'DATAMATSCAN'"));
    EXPECT_EQ("True if an EMG MATSCAN trace",
              Query("select cast(RDB$DESCRIPTION as varchar(100)) from RDB$FIELDS where "
                    "RDB$FIELD_NAME = 'DATAMATSCAN$'"));
    EXPECT_EQ(before, calytest::ReadOldContents(path));
    EXPECT_EQ(0u, boxes.Count());
}

struct From11Case {
    const char* name;
    OldDatabaseOptions options;
};

class From11To20 : public UpgradeTest, public ::testing::WithParamInterface<From11Case> {};

// Runs the same checks on three differently built 1.1 databases, so the outcome may not depend on
// how the cycle keys were named or on whether there are chewing summaries.
TEST_P(From11To20, AddsColumnsRekeysCyclesAndAddsRmsTables) {
    Make(1, 1, GetParam().options);
    auto db = Attach();
    ASSERT_TRUE(db->Convert11to20());
    db.reset();
    EXPECT_EQ("2.0", Version());
    EXPECT_EQ(before, calytest::ReadOldContents(path));
    // "is distinct from" treats NULL as a difference. With "<> 0" a row left at NULL would compare
    // as unknown, drop out of the count and let an unfilled column pass.
    EXPECT_EQ("0", Query("select count(*) from PATIENT where PATINACTIVE is distinct from 0"));
    EXPECT_EQ("0", Query("select count(*) from CHEWSUMMARY where MAXOPENVEL is distinct from 0 "
                         "or MAXCLOSEVEL is distinct from 0 or AVEOPENVEL is distinct from 0 or "
                         "AVECLOSEVEL is distinct from 0"));
    EXPECT_TRUE(HasConstraint("FK_CHEWCYCLE_1"));
    EXPECT_FALSE(HasConstraint("INTEG_1569"));
    EXPECT_FALSE(HasConstraint("INTEG_1875"));
    EXPECT_TRUE(HasTable("RMSSUMMARY"));
    EXPECT_TRUE(HasTable("RMSNUMERIC"));
    EXPECT_EQ("20", ColumnLength("PATIENT", "PATUSERDEFINED"));
    // The new numbering trigger and a label longer than 8 characters.
    Execute("insert into ANALYSIS (ANALYSISNUM, ANALYSISDATE, ANALYSISTITLE, ANALYSISTYPE, "
            "TRACENUM) values (20, '2010-01-01', 'RMS', 'RMS', 2)");
    // The RMS row below refers to chewing summary 1, which is not there in the variant without
    // summaries, so that variant stops at the analysis insert.
    if (GetParam().options.chewSummaries) {
        Execute("insert into RMSSUMMARY (RMSSUMMARYNUM, RMSTIMECONSTANT, CHEWSUMMARYNUM, "
                "ANALYSISNUM) values (20, 50, 1, 20)");
        Execute("insert into RMSNUMERIC (RSMCHANNEL, RSMCHANNELLABEL, RMSSUMMARYNUM) values (4, "
                "'Masseter L1', 20)");
        EXPECT_EQ("Masseter L1", Query("select RSMCHANNELLABEL from RMSNUMERIC"));
        // The insert gave no RMSNUMERICNUM, so a number above 0 shows that the database filled it
        // in.
        EXPECT_EQ("1", Query("select count(*) from RMSNUMERIC where RMSNUMERICNUM > 0"));
        // Deleting the analysis takes its RMS rows along.
        Execute("delete from ANALYSIS where ANALYSISNUM = 20");
        // The delete has to pass through two levels, from ANALYSIS to RMSSUMMARY and from there to
        // RMSNUMERIC.
        EXPECT_EQ("0", Query("select count(*) from RMSNUMERIC"));
    }
    EXPECT_EQ(0u, boxes.Count());
}

// The options are filled by position: the second decides about the chewing summaries, and the
// third about the TRANSMISSION table that the step from 3.0 drops.
INSTANTIATE_TEST_SUITE_P(
    Databases, From11To20,
    ::testing::Values(From11Case{"NamedCycleKeys", {true, true, true}},
                      From11Case{"EngineNamedCycleKeys", {false, true, true}},
                      From11Case{"NoChewingSummaries", {true, false, true}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(UpgradeTest, From20To30AddsTheReportTables) {
    Make(2, 0);
    auto db = Attach();
    ASSERT_TRUE(db->Convert20to30());
    db.reset();
    EXPECT_EQ("3.0", Version());
    Execute("insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, REQUESTID) values (0, 1, "
            "'0123456789abcdef0123456789abcdef0123')");
    // The row went in with number 0 and comes back as 1, so the new table numbers its own rows
    // when given 0.
    EXPECT_EQ("1", Query("select REQUESTNUM from REPORT_REQUEST"));
    // Deleting the trace takes its request along.
    Execute("delete from TRACE where TRACENUM = 1");
    EXPECT_EQ("0", Query("select count(*) from REPORT_REQUEST"));
}

class From30To31 : public UpgradeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(From30To31, WidensColumnsAndDropsTransmission) {
    Make(3, 0, {true, true, GetParam()});
    // Makes sure the database really has, or lacks, the table as the parameter asks. Otherwise the
    // check after the step could pass without anything having been dropped.
    ASSERT_EQ(GetParam(), HasTable("TRANSMISSION"));
    auto db = Attach();
    ASSERT_TRUE(db->Convert30to31());
    db.reset();
    EXPECT_EQ("3.1", Version());
    EXPECT_FALSE(HasTable("TRANSMISSION"));
    EXPECT_EQ("30", ColumnLength("CHEWNUMERIC", "NUMERICNAME"));
    EXPECT_EQ("40", ColumnLength("PATIENT", "PATIENTID"));
    EXPECT_EQ("40", ColumnLength("PATIENT", "PATUSERDEFINED"));
    EXPECT_EQ(before, calytest::ReadOldContents(path));
    EXPECT_EQ(0u, boxes.Count());
}

INSTANTIATE_TEST_SUITE_P(Transmission, From30To31, ::testing::Values(true, false));

// Databases whose RMS tables were made with an 8-character channel label
// take labels of 10 and more characters once upgraded.
TEST_F(UpgradeTest, ChannelLabelsLongerThanEightFitAfterTheUpgradeOfA20Database) {
    Make(2, 0);
    // Confirms the narrow starting width; had the column been wide already, the 12 characters of
    // 'Temporalis R' would fit without any upgrade and the test would prove nothing.
    ASSERT_EQ("8", ColumnLength("RMSNUMERIC", "RSMCHANNELLABEL"));
    auto db = Attach();
    ASSERT_TRUE(db->Convert20to30());
    ASSERT_TRUE(db->Convert30to31());
    db.reset();
    EXPECT_EQ("32", ColumnLength("RMSNUMERIC", "RSMCHANNELLABEL"));
    Execute("insert into RMSNUMERIC (RSMCHANNEL, RSMCHANNELLABEL, RMSSUMMARYNUM) values (6, "
            "'Temporalis R', 3)");
    EXPECT_EQ("1", Query("select count(*) from RMSNUMERIC where RSMCHANNELLABEL = 'Temporalis R'"));
}

// ---- Failures -----------------------------------------------------------------

// A step that fails half-way keeps its old version, shows the engine's
// message, leaves a usable database and completes when run again once the
// obstacle is gone.
struct FailureCase {
    const char* name;
    int major, minor;
    // Statements run one by one, each committed, before the failing step; the order counts, as a
    // trigger can only name an exception that exists.
    std::vector<std::string> obstacle;
    std::vector<std::string> removal;
    // Version texts as Version() spells them. In the test, c.before is this text while plain
    // before is the fixture's snapshot of the contents.
    const char* before;
    const char* after;
};

class FailedStep : public UpgradeTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedStep, KeepsTheOldVersionAndCanRunAgain) {
    const FailureCase& c = GetParam();
    Make(c.major, c.minor);
    for (const std::string& sql : c.obstacle)
        Execute(sql);
    {
        auto db = Attach();
        EXPECT_FALSE(Step(*db));
        // An ASSERT, because the next lines index the first box and need it to exist.
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ("Conversion Error", boxes.Boxes()[0].caption);
        EXPECT_FALSE(boxes.Boxes()[0].text.empty());
        EXPECT_TRUE(db->ConnectionOK());
    }
    // The version must still be the old one, since Step chooses the conversion by it: a version
    // raised too early would make the second run skip the unfinished step.
    EXPECT_EQ(c.before, Version());
    EXPECT_EQ(before, calytest::ReadOldContents(path));

    for (const std::string& sql : c.removal)
        Execute(sql);
    // The second run meets what the first had already committed, such as the new TRACE column in
    // the first case, and has to cope with it.
    auto db = Attach();
    EXPECT_TRUE(Step(*db));
    db.reset();
    EXPECT_EQ(c.after, Version());
    EXPECT_EQ(before, calytest::ReadOldContents(path));
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, FailedStep,
    ::testing::Values(
        // The fill of the new column fails after the column was committed.
        FailureCase{"TraceUpdateRefused",
                    1,
                    0,
                    {"CREATE EXCEPTION NO_UPDATE 'no update'",
                     "CREATE TRIGGER NO_TRACE_UPDATE FOR TRACE BEFORE UPDATE AS BEGIN EXCEPTION "
                     "NO_UPDATE; END"},
                    {"DROP TRIGGER NO_TRACE_UPDATE"},
                    "1.0",
                    "1.1"},
        // The RMS key finds a table of that name without the column.
        FailureCase{"RmsTableInTheWay",
                    1,
                    1,
                    {"CREATE TABLE RMSSUMMARY (OTHER Integer)"},
                    {"DROP TABLE RMSSUMMARY"},
                    "1.1",
                    "2.0"},
        // The report key finds a table of that name without the column.
        FailureCase{"ReportTableInTheWay",
                    2,
                    0,
                    {"CREATE TABLE REPORT (OTHER Integer)"},
                    {"DROP TABLE REPORT"},
                    "2.0",
                    "3.0"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(UpgradeTest, AFailed20To30LeavesNoReportRequestTable) {
    Make(2, 0);
    Execute("CREATE TABLE REPORT (OTHER Integer)");
    auto db = Attach();
    EXPECT_FALSE(db->Convert20to30());
    db.reset();
    EXPECT_EQ("2.0", Version());
    // The REPORT table is not checked, as the test itself made it; what must be absent is what the
    // failed step would have added around it.
    EXPECT_FALSE(HasTable("REPORT_REQUEST"));
    EXPECT_FALSE(HasConstraint("FK_REPORT_1"));
}

// ---- Sent-trace names ---------------------------------------------------------

class Repair : public UpgradeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Repair, RestoresScrambledNamesAndKeepsPlainOnes) {
    Make(3, 1);
    // Row 2 must differ from its readable name beforehand, or the check after the repair would
    // hold without a repair. Row 1 is plain from the start and tests that the repair leaves such
    // names alone.
    ASSERT_NE(calytest::ScrambledSentName,
              Query("select SENDNAME from SENTTRACES where SENTSEQUENCENUM = 2"));
    // Only the gateway's character set varies. Query reads through WIN1252 each time, so the three
    // runs are held to the same expected names.
    auto db = Attach(GetParam());
    db->RepairTables();
    db.reset();
    EXPECT_EQ(calytest::PlainSentName,
              Query("select SENDNAME from SENTTRACES where SENTSEQUENCENUM = 1"));
    EXPECT_EQ(calytest::ScrambledSentName,
              Query("select SENDNAME from SENTTRACES where SENTSEQUENCENUM = 2"));
    EXPECT_EQ("3.1", Version());
    EXPECT_EQ(0u, boxes.Count());
}

INSTANTIATE_TEST_SUITE_P(Charsets, Repair, ::testing::Values("UTF8", "WIN1252", "NONE"));

TEST_F(UpgradeTest, RepairOfADetachedGatewayReportsTheVersionOfTheDatabase) {
    Make(3, 1);
    FirebirdDatabase db("", path.string(), calytest::OldDatabaseUser,
                        calytest::OldDatabasePassword, "UTF8");
    // The gateway was not connected yet, so this call connects first and passes on the refusal of
    // version 3.1. The gateway stays attached all the same, which the second call relies on.
    EXPECT_THROW(db.RepairTables(), DBVersionException);
    // Attached by the refused connect: the repair now runs.
    db.RepairTables();
    // The gateway is still attached here, so a separate connection can see the repaired name only
    // if the repair has committed it.
    EXPECT_EQ(calytest::ScrambledSentName,
              Query("select SENDNAME from SENTTRACES where SENTSEQUENCENUM = 2"));
}

// ---- The chain ----------------------------------------------------------------

TEST_F(UpgradeTest, TheChainFrom10Reaches31WithTheSameContents) {
    Make(1, 0);
    auto db = Attach();
    // Four steps lead from 1.0 over 1.1, 2.0 and 3.0 to 3.1. A fifth call would return false, as
    // Step has no conversion for 3.1.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Step(*db)) << "step " << i;
    db->RepairTables();
    db.reset();
    EXPECT_EQ("3.1", Version());
    EXPECT_EQ(before, calytest::ReadOldContents(path));
    EXPECT_EQ("0", Query("select count(*) from TRACE where DATAMATSCAN is distinct from 0"));
    EXPECT_EQ("0", Query("select count(*) from PATIENT where PATINACTIVE is distinct from 0"));
    EXPECT_EQ(calytest::AccentedFirstName, Query("select FNAME from PATIENT where PATNUM = 1"));
}

// ---- 3.1 to 3.2 ------------------------------------------------------------------

class CopyTo32 : public UpgradeTest {
protected:
    // Brings the test database to 3.1 as the worker does, then makes the new
    // database beside it.
    void PrepareSource(int major, int minor, const OldDatabaseOptions& options = {}) {
        Make(major, minor, options);
        auto db = Attach();
        // The version is read again after each step, so a start at 1.0 goes through 10, 11, 20 and
        // 30 and ends at 31, while a 3.1 database skips the loop. The ASSERT also guards against
        // an endless loop, since a failed step would leave the version below 31.
        for (int version = major * 10 + minor; version < 31;) {
            ASSERT_TRUE(Step(*db));
            int ma = 0, mi = 0;
            db->GetVersion(ma, mi);
            version = ma * 10 + mi;
        }
        db->RepairTables();
        db.reset();
        // The fixture's path keeps naming the source, so Execute and Query still act on the 3.1
        // database until a test assigns the destination to it.
        source = path;
        destination = folder.Path() / "new.fdb";
        calytest::CreateNewDatabase(destination);
    }

    bool Copy(const char* charSet = "") {
        FirebirdDatabase db("", destination.string(), calytest::OldDatabaseUser,
                            calytest::OldDatabasePassword, "UTF8");
        // The gateway belongs to the new database and gets the old one as an argument. It is not
        // connected beforehand; after a successful copy it has to be attached to the new database,
        // which is checked only in that case.
        const bool copied = db.Convert31to32(source.string(), charSet);
        if (copied) {
            EXPECT_TRUE(db.GetDatabase()->Connected());
        }
        return copied;
    }

    std::string Log() {
        // A log that does not exist reads as an empty text. A search for an expected phrase then
        // fails as it should, but a check that some phrase is absent would pass, so it needs a
        // positive check beside it.
        std::ifstream in(folder.Path() / "db_upgrade_results.txt");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path source, destination;
};

TEST_F(CopyTo32, TheChainFrom10EndsAt32WithTheSameContents) {
    PrepareSource(1, 0);
    ASSERT_TRUE(Copy()) << Log();
    // From here on the helpers look at the new database, while before still holds what the 1.0
    // database contained at the start.
    path = destination;
    EXPECT_EQ("3.2", Version());
    // Back online for every user, not only the owner.
    EXPECT_EQ("0", Query("select MON$SHUTDOWN_MODE from MON$DATABASE"));
    // The copy ran with forced writes off; the database in use has them on.
    EXPECT_EQ("1", Query("select MON$FORCED_WRITES from MON$DATABASE"));
    EXPECT_EQ(before, calytest::ReadOldContents(destination));
    EXPECT_EQ("0", Query("select count(*) from TRACE where DATAMATSCAN is distinct from 0"));
    EXPECT_EQ("0", Query("select count(*) from PATIENT where PATINACTIVE is distinct from 0"));
    EXPECT_EQ("0", Query("select count(*) from CHEWSUMMARY where MAXOPENVEL is distinct from 0 "
                         "or AVECLOSEVEL is distinct from 0"));
    EXPECT_EQ(0u, boxes.Count());
    // The copy fills the new schema's tables and keeps its indices, the
    // patient look-ups' among them.
    EXPECT_EQ("3", Query("select count(*) from RDB$INDICES where RDB$INDEX_NAME in "
                         "('PATIENT_LNAME_IDX', 'PATIENT_LNAME_DESC_IDX', 'PATIENT_PATIENTID_IDX') and "
                         "coalesce(RDB$INDEX_INACTIVE, 0) = 0"));

    // The program's own connect accepts the database, and new rows number
    // on from the copied ones.
    FirebirdDatabase db("", destination.string(), calytest::OldDatabaseUser,
                        calytest::OldDatabasePassword, "WIN1252");
    EXPECT_NO_THROW(db.Connect());
    Execute("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) values (0, "
            "'1970-01-01', 'New', 'F', 'Patient')");
    // The row was inserted with number 0, and a number above 3 shows that numbering continues
    // after the copied patients instead of starting over among them.
    EXPECT_EQ("1", Query("select count(*) from PATIENT where FNAME = 'New' and PATNUM > 3"));
}

// The 3.1 text is cp1252 bytes in columns without a character set; in the
// new UTF8 database it must be the same characters.
class CopyCharset : public CopyTo32, public ::testing::WithParamInterface<const char*> {};

TEST_P(CopyCharset, AccentedNamesArriveAsTheSameCharacters) {
    PrepareSource(3, 1);
    ASSERT_TRUE(Copy(GetParam())) << Log();
    path = destination;
    EXPECT_EQ(calytest::AccentedFirstName, Query("select FNAME from PATIENT where PATNUM = 1"));
    // Stored as UTF8: two bytes for the one accented character.
    EXPECT_EQ("5", Query("select octet_length(FNAME) from PATIENT where PATNUM = 1"));
    // Four characters in five bytes: three take one byte and the accented one takes two. Had the
    // old bytes been taken over unconverted or encoded twice, the two lengths would not both fit.
    EXPECT_EQ("4", Query("select char_length(FNAME) from PATIENT where PATNUM = 1"));
    EXPECT_EQ(calytest::ScrambledSentName,
              Query("select SENDNAME from SENTTRACES where SENTSEQUENCENUM = 2"));
    EXPECT_EQ(calytest::PlainSentName,
              Query("select SENDNAME from SENTTRACES where SENTSEQUENCENUM = 1"));
}

INSTANTIATE_TEST_SUITE_P(Charsets, CopyCharset, ::testing::Values("", "WIN1252", "UTF8"));

TEST_F(CopyTo32, LongChannelLabelsFitAfterTheChainFrom20) {
    PrepareSource(2, 0);
    ASSERT_TRUE(Copy()) << Log();
    path = destination;
    Execute("insert into RMSNUMERIC (RSMCHANNEL, RSMCHANNELLABEL, RMSSUMMARYNUM) values (6, "
            "'Temporalis R', 3)");
    EXPECT_EQ("1", Query("select count(*) from RMSNUMERIC where RSMCHANNELLABEL = 'Temporalis R'"));
}

TEST_F(CopyTo32, ACopyThatLosesRowsFailsAndSaysWhereInTheLog) {
    PrepareSource(3, 1);
    // The new database refuses one patient (and so that patient's trace).
    path = destination;
    // The constraint goes into the new database before the copy, so the source stays intact and
    // the loss arises while rows are being written.
    Execute("ALTER TABLE PATIENT ADD CONSTRAINT NO_BOB CHECK (FNAME <> 'Bob')");
    EXPECT_FALSE(Copy());
    // An incomplete copy must not carry the version that Connect accepts, or the program could go
    // on working with missing patients.
    EXPECT_NE("3.2", Version());
    const std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("Incomplete table: PATIENT")) << log;
    EXPECT_NE(std::string::npos, log.find("The data were not copied completely.")) << log;
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(CopyTo32, TheLogStartsAnewBesideTheNewDatabase) {
    PrepareSource(3, 1);
    // The stream is a temporary that closes at the end of this statement, so the old text is on
    // disk before the copy opens the log.
    std::ofstream(folder.Path() / "db_upgrade_results.txt") << "EARLIER RUN\n";
    ASSERT_TRUE(Copy());
    const std::string log = Log();
    EXPECT_EQ(std::string::npos, log.find("EARLIER RUN"));
    EXPECT_NE(std::string::npos, log.find("0 rows failed")) << log;
    EXPECT_NE(std::string::npos, log.find("The data were copied.")) << log;
}

TEST_F(CopyTo32, AMissingSourceFailsWithoutAMessageBox) {
    PrepareSource(3, 1);
    // Only the source is redirected; the new database exists, so the missing file is the one
    // reason to fail. The failure is expected in the log and not in a message box.
    source = folder.Path() / "missing.fdb";
    EXPECT_FALSE(Copy());
    EXPECT_EQ(0u, boxes.Count());
    EXPECT_NE(std::string::npos, Log().find("not copied")) << Log();
}

TEST_F(CopyTo32, ATableTheNewSchemaLacksIsNamedInTheLogAndLeftBehind) {
    PrepareSource(3, 1);
    // The path still names the 3.1 source, so the extra table is created there and has no
    // counterpart in the new schema. Such a table is reported but does not make the copy fail.
    Execute("CREATE TABLE TRANSMISSION (TRANSMISSIONNUM Integer NOT NULL PRIMARY KEY)");
    Execute("insert into TRANSMISSION values (1)");
    ASSERT_TRUE(Copy()) << Log();
    EXPECT_NE(std::string::npos, Log().find("left behind: TRANSMISSION")) << Log();
}

TEST_F(CopyTo32, AnEngineThatCannotBeAskedForItsVersionIsRefused) {
    PrepareSource(3, 1);
    // Nothing listens on port 1: the engine's version reads as 0.0.
    FirebirdDatabase db("127.0.0.1/1", destination.string(), calytest::OldDatabaseUser,
                        calytest::OldDatabasePassword, "UTF8");
    EXPECT_FALSE(db.Convert31to32(source.string(), ""));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ("Firebird Database Engine version 2.1 or later must be installed",
              boxes.Boxes()[0].text);
    EXPECT_EQ("Conversion Error", boxes.Boxes()[0].caption);
    // The refusal has to come before the log is started, and the empty PATIENT table checked below
    // shows that no patient was copied either.
    EXPECT_FALSE(fs::exists(folder.Path() / "db_upgrade_results.txt"));
    path = destination;
    EXPECT_EQ("0", Query("select count(*) from PATIENT"));
}

// ---- The bulk fixture --------------------------------------------------------

TEST_F(UpgradeTest, AFilledDatabaseHoldsTheRowsAskedForWithDistinctBlobs) {
    // The path is set by hand because this database does not come from Make; before therefore
    // stays empty and is of no use in this test.
    path = folder.Path() / "filled.fdb";
    calytest::CreateFilledOldDatabase(path, 5, 12, 3000);
    EXPECT_EQ("3.1", Version());
    EXPECT_EQ("5", Query("select count(*) from PATIENT"));
    EXPECT_EQ("12", Query("select count(*) from TRACE"));
    // The 12 traces must be spread over all 5 patients and not pile up on the first ones.
    EXPECT_EQ("5", Query("select count(distinct PATNUM) from TRACE"));
    EXPECT_EQ("0", Query("select count(*) from TRACE where octet_length(TRACEDATA) <> 3000"));
    const OldContents filled = calytest::ReadOldContents(path);
    // An ASSERT, because the lines below index the first two traces.
    ASSERT_EQ(12u, filled.traces.size());
    EXPECT_NE(filled.traces[0].blobHash, filled.traces[1].blobHash);
    EXPECT_EQ(calytest::AccentedFirstName, filled.patients[0].firstName);
}

} // namespace
