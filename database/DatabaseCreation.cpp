#include "database/DatabaseCreation.h"

#include "database/DatabaseScript.h"
#include "database/FirebirdDatabase.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace clyrdb {

namespace {

constexpr const char* kAdministrator = clyrdb::AdministratorUser;
// Pages of 16 KB, the engine's largest: with forced writes the engine
// writes every page of a stored trace's blob synchronously, one write per
// page, so a trace is on disk after a quarter of the waits that 4 KB pages
// cost, and reopening it fetches a quarter of the pages. Databases that
// exist keep the page size they were made with.
constexpr const char* kCreateParams = "PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8";

std::string Trim(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto begin = std::find_if_not(text.begin(), text.end(), blank);
    const auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return begin < end ? std::string(begin, end) : std::string();
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The end of a quoted text that starts at `open` (one past its closing
// quote, or the end of the text when it is not closed).
std::size_t QuoteEnd(const std::string& text, std::size_t open) {
    const std::size_t close = text.find(text[open], open + 1);
    return close == std::string::npos ? text.size() : close + 1;
}

// Drops comments outside quotes so that each statement starts with its
// first keyword.
std::string WithoutComments(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = QuoteEnd(text, i);
            out.append(text, i, end - i);
            i = end - 1;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            i = close == std::string::npos ? text.size() : close + 1;
            out += ' ';
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            const std::size_t close = text.find('\n', i);
            i = close == std::string::npos ? text.size() : close;
            out += '\n';
        } else {
            out += c;
        }
    }
    return out;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw IBPP::LogicException("CreateDatabaseFromScript",
                                   "Cannot read the creation script \"" + path + "\"");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void SetForcedWrites(const std::string& server, const std::string& password,
                     const std::string& path, bool on) {
    IBPP::Service service = IBPP::ServiceFactory(server, kAdministrator, password);
    service->Connect();
    service->SetSyncWrite(path, on);
    service->Disconnect();
}

} // namespace

std::vector<ScriptStatement> SplitDatabaseScript(const std::string& script) {
    const std::string text = WithoutComments(script);
    std::vector<ScriptStatement> statements;
    std::string terminator = ";";
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\'' || text[i] == '"') {
            i = QuoteEnd(text, i);
            continue;
        }
        if (text.compare(i, terminator.size(), terminator) != 0) {
            ++i;
            continue;
        }
        const std::string statement = Trim(text.substr(start, i - start));
        i += terminator.size();
        start = i;
        if (statement.empty())
            continue;
        const std::string upper = Upper(statement);
        if (upper.rfind("SET TERM", 0) == 0) {
            terminator = Trim(statement.substr(8));
            if (terminator.empty())
                terminator = ";";
            continue;
        }
        if (upper == "COMMIT" || upper == "COMMIT WORK") {
            statements.push_back({ScriptStatement::Commit, {}});
        } else if (upper == "EXIT" || upper == "QUIT") {
            statements.push_back({ScriptStatement::Exit, {}});
            break;
        } else {
            statements.push_back({ScriptStatement::Sql, statement});
        }
    }
    return statements;
}

void RunDatabaseScript(IBPP::Database db, const std::string& script) {
    for (const ScriptStatement& statement : SplitDatabaseScript(script)) {
        if (statement.kind == ScriptStatement::Exit)
            break;
        if (statement.kind != ScriptStatement::Sql)
            continue;
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->ExecuteImmediate(statement.text);
        tr->Commit();
    }
}

void CreateDatabaseFromScript(const std::string& server, const std::string& path,
                              const std::string& password) {
    const std::string script = ReadWholeFile(DatabaseScriptPath());
    IBPP::Database db =
        IBPP::DatabaseFactory(server, path, kAdministrator, password, "", "UTF8", kCreateParams);
    db->Create(3);
    // Each DDL statement commits on its own; waiting for the disk at every
    // one of them makes creation slow, so forced writes are switched on
    // only once the schema is complete. Without the service manager they
    // simply stay on.
    bool relaxed = false;
    try {
        SetForcedWrites(server, password, path, false);
        relaxed = true;
    } catch (const IBPP::Exception&) {
    }
    try {
        db->Connect();
        RunDatabaseScript(db, script);
        db->Disconnect();
        if (relaxed)
            SetForcedWrites(server, password, path, true);
    } catch (const IBPP::Exception&) {
        // A database whose script stopped half-way is no database to work
        // on: it goes again.
        try {
            if (!db->Connected())
                db->Connect();
            db->Drop();
        } catch (const IBPP::Exception&) {
        }
        throw;
    }
}

} // namespace clyrdb
