// The copy engine against two embedded databases made by each test's own
// SQL: argument parsing, result codes, the single-step copy with its table
// order, triggers, keep-going counts and generators, and the D and A output
// compared with fixture files.

#include "database/DatabaseCreation.h"
#include "database/fbcopy/FBCopy.h"
#include "tests/database/CopyEngineFixture.h"
#include "platform/ibpp/ibpp.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace fbcopy;

namespace {

// Info() puts both values into each request, and RunEngine() searches the collected output for
// Password after a run. A password that also occurred in ordinary output, such as a table name,
// would therefore fail every test that runs the engine.
constexpr const char* User = "SYSDBA";
constexpr const char* Password = "masterkey";

// An environment variable set or removed for one test.
class EnvironmentChange {
public:
    // The old value is copied into previous_ before anything changes, because the pointer from
    // getenv may no longer be valid after setenv or unsetenv. A null value means "remove the
    // variable for this test", which is different from setting it to an empty text.
    EnvironmentChange(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            previous_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // previous_ tells a variable that was absent from one that was set but empty: the first is
    // removed again, the second gets its empty text back. Two changes of the same variable must
    // end in reverse order, which block scope gives for local objects.
    ~EnvironmentChange() {
        if (previous_) {
            setenv(name_.c_str(), previous_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    // A copy would restore the variable a second time, at the end of the copy's own life, perhaps
    // while the original still needs its change. Deleting both operations keeps one restore per
    // change.
    EnvironmentChange(const EnvironmentChange&) = delete;
    EnvironmentChange& operator=(const EnvironmentChange&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// ------------------------------------------------------------ arguments

struct ParseCase {
    // One connection text and the parts expected from it. With an error other than "OK" the parts
    // are not compared, so a failing case may leave them blank.
    const char* text;
    const char* user;
    const char* password;
    const char* host;
    const char* database;
    const char* charset;
    const char* error;
};

TEST(FBCopyArgs, ConnectionTextsFollowTheGrammar) {
    const EnvironmentChange user("ISC_USER", "envuser");
    const EnvironmentChange password("ISC_PASSWORD", "envpass");
    // The colon has several roles. In "u:p@server:C:\data\a.fdb" the first colon ends the user,
    // the next one the host, and the third belongs to the drive. Without a host, "C:" must stay
    // with the path and not become a host named C. A further colon before the "@" belongs to the
    // password, so "u:pa:ss" gives "pa:ss".
    const ParseCase cases[] = {
        {"u:p@/data/a.fdb", "u", "p", "", "/data/a.fdb", "", "OK"},
        {"u:p@server:/data/a.fdb?WIN1252", "u", "p", "server", "/data/a.fdb", "WIN1252", "OK"},
        {"u:p@server:C:\\data\\a.fdb", "u", "p", "server", "C:\\data\\a.fdb", "", "OK"},
        {"u:p@C:\\data\\a.fdb", "u", "p", "", "C:\\data\\a.fdb", "", "OK"},
        {"u:p@a.fdb?", "u", "p", "", "a.fdb", "", "OK"},
        {"u:pa:ss@a.fdb", "u", "pa:ss", "", "a.fdb", "", "OK"},
        // The first "@" ends the account: the rest of a password with "@"
        // becomes part of the host and database text.
        {"u:p@w@host:a.fdb", "u", "p", "w@host", "a.fdb", "", "OK"},
        {"/data/a.fdb", "envuser", "envpass", "", "/data/a.fdb", "", "OK"},
        {"up@a.fdb", "", "", "", "", "", "Missing : in username:password part"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The second text is the same valid one in every round, so an error in args can come from
        // nothing but the case's own text.
        const Args args(OpSingleStep, c.text, "u:p@b.fdb");
        EXPECT_EQ(c.error, args.error);
        if (std::string(c.error) != "OK") {
            continue;
        }
        EXPECT_EQ(c.user, args.source.user);
        EXPECT_EQ(c.password, args.source.password);
        EXPECT_EQ(c.host, args.source.host);
        EXPECT_EQ(c.database, args.source.database);
        EXPECT_EQ(c.charset, args.source.charset);
    }
}

TEST(FBCopyArgs, MissingAccountAndOperationAreErrors) {
    {
        // Both variables are needed for the fallback: with the user set and the password removed,
        // a text without "@" is still an error. The block ends both changes before the checks of
        // the defaults, whose texts carry accounts of their own.
        const EnvironmentChange user("ISC_USER", "envuser");
        const EnvironmentChange password("ISC_PASSWORD", nullptr);
        EXPECT_EQ("Missing @ in path and ISC_USER and ISC_PASSWORD not set.",
                  Args(OpDefine, "a.fdb", "u:p@b.fdb").error);
        // The operation is tested last and wins over a text's error.
        EXPECT_EQ("You must specify operation: D, A, C, S or X.",
                  Args(OpNone, "a.fdb", "u:p@b.fdb").error);
    }
    const Args defaults(OpSingleStep, "u:p@a.fdb", "u:p@b.fdb");
    EXPECT_FALSE(defaults.fireTriggers || defaults.keepGoing || defaults.singleTransaction ||
                 defaults.html || defaults.verbose || defaults.updateOnFail);
    EXPECT_TRUE(defaults.notNullInAlter);
    EXPECT_EQ(0, defaults.rowsToShow);
    // This constructor takes the parts already separated, so nothing is searched for delimiters
    // and the password "p:@" arrives whole. Written inside a connection text, the same password
    // would be cut at its "@".
    const Args apart(OpNone, DatabaseInfo{"u", "p:@", "a.fdb", "", ""}, DatabaseInfo{});
    EXPECT_EQ("p:@", apart.source.password);
    EXPECT_EQ("You must specify operation: D, A, C, S or X.", apart.error);
}

TEST(FBCopyNames, ListsAndTexts) {
    // A std::set iterates in sorted order, so the list begins with A although B was inserted
    // first. The quote inside the third name is doubled in the quoted list, as SQL identifiers
    // require, and stays single in the plain one.
    const std::set<std::string> names{"B", "A", "we\"ird"};
    EXPECT_EQ("\"A\",\"B\",\"we\"\"ird\"", JoinNames(names, "\"", ","));
    EXPECT_EQ("A, B, we\"ird", JoinNames(names, "", ", "));
    EXPECT_EQ("", JoinNames({}, "\"", ","));
    EXPECT_EQ("?", ParameterList("A"));
    EXPECT_EQ("?,?,?", ParameterList("A,B,C"));
    // Parameters are counted by column, not by comma: the comma within the quoted name "A,1" does
    // not separate anything, so two names give two question marks. A wrong count would not match
    // the column list of an insert.
    EXPECT_EQ("?,?", ParameterList("\"A,1\",\"B\""));
    EXPECT_EQ("\"root\"", QuoteIdentifier("root"));
    EXPECT_EQ("a<BR>b<BR>", LineBreaksToHtml("a\nb\n"));
    // Names and values from a database are text inside the reports, never markup.
    EXPECT_EQ("&lt;b&gt;R&amp;D &quot;x&quot;&lt;/b&gt;", EscapeHtml("<b>R&D \"x\"</b>"));
    // Firebird stores names in its system tables in fixed-width columns padded with blanks, which
    // have to go before a name is compared or quoted.
    EXPECT_EQ("NAME", TrimRight("NAME   "));
}

TEST(FBCopyNames, TypeTextsOfStoredTypes) {
    struct Case {
        int code, subtype, length, precision, scale;
        const char* text;
    };
    // The scale is stored as a negative power of ten, so -2 appears as 2 in the text. A precision
    // of 0 with an 8-byte exact number turns into 18, as the two rows for Numeric(18,4) show. Code
    // 27 depends on its scale: -3 gives Numeric(15,3), 0 gives Double precision. A code without a
    // text of its own, here 9, gives an empty text instead of an error.
    const Case cases[] = {
        {8, 1, 4, 9, -2, "Numeric(9,2)"},
        {8, 2, 4, 9, -2, "Decimal(9,2)"},
        {16, 1, 8, 0, -4, "Numeric(18,4)"},
        {16, 1, 8, 18, -4, "Numeric(18,4)"},
        {7, 0, 2, 0, 0, "Smallint"},
        {8, 0, 4, 0, 0, "Integer"},
        {16, 0, 8, 0, 0, "Numeric(18,0)"},
        {27, 0, 8, 0, -3, "Numeric(15,3)"},
        {27, 0, 8, 0, 0, "Double precision"},
        {10, 0, 4, 0, 0, "Float"},
        {37, 0, 40, 0, 0, "Varchar(40)"},
        {14, 0, 3, 0, 0, "Char(3)"},
        {261, 1, 8, 0, 0, "Blob sub_type 1"},
        {12, 0, 4, 0, 0, "Date"},
        {13, 0, 4, 0, 0, "Time"},
        {35, 0, 8, 0, 0, "Timestamp"},
        {9, 0, 8, 0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, TypeText(c.code, c.subtype, c.length, c.precision, c.scale))
            << "type code " << c.code;
    }
}

// ------------------------------------------------------------ databases

// The source of most tests. Copying in name order would break the foreign
// keys (AA_SEGMENT refers to TRACE, which refers to PATIENT); "root" is a
// real table; the lower-case names need quoting.
constexpr const char* kSchema = R"sql(
CREATE TABLE PATIENT (
  PATNUM INTEGER NOT NULL PRIMARY KEY,
  NAME VARCHAR(40),
  BIRTH DATE,
  NOTE VARCHAR(20) CHARACTER SET NONE);
CREATE TABLE TRACE (
  TRACENUM INTEGER NOT NULL PRIMARY KEY,
  PATNUM INTEGER NOT NULL REFERENCES PATIENT (PATNUM),
  TAKEN TIMESTAMP,
  AT_TIME TIME,
  AMOUNT NUMERIC(18,4),
  PRICE DECIMAL(9,2),
  RATIO DOUBLE PRECISION,
  DATA BLOB SUB_TYPE 0,
  "lower name" INTEGER);
CREATE TABLE AA_SEGMENT (
  TRACENUM INTEGER NOT NULL,
  SEGNO INTEGER NOT NULL,
  LEN SMALLINT,
  CONSTRAINT PK_SEGMENT PRIMARY KEY (TRACENUM, SEGNO),
  CONSTRAINT FK_SEGMENT FOREIGN KEY (TRACENUM) REFERENCES TRACE (TRACENUM));
CREATE TABLE "root" (ID INTEGER NOT NULL PRIMARY KEY, T VARCHAR(10));
CREATE GENERATOR TRACENUM_GEN;
CREATE GENERATOR "trace gen";
)sql";

// What the destination adds: triggers that would change every copied row.
constexpr const char* kTriggers = R"sql(
SET TERM ^ ;
CREATE TRIGGER "patient names" FOR PATIENT BEFORE INSERT AS
BEGIN
  NEW.NAME = 'changed';
END^
CREATE TRIGGER SEGMENT_LEN FOR AA_SEGMENT BEFORE INSERT AS
BEGIN
  NEW.LEN = -1;
END^
SET TERM ; ^
)sql";

// A name with letters beyond ASCII (code page 1252 here, UTF8 in the
// database) and a NONE column.
const std::string kRows = std::string("INSERT INTO PATIENT VALUES (1, 'Zo\xEB M\xFC"
                                      "ller', '1961-02-28', 'plain');") +
                          R"sql(
INSERT INTO PATIENT VALUES (2, NULL, NULL, NULL);
INSERT INTO TRACE VALUES (10, 1, '2011-03-07 12:34:56.7890', '23:59:58', 99999999999999.9999, 1234567.89, 0.125, NULL, 7);
INSERT INTO TRACE VALUES (11, 1, NULL, NULL, -99999999999999.9999, -0.05, NULL, NULL, NULL);
INSERT INTO TRACE VALUES (12, 2, NULL, NULL, 0.0001, NULL, NULL, NULL, NULL);
INSERT INTO AA_SEGMENT VALUES (10, 1, 100);
INSERT INTO AA_SEGMENT VALUES (10, 2, 200);
INSERT INTO "root" VALUES (1, 'under root');
SET GENERATOR TRACENUM_GEN TO 4711;
SET GENERATOR "trace gen" TO 12;
)sql";

// Fixture for runs of the engine on two database files. The helpers open a connection of their own
// for each script or query, and the engine makes its connections from the request, so what a test
// reads back went through the database file and not through state shared with the engine.
class FBCopyDatabaseTest : public ::testing::Test {
protected:
    // The two path functions create nothing. A test that does not call MakeDatabase() for a path
    // leaves it without a database, which is how the unreachable source is made.
    fs::path SourcePath() const { return folder_.Path() / "source.fdb"; }
    fs::path DestinationPath() const { return folder_.Path() / "destination.fdb"; }

    void MakeDatabase(const fs::path& file, const std::string& script,
                      const std::string& charset = "UTF8") {
        fbcopytest::CreateDatabase(file, charset);
        Execute(file, script);
    }

    // The connection is closed before returning, so no session of the helper is still open when
    // the engine connects to the same file.
    void Execute(const fs::path& file, const std::string& script) {
        IBPP::Database db = fbcopytest::OpenDatabase(file);
        clyrdb::RunDatabaseScript(db, script);
        db->Disconnect();
    }

    // Every row of a query, its columns joined by "|", NULL as "<null>".
    std::vector<std::string> Rows(const fs::path& file, const std::string& sql) {
        // Rows come in the order the query delivers them, so a comparison of several different
        // rows needs an "order by" in its SQL. Columns count from 1, as in IBPP; a row with 10, 1
        // and 100 becomes "10|1|100".
        std::vector<std::string> rows;
        fbcopytest::ForEachRow(file, sql, [&rows](IBPP::Statement& st) {
            std::string row;
            for (int c = 1; c <= st->Columns(); ++c) {
                row += (c > 1 ? "|" : "") + ValueText(st, c);
            }
            rows.push_back(row);
        });
        return rows;
    }

    // Text, whole numbers and doubles; other types are cast in the query.
    static std::string ValueText(IBPP::Statement& st, int column) {
        // NULL is recognised before any value is read, so it cannot be mistaken for a stored 0 or
        // an empty text.
        if (st->IsNull(column)) {
            return "<null>";
        }
        std::ostringstream text;
        switch (st->ColumnType(column)) {
        case IBPP::sdString: {
            std::string value;
            st->Get(column, value);
            return value;
        }
        // The stream prints six significant digits by default. That is enough for 0.125, but
        // 1234567.89 would come out as 1.23457e+06, so the tests cast exact numbers to varchar in
        // the query to compare every digit.
        case IBPP::sdDouble:
        case IBPP::sdFloat: {
            double value = 0;
            st->Get(column, value);
            text << value;
            return text.str();
        }
        default: {
            int64_t value = 0;
            st->Get(column, value);
            return std::to_string(value);
        }
        }
    }

    // The blob in the first column of the first row; "<none>" without a row.
    std::string Blob(const fs::path& file, const std::string& sql) {
        std::optional<std::string> bytes;
        fbcopytest::ForEachRow(file, sql, [&bytes](IBPP::Statement& st) {
            if (bytes) {
                return;
            }
            IBPP::Blob blob;
            // Get() returns true for NULL. The text is then "<null>", and because it is not empty
            // the load below is skipped. For a blob that exists, the text starts empty and Load()
            // fills it, so a blob of zero bytes ends as "" and remains distinct from NULL.
            bytes = st->Get(1, blob) ? "<null>" : "";
            if (bytes->empty()) {
                blob->Load(*bytes);
            }
        });
        return bytes.value_or("<none>");
    }

    // The statement must contain one "?", which receives the bytes. Binary content cannot be
    // written into the text of an SQL script, so blobs are added after the rows exist.
    void PutBlob(const fs::path& file, const std::string& sql, const std::string& bytes) {
        fbcopytest::RunWithBlob(file, sql, bytes);
    }

    DatabaseInfo Info(const fs::path& file) const {
        return DatabaseInfo{User, Password, file.string(), "", ""};
    }

    // Runs one request; its two outputs land in out_ and err_, and no text
    // may ever show the password.
    int RunEngine(int operation, const std::function<void(Args&)>& adjust = {},
                  const std::string& input = "") {
        Args args(operation, Info(SourcePath()), Info(DestinationPath()));
        // Calling an empty std::function throws, so a request without adjustments skips the call.
        // The adjustment runs after both databases are filled in and may therefore change any part
        // of the request.
        if (adjust) {
            adjust(args);
        }
        std::ostringstream out;
        std::ostringstream err;
        std::istringstream in(input);
        FBCopy engine(out, err, in);
        const int result = engine.Run(args);
        // The results of the previous run are overwritten here. A test with several runs has to
        // check totals_, out_ and err_ before it starts the next one.
        totals_ = engine.Totals();
        out_ = out.str();
        err_ = err.str();
        // Every engine run of this fixture passes through here, so the password is looked for in
        // successful and failed runs alike. EXPECT is used because ASSERT needs a function that
        // returns void.
        EXPECT_EQ(std::string::npos, (out_ + err_).find(Password)) << out_ << err_;
        return result;
    }

    // The source and the destination of kSchema, the destination with its
    // triggers, the source with kRows and two blobs.
    void MakeCopyPair() {
        // Both sides get the same schema, so every table and column has its counterpart. The three
        // TRACE rows then cover the three states of a blob: row 10 holds a large one, row 11 an
        // empty one, and row 12 keeps its NULL.
        MakeDatabase(SourcePath(), std::string(kSchema) + kRows);
        MakeDatabase(DestinationPath(), std::string(kSchema) + kTriggers);
        PutBlob(SourcePath(), "UPDATE TRACE SET DATA = ? WHERE TRACENUM = 10", BigBlob());
        PutBlob(SourcePath(), "UPDATE TRACE SET DATA = ? WHERE TRACENUM = 11", "");
    }

    static std::string BigBlob() {
        // The size exceeds the 64 KB limit of one Firebird blob segment, so the content has to
        // travel in several pieces. The generator has a fixed start and wraps at 32 bits, giving
        // the same bytes at each call: x first becomes 3554416254, x >> 23 is 423, and its low
        // eight bits make the first byte 0xA7.
        std::string bytes(300000, '\0');
        uint32_t x = 12345;
        for (char& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = static_cast<char>(x >> 23);
        }
        return bytes;
    }

    bool TriggerActive(const std::string& name) {
        // A NULL flag counts as active through coalesce. The comparison asks for exactly one row
        // holding "0", so a trigger that does not exist counts as not active. The name is pasted
        // into the SQL text and must not contain an apostrophe.
        return Rows(DestinationPath(),
                    "select coalesce(RDB$TRIGGER_INACTIVE, 0) from RDB$TRIGGERS where "
                    "RDB$TRIGGER_NAME = '" +
                        name + "'") == std::vector<std::string>{"0"};
    }

    static std::string Fixture(const std::string& name) {
        // Binary mode keeps line ends as they are in the file, so the comparison is byte for byte.
        // A file that cannot be opened yields an empty text, and the comparison with the report
        // then fails.
        std::ifstream in(fs::path(CALYRA_SOURCE_ROOT) / "tests/database/fbcopy" / name,
                         std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The output with the scratch folder's path replaced by "<dir>".
    std::string Portable(std::string text) const {
        // The scratch path differs between runs and machines, while a fixture file is fixed. The
        // loop ends because the replacement does not contain the path it replaces.
        const std::string dir = folder_.Path().string();
        for (size_t at; (at = text.find(dir)) != std::string::npos;) {
            text.replace(at, dir.size(), "<dir>");
        }
        return text;
    }

    // Both database paths are built from this folder. GoogleTest creates a new fixture object for
    // each test, so no test finds the databases of another.
    calytest::ScratchFolder folder_;
    CopyTotals totals_;
    std::string out_;
    std::string err_;
};

// ------------------------------------------------------------ run

TEST_F(FBCopyDatabaseTest, InvalidRequestWritesUsageAndConnectsNothing) {
    // Neither database exists here. The absence of "Connecting" in the output shows that the
    // request was rejected before the first attempt to open one.
    EXPECT_EQ(RunInvalid, RunEngine(OpNone));
    EXPECT_NE(std::string::npos,
              err_.find("Usage: fbcopy {D|C|A|S|X}[UEKNFVH1234] {source} {destination}\n\n"));
    EXPECT_NE(std::string::npos, err_.find("FBCopy 1.80"));
    EXPECT_NE(std::string::npos, err_.find("2.5.3.1"));
    EXPECT_TRUE(err_.ends_with(
        "Options are not case-sensitive.\n\n\nError: You must specify operation: D, A, C, S or "
        "X.\n"));
    EXPECT_EQ(std::string::npos, err_.find("Connecting"));
}

TEST_F(FBCopyDatabaseTest, UnreachableDatabaseLeavesTriggersAlone) {
    // Only the destination is created, so connecting to the source fails. The run must stop before
    // it touches the triggers: otherwise the destination would be left changed by a copy that
    // never began.
    MakeDatabase(DestinationPath(), std::string(kSchema) + kTriggers);
    EXPECT_EQ(RunNoConnection, RunEngine(OpSingleStep));
    EXPECT_NE(std::string::npos,
              err_.find("Connecting to: '' " + SourcePath().string() + " as 'SYSDBA'...ERROR!\n"));
    EXPECT_EQ(std::string::npos, err_.find("Disabling triggers"));
    EXPECT_TRUE(TriggerActive("patient names"));
}

TEST_F(FBCopyDatabaseTest, SingleStepCopiesEveryTableExactly) {
    MakeCopyPair();
    ASSERT_EQ(RunDone, RunEngine(OpSingleStep, [](Args& a) { a.keepGoing = true; })) << err_;

    // The character-set handshake of a UTF8 database.
    EXPECT_NE(std::string::npos,
              err_.find("Reading charset: UTF8, disconnecting...ok.\nReconnecting with new "
                        "charset...Connected.\n"));
    // Dependency order: PATIENT, then TRACE, then AA_SEGMENT; "root" too.
    const size_t patient = out_.find("Copying table: PATIENT\n");
    const size_t trace = out_.find("Copying table: TRACE\n");
    const size_t segment = out_.find("Copying table: AA_SEGMENT\n");
    // npos is the largest size_t, so a missing PATIENT or TRACE already fails one of the
    // comparisons below. A missing AA_SEGMENT would satisfy them, which is why this position is
    // checked first.
    ASSERT_NE(std::string::npos, segment);
    EXPECT_LT(patient, trace);
    EXPECT_LT(trace, segment);
    EXPECT_NE(std::string::npos,
              out_.find("Copying table: root\n1 records copied and commited.\n"));
    EXPECT_NE(std::string::npos,
              out_.find("Copying table: TRACE\n3 records copied and commited.\n"));

    // Values arrive exactly, triggers did not fire.
    EXPECT_EQ((std::vector<std::string>{"1|Zo\xEB M\xFCller|plain", "2|<null>|<null>"}),
              Rows(DestinationPath(), "select PATNUM, NAME, NOTE from PATIENT order by 1"));
    EXPECT_EQ(
        (std::vector<std::string>{"1961-02-28", "<null>"}),
        Rows(DestinationPath(), "select cast(BIRTH as varchar(12)) from PATIENT order by PATNUM"));
    EXPECT_EQ(
        (std::vector<std::string>{
            "10|2011-03-07 12:34:56.7890|23:59:58.0000|99999999999999.9999|1234567.89|0.125|7",
            "11|<null>|<null>|-99999999999999.9999|-0.05|<null>|<null>",
            "12|<null>|<null>|0.0001|<null>|<null>|<null>"}),
        Rows(DestinationPath(),
             "select TRACENUM, cast(TAKEN as varchar(30)), cast(AT_TIME as varchar(20)), "
             "cast(AMOUNT as varchar(30)), cast(PRICE as varchar(20)), RATIO, "
             "\"lower name\" from TRACE order by 1"));
    // The trigger SEGMENT_LEN would have stored -1 in both rows, just as "patient names" would
    // have replaced the names above. The original 100 and 200 show that it was off during the
    // copy.
    EXPECT_EQ((std::vector<std::string>{"10|1|100", "10|2|200"}),
              Rows(DestinationPath(), "select TRACENUM, SEGNO, LEN from AA_SEGMENT order by 2"));
    EXPECT_EQ((std::vector<std::string>{"1|under root"}),
              Rows(DestinationPath(), "select ID, T from \"root\""));
    EXPECT_EQ(BigBlob(), Blob(DestinationPath(), "select DATA from TRACE where TRACENUM = 10"));
    EXPECT_EQ("", Blob(DestinationPath(), "select DATA from TRACE where TRACENUM = 11"));
    EXPECT_EQ("<null>", Blob(DestinationPath(), "select DATA from TRACE where TRACENUM = 12"));

    // Generators, quoted names included; triggers on again.
    EXPECT_EQ((std::vector<std::string>{"4711|12"}),
              Rows(DestinationPath(),
                   "select gen_id(TRACENUM_GEN, 0), gen_id(\"trace gen\", 0) from rdb$database"));
    EXPECT_NE(std::string::npos, out_.find("Generator TRACENUM_GEN"));
    EXPECT_TRUE(TriggerActive("patient names"));
    EXPECT_TRUE(TriggerActive("SEGMENT_LEN"));
    EXPECT_NE(std::string::npos, err_.find("Disabling triggers...done.\n"));
    EXPECT_NE(std::string::npos, err_.find("Enabling triggers...done.\n"));

    EXPECT_EQ(4, totals_.tablesCopied);
    // Two rows of PATIENT, three of TRACE, two of AA_SEGMENT and one of "root" make eight.
    EXPECT_EQ(8, totals_.rowsCopied);
    EXPECT_EQ(2, totals_.generatorsCopied);
    EXPECT_TRUE(totals_.Complete());
}

TEST_F(FBCopyDatabaseTest, FireTriggersLeavesThemOn) {
    MakeCopyPair();
    ASSERT_EQ(RunDone, RunEngine(OpSingleStep, [](Args& a) { a.fireTriggers = true; })) << err_;
    EXPECT_EQ(std::string::npos, err_.find("triggers..."));
    // The second patient has a NULL name in the source, so "changed" in both rows can come from
    // nothing but the trigger.
    EXPECT_EQ((std::vector<std::string>{"changed", "changed"}),
              Rows(DestinationPath(), "select NAME from PATIENT"));
}

TEST_F(FBCopyDatabaseTest, DestinationWithoutTriggersIsNotSwitchedBack) {
    // The additional table exists in the source alone. Such a table is listed in skippedTables but
    // does not make the copy incomplete, so a caller who cares about it must look at the list as
    // well as at Complete().
    MakeDatabase(SourcePath(),
                 std::string(kSchema) + kRows + "CREATE TABLE ONLY_HERE (ID INTEGER);\n");
    MakeDatabase(DestinationPath(), kSchema, "NONE");
    ASSERT_EQ(RunDone, RunEngine(OpSingleStep)) << err_;
    EXPECT_NE(std::string::npos, err_.find("Disabling triggers...done.\n"));
    EXPECT_EQ(std::string::npos, err_.find("Enabling triggers"));
    // A database without a character set of its own needs no second
    // connection.
    EXPECT_NE(std::string::npos, err_.find("Reading charset: NONE. No need for reconnecting.\n"));
    // A table the destination lacks is named, copied nowhere, and reported.
    EXPECT_NE(std::string::npos, out_.find("No common fields found for table: ONLY_HERE\n"));
    EXPECT_EQ(std::vector<std::string>{"ONLY_HERE"}, totals_.skippedTables);
    EXPECT_TRUE(totals_.Complete());
}

// A row the destination refuses: without K the whole run ends and the
// triggers are switched on again; with K it is skipped and counted.
TEST_F(FBCopyDatabaseTest, RefusedRowEndsTheRunOrIsCountedUnderKeepGoing) {
    MakeCopyPair();
    // Of the three amounts, 99999999999999.9999 and 0.0001 pass the check and -99999999999999.9999
    // is refused. So one row fails, and it lies between two acceptable ones.
    Execute(DestinationPath(), "ALTER TABLE TRACE ADD CONSTRAINT POSITIVE CHECK (AMOUNT > 0);");

    // In one transaction a failed run commits nothing at all.
    EXPECT_EQ(RunDatabaseError,
              RunEngine(OpSingleStep, [](Args& a) { a.singleTransaction = true; }));
    EXPECT_TRUE(Rows(DestinationPath(), "select PATNUM from PATIENT").empty());
    EXPECT_TRUE(TriggerActive("patient names"));

    // The previous run committed nothing, so this one starts from an empty destination. With a
    // transaction per table, PATIENT is already committed when TRACE fails, and that difference is
    // what the two runs compare.
    EXPECT_EQ(RunDatabaseError, RunEngine(OpSingleStep));
    EXPECT_NE(std::string::npos, err_.find("ERROR!\n"));
    EXPECT_NE(std::string::npos, err_.find("Enabling triggers...done.\n"));
    EXPECT_TRUE(TriggerActive("patient names"));
    EXPECT_TRUE(TriggerActive("SEGMENT_LEN"));
    // PATIENT came before and stays; nothing of TRACE was committed.
    EXPECT_EQ(2u, Rows(DestinationPath(), "select PATNUM from PATIENT").size());
    EXPECT_TRUE(Rows(DestinationPath(), "select TRACENUM from TRACE").empty());

    // The patients left by the run before would collide with their own primary keys and be counted
    // as failed rows, so they are removed first.
    Execute(DestinationPath(), "DELETE FROM PATIENT;");
    ASSERT_EQ(RunDone, RunEngine(OpSingleStep,
                                 [](Args& a) {
                                     a.keepGoing = true;
                                     a.verbose = true;
                                 }))
        << err_;
    EXPECT_NE(std::string::npos,
              out_.find("Copying table: TRACE\n2 records copied and commited. Failed to copy 1 "
                        "records.\n"));
    EXPECT_NE(std::string::npos, err_.find("SELECT: SELECT \"AMOUNT\",\"AT_TIME\""));
    EXPECT_NE(std::string::npos, err_.find("Error: "));
    EXPECT_EQ(1, totals_.rowsFailed);
    // Eight source rows less the refused trace 11. Both segments belong to trace 10, so the
    // missing trace costs no further rows through the foreign key.
    EXPECT_EQ(7, totals_.rowsCopied);
    EXPECT_FALSE(totals_.Complete());
    EXPECT_EQ(std::vector<std::string>{"TRACE"}, totals_.incompleteTables);
}

// A value the destination's column cannot take ends that table's copy
// without K: its rows so far are rolled back (also inside the single
// transaction of E), and the next table still runs. Under K the row arrives
// with a NULL and counts as partial.
TEST_F(FBCopyDatabaseTest, ColumnErrorRollsBackItsTable) {
    // NULL fits the INTEGER column V of the destination, while 'text' cannot be converted. The
    // unconvertible row comes last, so two rows have already been inserted when the error occurs,
    // and an empty W proves a rollback rather than an early stop.
    constexpr const char* rows = R"sql(
INSERT INTO W VALUES (1, NULL);
INSERT INTO W VALUES (2, NULL);
INSERT INTO W VALUES (3, 'text');
INSERT INTO X1 VALUES (1);
)sql";
    MakeDatabase(SourcePath(), std::string("CREATE TABLE W (ID INTEGER NOT NULL PRIMARY KEY, V "
                                           "VARCHAR(10));\nCREATE TABLE X1 (ID INTEGER);\n") +
                                   rows);
    MakeDatabase(DestinationPath(), "CREATE TABLE W (ID INTEGER NOT NULL PRIMARY KEY, V "
                                    "INTEGER);\nCREATE TABLE X1 (ID INTEGER);\n");
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "one transaction" : "transaction per table");
        Execute(DestinationPath(), "DELETE FROM W;\nDELETE FROM X1;");
        // Unlike a row refused by the destination, a column error still ends in RunDone, even
        // without K. The loss shows in tablesEnded and Complete(), so the result code alone does
        // not say that everything was copied.
        ASSERT_EQ(RunDone, RunEngine(OpSingleStep, [&](Args& a) { a.singleTransaction = single; }))
            << err_;
        EXPECT_NE(std::string::npos,
                  err_.find("Error copying column number: 2, name: V, for operation: insert\n"));
        EXPECT_TRUE(Rows(DestinationPath(), "select ID from W").empty());
        EXPECT_EQ(std::vector<std::string>{"1"}, Rows(DestinationPath(), "select ID from X1"));
        EXPECT_EQ(1, totals_.tablesEnded);
        EXPECT_EQ(1, totals_.tablesCopied);
        EXPECT_FALSE(totals_.Complete());
    }

    // W needs no clearing because its rows were rolled back in both rounds. X1 holds the row of
    // the last round.
    Execute(DestinationPath(), "DELETE FROM X1;");
    ASSERT_EQ(RunDone, RunEngine(OpSingleStep, [](Args& a) { a.keepGoing = true; })) << err_;
    EXPECT_NE(std::string::npos,
              out_.find("Copying table: W\n3 records copied (1 only partially) and commited.\n"));
    EXPECT_EQ((std::vector<std::string>{"1|<null>", "2|<null>", "3|<null>"}),
              Rows(DestinationPath(), "select ID, V from W order by 1"));
    EXPECT_EQ(1, totals_.rowsPartial);
    EXPECT_FALSE(totals_.Complete());
}

// ------------------------------------------------------------ D and A

// Foreign keys, a cycle, a self reference, a CHECK constraint that reads
// another table and a table named root, for the order of the walk.
constexpr const char* kOrderSchema = R"sql(
CREATE TABLE Z (ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE ZZ (ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, B_ID INTEGER, Z_ID INTEGER REFERENCES Z (ID));
CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, A_ID INTEGER REFERENCES A (ID));
ALTER TABLE A ADD CONSTRAINT FK_A_B FOREIGN KEY (B_ID) REFERENCES B (ID);
CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, A_ID INTEGER REFERENCES A (ID), B_ID INTEGER REFERENCES B (ID));
CREATE TABLE S1 (ID INTEGER NOT NULL PRIMARY KEY, PARENT INTEGER REFERENCES S1 (ID));
CREATE TABLE AB_CHECK (ID INTEGER NOT NULL PRIMARY KEY, REF INTEGER,
  CONSTRAINT REF_EXISTS CHECK (REF IS NULL OR EXISTS (SELECT 1 FROM ZZ WHERE ZZ.ID = REF)));
CREATE TABLE "root" (ID INTEGER NOT NULL PRIMARY KEY);
)sql";

TEST_F(FBCopyDatabaseTest, DefineListsTablesInDependencyOrder) {
    MakeDatabase(SourcePath(), kOrderSchema);
    // The destination has two of the tables, and A lacks a column there while having one the
    // source does not know, so the report has differences of both kinds to describe.
    MakeDatabase(DestinationPath(),
                 "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, Z_ID INTEGER, EXTRA_COL "
                 "INTEGER);\nCREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, A_ID INTEGER, B_ID "
                 "INTEGER);\n");
    ASSERT_EQ(RunDone, RunEngine(OpDefine)) << err_;
    EXPECT_EQ(Fixture("define.txt"), out_);
    EXPECT_NE(std::string::npos, err_.find("WARNING: self referencing table: S1.\n"));
    // D describes; it changes no generator and no trigger.
    EXPECT_EQ(std::string::npos, err_.find("generators"));
    EXPECT_EQ(std::string::npos, err_.find("triggers"));

    // The second run repeats the request as HTML. Its output passes through Portable() because the
    // file paths in it change with the scratch folder.
    ASSERT_EQ(RunDone, RunEngine(OpDefine, [](Args& a) { a.html = true; })) << err_;
    EXPECT_EQ(Fixture("define.html"), Portable(out_));
}

// Missing tables and columns: UTF8 text by its declared length, exact
// numbers, a composite key in its own order, NOT NULL only where allowed.
constexpr const char* kAlterDestination = R"sql(
CREATE TABLE PATIENT (PATNUM INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE TRACE (TRACENUM INTEGER NOT NULL PRIMARY KEY, PATNUM INTEGER, TAKEN TIMESTAMP,
  AT_TIME TIME, AMOUNT NUMERIC(18,4), PRICE DECIMAL(9,2), RATIO DOUBLE PRECISION,
  DATA BLOB SUB_TYPE 0, "lower name" INTEGER);
)sql";

TEST_F(FBCopyDatabaseTest, AlterWritesTheMissingTablesAndColumns) {
    MakeDatabase(SourcePath(),
                 std::string(kSchema) + "ALTER TABLE PATIENT ADD SCORE NUMERIC(9,2) NOT NULL;\n");
    MakeDatabase(DestinationPath(), kAlterDestination);
    ASSERT_EQ(RunDone, RunEngine(OpAlter)) << err_;
    // The whole output is compared with the file, so a change in wording, spacing or order of the
    // report needs a matching change in the fixture.
    EXPECT_EQ(Fixture("alter.txt"), out_);

    // This run changes two options at once: HTML output, and no NOT NULL in the altered columns.
    // SCORE, declared NOT NULL in the source, is a column on which the second one can show.
    ASSERT_EQ(RunDone, RunEngine(OpAlter,
                                 [](Args& a) {
                                     a.notNullInAlter = false;
                                     a.html = true;
                                 }))
        << err_;
    EXPECT_EQ(Fixture("alter.html"), Portable(out_));
}

} // namespace
