#pragma once

// Transactions as every gateway operation opens them: read-write,
// concurrency isolation, waiting on lock conflicts.

#include "platform/ibpp/ibpp.h"

namespace clyrdb {

// Makes and starts a transaction on `db`; client-library failures throw.
IBPP::Transaction StartTransaction(const IBPP::Database& db);

// A started transaction with a statement and a blob on it, for the
// operations that write one blob along with their row.
struct BlobWrite {
    IBPP::Transaction tr;
    IBPP::Statement st;
    IBPP::Blob blob;
};

// Starts a transaction on `db` and makes its statement and blob;
// client-library failures throw.
BlobWrite StartBlobWrite(const IBPP::Database& db);

} // namespace clyrdb
