#pragma once

// Making a new patient database in-process: the creation script's
// statements run one by one through the client library, as Firebird's isql
// would run them, so no script file (and no password in one) is ever
// written.

#include "platform/ibpp/ibpp.h"
#include "shared/Export.h"

#include <string>
#include <vector>

namespace clyrdb {

// One statement of an isql script.
struct ScriptStatement {
    enum Kind { Sql, Commit, Exit };
    Kind kind = Sql;
    std::string text;
};

// Splits an isql script into statements: comments outside quotes dropped,
// SET TERM honoured (the terminator may change around procedure and
// trigger bodies), COMMIT and EXIT recognised.
CLY_EXPORT std::vector<ScriptStatement> SplitDatabaseScript(const std::string& script);

// Runs the statements of `script` on an attached database up to its end
// or EXIT, each SQL statement in a transaction of its own (isql commits DDL
// at once). Client-library failures pass as IBPP::Exception.
CLY_EXPORT void RunDatabaseScript(IBPP::Database db, const std::string& script);

// Creates the database file `path` (page size 16384, default character set
// UTF8) as the administrator SYSDBA with `password`, through `server`
// (empty: the embedded engine), and runs the creation script of
// DatabaseScriptPath() in it. The new database has forced writes on and an
// empty VERSION table. Client-library failures pass as IBPP::Exception,
// after a database whose script failed half-way has been dropped again; a
// missing script throws IBPP::LogicException before anything is created.
CLY_EXPORT void CreateDatabaseFromScript(const std::string& server, const std::string& path,
                                         const std::string& password);

} // namespace clyrdb
