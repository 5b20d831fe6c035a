#pragma once

// Statements prepared once on one transaction and handed out again for the
// same SQL text, so that work repeated row after row (the imports) does not
// prepare its statements afresh each time. Internal to CLYRDB.

#include "platform/ibpp/ibpp.h"

#include <string>
#include <unordered_map>

namespace clyrdb {

class StatementCache {
public:
    StatementCache(IBPP::Database db, IBPP::Transaction tr);

    // The statement for `sql` on the cache's transaction, prepared on first
    // use; client-library failures throw and cache nothing. The same handle
    // comes back for the same text: executing it again closes its previous
    // rows, so a caller is done with them before it asks for that text
    // again, and sets every parameter before each execution.
    IBPP::Statement Get(const std::string& sql);

    const IBPP::Database& Database() const { return db; }
    const IBPP::Transaction& Transaction() const { return tr; }

private:
    IBPP::Database db;
    IBPP::Transaction tr;
    std::unordered_map<std::string, IBPP::Statement> statements;
};

} // namespace clyrdb
