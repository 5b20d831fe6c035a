#pragma once

// Transactions as every gateway operation opens them: read-write,
// concurrency isolation, waiting on lock conflicts.

#include "platform/ibpp/ibpp.h"

namespace clyrdb {

// Makes and starts a transaction on `db`; client-library failures throw.
IBPP::Transaction StartTransaction(const IBPP::Database& db);

} // namespace clyrdb
