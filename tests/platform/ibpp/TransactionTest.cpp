// Transactions: commit, rollback, retaining commits, release, conflicts,
// and what a disconnect does to the objects made on a database.

#include "tests/platform/ibpp/TestDatabase.h"

#include <ibase.h>

namespace ibpp_test {
namespace {

// The tests drive transactions through their whole life and judge the outcome by counting rows of
// the small table T. The base SetUp has to run first, since creating T needs the database it
// prepares. Insert works inside whatever transaction the test passes and leaves its ending to the
// test, while Rows takes no transaction and reports what can be seen from outside. A test that
// inserts twice needs different ids, because ID is the primary key.
class IbppTransactionTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Run("create table T (ID integer not null primary key, N integer)");
    }

    void Insert(const IBPP::Transaction& tr, int32_t id) {
        IBPP::Statement st = IBPP::StatementFactory(db_, tr, "insert into T (ID) values (?)");
        st->Set(1, id);
        st->Execute();
    }

    int64_t Rows() { return CountOf("select count(*) from T"); }
};

TEST_F(IbppTransactionTest, CommitKeepsAndRollbackDiscards) {
    IBPP::Transaction tr = Begin();
    Insert(tr, 1);
    tr->Commit();
    EXPECT_FALSE(tr->Started());
    EXPECT_EQ(1, Rows());

    // The same object starts again after a commit, so one handle can serve many rounds.
    tr->Start();
    Insert(tr, 2);
    tr->Rollback();
    EXPECT_FALSE(tr->Started());
    EXPECT_EQ(1, Rows());
}

TEST_F(IbppTransactionTest, ReleasingAStartedTransactionRollsItBack) {
    {
        // tr is the only handle to this transaction, so the end of the block releases it with the
        // insert still uncommitted.
        IBPP::Transaction tr = Begin();
        Insert(tr, 1);
    }
    EXPECT_EQ(0, Rows());
}

TEST_F(IbppTransactionTest, CommitRetainKeepsTheTransactionAndItsCursor) {
    IBPP::Transaction tr = Begin();
    Insert(tr, 1);
    Insert(tr, 2);
    IBPP::Statement st = IBPP::StatementFactory(db_, tr, "select ID from T order by ID");
    st->Execute();
    // This fetch takes ID 1 and leaves the cursor open on a remaining row, so the fetch after the
    // commit can show that its position was kept.
    ASSERT_TRUE(st->Fetch());
    tr->CommitRetain();
    EXPECT_TRUE(tr->Started());
    EXPECT_EQ(2, Rows());
    ASSERT_TRUE(st->Fetch()); // the cursor survived
    int32_t id = 0;
    st->Get(1, id);
    EXPECT_EQ(2, id);

    Insert(tr, 3);
    tr->Rollback(); // undoes only what came after the retaining commit
    EXPECT_EQ(2, Rows());
}

TEST_F(IbppTransactionTest, PreparedStatementOutlivesItsTransactionRound) {
    IBPP::Transaction tr = Begin();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr, "insert into T (ID) values (?)");
    st->Set(1, 1);
    st->Execute();
    tr->Commit();
    tr->Start();
    // The statement is not prepared again: the insert prepared in the first round takes a new
    // value and runs in the second.
    st->Set(1, 2);
    st->Execute();
    tr->Commit();
    EXPECT_EQ(2, Rows());

    tr->Start();
    st->Execute(std::string("select ID from T"));
    // Two rows exist and only one is read, so the later Fetch throws because the cursor is gone
    // and not because the rows ran out.
    ASSERT_TRUE(st->Fetch());
    tr->Commit();
    EXPECT_THROW(st->Fetch(), IBPP::LogicException); // the cursor ended with the transaction
}

TEST_F(IbppTransactionTest, StartAndRollbackAreHarmlessTwice) {
    IBPP::Transaction tr = IBPP::TransactionFactory(db_);
    // Both kinds of commit demand a started transaction and throw without one, whereas Rollback
    // accepts that state quietly.
    EXPECT_THROW(tr->Commit(), IBPP::LogicException);
    EXPECT_THROW(tr->CommitRetain(), IBPP::LogicException);
    EXPECT_NO_THROW(tr->Rollback());
    tr->Start();
    tr->Start();
    EXPECT_TRUE(tr->Started());
    tr->Rollback();
    EXPECT_NO_THROW(tr->Rollback());
}

TEST_F(IbppTransactionTest, ReadOnlyTransactionRefusesWrites) {
    IBPP::Transaction tr = IBPP::TransactionFactory(db_, IBPP::amRead);
    tr->Start();
    try {
        // The try block covers the whole of Insert, so the refusal counts whether it comes when
        // the statement is prepared or when it is executed.
        Insert(tr, 1);
        FAIL() << "a read-only transaction wrote";
    } catch (const IBPP::SQLException& e) {
        EXPECT_EQ(isc_read_only_trans, e.EngineCode());
        EXPECT_EQ(-817, e.SqlCode());
    }
}

TEST_F(IbppTransactionTest, ConflictingUpdateWithoutWaitFails) {
    Run("insert into T (ID, N) values (1, 0)");
    IBPP::Transaction first = Begin();
    IBPP::Statement update = IBPP::StatementFactory(db_, first, "update T set N = 1 where ID = 1");
    update->Execute();

    // No-wait matters here: first is committed further down by this same thread, so a second
    // transaction that waited for it would never get its answer.
    IBPP::Transaction second =
        IBPP::TransactionFactory(db_, IBPP::amWrite, IBPP::ilConcurrency, IBPP::lrNoWait);
    second->Start();
    IBPP::Statement clash = IBPP::StatementFactory(db_, second, "update T set N = 2 where ID = 1");
    try {
        clash->Execute();
        FAIL() << "two transactions updated one row";
    } catch (const IBPP::SQLException& e) {
        EXPECT_EQ(isc_deadlock, e.EngineCode()); // "update conflicts with concurrent update"
        EXPECT_EQ(-913, e.SqlCode());
    }
    first->Commit();
    second->Rollback();
    // Only the first update was committed, so N is 1; a 2 would mean the refused update had got
    // through.
    EXPECT_EQ(1, CountOf("select N from T"));
}

TEST_F(IbppTransactionTest, IsolationLevelsSeeWhatTheyShould) {
    IBPP::Transaction snapshot = Begin();
    // Both transactions start before the row is inserted, so only their isolation level can
    // explain the different counts.
    IBPP::Transaction committed =
        IBPP::TransactionFactory(db_, IBPP::amRead, IBPP::ilReadCommitted);
    committed->Start();
    Run("insert into T (ID) values (1)");
    auto count = [&](const IBPP::Transaction& tr) {
        IBPP::Statement st = IBPP::StatementFactory(db_, tr, "select count(*) from T");
        st->Execute();
        st->Fetch();
        // Starting at -1 keeps a read that delivered nothing from passing as the expected count of
        // 0.
        int32_t n = -1;
        st->Get(1, n);
        return n;
    };
    EXPECT_EQ(0, count(snapshot));
    EXPECT_EQ(1, count(committed));
}

TEST_F(IbppTransactionTest, DisconnectReleasesEverythingMadeOnTheDatabase) {
    IBPP::Transaction tr = Begin();
    Insert(tr, 1);
    IBPP::Statement st = IBPP::StatementFactory(db_, tr, "select ID from T");
    st->Execute();
    IBPP::Blob blob = IBPP::BlobFactory(db_, tr);
    // The blob is created but not closed, so the disconnect meets an open transaction, cursor and
    // blob at once.
    blob->Create();

    db_->Disconnect();
    EXPECT_FALSE(db_->Connected());
    EXPECT_FALSE(tr->Started());
    EXPECT_THROW(st->Fetch(), IBPP::LogicException);
    EXPECT_THROW(tr->Start(), IBPP::LogicException);

    db_->Connect();
    EXPECT_EQ(0, Rows()); // the open transaction was rolled back
    tr->Start();
    // The old transaction and statement objects serve again after the reconnect, the statement
    // with newly prepared SQL.
    st->Prepare("select count(*) from T");
    st->Execute();
    // A count gives one row even for an empty table, so this Fetch succeeds although nothing was
    // kept.
    EXPECT_TRUE(st->Fetch());
    tr->Commit();
}

TEST_F(IbppTransactionTest, ObjectsOfTwoDatabasesDoNotMix) {
    IBPP::Database other = CreateDatabase(folder_.File("other.fdb"));
    other->Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(other);
    // The mismatch is caught when the object is made, before any SQL runs; tr has not even been
    // started.
    EXPECT_THROW(IBPP::StatementFactory(db_, tr), IBPP::LogicException);
    EXPECT_THROW(IBPP::BlobFactory(db_, tr), IBPP::LogicException);
    other->Disconnect();
}

} // namespace
} // namespace ibpp_test
