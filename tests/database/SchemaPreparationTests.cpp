// Completing a database that holds only its base tables.

#include "tests/database/DatabaseFixture.h"

#include <gtest/gtest.h>

namespace dbtest {
namespace {

// Starts from a database that has base tables but no version, and checks what PrepareDB adds:
// triggers, generators, lookup indices, the report tables and the version row. The tests look at
// the result through the system tables, through the behaviour of inserted rows and by connecting
// again.
class PreparationTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The gateway is opened again after the switch so that it works on the bare copy.
        UseCopyOf(BareTemplate());
        database = OpenGateway();
        // The exception is part of the setup: a database without a version is refused. The tests
        // go on to call PrepareDB on this same gateway without connecting again.
        EXPECT_THROW(database->Connect(), DBVersionException);
    }

    // Returns the first column of each row; IBPP numbers columns from 1. It reads through the
    // connection of `database`, so SchemaObjects describes whichever database that gateway has
    // open at the time.
    std::vector<std::string> Names(const std::string& sql) {
        std::vector<std::string> names;
        IBPP::Database db = database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr, sql);
        st->Execute();
        while (st->Fetch()) {
            std::string name;
            st->Get(1, name);
            names.push_back(name);
        }
        return names;
    }

    // Triggers, generators and lookup indices with what defines them.
    std::vector<std::string> SchemaObjects() {
        // Type and sequence are part of the text, so a trigger with the right name but the wrong
        // timing or order counts as a difference. The sorting makes two lists comparable, and the
        // system flag leaves out the engine's own triggers.
        std::vector<std::string> all =
            Names("select trim(RDB$TRIGGER_NAME) || ' ' || trim(RDB$RELATION_NAME) || ' ' || "
                  "RDB$TRIGGER_TYPE || ' ' || "
                  "RDB$TRIGGER_SEQUENCE from RDB$TRIGGERS where RDB$SYSTEM_FLAG = 0 order by 1");
        for (const std::string& name : Names("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS "
                                             "where RDB$SYSTEM_FLAG = 0 order by 1"))
            all.push_back(name);
        // A null inactive flag means the index is active, so it is turned into 0. Without that the
        // whole joined text would be null.
        for (const std::string& name :
             Names("select trim(RDB$INDEX_NAME) || ' ' || trim(RDB$RELATION_NAME) || ' ' || "
                   "coalesce(RDB$INDEX_INACTIVE, 0) from RDB$INDICES where trim(RDB$INDEX_NAME) in "
                   "('TRACE_PATNUM_IDX', "
                   "'ANALYSIS_TRACENUM_IDX', 'IMAGE_PATNUM_IDX') order by 1"))
            all.push_back(name);
        // The update and delete rules are included so that a foreign key that exists but does not
        // cascade alike is noticed.
        for (const std::string& name :
             Names("select trim(RDB$CONSTRAINT_NAME) || ' ' || trim(RDB$UPDATE_RULE) || ' ' || "
                   "trim(RDB$DELETE_RULE) "
                   "from RDB$REF_CONSTRAINTS where RDB$CONSTRAINT_NAME starting 'FK_REPORT' order "
                   "by 1"))
            all.push_back(name);
        return all;
    }
};

// Compares a prepared database with one from the creation script, object by object, after checking
// that a new gateway accepts its version.
TEST_F(PreparationTest, MakesAVersion32DatabaseWithTheScriptsObjects) {
    ASSERT_TRUE(database->PrepareDB());
    EXPECT_EQ(boxes->Count(), 0u);
    int major = 0, minor = 0;
    database->GetVersion(major, minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 2);
    auto reconnected = OpenGateway();
    EXPECT_NO_THROW(reconnected->Connect());
    const std::vector<std::string> prepared = SchemaObjects();
    // The extra connection is closed before the test moves on to another copy.
    reconnected.reset();

    // The same objects as a database made by the creation script.
    UseCopyOf(SchemaTemplate());
    database = OpenGateway();
    database->Connect();
    EXPECT_EQ(prepared, SchemaObjects());
    // The total of 68 is 45 triggers, 18 generators, 3 indices and 2 foreign keys. It also keeps
    // two equally incomplete lists from passing as equal.
    EXPECT_EQ(prepared.size(), 45u + 18u + 3u + 2u);
}

// Checks that the triggers and foreign keys work, not just that they exist.
TEST_F(PreparationTest, PreparedDatabaseNumbersAndCascadesLikeANewOne) {
    ASSERT_TRUE(database->PrepareDB());
    // A key of 0 leaves the numbering to the database, so the number has to be read back before
    // the trace can refer to it.
    AddPatient(0);
    const int64_t patnum = QueryInt("select max(PATNUM) from PATIENT");
    EXPECT_GT(patnum, 0);
    AddTrace(0, static_cast<int>(patnum));
    Execute("insert into ANALYSIS values(0, '2011-03-07', 'T', 'EMG', null, (select max(TRACENUM) "
            "from TRACE))");
    Execute("insert into EMGSUMMARY values(1, 1, 0, '0', (select max(ANALYSISNUM) from ANALYSIS))");
    Execute("insert into EMGMARKER values(12345, 1, 2, 1)");
    // The number 12345 was given explicitly, and the marker must not keep it: the database assigns
    // its own.
    EXPECT_EQ(QueryInt("select count(*) from EMGMARKER where EMGMARKERNUM = 12345"), 0);
    const int request = database->StoreReportRequest(
        static_cast<int>(QueryInt("select max(TRACENUM) from TRACE")), "Lee", "R1", false, "");
    EXPECT_EQ(request, QueryInt("select REQUESTNUM from REPORT_REQUEST"));
    // One delete at the top has to empty the tables below it, from the traces down to the markers
    // and the report request.
    Execute("delete from PATIENT");
    for (const char* table : {"TRACE", "ANALYSIS", "EMGSUMMARY", "EMGMARKER", "REPORT_REQUEST"})
        EXPECT_EQ(QueryInt(std::string("select count(*) from ") + table), 0) << table;
}

TEST_F(PreparationTest, AddsTheThresholdColumnsToAnRmsSummaryTableWithoutThem) {
    // Counts the two threshold columns where they exist and allow null, so the expected result
    // goes from 0 after the drops to 2 after preparation. A column added as NOT NULL would not be
    // counted.
    const std::string columns =
        "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'RMSSUMMARY' and "
        "RDB$FIELD_NAME in ('RMSONSETTHRESHOLD', 'RMSOFFSETTHRESHOLD') and RDB$NULL_FLAG is null";
    // As the base tables of an older script made them.
    Execute("ALTER TABLE RMSSUMMARY DROP RMSONSETTHRESHOLD");
    Execute("ALTER TABLE RMSSUMMARY DROP RMSOFFSETTHRESHOLD");
    ASSERT_EQ(QueryInt(columns), 0);
    ASSERT_TRUE(database->PrepareDB());
    EXPECT_EQ(boxes->Count(), 0u);
    EXPECT_EQ(QueryInt(columns), 2);
}

TEST_F(PreparationTest, SwitchesOnForcedWrites) {
    // The templates are kept without forced writes.
    EXPECT_EQ(QueryInt("select MON$FORCED_WRITES from MON$DATABASE"), 0);
    ASSERT_TRUE(database->PrepareDB());
    auto fresh = OpenGateway();
    // The exception is caught here so that the engine's code and message reach the test output.
    try {
        fresh->Connect();
    } catch (const FBException& e) {
        FAIL() << "reconnecting failed (" << e.code << "): " << e.message;
    }
    // The new gateway replaces the old one so that the setting is read after a reconnect.
    database = std::move(fresh);
    EXPECT_EQ(QueryInt("select MON$FORCED_WRITES from MON$DATABASE"), 1);
}

// A second run must be refused before it alters anything: the object list stays equal and VERSION
// keeps its single row.
TEST_F(PreparationTest, SecondRunFailsWithTheMessageAndChangesNothing) {
    ASSERT_TRUE(database->PrepareDB());
    const std::vector<std::string> before = SchemaObjects();
    EXPECT_FALSE(database->PrepareDB());
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text, "This operation must be performed on an empty database.");
    EXPECT_EQ(boxes->Boxes()[0].caption, "Error initializing database");
    EXPECT_EQ(boxes->Boxes()[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(SchemaObjects(), before);
    EXPECT_EQ(QueryInt("select count(*) from VERSION"), 1);
}

TEST_F(PreparationTest, FailureHalfWayLeavesNothingBehind) {
    // The report table exists already: everything before it is undone.
    Execute("CREATE TABLE REPORT (X Integer)");
    // PrepareDB has to act as one unit. If part of it were committed early, triggers or generators
    // would remain here and the database would be neither bare nor complete.
    EXPECT_FALSE(database->PrepareDB());
    EXPECT_EQ(QueryInt("select count(*) from RDB$TRIGGERS where RDB$SYSTEM_FLAG = 0"), 0);
    EXPECT_EQ(QueryInt("select count(*) from RDB$GENERATORS where RDB$SYSTEM_FLAG = 0"), 0);
    EXPECT_EQ(QueryInt("select count(*) from VERSION"), 0);
}

TEST_F(PreparationTest, ManageIndexesSwitchesTheThreeLookupIndices) {
    ASSERT_TRUE(database->PrepareDB());
    // Counts the switched-off lookup indices: 3 after ManageIndexes(false) and 0 after
    // ManageIndexes(true). The names are fixed, so other indices do not affect the result.
    const std::string inactive = "select count(*) from RDB$INDICES where RDB$INDEX_NAME in "
                                 "('TRACE_PATNUM_IDX', 'ANALYSIS_TRACENUM_IDX', "
                                 "'IMAGE_PATNUM_IDX') and RDB$INDEX_INACTIVE = 1";
    EXPECT_TRUE(database->ManageIndexes(false));
    EXPECT_EQ(QueryInt(inactive), 3);
    EXPECT_TRUE(database->ManageIndexes(true));
    EXPECT_EQ(QueryInt(inactive), 0);
}

// The bare copy has not been prepared and lacks the lookup indices. The failure is told by the
// return value alone.
TEST_F(PreparationTest, ManageIndexesFailsQuietlyWithoutTheIndices) {
    EXPECT_FALSE(database->ManageIndexes(true));
    EXPECT_EQ(boxes->Count(), 0u);
}

// A database of the current version made before the patient indices were
// part of the schema.
class PatientIndexTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Execute("DROP INDEX PATIENT_PATIENTID_IDX");
        Execute("DROP INDEX PATIENT_LNAME_IDX");
        Execute("DROP INDEX PATIENT_LNAME_DESC_IDX");
        // The gateway is closed before the count, so the tests begin with no connection of its own
        // and can watch what the next Connect adds.
        database.reset();
        ASSERT_EQ(Indices(), 0);
    }

    // The patient indices the database has, counted on a connection of
    // the fixture's own (the gateway would add missing ones).
    int64_t Indices() {
        IBPP::Database db = IBPP::DatabaseFactory("", path.string(), User, Password, "", Charset);
        db->Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        // The cast matches the 32-bit variable read below, as the engine may count in 64 bits.
        // Inactive indices are left out, so one that exists but is switched off counts as missing.
        IBPP::Statement st = IBPP::StatementFactory(
            db, tr,
            "select cast(count(*) as integer) from RDB$INDICES where RDB$INDEX_NAME in "
            "('PATIENT_LNAME_IDX', 'PATIENT_LNAME_DESC_IDX', 'PATIENT_PATIENTID_IDX') and "
            "coalesce(RDB$INDEX_INACTIVE, 0) = 0");
        st->Execute();
        // The start value of -1 keeps a query without a row apart from a true count of 0.
        int32_t count = -1;
        if (st->Fetch())
            st->Get(1, count);
        tr->Commit();
        db->Disconnect();
        return count;
    }
};

TEST_F(PatientIndexTest, ConnectingAddsTheMissingIndicesOnce) {
    auto gateway = OpenGateway();
    ASSERT_NO_THROW(gateway->Connect());
    EXPECT_EQ(Indices(), 3);
    // Present now: the next connection leaves them alone.
    gateway = OpenGateway();
    ASSERT_NO_THROW(gateway->Connect());
    // Calling it directly with all three present still returns true: having nothing to add is a
    // success.
    EXPECT_TRUE(gateway->AddMissingIndexes());
    EXPECT_EQ(Indices(), 3);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(PatientIndexTest, ATableInUseElsewhereLeavesTheConnectionWorking) {
    // Another attachment holds an uncommitted patient row: the indices wait
    // for a later connection, and this one connects all the same.
    IBPP::Database other = IBPP::DatabaseFactory("", path.string(), User, Password, "", Charset);
    other->Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(other);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(
        other, tr,
        "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATIENTID) values "
        "(7, '1961-03-07', 'Ann', 'F', 'Lee', 'P-7')");
    // The row stays uncommitted until the gateway has connected. Committing earlier would free the
    // table and the case would no longer be tested.
    st->Execute();

    auto gateway = OpenGateway();
    ASSERT_NO_THROW(gateway->Connect());
    // The gateway must count as connected and show no box, because missing indices cost speed and
    // not function.
    EXPECT_TRUE(gateway->IsCurrent());
    EXPECT_EQ(boxes->Count(), 0u);
    // Commit ends the other attachment's hold on the table and makes the row visible to the search
    // below.
    tr->Commit();
    other->Disconnect();
    std::unique_ptr<PatientRecord> found(gateway->FindPatientById("P-7"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->PatNum, 7);
    // Freeing the table does not make the open gateway catch up: the count stays 0 until another
    // connection is made.
    EXPECT_EQ(Indices(), 0);
    // The next connection, with the table free, adds them.
    gateway = OpenGateway();
    ASSERT_NO_THROW(gateway->Connect());
    EXPECT_EQ(Indices(), 3);
}

} // namespace
} // namespace dbtest
