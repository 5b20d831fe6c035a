/*
 * Prepares two scratch databases for a test, runs the copy engine between them inside the test
 * process, and reads the results back as text. The members of the fixture choose the source or
 * destination path and pass it to free functions that work on any database file. Those functions
 * open a connection of their own and close it before returning, so data passes between steps
 * through the committed files and not through a shared connection. SetUp has to run first, because
 * it sets both paths and creates the files.
 */
#include "tests/database/CopyEngineFixture.h"
#include "tests/support/BlobStatement.h"

#include "database/fbcopy/FBCopy.h"
#include "database/fbcopy/tool/CommandLine.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace fbcopytest {
namespace {

constexpr const char* User = "SYSDBA";
constexpr const char* Password = "masterkey";

} // namespace

// The empty server name selects local access by path. The connection comes back open, and the
// caller disconnects it.
IBPP::Database OpenDatabase(const fs::path& path) {
    IBPP::Database db = IBPP::DatabaseFactory("", path.string(), User, Password, "", "UTF8");
    db->Connect();
    return db;
}

void CreateDatabase(const fs::path& path, const std::string& charset) {
    // "UTF8" is the character set of this connection, while `charset` becomes the default stored
    // in the new database. The last argument is added to the CREATE DATABASE statement.
    IBPP::Database db = IBPP::DatabaseFactory("", path.string(), User, Password, "", "UTF8",
                                              "PAGE_SIZE 4096 DEFAULT CHARACTER SET " + charset);
    // SQL dialect 3 is needed for quoted names such as "Mixed Case" and for exact 18-digit NUMERIC
    // columns.
    db->Create(3);
    try {
        IBPP::Service service = IBPP::ServiceFactory("", User, Password);
        service->Connect();
        service->SetSyncWrite(path.string(), false);
        service->Disconnect();
    } catch (const IBPP::Exception&) {
        // Slower, same results.
    }
}

// `row` gets the live statement, positioned on the current row, so it must read its values before
// it returns and must not fetch by itself.
void ForEachRow(const fs::path& path, const std::string& sql,
                const std::function<void(IBPP::Statement&)>& row) {
    IBPP::Database db = OpenDatabase(path);
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr, sql);
    st->Execute();
    while (st->Fetch()) {
        row(st);
    }
    tr->Commit();
    db->Disconnect();
}

void RunWithBlob(const fs::path& path, const std::string& sql, const std::string& bytes) {
    IBPP::Database db = OpenDatabase(path);
    calytest::ExecuteWithBlob(db, sql, bytes);
    db->Disconnect();
}

namespace {

// Values are read as strings and joined: the columns 1, 'Cy' and NULL give "1|Cy|<null>". An empty
// string leaves nothing between the bars, which keeps it distinct from NULL.
std::vector<std::string> Rows(const fs::path& path, const std::string& sql) {
    std::vector<std::string> rows;
    ForEachRow(path, sql, [&rows](IBPP::Statement& st) {
        std::string row;
        // IBPP numbers columns from 1.
        for (int column = 1; column <= st->Columns(); ++column) {
            std::string value;
            // Get returns true for NULL and otherwise fills `value`. The condition is evaluated
            // before `value` is copied, so the text is that of this column.
            row += (column > 1 ? "|" : "") + (st->Get(column, value) ? "<null>" : value);
        }
        rows.push_back(row);
    });
    return rows;
}

} // namespace

// Firebird makes a new table usable after its commit, so a list may create a table and then insert
// into it. A failing statement throws: those before it stay committed and those after it do not
// run.
void RunStatements(const fs::path& path, const std::vector<std::string>& sql) {
    IBPP::Database db = OpenDatabase(path);
    for (const std::string& statement : sql) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->ExecuteImmediate(statement);
        tr->Commit();
    }
    db->Disconnect();
}

void CopyEngineTest::SetUp() {
    source_ = folder_.Path() / "source.fdb";
    destination_ = folder_.Path() / "destination.fdb";
    CreateDatabase(source_);
    CreateDatabase(destination_);
}

void CopyEngineTest::Source(const std::vector<std::string>& sql) {
    RunStatements(source_, sql);
}

void CopyEngineTest::Destination(const std::vector<std::string>& sql) {
    RunStatements(destination_, sql);
}

void CopyEngineTest::Both(const std::vector<std::string>& sql) {
    Source(sql);
    Destination(sql);
}

void CopyEngineTest::SourceBlob(const std::string& sql, const std::string& bytes) {
    RunWithBlob(source_, sql, bytes);
}

void CopyEngineTest::DestinationBlob(const std::string& sql, const std::string& bytes) {
    RunWithBlob(destination_, sql, bytes);
}

std::vector<std::string> CopyEngineTest::SourceRows(const std::string& sql) {
    return Rows(source_, sql);
}

std::vector<std::string> CopyEngineTest::DestinationRows(const std::string& sql) {
    return Rows(destination_, sql);
}

std::string CopyEngineTest::SourceText() const {
    return std::string(User) + ":" + Password + "@" + source_.string();
}

std::string CopyEngineTest::DestinationText() const {
    return std::string(User) + ":" + Password + "@" + destination_.string();
}

Outcome CopyEngineTest::Run(const std::string& options, const std::string& input) {
    // The order is that of the command line: options, source, destination. "C" thus copies from
    // `source_` into `destination_`.
    fbcopy::Args args = fbcopy::ArgsFromCommandLine({options, SourceText(), DestinationText()});
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in(input);
    Outcome outcome;
    {
        // The inner scope destroys the engine before the streams are read, so its connections and
        // any last output are finished by then.
        fbcopy::FBCopy engine(out, err, in);
        outcome.result = engine.Run(args);
    }
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

std::string CopyEngineTest::Neutral(std::string text) const {
    const std::string folder = folder_.Path().string();
    // The search resumes at the start of the replacement. "<folder>" cannot contain the path, so
    // each pass removes one occurrence and the loop ends.
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
        text.replace(at, folder.size(), "<folder>");
    }
    return text;
}

// CALYRA_SOURCE_DIR must be set for every call, CALYRA_TEST_OUTPUT once the texts differ. A
// difference is recorded as a non-fatal failure, so the calling test goes on.
void ExpectGolden(const std::string& name, const std::string& actual) {
    const fs::path golden =
        fs::path(std::getenv("CALYRA_SOURCE_DIR")) / "tests/database/fbcopy" / name;
    // Binary mode here and in the writing below keeps line ends as they are, so the comparison is
    // byte for byte. A golden file that cannot be opened reads as empty text, and any non-empty
    // output then counts as a difference and is saved.
    std::ifstream file(golden, std::ios::binary);
    std::ostringstream expected;
    expected << file.rdbuf();
    if (expected.str() != actual) {
        const fs::path folder = fs::path(std::getenv("CALYRA_TEST_OUTPUT")) / "fbcopy";
        fs::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << actual;
        ADD_FAILURE() << "The output differs from " << golden << "; it was written to "
                      << (folder / name);
    }
}

} // namespace fbcopytest
