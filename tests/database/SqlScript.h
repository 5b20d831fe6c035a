#pragma once

// Splits an isql script into the statements the client library runs one by
// one: comments and blank space between statements dropped, SET TERM
// honoured (the terminator may change around procedure and trigger bodies),
// COMMIT and EXIT recognised.

#include <string>
#include <vector>

namespace dbtest {

struct ScriptStatement {
    enum Kind { Sql, Commit, Exit };
    Kind kind = Sql;
    std::string text;
};

std::vector<ScriptStatement> SplitSqlScript(const std::string& script);

} // namespace dbtest
