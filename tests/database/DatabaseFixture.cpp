/*
 * Provides each test with a private patient database, without running the creation script each
 * time. The script's text is hashed into the name of a template file; SetUp copies the finished
 * template into a scratch folder and connects a gateway to the copy. The bare template is derived
 * from the schema template by dropping what schema preparation adds. The helpers for SQL and
 * queries work on the gateway's own connection, so they need a database object that is connected.
 * TearDown undoes the steps of SetUp, with the folder last because the other objects use files in
 * it.
 */
#include "tests/database/DatabaseFixture.h"
#include "tests/support/BuildTemplate.h"
#include "tests/support/BlobStatement.h"

#include "database/DatabaseCreation.h"
#include "database/DatabaseScript.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace dbtest {

namespace {

// Dates in the user's short date format depend on the locale; the tests pin
// it before anything formats a date.
const bool LocalePinned = [] {
    // This runs while the program's static objects are initialised, before main and so before any
    // test. The last argument replaces a value that the caller's environment may have set.
    setenv("LC_ALL", "C", 1);
    return true;
}();

// Objects that schema preparation makes, removed again from a script-made
// database to give the base tables alone.
const char* const PreparedObjects[] = {
    // Triggers first: they use the generators and the report tables.
    "ACP_DELETE_TRIGGER",
    "ACP_TRIGGER",
    "ANALYSISNUM_TRIGGER",
    "ANALYSIS_DELETE_TRIGGER",
    "CHEWCYCLE_DELETE_TRIGGER",
    "CHEWCYCLE_TRIGGER",
    "CHEWNUMERIC_DELETE_TRIGGER",
    "CHEWNUMERIC_TRIGGER",
    "CHEWSUMMARY_DELETE_TRIGGER",
    "EGNCHANNEL_DELETE_TRIGGER",
    "EGNCHANNEL_TRIGGER",
    "EGNMARKER_DELETE_TRIGGER",
    "EGNMARKER_TRIGGER",
    "EGNSUMMARY_DELETE_TRIGGER",
    "EMGCHANNEL_DELETE_TRIGGER",
    "EMGCHANNEL_TRIGGER",
    "EMGMARKER_DELETE_TRIGGER",
    "EMGMARKER_TRIGGER",
    "EMGSUMMARY_DELETE_TRIGGER",
    "IMAGENUM_TRIGGER1",
    "IMAGENUM_TRIGGER2",
    "IMAGE_DELETE_TRIGGER",
    "JVACHANNEL_DELETE_TRIGGER",
    "JVACHANNEL_TRIGGER",
    "JVAMARKER_DELETE_TRIGGER",
    "JVAMARKER_TRIGGER",
    "JVAMASK_DELETE_TRIGGER",
    "JVAMASK_TRIGGER",
    "JVASUMMARY_DELETE_TRIGGER",
    "PATNUM_TRIGGER1",
    "PATNUM_TRIGGER2",
    "REPORTNUM_TRIGGER1",
    "REQUESTNUM_TRIGGER1",
    "RMSCHEWCYCLE_DELETE_TRIGGER",
    "RMSNUMERIC_DELETE_TRIGGER",
    "RMSNUMERIC_TRIGGER",
    "RMSSUMMARY_DELETE_TRIGGER",
    "RMSSUMMARY_DELETE_TRIGGER2",
    "SENDTRACE_TRIGGER",
    "SENDTRACE_TRIGGER2",
    "TRACENUM_TRIGGER1",
    "TRACENUM_TRIGGER2",
    "TRACE_DELETE_TRIGGER",
    "XYRESTSUMMARY_DELETE_TRIGGER",
    "XYSUMMARY_DELETE_TRIGGER",
};

// Generators can be dropped only after the triggers that use them, because Firebird refuses to
// drop an object that another one depends on.
const char* const PreparedGenerators[] = {
    "ACP_GEN",        "ANALYSISNUM_GEN", "CHEWCYCLE_GEN", "CHEWNUMERIC_GEN", "EGNCHANNEL_GEN",
    "EGNMARKER_GEN",  "EMGCHANNEL_GEN",  "EMGMARKER_GEN", "IMAGENUM_GEN",    "JVACHANNEL_GEN",
    "JVAMARKER_GEN",  "JVAMASK_GEN",     "PATNUM_GEN",    "REPORTNUM_GEN",   "REQUESTNUM_GEN",
    "RMSNUMERIC_GEN", "SENDTRACE_GEN",   "TRACENUM_GEN",
};

// The empty server name means a local file. The handle is not connected yet, and the page size and
// character set in the last argument matter only when the handle is used to create a database.
IBPP::Database MakeHandle(const fs::path& file) {
    return IBPP::DatabaseFactory("", file.string(), User, Password, "", Charset,
                                 "PAGE_SIZE 4096 DEFAULT CHARACTER SET UTF8");
}

// Runs each statement in a transaction of its own, as isql does with DDL.
void RunStatements(IBPP::Database& db, const std::vector<std::string>& statements) {
    // A commit after each statement makes a new or dropped object visible to the statements that
    // follow. When one fails, its exception ends the loop, and the statements before it stay
    // committed.
    for (const std::string& sql : statements) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->ExecuteImmediate(sql);
        tr->Commit();
    }
}

// Forced writes make every commit wait for the disk; test copies need none.
void SwitchOffForcedWrites(const fs::path& file) {
    // The setting is stored in the database file, so it also holds for later connections. A
    // failure is tolerated because it affects only the speed.
    try {
        IBPP::Service service = IBPP::ServiceFactory("", User, Password);
        service->Connect();
        service->SetSyncWrite(file.string(), false);
        service->Disconnect();
    } catch (const IBPP::Exception&) {
        // Slower tests, same results.
    }
}

void StampVersion(const fs::path& file) {
    IBPP::Database db = MakeHandle(file);
    db->Connect();
    RunStatements(db, {"insert into VERSION values(3, 2)"});
    db->Disconnect();
}

// Takes the schema template's extra objects away in order of dependence: triggers, indices, report
// tables, then generators. A name that does not exist in the database makes its DROP fail and ends
// the whole operation, so the lists above must match what schema preparation makes.
void StripPreparedObjects(const fs::path& file) {
    std::vector<std::string> statements;
    for (const char* trigger : PreparedObjects)
        statements.push_back(std::string("DROP TRIGGER ") + trigger);
    statements.push_back("DROP INDEX TRACE_PATNUM_IDX");
    statements.push_back("DROP INDEX ANALYSIS_TRACENUM_IDX");
    statements.push_back("DROP INDEX IMAGE_PATNUM_IDX");
    statements.push_back("DROP TABLE REPORT");
    statements.push_back("DROP TABLE REPORT_REQUEST");
    for (const char* generator : PreparedGenerators)
        statements.push_back(std::string("DROP GENERATOR ") + generator);
    IBPP::Database db = MakeHandle(file);
    db->Connect();
    RunStatements(db, statements);
    db->Disconnect();
}

// A change to the script gives another key and so another file name, which keeps an outdated
// template from being used again.
std::string ScriptKey() {
    return std::to_string(std::hash<std::string>{}(ReadDatabaseScript()));
}

// Makes the template once per build of the creation script.
fs::path EnsureTemplate(const std::string& name, const std::function<void(const fs::path&)>& make) {
    return calytest::EnsureBuildTemplate("database-template-" + name + "-" + ScriptKey() + ".fdb",
                                         make);
}

// The transaction is handed back through `tr` because the rows are fetched after this function
// returns: the caller has to hold it as long as it reads from the statement. It is not committed
// here; it ends when the caller's handle goes away, which is enough for a query.
IBPP::Statement RunQuery(IBPP::Database db, IBPP::Transaction& tr, const std::string& sql) {
    tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    return st;
}

} // namespace

std::string ReadDatabaseScript() {
    // Binary mode keeps the line ends as they are in the file, so the hash is taken from its exact
    // bytes.
    std::ifstream in(DatabaseScriptPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void CreateDatabaseFromScript(const fs::path& path) {
    IBPP::Database db = MakeHandle(path);
    // The 3 is the SQL dialect. Create does not leave the handle connected, so forced writes are
    // switched off in between, before the many commits of the script, and Connect follows as a
    // step of its own.
    db->Create(3);
    SwitchOffForcedWrites(path);
    db->Connect();
    clyrdb::RunDatabaseScript(db, ReadDatabaseScript());
    db->Disconnect();
}

fs::path SchemaTemplate() {
    return EnsureTemplate("schema", [](const fs::path& file) {
        CreateDatabaseFromScript(file);
        StampVersion(file);
    });
}

fs::path BareTemplate() {
    return EnsureTemplate("bare", [](const fs::path& file) {
        // SchemaTemplate makes the schema template first if there is none yet, so making the bare
        // one can include making both. Starting from its copy saves a second run of the script.
        fs::copy_file(SchemaTemplate(), file);
        IBPP::Database db = MakeHandle(file);
        db->Connect();
        RunStatements(db, {"delete from VERSION"});
        db->Disconnect();
        StripPreparedObjects(file);
    });
}

// The order matters: the folder comes first, then TMPDIR points into it, and only then is the
// gateway made, so that the temporary files it creates land in the private folder.
void DatabaseTest::SetUp() {
    folder = std::make_unique<ScratchFolder>();
    const char* tmpdir = std::getenv("TMPDIR");
    hadTmpdir_ = tmpdir != nullptr;
    // The value is copied because the setenv below may invalidate the pointer from getenv. The
    // flag keeps an unset TMPDIR apart from an empty one, so TearDown can restore either.
    if (hadTmpdir_)
        savedTmpdir_ = tmpdir;
    fs::create_directory(folder->Path() / "tmp");
    setenv("TMPDIR", (folder->Path() / "tmp").c_str(), 1);

    // The recorder is in place before the gateway connects, so it covers that step too.
    boxes = std::make_unique<win::MessageBoxRecorder>();
    UseCopyOf(SchemaTemplate());
    database = OpenGateway();
    try {
        database->Connect();
    } catch (const FBException& e) {
        // GoogleTest prints the text of a std::exception, so the conversion gets the file, the
        // error code and the message into the test's output.
        throw std::runtime_error("connecting to " + path.string() + " failed (" + std::to_string(e.code) +
                                 "): " + e.message);
    }
}

void DatabaseTest::TearDown() {
    // The gateway goes first, while its database file and TMPDIR still exist. The folder goes
    // last, after the environment no longer points into it.
    database.reset();
    boxes.reset();
    if (hadTmpdir_)
        setenv("TMPDIR", savedTmpdir_.c_str(), 1);
    else
        unsetenv("TMPDIR");
    folder.reset();
}

void DatabaseTest::UseCopyOf(const fs::path& source) {
    // The old gateway is closed before its file is overwritten. Afterwards `database` is null, so
    // a test has to assign the result of OpenGateway and connect it before it calls Execute or one
    // of the query helpers.
    database.reset();
    path = folder->Path() / "patients.fdb";
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
}

std::unique_ptr<FirebirdDatabase> DatabaseTest::OpenGateway() {
    return std::make_unique<FirebirdDatabase>("", path.string(), User, Password, Charset);
}

void DatabaseTest::Execute(const std::string& sql) {
    IBPP::Database db = database->GetDatabase();
    RunStatements(db, {sql});
}

void DatabaseTest::ExecuteWithBlob(const std::string& sql, const std::string& bytes) {
    calytest::ExecuteWithBlob(database->GetDatabase(), sql, bytes);
}

void DatabaseTest::AddPatient(int patnum, const char* firstName, const char* lastName) {
    // The names are put between quotes as they are, so a name with an apostrophe needs it doubled
    // by the caller.
    Execute("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME) values (" +
            std::to_string(patnum) + ", '1961-03-07', '" + firstName + "', 'F', '" + lastName +
            "')");
}

void DatabaseTest::AddTrace(int traceNumber, int patnum, const char* traceId, const char* date) {
    // The question mark stands for TRACEDATA, which receives the single byte "x": enough for a row
    // to exist, but not a real recording.
    ExecuteWithBlob(
        "insert into TRACE (TRACENUM, RECORDDATE, TRACEDATA, TRACEID, PATNUM) values (" +
            std::to_string(traceNumber) + ", '" + date + "', ?, '" + traceId + "', " +
            std::to_string(patnum) + ")",
        "x");
}

int64_t DatabaseTest::QueryInt(const std::string& sql, int64_t fallback) {
    IBPP::Transaction tr;
    IBPP::Statement st = RunQuery(database->GetDatabase(), tr, sql);
    int64_t value = fallback;
    if (st->Fetch())
        st->Get(1, value);
    return value;
}

std::string DatabaseTest::QueryText(const std::string& sql) {
    IBPP::Transaction tr;
    IBPP::Statement st = RunQuery(database->GetDatabase(), tr, sql);
    if (!st->Fetch())
        return "<none>";
    std::string value;
    // Get returns true when the column is NULL, so a stored empty string comes back as empty text
    // and not as "<null>".
    return st->Get(1, value) ? "<null>" : value;
}

bool DatabaseTest::QueryIsNull(const std::string& sql) {
    IBPP::Transaction tr;
    IBPP::Statement st = RunQuery(database->GetDatabase(), tr, sql);
    // A query without rows also counts as NULL. The order of the two tests keeps IsNull from being
    // asked when no row was fetched.
    return !st->Fetch() || st->IsNull(1);
}

std::string DatabaseTest::QueryBlob(const std::string& sql) {
    IBPP::Transaction tr;
    IBPP::Statement st = RunQuery(database->GetDatabase(), tr, sql);
    // No row, a NULL column and an empty blob all give an empty string; a test that has to tell
    // them apart can ask QueryIsNull or QueryInt as well.
    std::string bytes;
    if (st->Fetch() && !st->IsNull(1)) {
        IBPP::Blob blob;
        st->Get(1, blob);
        blob->Load(bytes);
    }
    return bytes;
}

std::vector<std::string> DatabaseTest::TempFilesLeft() const {
    std::vector<std::string> names;
    const fs::path tmp = folder->Path() / "tmp";
    // Files in subfolders count too, but only their names are returned and empty folders are not
    // reported. The order of the entries is unspecified, so a test with several files should not
    // rely on it.
    for (const auto& entry : fs::recursive_directory_iterator(tmp)) {
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    }
    return names;
}

} // namespace dbtest
