#pragma once

// What an open ImportBatch holds for its destination database, shared by
// the operations that work inside it. Internal to CLYRDB.

#include "database/StatementCache.h"
#include "platform/ibpp/ibpp.h"

#include <map>
#include <memory>
#include <string>

namespace clyrdb {

// A source database as a batch reads it: one read-only transaction for the
// whole batch, with its statements.
struct BatchSource {
    IBPP::Transaction tr;
    std::shared_ptr<StatementCache> statements;
};

struct BatchState {
    // Starts the batch's read-write transaction on `db`; client-library
    // failures throw.
    explicit BatchState(const IBPP::Database& db);

    // The read side of `source`, its transaction started on first use;
    // client-library failures throw.
    BatchSource& Source(const IBPP::Database& source);
    // Ends the read transactions of the sources; never throws.
    void EndSources() noexcept;

    IBPP::Database db;
    IBPP::Transaction tr;
    std::shared_ptr<StatementCache> statements;
    // Keyed by the source's handle, which each transaction keeps alive.
    std::map<const IBPP::IDatabase*, BatchSource> sources;
    // Why the transaction can no longer be used (a failed import could not
    // be undone alone); empty while it can.
    std::string failure;
};

} // namespace clyrdb
