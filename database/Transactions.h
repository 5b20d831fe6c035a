#pragma once

// Transactions as every gateway operation opens them: read-write,
// concurrency isolation, waiting on lock conflicts.

#include "platform/ibpp/ibpp.h"

#include <string>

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

namespace clyrdb {

struct BatchState;

// The transaction one gateway operation works in: the open import batch's,
// whose statements are prepared once for the whole batch, or one of the
// operation's own.
class OperationTransaction {
public:
    // Uses `batch` when given; otherwise starts a transaction on `db`.
    // Client-library failures throw, and so does a batch that has failed.
    OperationTransaction(const IBPP::Database& db, BatchState* batch);

    const IBPP::Transaction& Transaction() const { return tr; }
    // A statement for `sql` on the transaction, prepared; inside a batch
    // the same one comes back for the same text.
    IBPP::Statement Statement(const std::string& sql);
    // Commits a transaction of the operation's own; a batch's waits for
    // the batch.
    void Commit();

private:
    IBPP::Database db;
    BatchState* batch;
    IBPP::Transaction tr;
};

} // namespace clyrdb
