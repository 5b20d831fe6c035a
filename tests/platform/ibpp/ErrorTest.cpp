// Engine errors become SQLException with the engine's text and codes;
// settings the library refuses become LogicException; nothing is left
// half-open after an error.

#include "tests/platform/ibpp/TestDatabase.h"
#include "tests/support/FirebirdTestServer.h"

#include <ibase.h>

namespace ibpp_test {
namespace {

// The two tables supply the constraints that the bad statements break: P holds the single row 1,
// NAME in P may not be null, and P in table C must match an ID in table P. Changing a column or
// the row changes which errors the cases below raise.
class IbppErrorTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Run("create table P (ID integer not null primary key, NAME varchar(20) not null)");
        Run("create table C (ID integer not null primary key, P integer references P (ID))");
        Run("insert into P values (1, 'one')");
    }
};

TEST_F(IbppErrorTest, EngineErrorsCarryTextAndCodes) {
    struct Case {
        const char* sql;
        int sqlCode;
        ISC_STATUS engineCode;
        const char* text;
    };
    // The third case repeats key 1 of the fixture's row, giving -803. The fourth leaves NAME null,
    // giving -625. The last points at parent 99 while only 1 exists, giving -530. The first two
    // share one engine code, so only the SQL code and the text tell them apart.
    const Case cases[] = {
        {"select * from NOWHERE", -204, isc_dsql_error, "Table unknown"},
        {"selec * from P", -104, isc_dsql_error, "Token unknown"},
        {"insert into P values (1, 'again')", -803, isc_unique_key_violation,
         "PRIMARY or UNIQUE KEY"},
        {"insert into P (ID) values (2)", -625, isc_not_valid, "NAME"},
        {"insert into C values (1, 99)", -530, isc_foreign_key, "FOREIGN KEY"},
    };
    // One transaction and one statement serve every case, so each failure must leave both fit for
    // the next.
    IBPP::Transaction tr = Begin();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr);
    for (const Case& c : cases) {
        try {
            st->Execute(std::string(c.sql));
            // Records the failure without leaving the function, so the remaining cases still run.
            ADD_FAILURE() << c.sql << " did not fail";
        } catch (const IBPP::SQLException& e) {
            EXPECT_EQ(c.sqlCode, e.SqlCode()) << c.sql;
            EXPECT_EQ(c.engineCode, e.EngineCode()) << c.sql;
            EXPECT_NE(std::string::npos, std::string(e.ErrorMessage()).find(c.text))
                << e.ErrorMessage();
            // A handler that reports only what() must still show the engine's text.
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.text));
        }
    }
    // The statement and the transaction are still usable.
    st->Execute(std::string("select count(*) from P"));
    ASSERT_TRUE(st->Fetch());
    tr->Commit();
}

TEST_F(IbppErrorTest, DdlErrorsComeFromExecuteImmediate) {
    IBPP::Transaction tr = Begin();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr);
    try {
        // The fixture has already made P, so the name clashes whatever the columns are.
        st->ExecuteImmediate("create table P (X integer)");
        FAIL() << "a second table P was created";
    } catch (const IBPP::SQLException& e) {
        EXPECT_EQ(-607, e.SqlCode());
        EXPECT_NE(std::string::npos, std::string(e.ErrorMessage()).find("P"));
    }
}

TEST(IbppConnectErrorTest, MissingFileIsAnSqlException) {
    TempFolder folder;
    // The empty server name selects the engine in this process, and only the folder exists, not
    // the file.
    IBPP::Database db = IBPP::DatabaseFactory("", folder.File("missing.fdb"), kUser);
    try {
        db->Connect();
        FAIL() << "attached a missing file";
    } catch (const IBPP::SQLException& e) {
        EXPECT_EQ(-902, e.SqlCode());
        EXPECT_EQ(isc_io_error, e.EngineCode());
        EXPECT_NE(std::string::npos, std::string(e.ErrorMessage()).find("missing.fdb"));
    }
    // A failed attachment must leave the object detached.
    EXPECT_FALSE(db->Connected());
    EXPECT_FALSE(FileExists(folder.File("missing.fdb"))); // never made behind the caller's back
}

// LogicException rather than SQLException shows that the library itself refused the call.
TEST(IbppConnectErrorTest, SettingsRefusedBeforeTheEngineIsAsked) {
    TempFolder folder;
    const std::string path = folder.File("x.fdb");
    EXPECT_THROW(IBPP::DatabaseFactory("", "", kUser)->Connect(), IBPP::LogicException);
    EXPECT_THROW(IBPP::DatabaseFactory("", path, "")->Connect(), IBPP::LogicException);
    // The argument is the SQL dialect; 3 is accepted elsewhere in these tests, 2 is not.
    EXPECT_THROW(IBPP::DatabaseFactory("", path, kUser)->Create(2), IBPP::LogicException);
    // PAGE_SIZE 4096 alone would pass, as the test of creation parameters shows; OWNER X is what
    // gets refused.
    EXPECT_THROW(
        IBPP::DatabaseFactory("", path, kUser, "", "", "", "PAGE_SIZE 4096 OWNER X")->Create(3),
        IBPP::LogicException);
    // Drop is called on an object that was never connected.
    EXPECT_THROW(IBPP::DatabaseFactory("", path, kUser)->Drop(), IBPP::LogicException);
    // Checked after all the calls, so it covers both refused Create calls too.
    EXPECT_FALSE(FileExists(path));
}

TEST(IbppConnectErrorTest, CreateRefusesAnExistingFile) {
    TempFolder folder;
    const std::string path = folder.File("x.fdb");
    CreateDatabase(path);
    EXPECT_THROW(CreateDatabase(path), IBPP::SQLException);
}

TEST(IbppConnectErrorTest, CreationParametersAreApplied) {
    TempFolder folder;
    // The keywords are given in mixed case on purpose: lower case for one, upper case for the
    // other.
    IBPP::Database db = IBPP::DatabaseFactory("", folder.File("x.fdb"), kUser, "", "", "",
                                              "page_size 4096 DEFAULT CHARACTER SET UTF8");
    db->Create(3);
    db->Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    // Both tables hold a single row, so joining them without a condition still yields one row.
    IBPP::Statement st =
        IBPP::StatementFactory(db, tr,
                               "select MON$PAGE_SIZE, MON$SQL_DIALECT, RDB$CHARACTER_SET_NAME from "
                               "MON$DATABASE, RDB$DATABASE");
    st->Execute();
    ASSERT_TRUE(st->Fetch());
    int32_t pageSize = 0, dialect = 0;
    std::string charset;
    st->Get(1, pageSize);
    st->Get(2, dialect);
    st->Get(3, charset);
    EXPECT_EQ(4096, pageSize);
    EXPECT_EQ(3, dialect);
    // The system column is padded with blanks, so only the first four characters are compared.
    EXPECT_EQ("UTF8", charset.substr(0, 4));
    tr->Commit();
    db->Disconnect();
}

TEST(IbppConnectErrorTest, AttachedTwiceFromOneProcessIsFine) {
    TempFolder folder;
    IBPP::Database a = CreateDatabase(folder.File("x.fdb"));
    IBPP::Database b = IBPP::DatabaseFactory("", folder.File("x.fdb"), kUser, "", "", "WIN1252");
    a->Connect();
    b->Connect();
    a->Connect(); // already attached: nothing happens
    // In Classic mode every attachment has an engine block of its own, which
    // sees only itself.
    std::vector<std::string> users = {"stale"};
    // Users must replace the list's contents: had it appended, "stale" would remain and the size
    // would be 2.
    b->Users(users);
    ASSERT_EQ(1u, users.size());
    EXPECT_EQ(kUser, users.front());
    b->Disconnect();
    b->Disconnect(); // already detached: nothing happens
    a->Disconnect();
}

TEST(IbppConnectErrorTest, ServerNameGoesThroughTheNetwork) {
    // With a server name the attachment goes to that server, never to the
    // engine in this process: with no server listening it fails, even
    // though the file exists.
    TempFolder folder;
    const std::string path = folder.File("x.fdb");
    // The file has to exist; otherwise a wrong fallback to the embedded engine would fail as well
    // and go unnoticed.
    CreateDatabase(path);
    const std::string server = "127.0.0.1/" + std::to_string(calytest::FreeLoopbackPort());
    try {
        IBPP::DatabaseFactory(server, path, kUser, "secret")->Connect();
        FAIL() << "attached without a server";
    } catch (const IBPP::SQLException& e) {
        // The code pins the failure to the connection, as opposed to a refused login or a file
        // error.
        EXPECT_EQ(isc_network_error, e.EngineCode());
        EXPECT_NE(std::string::npos, std::string(e.ErrorMessage()).find("127.0.0.1"));
    }
}

} // namespace
} // namespace ibpp_test
