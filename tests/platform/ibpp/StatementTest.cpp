// Statements: parameters and columns of every type, NULLs, conversions,
// wrong types and the result-set protocol.

#include "tests/platform/ibpp/TestDatabase.h"

#include <ibase.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace ibpp_test {
namespace {

// Table V has a column for each type under test. ID is the only column that must be given, so a
// test can insert just the columns it needs and leave the rest NULL.
class IbppStatementTest : public DatabaseTest {
protected:
    // The base SetUp has to come first: Run needs db_ attached before it can start a transaction.
    void SetUp() override {
        DatabaseTest::SetUp();
        Run("create table V (ID integer not null primary key,"
            " S16 smallint, I32 integer, I64 bigint, F32 float, F64 double precision,"
            " N92 numeric(9,2), N184 numeric(18,4),"
            " TXT varchar(40), FIX char(5), UTF varchar(10) character set UTF8,"
            " D date, T time, TS timestamp, B boolean, FLAG smallint)");
    }

    // One row of V, column by column.
    struct Row {
        // The members stand in the column order of V, because the insert names no columns and the
        // parameters are bound by position 1 to 16.
        int32_t id;
        int16_t s16;
        int32_t i32;
        int64_t i64;
        float f32;
        double f64;
        double n92;
        // A whole number for a column with four decimals. 922337203685477 is the largest that
        // still fits 64 bits once multiplied by 10000; one more would overflow.
        int64_t n184;
        std::string txt;
        // A C string, so that Set is also tried through its const char* overload; the other two
        // texts go in as std::string.
        const char* fix;
        std::string utf;
        IBPP::Date d;
        IBPP::Time t;
        IBPP::Timestamp ts;
        bool b;
        bool flag;
    };

    // Inserts `r` with every column set through a parameter.
    void Insert(const Row& r) {
        IBPP::Transaction tr = Begin();
        IBPP::Statement st = IBPP::StatementFactory(
            db_, tr, "insert into V values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without the row.
        ASSERT_EQ(16, st->Parameters());
        st->Set(1, r.id);
        st->Set(2, r.s16);
        st->Set(3, r.i32);
        st->Set(4, r.i64);
        st->Set(5, r.f32);
        st->Set(6, r.f64);
        st->Set(7, r.n92);
        st->Set(8, r.n184);
        st->Set(9, r.txt);
        st->Set(10, r.fix);
        st->Set(11, r.utf);
        st->Set(12, r.d);
        st->Set(13, r.t);
        st->Set(14, r.ts);
        st->Set(15, r.b);
        st->Set(16, r.flag);
        st->Execute();
        EXPECT_EQ(1, st->AffectedRows());
        // The tests read V back in a transaction of their own, which sees the row only once it is
        // committed.
        tr->Commit();
    }
};

// Both rows are inserted and committed first, then read in ID order, so the fetch loop can walk
// the same array and compare row by row.
TEST_F(IbppStatementTest, EveryTypeRoundTrips) {
    // Row 1 holds the lower limits and the empty texts, row 2 the upper limits. The fourth Time
    // argument counts ten-thousandths of a second, so 9999 is the last step before midnight. In
    // the UTF text a hex escape runs on through every hex digit; here V, the space, t and the
    // closing quote end the escapes.
    const Row rows[] = {
        {1, std::numeric_limits<int16_t>::min(), std::numeric_limits<int32_t>::min(),
         std::numeric_limits<int64_t>::min(), -1.5e-30f, -1.25e300, -9999999.99, -5, "", "A", "",
         IBPP::Date(1, 1, 1), IBPP::Time(0, 0, 0, 0), IBPP::Timestamp(1, 1, 1, 0, 0, 0), false,
         false},
        {2, std::numeric_limits<int16_t>::max(), std::numeric_limits<int32_t>::max(),
         std::numeric_limits<int64_t>::max(), 3.25e30f, 6.02214076e23, 9999999.99, 922337203685477,
         "O'Neil; --", "ABCDE", "\xB5V \xE9t\xE9", IBPP::Date(9999, 12, 31),
         IBPP::Time(23, 59, 59, 9999), IBPP::Timestamp(2011, 3, 7, 13, 45, 30, 1234), true, true},
    };
    for (const Row& r : rows) {
        Insert(r);
    }

    IBPP::Transaction tr = Begin();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr, "select * from V order by ID");
    st->Execute();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_TRUE(st->Fetch());
        int16_t s16 = 0;
        int32_t i32 = 0;
        int64_t i64 = 0, n184 = 0;
        float f32 = 0;
        double f64 = 0, n92 = 0;
        // Starts as "x" because row 1 stores an empty text: a Get that wrote nothing would
        // otherwise pass.
        std::string txt = "x", fix, utf;
        IBPP::Date d;
        IBPP::Time t;
        IBPP::Timestamp ts;
        // Both start as the opposite of the expected value, so a Get that leaves them alone fails
        // the comparison.
        bool b = !r.b, flag = !r.flag;
        // Get returns true for NULL, so false here means that a value was read.
        EXPECT_FALSE(st->Get(2, s16));
        EXPECT_FALSE(st->Get(3, i32));
        EXPECT_FALSE(st->Get(4, i64));
        EXPECT_FALSE(st->Get(5, f32));
        EXPECT_FALSE(st->Get(6, f64));
        EXPECT_FALSE(st->Get(7, n92));
        EXPECT_FALSE(st->Get(8, n184));
        EXPECT_FALSE(st->Get(9, txt));
        EXPECT_FALSE(st->Get(10, fix));
        EXPECT_FALSE(st->Get(11, utf));
        EXPECT_FALSE(st->Get(12, d));
        EXPECT_FALSE(st->Get(13, t));
        EXPECT_FALSE(st->Get(14, ts));
        EXPECT_FALSE(st->Get(15, b));
        EXPECT_FALSE(st->Get(16, flag));
        EXPECT_EQ(r.s16, s16);
        EXPECT_EQ(r.i32, i32);
        EXPECT_EQ(r.i64, i64);
        EXPECT_EQ(r.f32, f32);
        EXPECT_EQ(r.f64, f64);
        // The column stores a scaled integer, -999999999 for -9999999.99, and turning that back
        // into a double may differ in the last bits. F32 and F64 are stored as binary floating
        // point and must match exactly.
        EXPECT_DOUBLE_EQ(r.n92, n92);
        EXPECT_EQ(r.n184, n184);
        EXPECT_EQ(r.txt, txt);
        // "A" comes back as "A" and four spaces. The expression needs texts of at most 5
        // characters, since the unsigned subtraction would wrap for longer ones.
        EXPECT_EQ(std::string(r.fix) + std::string(5 - std::strlen(r.fix), ' '),
                  fix); // CHAR keeps its padding
        EXPECT_EQ(r.utf, utf);
        EXPECT_EQ(r.d, d);
        EXPECT_EQ(r.t, t);
        EXPECT_EQ(r.ts, ts);
        EXPECT_EQ(r.b, b);
        EXPECT_EQ(r.flag, flag);
    }
    EXPECT_FALSE(st->Fetch());
}

// The database handle is made with WIN1252, so the engine converts the text on its way into the
// UTF8 column. Bytes stored unconverted would give an octet_length of 2.
TEST_F(IbppStatementTest, Cp1252TextIsStoredAsItsCharactersInAUnicodeColumn) {
    Insert({1, 0, 0, 0, 0, 0, 0, 0, "", "", "\xB5V", IBPP::Date(2000, 1, 1), IBPP::Time(),
            IBPP::Timestamp(2000, 1, 1), false, false});
    // "µV": one byte in code page 1252 (0xB5), two in UTF-8.
    EXPECT_EQ(3, CountOf("select octet_length(UTF) from V"));
    EXPECT_EQ(2, CountOf("select char_length(UTF) from V"));
}

TEST_F(IbppStatementTest, NullsReadAsNullAndLeaveTheTargetAlone) {
    IBPP::Transaction tr = Begin();
    IBPP::Statement st =
        IBPP::StatementFactory(db_, tr,
                               "insert into V (ID, S16, I64, F64, N92, TXT, D, T, TS, B) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st->Set(1, 1);
    // Parameter 1 is left out because ID is declared not null.
    for (int param = 2; param <= 10; ++param) {
        st->SetNull(param);
    }
    st->Execute();
    // The same statement object takes the new SQL, and the same transaction sees the row although
    // it is not committed.
    st->Execute(std::string("select S16, I64, F64, N92, TXT, D, T, TS, B, I32 from V"));
    ASSERT_TRUE(st->Fetch());
    // Column 10 is I32, which the insert does not name: a column left out reads as NULL just like
    // the nine set through SetNull.
    for (int column = 1; column <= 10; ++column) {
        EXPECT_TRUE(st->IsNull(column)) << column;
    }
    // Every target gets a value that is not its type's default, so a Get that cleared it on NULL
    // would show below.
    int16_t s16 = 7;
    int64_t i64 = 7;
    double f64 = 7, n92 = 7;
    std::string txt = "kept";
    IBPP::Date d(2011, 3, 7);
    IBPP::Time t(1, 2, 3);
    IBPP::Timestamp ts(2011, 3, 7, 1, 2, 3);
    bool b = true;
    EXPECT_TRUE(st->Get(1, s16));
    EXPECT_TRUE(st->Get(2, i64));
    EXPECT_TRUE(st->Get(3, f64));
    EXPECT_TRUE(st->Get(4, n92));
    EXPECT_TRUE(st->Get(5, txt));
    EXPECT_TRUE(st->Get(6, d));
    EXPECT_TRUE(st->Get(7, t));
    EXPECT_TRUE(st->Get(8, ts));
    EXPECT_TRUE(st->Get(9, b));
    EXPECT_EQ(7, s16);
    EXPECT_EQ(7, i64);
    EXPECT_EQ(7, f64);
    EXPECT_EQ(7, n92);
    EXPECT_EQ("kept", txt);
    EXPECT_EQ(IBPP::Date(2011, 3, 7), d);
    EXPECT_EQ(IBPP::Time(1, 2, 3), t);
    EXPECT_EQ(IBPP::Timestamp(2011, 3, 7, 1, 2, 3), ts);
    EXPECT_TRUE(b);

    // A parameter set to NULL can be set to a value again.
    st->Prepare("update V set TXT = ? where ID = ?");
    // Set must lift the NULL mark left by SetNull on the same parameter; otherwise TXT would stay
    // NULL and the Get below would return true.
    st->SetNull(1);
    st->Set(1, std::string("again"));
    st->Set(2, 1);
    st->Execute();
    st->Execute(std::string("select TXT from V"));
    ASSERT_TRUE(st->Fetch());
    EXPECT_FALSE(st->Get(1, txt));
    EXPECT_EQ("again", txt);
}

TEST_F(IbppStatementTest, ValuesConvertBetweenRelatedTypes) {
    IBPP::Transaction tr = Begin();
    IBPP::Statement st =
        IBPP::StatementFactory(db_, tr,
                               "insert into V (ID, S16, I32, N92, D, TS, FLAG, F64) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?)");
    // Each value has a C++ type other than the column's own, so each Set has to convert.
    st->Set(1, int16_t{1});                            // into INTEGER
    st->Set(2, int32_t{-300});                         // into SMALLINT
    st->Set(3, int64_t{70000});                        // into INTEGER
    st->Set(4, int32_t{12});                           // into NUMERIC(9,2): 12.00
    st->Set(5, IBPP::Timestamp(2011, 3, 7, 10, 0, 0)); // into DATE: the date
    st->Set(6, IBPP::Date(2011, 3, 8));                // into TIMESTAMP: midnight
    st->Set(7, int32_t{5});                            // into SMALLINT flag
    st->Set(8, 2.5f);                                  // float into DOUBLE PRECISION
    st->Execute();

    st->Execute(std::string("select S16, I32, N92, D, TS, FLAG, F64, N92 * 1.005 from V"));
    ASSERT_TRUE(st->Fetch());
    int32_t s16 = 0;
    // Too narrow on purpose: the largest int16_t is 32767.
    int16_t i32small = 0;
    int64_t i32 = 0;
    double n92 = 0;
    int32_t n92int = 0;
    IBPP::Timestamp fromDate;
    IBPP::Date fromStamp;
    bool flag = false;
    float f64 = 0;
    EXPECT_FALSE(st->Get(1, s16));
    EXPECT_EQ(-300, s16);
    EXPECT_THROW(st->Get(2, i32small), IBPP::LogicException); // 70000 does not fit
    // The refused Get leaves the row current, so the same column can be read again into a wider
    // type.
    EXPECT_FALSE(st->Get(2, i32));
    EXPECT_EQ(70000, i32);
    EXPECT_FALSE(st->Get(3, n92));
    EXPECT_EQ(12.0, n92);
    EXPECT_EQ(2, st->ColumnScale(3));
    // In dialect 3 the scales of a product add up: 12.00 * 1.005 is exact with five decimals,
    // 12.06000.
    EXPECT_FALSE(st->Get(8, n92int)); // 12.06 rounds to 12
    EXPECT_EQ(12, n92int);
    // D was set from a timestamp at 10:00 and reads back as midnight, so the time of day was
    // dropped on the way in.
    EXPECT_FALSE(st->Get(4, fromDate));
    EXPECT_EQ(IBPP::Timestamp(2011, 3, 7), fromDate);
    EXPECT_FALSE(st->Get(5, fromStamp));
    EXPECT_EQ(IBPP::Date(2011, 3, 8), fromStamp);
    EXPECT_FALSE(st->Get(6, flag));
    // The stored 5 reads as true: a flag is tested against zero, not against one.
    EXPECT_TRUE(flag);
    EXPECT_FALSE(st->Get(7, f64));
    // 2.5 is exact in both float and double, so plain equality holds.
    EXPECT_EQ(2.5f, f64);
}

// 18 significant digits survive only as the stored integer with its scale.
TEST_F(IbppStatementTest, ExactNumbersTravelAsStoredIntegerAndScale) {
    IBPP::Transaction tr = Begin();
    IBPP::Statement st =
        IBPP::StatementFactory(db_, tr, "insert into V (ID, N184, N92) values (?, ?, ?)");
    // A double would round 999999999999999999 to 1000000000000000000, so these values are passed
    // as integers throughout.
    const int64_t extremes[] = {999999999999999999, -999999999999999999, 1};
    for (int i = 0; i < 3; ++i) {
        st->Set(1, int32_t{i});
        // With scale 4, 999999999999999999 stands for 99999999999999.9999, the text the cast
        // returns below.
        st->SetScaled(2, extremes[i], 4);
        st->SetScaled(3, int64_t{-5}, 2); // -0.05
        st->Execute();
    }
    st->Execute(std::string("select N184, cast(N184 as varchar(24)), N92, ID from V order by ID"));
    const char* texts[] = {"99999999999999.9999", "-99999999999999.9999", "0.0001"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(st->Fetch());
        int64_t unscaled = 0;
        std::string text;
        EXPECT_FALSE(st->GetUnscaled(1, unscaled));
        EXPECT_EQ(extremes[i], unscaled);
        st->Get(2, text);
        EXPECT_EQ(texts[i], text);
        EXPECT_FALSE(st->GetUnscaled(3, unscaled));
        EXPECT_EQ(-5, unscaled);
        // Column 2 is the varchar cast, and text has no stored integer to hand out.
        EXPECT_THROW(st->GetUnscaled(2, unscaled), IBPP::WrongType);
    }
    EXPECT_THROW(st->SetScaled(1, 1, 2), IBPP::LogicException); // a select has no parameter
}

TEST_F(IbppStatementTest, ValuesOfAnotherKindAreRefused) {
    Run("insert into V (ID, TXT, D) values (1, 'a', '2011-03-07')");
    IBPP::Transaction tr = Begin();
    IBPP::Statement st =
        IBPP::StatementFactory(db_, tr, "insert into V (ID, TXT, D, B) values (?, ?, ?, ?)");
    // The calls are wrapped in lambdas so that each runs inside its own EXPECT_THROW. They hold st
    // by reference and must run while it still has the insert prepared.
    const std::vector<std::function<void()>> wrong = {
        [&] { st->Set(1, std::string("12")); },   // text into INTEGER
        [&] { st->Set(2, 12); },                  // number into VARCHAR
        [&] { st->Set(3, 12); },                  // number into DATE
        [&] { st->Set(3, IBPP::Time(1, 0, 0)); }, // time into DATE
        [&] { st->Set(4, 1.0); },                 // number into BOOLEAN
    };
    for (size_t i = 0; i < wrong.size(); ++i) {
        EXPECT_THROW(wrong[i](), IBPP::WrongType) << "case " << i;
    }

    // This replaces the insert, which never ran, and reads the one row that Run committed before
    // this transaction began.
    st->Execute(std::string("select ID, TXT, D, F64 from V"));
    ASSERT_TRUE(st->Fetch());
    std::string text;
    int32_t number = 0;
    IBPP::Time time;
    IBPP::Blob blob;
    EXPECT_THROW(st->Get(1, text), IBPP::WrongType);
    EXPECT_THROW(st->Get(2, number), IBPP::WrongType);
    EXPECT_THROW(st->Get(3, time), IBPP::WrongType);
    EXPECT_THROW(st->Get(3, blob), IBPP::WrongType);
    // F64 was left out of the insert and is NULL, so the type is checked before the value is
    // looked at.
    EXPECT_THROW(st->Get(4, text), IBPP::WrongType); // also when the value is NULL
}

TEST_F(IbppStatementTest, TextTooLongForItsColumnIsRefusedNotCut) {
    IBPP::Transaction tr = Begin();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr, "insert into V (ID, FIX) values (?, ?)");
    st->Set(1, 1);
    // Set accepts the six characters; it is the engine that refuses them during Execute.
    st->Set(2, std::string("ABCDEF"));
    try {
        st->Execute();
        FAIL() << "six characters went into CHAR(5)";
    } catch (const IBPP::SQLException& e) {
        // The handler catches any SQL error, so the message has to show that it was the length.
        EXPECT_NE(std::string::npos, std::string(e.ErrorMessage()).find("string right truncation"));
    }
    // Longer than any parameter can be: refused before the engine sees it.
    EXPECT_THROW(st->Set(2, std::string(32768, 'x')), IBPP::LogicException);
}

// The steps build on each other: after each refused call the statement must still be usable for
// the next one.
TEST_F(IbppStatementTest, MisuseIsALogicException) {
    IBPP::Transaction tr = Begin();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr);
    int32_t value = 0;
    EXPECT_THROW(st->Execute(), IBPP::LogicException); // nothing prepared
    EXPECT_THROW(st->Fetch(), IBPP::LogicException);
    EXPECT_THROW(st->Prepare(""), IBPP::LogicException);
    st->Prepare("insert into V (ID, I32) values (?, ?)");
    st->Set(1, 1);
    EXPECT_THROW(st->Execute(), IBPP::LogicException); // parameter 2 not set
    EXPECT_THROW(st->Set(3, 1), IBPP::LogicException); // no parameter 3
    EXPECT_THROW(st->Set(0, 1), IBPP::LogicException);
    // The cast selects the C string overload.
    EXPECT_THROW(st->Set(2, static_cast<const char*>(nullptr)), IBPP::LogicException);
    // Parameter 1 still holds the 1 set before the refused calls, so this completes the row (1,
    // 5).
    st->Set(2, 5);
    st->Execute();
    EXPECT_THROW(st->Fetch(), IBPP::LogicException); // an insert has no rows

    st->Prepare("select I32 from V");
    EXPECT_THROW(st->Get(1, value), IBPP::LogicException); // not executed
    st->Execute();
    EXPECT_THROW(st->Get(1, value), IBPP::LogicException); // not fetched
    // V holds just that one row, so the second Fetch below already reports the end.
    ASSERT_TRUE(st->Fetch());
    EXPECT_THROW(st->Get(2, value), IBPP::LogicException); // no column 2
    EXPECT_FALSE(st->Fetch());
    EXPECT_FALSE(st->Fetch()); // stays at the end
    // Once the end is reached there is no current row, not even the last one fetched.
    EXPECT_THROW(st->Get(1, value), IBPP::LogicException);

    tr->Commit();
    EXPECT_THROW(st->Execute(), IBPP::LogicException); // transaction ended
    EXPECT_THROW(st->Prepare("select I32 from V"), IBPP::LogicException);
}

TEST_F(IbppStatementTest, PreparedStatementRunsOncePerRow) {
    IBPP::Transaction tr = Begin();
    IBPP::Statement insert =
        IBPP::StatementFactory(db_, tr, "insert into V (ID, I32) values (?, ?)");
    // One prepared insert serves all 50 rows; only the parameters change between runs.
    for (int32_t i = 1; i <= 50; ++i) {
        insert->Set(1, i);
        insert->Set(2, i * i);
        insert->Execute();
    }
    // A second statement on the same transaction sees the 50 rows before they are committed.
    IBPP::Statement update =
        IBPP::StatementFactory(db_, tr, "update V set I32 = -I32 where ID > ?");
    update->Set(1, 40);
    update->Execute();
    // IDs 41 to 50 are above 40, which makes ten rows.
    EXPECT_EQ(10, update->AffectedRows());
    // CountOf opens its own transaction and would not see the rows without this commit.
    tr->Commit();

    EXPECT_EQ(50, CountOf("select count(*) from V"));
    EXPECT_EQ(-(41 * 41 + 42 * 42 + 43 * 43 + 44 * 44 + 45 * 45 + 46 * 46 + 47 * 47 + 48 * 48 +
                49 * 49 + 50 * 50),
              CountOf("select sum(I32) from V where ID > 40"));
}

TEST_F(IbppStatementTest, ColumnsAreDescribed) {
    // Nothing is executed here: preparing alone makes parameters, names, types and scales known.
    IBPP::Transaction tr = Begin();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr,
                                                "select ID, S16, I64, F32, F64, N92, N184, TXT, "
                                                "FIX, D, T, TS, B from V where ID = ? and TXT = ?");
    EXPECT_EQ(2, st->Parameters());
    ASSERT_EQ(13, st->Columns());
    // The numeric columns report the integer type they are stored in, 32 bits for nine digits and
    // 64 for eighteen; their decimals show only in ColumnScale.
    const IBPP::SDT types[] = {
        IBPP::sdInteger, IBPP::sdSmallint,  IBPP::sdLargeint, IBPP::sdFloat,  IBPP::sdDouble,
        IBPP::sdInteger, IBPP::sdLargeint,  IBPP::sdString,   IBPP::sdString, IBPP::sdDate,
        IBPP::sdTime,    IBPP::sdTimestamp, IBPP::sdBoolean};
    for (int column = 1; column <= 13; ++column) {
        // Columns count from 1, the array from 0.
        EXPECT_EQ(types[column - 1], st->ColumnType(column)) << column;
    }
    EXPECT_STREQ("N92", st->ColumnName(6));
    EXPECT_EQ(2, st->ColumnScale(6));
    EXPECT_EQ(4, st->ColumnScale(7));
    EXPECT_EQ(0, st->ColumnScale(1));
}

TEST_F(IbppStatementTest, ReturningAndProcedureResultsAreOneRow) {
    // Run commits both objects before the transaction below starts, so the statements that name
    // them can be prepared.
    Run("create generator V_GEN");
    Run("create procedure TWICE (X integer) returns (Y integer) as begin Y = X * 2; end");
    IBPP::Transaction tr = Begin();
    IBPP::Statement st = IBPP::StatementFactory(
        db_, tr, "insert into V (ID) values (gen_id(V_GEN, 1)) returning ID");
    st->Execute();
    ASSERT_TRUE(st->Fetch());
    int32_t id = 0;
    EXPECT_FALSE(st->Get(1, id));
    // A new generator stands at 0, so the first step gives 1.
    EXPECT_EQ(1, id);
    EXPECT_FALSE(st->Fetch());

    st->Prepare("execute procedure TWICE ?");
    st->Set(1, 21);
    st->Execute();
    int64_t y = 0;
    EXPECT_FALSE(st->Get(1, y)); // readable at once, as well as through Fetch
    EXPECT_EQ(42, y);

    st->Execute(std::string("select gen_id(V_GEN, 1) from RDB$DATABASE"));
    ASSERT_TRUE(st->Fetch());
    EXPECT_FALSE(st->Get(1, id));
    // Generator steps count calls: 2 shows that the insert ran once, as a second run would have
    // made this 3.
    EXPECT_EQ(2, id);
}

TEST_F(IbppStatementTest, ClosedStatementCanBePreparedAgain) {
    IBPP::Transaction tr = Begin();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr, "select ID from V");
    st->Execute();
    st->Close();
    // After Close, Fetch throws instead of reporting an empty result.
    EXPECT_THROW(st->Fetch(), IBPP::LogicException);
    // The closed object keeps its database and transaction, so new SQL is enough to use it again.
    st->Execute(std::string("select count(*) from V"));
    ASSERT_TRUE(st->Fetch());
    // Starts at -1 because the expected count is 0, which an unwritten variable could match by
    // chance.
    int32_t count = -1;
    st->Get(1, count);
    EXPECT_EQ(0, count);
}

} // namespace
} // namespace ibpp_test
