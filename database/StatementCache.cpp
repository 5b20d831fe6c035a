/*
 * Finds statements by their exact SQL text, so two texts differing by one space are prepared
 * separately.
 */
#include "database/StatementCache.h"

#include <utility>

namespace clyrdb {

StatementCache::StatementCache(IBPP::Database db, IBPP::Transaction tr)
    : db(std::move(db)), tr(std::move(tr)) {}

IBPP::Statement StatementCache::Get(const std::string& sql) {
    const auto found = statements.find(sql);
    if (found != statements.end())
        return found->second;
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare(sql);
    // Stored after Prepare, so a throw there leaves no entry.
    statements.emplace(sql, st);
    return st;
}

} // namespace clyrdb
