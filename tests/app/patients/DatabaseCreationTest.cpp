// Making a new database in-process from the creation script, and setting
// an existing file aside.

#include "app/patients/NewDatabase.h"
#include "database/DatabaseCreation.h"
#include "database/FirebirdDatabase.h"
#include "tests/app/patients/PatientsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

using namespace calyra;
using patientstest::ScratchFolder;
namespace fs = std::filesystem;

namespace {

// Exercises splitting a creation script, making a database from it, setting an existing database
// file aside and turning typed paths into database paths. Tests that touch files work in a
// ScratchFolder of their own, so they share no files there and can run in any order. Database
// contents are checked through a second path, a direct IBPP connection. This helper serves those
// checks: it runs the query in its own read transaction and returns the first column of the first
// row, so it also reads single settings such as the page size. The caller must have connected the
// database first.
int CountRows(IBPP::Database db, const std::string& sql) {
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr, sql);
    st->Execute();
    // No count(*) gives -1, so a query that returns no row cannot pass for an empty table.
    int count = -1;
    if (st->Fetch())
        st->Get(1, count);
    tr->Commit();
    return count;
}

TEST(ScriptSplitting, TerminatorsQuotesCommentsCommitAndExit) {
    // Nine lines give five statements: table, insert, commit, trigger and exit. The semicolons in
    // the comments and in the quoted ';' must not split anything, the two SET TERM lines yield no
    // entry, and the table after EXIT is dropped.
    const std::string script =
        "/* heading; with a semicolon */\n"
        "CREATE TABLE A (X INTEGER); -- trailing; comment\n"
        "INSERT INTO A VALUES (';');\n"
        "COMMIT WORK;\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END^\n"
        "SET TERM ; ^\n"
        "EXIT;\n"
        "CREATE TABLE NEVER (Y INTEGER);\n";
    const auto statements = clyrdb::SplitDatabaseScript(script);
    // Stops the test on a wrong count, since the lines below index up to element 4.
    ASSERT_EQ(statements.size(), 5u);
    EXPECT_EQ(statements[0].text, "CREATE TABLE A (X INTEGER)");
    EXPECT_EQ(statements[1].text, "INSERT INTO A VALUES (';')");
    EXPECT_EQ(statements[2].kind, clyrdb::ScriptStatement::Commit);
    EXPECT_EQ(statements[3].text, "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END");
    EXPECT_EQ(statements[4].kind, clyrdb::ScriptStatement::Exit);
}

TEST(DatabaseCreation, EmbeddedEngineIsAtLeastVersion21) {
    int major = -1;
    int minor = -1;
    GetFirebirdEngineVersion("", "SYSDBA", "unused", major, minor);
    // The minor number counts only when major is 2: 3.0 passes, 2.0 fails, and so does an
    // untouched -1.
    EXPECT_TRUE(major > 2 || (major == 2 && minor >= 1)) << major << "." << minor;
}

TEST(DatabaseCreation, UnreachableServerGivesVersionZero) {
    // Starting from -1 proves that the zeros were written by the call and not left over.
    int major = -1;
    int minor = -1;
    GetFirebirdEngineVersion("127.0.0.1/1", "SYSDBA", "unused", major, minor);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
}

TEST(DatabaseCreation, ScriptMakesTheSchemaWithAnEmptyVersionTable) {
    ScratchFolder folder;
    const std::string path = (folder.Path() / "new.fdb").string();
    clyrdb::CreateDatabaseFromScript("", path, "unused");
    ASSERT_TRUE(fs::exists(path));

    IBPP::Database db = IBPP::DatabaseFactory("", path, "SYSDBA", "unused", "", "UTF8");
    db->Connect();
    // The script creates the tables but leaves them without rows, the version row included.
    EXPECT_EQ(CountRows(db, "select count(*) from VERSION"), 0);
    EXPECT_EQ(CountRows(db, "select count(*) from PATIENT"), 0);
    EXPECT_EQ(CountRows(db, "select count(*) from TRACE"), 0);
    // Tables, generators and triggers of the script are all there.
    EXPECT_GT(CountRows(db, "select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0"), 20);
    EXPECT_EQ(CountRows(db, "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'TRACENUM_GEN'"), 1);
    EXPECT_EQ(CountRows(db, "select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'PATNUM_TRIGGER1'"), 1);
    EXPECT_EQ(CountRows(db, "select MON$FORCED_WRITES from MON$DATABASE"), 1);
    // Pages of 16 KB: a stored trace waits on a quarter of the page writes.
    EXPECT_EQ(CountRows(db, "select MON$PAGE_SIZE from MON$DATABASE"), 16384);
    db->Disconnect();
}

TEST(DatabaseCreation, AnExistingFileIsNotOverwritten) {
    ScratchFolder folder;
    const auto path = folder.Path() / "taken.fdb";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next call looks at the file.
    std::ofstream(path) << "precious";
    EXPECT_THROW(clyrdb::CreateDatabaseFromScript("", path.string(), "unused"), IBPP::Exception);
    // The exception alone would not show that the file survived, so its content is read back.
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "precious");
}

TEST(SetAside, FirstFreeOldNameInTheSameFolder) {
    ScratchFolder folder;
    const auto path = folder.Path() / "CALYRA.FDB";
    std::ofstream(path) << "current";
    // With old1 taken, the next free name is old2. The extension comes out in lower case although
    // the file has .FDB.
    std::ofstream(folder.Path() / "CALYRA.old1.fdb") << "older";
    // Asking for the name does not use it up: the move below still lands on old2.
    EXPECT_EQ(SetAsideName(path.string()), (folder.Path() / "CALYRA.old2.fdb").string());

    ASSERT_TRUE(SetAsideDatabaseFile(path.string()));
    EXPECT_FALSE(fs::exists(path));
    std::ifstream in(folder.Path() / "CALYRA.old2.fdb");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "current");
}

TEST(SetAside, AnAttachedDatabaseIsNeitherCopiedNorRemoved) {
    ScratchFolder folder;
    const auto path = folder.Path() / "open.fdb";
    // Works on a copy, because the test ends by moving the file away.
    fs::copy_file(patientstest::MadeDatabase(), path);
    const uintmax_t size = fs::file_size(path);
    {
        IBPP::Database db = IBPP::DatabaseFactory("", path.string(), "SYSDBA", "", "", "NONE", "");
        db->Connect();
        // Must run while db is connected, as the open attachment is what makes the call refuse.
        EXPECT_FALSE(SetAsideDatabaseFile(path.string()));
        EXPECT_TRUE(fs::exists(path));
        EXPECT_FALSE(fs::exists(folder.Path() / "open.old1.fdb"));
        // Still the database it was, to the connection too.
        EXPECT_EQ(CountRows(db, "select count(*) from VERSION"), 1);
        db->Disconnect();
    }
    EXPECT_EQ(fs::file_size(path), size);
    // Detached, it is set aside.
    EXPECT_TRUE(SetAsideDatabaseFile(path.string()));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(folder.Path() / "open.old1.fdb"));
}

TEST(SetAside, MissingFileStaysMissing) {
    ScratchFolder folder;
    // Nothing to move counts as false, and no empty old1 file may appear.
    EXPECT_FALSE(SetAsideDatabaseFile((folder.Path() / "none.fdb").string()));
    EXPECT_FALSE(fs::exists(folder.Path() / "none.old1.fdb"));
}

// The paths typed into the wizard: a new database's file and an old
// database's folder. A backslash is an ordinary character of a name here.
TEST(NewDatabasePaths, AFileTakesTheDatabaseExtensionAndAFolderGetsTheDefaultFile) {
    // Only the last part of the path decides. PRACTICE.GDB has its extension replaced, whereas
    // Clinic has none and is taken as a folder, despite the .FDB in its parent's name.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/DB", "/data/DB/CALYRA.FDB"},
        {"/data/DB/", "/data/DB/CALYRA.FDB"},
        {"/data/DB/PRACTICE.GDB", "/data/DB/PRACTICE.fdb"},
        // Letter case makes another file: the name stays as typed.
        {"/data/DB/new.FDB", "/data/DB/new.FDB"},
        {"/data/DB/new.Fdb", "/data/DB/new.Fdb"},
        {"/data/DB/new.fdb", "/data/DB/new.fdb"},
        {"/data/Old.FDB/Clinic", "/data/Old.FDB/Clinic/CALYRA.FDB"},
        {"C:\\DB", "C:\\DB/CALYRA.FDB"},
    };
    for (const auto& [entered, file] : cases)
        EXPECT_EQ(NewDatabaseFile(entered), file) << entered;
}

TEST(NewDatabasePaths, TheOldDatabaseFolderIsTheFolderOrThePatientsFilesFolder) {
    ScratchFolder folder;
    // A folder whose name looks like a file's. It has to exist before the calls below, so that it
    // can be told from a file such as PATIENTS.DB, which is cut off to leave its folder.
    const std::string existing = (folder.Path() / "Old.DAT").string();
    fs::create_directories(existing);
    const std::pair<std::string, std::string> cases[] = {
        {"/olddata", "/olddata"},
        {"/olddata/", "/olddata/"},
        {"/olddata/PATIENTS.DB", "/olddata"},
        {existing, existing},
        {existing + "/PATIENTS.DB", existing},
    };
    for (const auto& [entered, old] : cases)
        EXPECT_EQ(OldDatabaseFolder(entered), old) << entered;
}

} // namespace
