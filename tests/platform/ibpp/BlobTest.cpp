// Blobs: values larger than one segment, segmented reads and writes, text
// blobs, empty blobs, cancelling and wrong use.

#include "tests/platform/ibpp/TestDatabase.h"

#include <vector>

namespace ibpp_test {
namespace {

// Takes blobs through their whole round trip against a real table: create, write, close, bind to
// an insert, then fetch, open and read. Store and Fetch share the one transaction begun in SetUp,
// so a test sees its own rows without committing; tests that need a fresh transaction commit and
// start the same object again. A blob must be closed before it can be bound to a statement.
class IbppBlobTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Run("create table B (ID integer not null primary key, BIN blob sub_type 0, TXT blob "
            "sub_type 1)");
        tr_ = Begin();
    }

    void TearDown() override {
        tr_.clear();
        DatabaseTest::TearDown();
    }

    void Store(int32_t id, const IBPP::Blob& bin) {
        IBPP::Statement st =
            IBPP::StatementFactory(db_, tr_, "insert into B (ID, BIN) values (?, ?)");
        st->Set(1, id);
        st->Set(2, bin);
        st->Execute();
    }

    // The blob of row `id`, ready to open.
    IBPP::Blob Fetch(int32_t id, int column = 2) {
        // Column 2 is BIN and column 3 is TXT, in the order of this select list. The blob is
        // returned unopened, so the caller either opens and reads it or calls Load.
        IBPP::Statement st =
            IBPP::StatementFactory(db_, tr_, "select ID, BIN, TXT from B where ID = ?");
        st->Set(1, id);
        st->Execute();
        EXPECT_TRUE(st->Fetch());
        IBPP::Blob blob; // Get makes one on the statement's database and transaction
        // Get returns true for NULL, so this demands a stored blob.
        EXPECT_FALSE(st->Get(column, blob));
        return blob;
    }

    IBPP::Transaction tr_;
};

// The i / 251 term keeps the bytes from simply repeating every 256. Bytes 65535 apart differ by 22
// or 23 modulo 256, so a lost, repeated or swapped full segment shows up in the comparison.
std::vector<char> Pattern(size_t size) {
    std::vector<char> data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    }
    return data;
}

TEST_F(IbppBlobTest, OneLargeWriteAndOneLargeReadCrossSegments) {
    // 197839 bytes: three full segments of 65535, the most a 16-bit segment length can hold, and
    // one of 1234, which makes the four segments expected below.
    const std::vector<char> data = Pattern(3 * 65535 + 1234);
    IBPP::Blob blob = IBPP::BlobFactory(db_, tr_);
    blob->Create();
    blob->Write(data.data(), static_cast<int>(data.size()));
    blob->Close();
    Store(1, blob);
    tr_->Commit();
    tr_->Start();

    IBPP::Blob stored = Fetch(1);
    stored->Open();
    int size = 0, largest = 0, segments = 0;
    stored->Info(&size, &largest, &segments);
    EXPECT_EQ(static_cast<int>(data.size()), size);
    EXPECT_LE(largest, 65535);
    EXPECT_EQ(4, segments);
    // Ten bytes more than the blob holds, so Read must report the true length and not just the
    // size asked for.
    std::vector<char> back(data.size() + 10);
    EXPECT_EQ(static_cast<int>(data.size()),
              stored->Read(back.data(), static_cast<int>(back.size())));
    back.resize(data.size());
    EXPECT_EQ(data, back);
    EXPECT_EQ(0, stored->Read(back.data(), 100));
    stored->Close();
}

TEST_F(IbppBlobTest, PiecewiseTransfersKeepEveryByte) {
    const std::vector<char> data = Pattern(200000);
    IBPP::Blob blob = IBPP::BlobFactory(db_, tr_);
    blob->Create();
    // Six writes of 32767 bytes and a last one of 3398. The reads of 1000 below do not line up
    // with these pieces.
    for (size_t done = 0; done < data.size(); done += 32767) {
        blob->Write(&data[done], static_cast<int>(std::min<size_t>(32767, data.size() - done)));
    }
    blob->Close();
    Store(1, blob);

    IBPP::Blob stored = Fetch(1);
    stored->Open();
    std::vector<char> back;
    char piece[1000];
    for (int got = 0; (got = stored->Read(piece, sizeof piece)) > 0;) {
        // Appends only what was returned, so a read shorter than the buffer does no harm; 0 ends
        // the loop.
        back.insert(back.end(), piece, piece + got);
    }
    stored->Close();
    EXPECT_EQ(data, back);
}

TEST_F(IbppBlobTest, TextBlobsSaveAndLoadWhole) {
    std::string text;
    for (int i = 0; i < 9000; ++i) {
        text += "Line \xB5V " + std::to_string(i) + "\r\n"; // well over 64 KB
    }
    // The text comes to 124890 bytes, so it cannot fit in one segment.
    ASSERT_GT(text.size(), 65535u);
    IBPP::Blob blob = IBPP::BlobFactory(db_, tr_);
    blob->Save(text);
    IBPP::Blob empty = IBPP::BlobFactory(db_, tr_);
    empty->Save("");
    // TXT comes before BIN here, unlike in Fetch's select: parameter 2 is read back as column 3,
    // and parameter 3 as column 2.
    IBPP::Statement st =
        IBPP::StatementFactory(db_, tr_, "insert into B (ID, TXT, BIN) values (?, ?, ?)");
    st->Set(1, 1);
    st->Set(2, blob);
    st->Set(3, empty);
    st->Execute();

    std::string back;
    Fetch(1, 3)->Load(back);
    EXPECT_EQ(text, back);
    // Filled beforehand to show that Load clears the string even when the blob has no bytes.
    back = "kept?";
    Fetch(1, 2)->Load(back);
    EXPECT_EQ("", back); // an empty blob, not NULL
    EXPECT_EQ(0, CountOf("select count(*) from B where BIN is null"));
}

TEST_F(IbppBlobTest, CancelledBlobCannotBeStored) {
    IBPP::Blob blob = IBPP::BlobFactory(db_, tr_);
    blob->Create();
    blob->Write("abc", 3);
    blob->Cancel();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr_, "insert into B (ID, BIN) values (?, ?)");
    // The refusal comes when the blob is bound, before anything is executed.
    EXPECT_THROW(st->Set(2, blob), IBPP::LogicException);
}

TEST_F(IbppBlobTest, WrongUseIsALogicException) {
    IBPP::Blob blob = IBPP::BlobFactory(db_, tr_);
    char buffer[10];
    EXPECT_THROW(blob->Open(), IBPP::LogicException); // no id yet
    EXPECT_THROW(blob->Read(buffer, 10), IBPP::LogicException);
    EXPECT_THROW(blob->Write("x", 1), IBPP::LogicException);
    EXPECT_THROW(blob->Info(nullptr, nullptr, nullptr), IBPP::LogicException);
    blob->Create();
    EXPECT_THROW(blob->Create(), IBPP::LogicException);
    // An empty write is refused but leaves the blob open for writing, as the refused Read and the
    // successful Close after it show.
    EXPECT_THROW(blob->Write("x", 0), IBPP::LogicException);
    EXPECT_THROW(blob->Read(buffer, 10), IBPP::LogicException); // created for writing
    blob->Close();
    EXPECT_NO_THROW(blob->Close());

    // After the commit tr_ has no running transaction. The factory still makes a blob object; only
    // Create needs the transaction started.
    tr_->Commit();
    IBPP::Blob late = IBPP::BlobFactory(db_, tr_);
    EXPECT_THROW(late->Create(), IBPP::LogicException); // transaction not started
}

TEST_F(IbppBlobTest, UnclosedBlobIsDroppedWithItsTransaction) {
    IBPP::Blob blob = IBPP::BlobFactory(db_, tr_);
    blob->Create();
    blob->Write("abc", 3);
    // Commits with the blob still open, so "abc" never gets an id that a statement could store.
    tr_->Commit();
    tr_->Start();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr_, "insert into B (ID, BIN) values (?, ?)");
    EXPECT_THROW(st->Set(2, blob), IBPP::LogicException);
    blob->Create(); // usable again in the new transaction
    blob->Write("def", 3);
    blob->Close();
    // The refused Set above leaves the statement usable, so the same one now stores the second
    // blob.
    st->Set(1, 1);
    st->Set(2, blob);
    st->Execute();
    std::string back;
    Fetch(1)->Load(back);
    EXPECT_EQ("def", back);
}

} // namespace
} // namespace ibpp_test
