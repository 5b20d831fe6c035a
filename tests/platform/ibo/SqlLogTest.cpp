// The data-aware forms' SQL log: a private file in the user's data folder,
// with statement texts but no parameter values, quoted texts or login data.

#include "platform/ibo/IB_Query.h"
#include "platform/ibo/IB_SqlLog.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/EnvironmentScope.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using IBO::TIB_Query;
using IBO::TIB_SqlLog;
using IBO::TIB_Value;

// Checks the SQL log by running real statements through a connection that has a log attached, then
// reading the written file back from disk and comparing its text and permission bits. The fixture
// sends the data folder into the test's own directory before a log asks for its path, and leaves
// the connection closed so that a test can attach its log first. Other cases drive the log object
// directly, without a connection, or only its masking of quoted texts.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The mask drops the file type bits, so a regular file compares as plain 0600. If stat fails, the
// zeroed struct gives mode 0 besides the failed expectation.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

class SqlLogTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        dataHome = std::make_unique<calytest::EnvironmentScope>("XDG_DATA_HOME",
                                                                (folder->Path() / "data").string());
        // In test mode Qt uses a fixed test location and ignores XDG_DATA_HOME, so it must be off
        // for the redirected folder to count.
        QStandardPaths::setTestModeEnabled(false);
        connection.DatabaseName = path.string();
        connection.Username = dbtest::User;
        connection.Password = dbtest::Password;
    }
    void TearDown() override {
        connection.Disconnect();
        dataHome.reset();
        DatabaseTest::TearDown();
    }

    std::unique_ptr<calytest::EnvironmentScope> dataHome;
    IBO::TIB_Connection connection;
};

TEST_F(SqlLogTest, StatementsGoToAPrivateFileWithoutValuesOrLogin) {
    AddPatient(1, "Ann", "Lee");
    std::string logPath;
    {
        TIB_SqlLog log("patsel.txt", "Patient Select");
        // Attached before Connect, because the CONNECT line is expected in the file too.
        connection.SqlLog = &log;
        connection.Connect();
        TIB_Query query(connection);
        query.SetSQL("select PATNUM, FNAME, LNAME from PATIENT where LNAME = :LNAME");
        query.KeyLinks = {"PATNUM"};
        query.EditSQL = "update PATIENT set FNAME = :FNAME where PATNUM = :OLD_PATNUM";
        query.SetParam("LNAME", TIB_Value::Text("LEE"));
        query.Open();
        // Both spellings pass through as parameter values, so the search for leaked values below
        // looks for each of them.
        query.SetParam("LNAME", TIB_Value::Text("Lee"));
        ASSERT_EQ(query.RecordCount(), 1);
        query.SetFieldValue("FNAME", TIB_Value::Text("Annabel"));
        query.Post();
        // A statement written with a quoted text, as older forms build them.
        query.SetSQL("select PATNUM from PATIENT where FNAME = 'Annabel' and LNAME = 'O''Lee'");
        query.Open();
        query.Close();
        connection.Disconnect();
        // The log is local to this block while the connection belongs to the fixture; left set,
        // the pointer would dangle until TearDown disconnects.
        connection.SqlLog = nullptr;
        logPath = log.Path();
        EXPECT_EQ(logPath,
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString() +
                      "/patsel.txt");
    }

    const std::string text = ReadAll(logPath);
    // rfind with position 0 matches only at the very start, so this is a "begins with" test.
    EXPECT_EQ(text.rfind("Patient Select\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("CONNECT " + path.string()), std::string::npos) << text;
    EXPECT_NE(text.find("select PATNUM, FNAME, LNAME from PATIENT where LNAME = ?"),
              std::string::npos);
    EXPECT_NE(text.find("update PATIENT set FNAME = ? where PATNUM = ?"), std::string::npos);
    EXPECT_NE(text.find("where FNAME = '?' and LNAME = '?'"), std::string::npos) << text;
    EXPECT_NE(text.find("----*/\r\n"), std::string::npos);
    for (const char* secret : {"Lee", "LEE", "Annabel", dbtest::Password, dbtest::User}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
    }
    EXPECT_EQ(ModeOf(logPath), 0600u);
    EXPECT_EQ(ModeOf(fs::path(logPath).parent_path().string()), 0700u);
}

TEST_F(SqlLogTest, AnOlderReadableLogIsReplacedByAPrivateOne) {
    TIB_SqlLog log("patedit.txt", "Patient Edit");
    const std::string logPath = log.Path();
    ASSERT_FALSE(logPath.empty());
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the mode changes.
    std::ofstream(logPath) << "old";
    ::chmod(logPath.c_str(), 0644);
    log.Add("select 1 from RDB$DATABASE");
    ASSERT_EQ(log.Write(), 0);
    EXPECT_EQ(ModeOf(logPath), 0600u);
    // Comparing the whole text also proves that "old" was replaced, not appended to.
    EXPECT_EQ(ReadAll(logPath), "Patient Edit\r\nselect 1 from RDB$DATABASE\r\n----*/\r\n");
}

TEST_F(SqlLogTest, AFolderOthersCanReadGetsNoLog) {
    const fs::path shared =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    fs::create_directories(shared);
    // Set explicitly, since the mode of a newly created folder depends on the umask.
    fs::permissions(shared, fs::perms(0755));
    TIB_SqlLog log("patsel.txt", "Patient Select");
    EXPECT_EQ(log.Path(), "");
    EXPECT_NE(log.Write(), 0);
    EXPECT_FALSE(fs::exists(shared / "patsel.txt"));
}

// A doubled quote stays inside its literal, so 'O''HARA' gives one '?', while '' standing alone is
// an empty literal and is masked as well. A literal that is never closed is masked to the end of
// the text and gets no closing quote.
TEST(SqlLogText, QuotedTextsAreMasked) {
    const struct {
        const char* sql;
        const char* masked;
    } cases[] = {
        {"select * from PATIENT", "select * from PATIENT"},
        {"where LNAME = 'SMITH'", "where LNAME = '?'"},
        {"where LNAME = 'O''HARA' and X = 1", "where LNAME = '?' and X = 1"},
        {"where A = '' and B = 'x'", "where A = '?' and B = '?'"},
        {"where A = 'open", "where A = '?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TIB_SqlLog::MaskLiterals(c.sql), c.masked) << c.sql;
    }
}

} // namespace
