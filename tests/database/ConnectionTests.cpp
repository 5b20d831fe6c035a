// Connecting, the schema-version check, the character set and text blobs.

#include "tests/database/DatabaseFixture.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace dbtest {
namespace {

using ConnectionTest = DatabaseTest;

// The body never calls Connect, so it relies on the fixture having connected `database` already.
// Tests that need an unconnected object make one with OpenGateway or build a FirebirdDatabase
// themselves.
TEST_F(ConnectionTest, ConnectsToSchemaVersion32) {
    EXPECT_TRUE(database->ConnectionOK());
    // Starting at -1 makes a GetVersion that leaves its arguments untouched fail here instead of
    // passing by chance.
    int major = -1;
    int minor = -1;
    database->GetVersion(major, minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 2);
    EXPECT_EQ(boxes->Count(), 0u);
}

struct VersionCase {
    // The text runs unchanged as one statement after VERSION has been emptied, so it must be a
    // complete insert.
    const char* rows; // statement that sets VERSION up, or "" for no row
    int major;
    int minor;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VersionCase. A failing case is then shown as "3.1" instead of as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << c.major << "." << c.minor;
}

class WrongVersionTest : public DatabaseTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(WrongVersionTest, IsRejectedAndLeavesTheDatabaseAttached) {
    // VERSION is emptied first, so that the inserted row is the one row Connect can read.
    Execute("delete from VERSION");
    if (*GetParam().rows != '\0')
        Execute(GetParam().rows);
    // The fixture's object has passed its version check already. A fresh one, not yet connected,
    // makes Connect read the changed table.
    database = OpenGateway();
    try {
        database->Connect();
        FAIL() << "connected to a database of the wrong version";
    } catch (const DBVersionException& e) {
        EXPECT_EQ(e.code, 999101);
        EXPECT_EQ(e.message, "Wrong database version");
        EXPECT_EQ(e.major, GetParam().major);
        EXPECT_EQ(e.minor, GetParam().minor);
    }
    // The version is checked after attaching, and a mismatch does not detach. A caller that
    // catches DBVersionException therefore still holds an open connection.
    EXPECT_TRUE(database->ConnectionOK());
}

// The cases are a minor number too low, a major number too high, and the right minor number under
// a wrong major one, so both parts must be compared. An empty table has to be reported as 0.0 and
// not as a database error.
INSTANTIATE_TEST_SUITE_P(Versions, WrongVersionTest,
                         ::testing::Values(VersionCase{"insert into VERSION values(3, 1)", 3, 1},
                                           VersionCase{"insert into VERSION values(4, 0)", 4, 0},
                                           VersionCase{"insert into VERSION values(2, 2)", 2, 2},
                                           VersionCase{"", 0, 0}));

TEST_F(ConnectionTest, MissingFileGivesTheEnginesText) {
    // The folder exists but the file does not, so the path passes the check for an empty one and
    // the failure comes from the engine.
    FirebirdDatabase missing("", (folder->Path() / "no-such.fdb").string(), User, Password,
                             Charset);
    try {
        missing.Connect();
        FAIL() << "connected to a missing file";
    } catch (const DBConnectException& e) {
        EXPECT_EQ(e.code, 999100);
        EXPECT_FALSE(e.message.empty());
        // This is the fixed text used for an empty path. Any other text shows that the engine's
        // own reason was passed on.
        EXPECT_NE(e.message, "Unable to connect to database");
        // The message may be shown to a user, so the password used for the attempt must not appear
        // in it.
        EXPECT_EQ(e.message.find(Password), std::string::npos);
    }
    EXPECT_FALSE(missing.ConnectionOK());
}

TEST_F(ConnectionTest, EmptyPathIsRefusedBeforeTheEngineIsAsked) {
    FirebirdDatabase empty("", "", User, Password, Charset);
    try {
        empty.Connect();
        FAIL() << "connected without a path";
    } catch (const DBConnectException& e) {
        EXPECT_EQ(e.code, 999100);
        EXPECT_EQ(e.message, "Unable to connect to database");
    }
    EXPECT_FALSE(empty.ConnectionOK());
}

TEST_F(ConnectionTest, AFileOpenByAnotherUserGivesTheClientsReason) {
    // Without root the process cannot start a child under another user id, so the test is skipped,
    // not failed.
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "a second user needs root and setpriv to start a process as \"nobody\"";
    }
    Execute("create table T (ID integer)");
    // This process must let go of the file before the child attaches. Otherwise the child would be
    // the one refused.
    database->Disconnect();
    // The child runs as "nobody": it needs access to the folder to reach the file, and read and
    // write access to the file itself.
    chmod(folder->Path().c_str(), 0777);
    chmod(path.c_str(), 0666);
    calytest::ChildProcess other("/usr/bin/setpriv",
                                 {"--reuid=nobody", "--regid=nogroup", "--groups=firebird", IBPP_TEST_HELPER, "attach",
                                  path.string()},
                                 {"HOME=/tmp", "FIREBIRD", "FIREBIRD_LOCK", "TMPDIR"});
    // Connect must not run before the child holds the file, or it could succeed. The child's line
    // marks that moment, and any other answer ends the test here.
    ASSERT_EQ(other.ReadLine(), "attached");
    try {
        database->Connect();
        FAIL() << "connected to a file another user has open";
    } catch (const DBConnectException& e) {
        EXPECT_EQ(e.code, 999100);
        EXPECT_NE(e.message.find("is open by another user of this computer (nobody)"), std::string::npos)
            << e.message;
    }
    // Input is closed before the wait, so that a child reading until the end of its input can
    // finish and return 0.
    other.CloseInput();
    EXPECT_EQ(other.Wait(), 0);
}

TEST_F(ConnectionTest, DisconnectIsNoticedByConnectionOKAndConnectRestoresIt) {
    database->Disconnect();
    EXPECT_FALSE(database->ConnectionOK());
    // Asking a second time checks that the first call did not alter the state it reports.
    EXPECT_FALSE(database->ConnectionOK());
    database->Connect();
    EXPECT_TRUE(database->ConnectionOK());
}

TEST_F(ConnectionTest, ObjectThatNeverConnectedIsDeletedQuietly) {
    auto unused = OpenGateway();
    EXPECT_FALSE(unused->ConnectionOK());
    // The object is destroyed here and not at the end of the scope, so that the count below covers
    // its destructor.
    unused.reset();
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(ConnectionTest, CharSetIsTheDatabaseDefaultWithoutPadding) {
    // Firebird keeps this name in a blank-padded column, so the exact comparison fails if trailing
    // blanks are left on.
    EXPECT_EQ(database->GetCharSet(), "UTF8");
}

TEST_F(ConnectionTest, CharSetOfALostConnectionIsEmpty) {
    database->Disconnect();
    EXPECT_EQ(database->GetCharSet(), "");
}

TEST_F(ConnectionTest, ReadTextBlobReadsTheWholeTextAndLeavesTextForAnEmptyBlob) {
    Execute("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATNOTES) "
            "values (1, '1961-03-07', 'Ann', 'F', 'Lee', 'narrative text')");
    Execute("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATNOTES) "
            "values (2, '1961-03-07', 'Bo', 'M', 'Lee', '')");
    IBPP::Database db = database->GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st =
        IBPP::StatementFactory(db, tr, "select PATNOTES from PATIENT order by PATNUM");
    st->Execute();

    ASSERT_TRUE(st->Fetch());
    IBPP::Blob first = IBPP::BlobFactory(db, tr);
    st->Get(1, first);
    // The old content shows that a blob with text replaces the string and does not append to it.
    std::string text = "old";
    EXPECT_TRUE(ReadTextBlob(first, text));
    EXPECT_EQ(text, "narrative text");

    ASSERT_TRUE(st->Fetch());
    IBPP::Blob empty = IBPP::BlobFactory(db, tr);
    st->Get(1, empty);
    // For an empty blob the result is true and the string stays as it was. A caller that reuses
    // one string for several rows has to clear it between them.
    text = "kept";
    EXPECT_TRUE(ReadTextBlob(empty, text));
    EXPECT_EQ(text, "kept");

    // This blob was never filled from a row. That is the case reported as false, again without
    // touching the string.
    IBPP::Blob unassigned = IBPP::BlobFactory(db, tr);
    EXPECT_FALSE(ReadTextBlob(unassigned, text));
    EXPECT_EQ(text, "kept");
}

} // namespace
} // namespace dbtest
