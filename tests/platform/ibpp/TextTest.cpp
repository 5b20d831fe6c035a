// The program's code page 1252 text through UTF8 and WIN1252 attachments:
// columns, CHAR padding, SQL literals, text blobs both ways, characters
// other clients stored outside the code page, and parameter lengths.

#include "tests/platform/ibpp/TestDatabase.h"

namespace ibpp_test {
namespace {

// These tests send one set of code page 1252 strings through a database whose columns are UTF-8 by
// default, and check that the program gets its own bytes back. SetUp builds a fresh file through a
// UTF8 attachment, drops that attachment, and opens db_ with the character set given as the test
// parameter, so the same expectations must hold for both sets. Text passes through parameters, SQL
// literals and blobs on its way in, and through Get and Load on its way out. The last test uses a
// NONE database instead, where nothing is converted.
class IbppTextTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        path_ = folder_.File("text.fdb");
        IBPP::Database maker =
            IBPP::DatabaseFactory("", path_, kUser, "", "", "UTF8", "DEFAULT CHARACTER SET UTF8");
        maker->Create(3);
        maker->Connect();
        Run(maker, "create table T (ID integer, V varchar(8), C char(4), "
                   "W varchar(8) character set WIN1252, B blob sub_type text, "
                   "R blob sub_type binary, O varchar(4) character set OCTETS)");
        maker->Disconnect();
        db_ = IBPP::DatabaseFactory("", path_, kUser, "", "", GetParam(), "");
        db_->Connect();
    }
    void TearDown() override { db_->Disconnect(); }

    // The work gets a transaction of its own and is committed before return, so a table made here
    // is visible to transactions started later, on other attachments too.
    static void Run(IBPP::Database db, const std::string& sql) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->ExecuteImmediate(sql);
        tr->Commit();
    }

    TempFolder folder_;
    std::string path_;
    IBPP::Database db_;
};

TEST_P(IbppTextTest, ProgramTextRoundTripsThroughColumnsLiteralsAndBlobs) {
    const std::string text = "M\xFC\x80\xB5'\xE9;x"; // Mü€µ'é;x
    IBPP::Transaction tr = IBPP::TransactionFactory(db_);
    tr->Start();
    IBPP::Blob notes = IBPP::BlobFactory(db_, tr);
    notes->Save(text + text);
    IBPP::Blob raw = IBPP::BlobFactory(db_, tr);
    // The explicit length 3 is needed because the second byte is zero; built from a plain literal,
    // the string would end after one byte.
    raw->Save(std::string("\xFC\x00\x80", 3));
    IBPP::Statement st = IBPP::StatementFactory(
        db_, tr, "insert into T (ID, V, C, W, B, R) values (1, ?, ?, ?, ?, ?)");
    // Lengths are counted in characters, not in the bytes the server reserves: varchar(8) gives 8
    // under UTF8 as well, where a character may take up to four bytes.
    EXPECT_EQ(st->ParameterLength(1), 8);
    EXPECT_EQ(st->ParameterLength(2), 4);
    st->Set(1, text);
    st->Set(2, "\xC4");
    st->Set(3, text);
    st->Set(4, notes);
    st->Set(5, raw);
    st->Execute();
    // A literal in the SQL text is program text too.
    st->Execute("insert into T (ID, V) values (2, 'Gr\xFC\xDF')");

    // The same transaction reads its own uncommitted rows, and the order by makes row 1 come
    // before the literal's row 2.
    st->Execute("select V, C, W, B, R, char_length(V), octet_length(B) from T order by ID");
    ASSERT_TRUE(st->Fetch());
    std::string v, c, w, b, r;
    st->Get(1, v);
    st->Get(2, c);
    st->Get(3, w);
    IBPP::Blob blob, bytes;
    st->Get(4, blob);
    blob->Load(b);
    st->Get(5, bytes);
    bytes->Load(r);
    EXPECT_EQ(v, text);
    EXPECT_EQ(c, "\xC4   "); // padded to four characters, not four bytes a character
    EXPECT_EQ(w, text);
    EXPECT_EQ(b, text + text);
    EXPECT_EQ(r, std::string("\xFC\x00\x80", 3)); // binary blobs are bytes
    int32_t characters = 0, octets = 0;
    st->Get(6, characters);
    st->Get(7, octets);
    EXPECT_EQ(characters, 8);
    // One copy of the text takes 13 bytes in UTF-8: three for the euro sign, two each for ü, µ and
    // é, and one each for the four ASCII characters.
    EXPECT_EQ(octets, 2 * 13); // stored as UTF-8
    ASSERT_TRUE(st->Fetch());
    st->Get(1, v);
    EXPECT_EQ(v, "Gr\xFC\xDF");
    EXPECT_STREQ(st->ColumnName(1), "V");
    tr->Commit();
}

TEST_P(IbppTextTest, CharactersOutsideTheCodePageReadAsQuestionMarks) {
    // Another client writes UTF-8 of its own: "Łódź" and a text blob.
    IBPP::Database other = IBPP::DatabaseFactory("", path_, kUser, "", "", "NONE", "");
    other->Connect();
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(other);
        tr->Start();
        IBPP::Blob notes = IBPP::BlobFactory(other, tr);
        notes->Save("\xE2\x82\xAC \xCE\xA9");
        IBPP::Statement st =
            IBPP::StatementFactory(other, tr, "insert into T (ID, V, B) values (3, ?, ?)");
        // The literal is split before the d because a hex escape takes in every hex digit that
        // follows, and d is one.
        st->Set(1, "\xC5\x81\xC3\xB3"
                   "d\xC5\xBA");
        st->Set(2, notes);
        st->Execute();
        tr->Commit();
    }
    other->Disconnect();

    IBPP::Transaction tr = IBPP::TransactionFactory(db_);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db_, tr, "select V, B from T where V = ?");
    st->Set(1, "?\xF3"
               "d?"); // what the program reads matches no stored text
    st->Execute();
    EXPECT_FALSE(st->Fetch());
    st->Execute("select V, B from T");
    ASSERT_TRUE(st->Fetch());
    std::string v, b;
    st->Get(1, v);
    IBPP::Blob blob;
    st->Get(2, blob);
    blob->Load(b);
    EXPECT_EQ(v, "?\xF3"
                 "d?");
    // The euro sign exists in the code page and comes back as 0x80; the omega does not and becomes
    // a question mark.
    EXPECT_EQ(b, "\x80 ?");
}

INSTANTIATE_TEST_SUITE_P(Charsets, IbppTextTest, ::testing::Values("UTF8", "WIN1252"));

TEST(IbppTextNone, WithoutACharacterSetBytesPassUnchanged) {
    TempFolder folder;
    IBPP::Database db = CreateDatabase(folder.File("none.fdb"), "NONE");
    db->Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->ExecuteImmediate("create table N (V varchar(4))");
    // The new table has to be committed before an insert into it can be prepared, and the
    // retaining commit leaves tr started for the statements below.
    tr->CommitRetain();
    st->Prepare("insert into N values (?)");
    st->Set(1, "\xC3\xA9");
    st->Execute();
    st->Execute("select V, octet_length(V) from N");
    ASSERT_TRUE(st->Fetch());
    std::string v;
    st->Get(1, v);
    int32_t octets = 0;
    st->Get(2, octets);
    EXPECT_EQ(v, "\xC3\xA9");
    // The two bytes are one é in UTF-8, yet they are stored and returned as two separate octets.
    EXPECT_EQ(octets, 2);
    tr->Commit();
    db->Disconnect();
}

} // namespace
} // namespace ibpp_test
