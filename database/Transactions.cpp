/*
 * Starts transactions and lends them to gateway operations, either a fresh one or the one an
 * import batch already runs. The batch pointer given at construction steers the rest: when it is
 * null, Statement prepares a new statement on each call and Commit really commits.
 */
#include "database/Transactions.h"

#include "database/ImportBatchState.h"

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

namespace clyrdb {

OperationTransaction::OperationTransaction(const IBPP::Database& db, BatchState* batch)
    : db(db), batch(batch) {
    if (batch == nullptr) {
        tr = StartTransaction(db);
        return;
    }
    // A batch with a recorded failure takes no further operation; its text goes into the
    // exception.
    if (!batch->failure.empty())
        throw IBPP::LogicException("OperationTransaction", batch->failure);
    tr = batch->tr;
}

IBPP::Statement OperationTransaction::Statement(const std::string& sql) {
    if (batch != nullptr)
        return batch->statements->Get(sql);
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare(sql);
    return st;
}

void OperationTransaction::Commit() {
    if (batch == nullptr)
        tr->Commit();
}

} // namespace clyrdb
