#include "database/Transactions.h"

namespace clyrdb {

IBPP::Transaction StartTransaction(const IBPP::Database& db) {
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    return tr;
}

BlobWrite StartBlobWrite(const IBPP::Database& db) {
    BlobWrite work;
    work.tr = StartTransaction(db);
    work.st = IBPP::StatementFactory(db, work.tr);
    work.blob = IBPP::BlobFactory(db, work.tr);
    return work;
}

} // namespace clyrdb
