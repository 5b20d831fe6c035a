#include "database/Transactions.h"

namespace clyrdb {

IBPP::Transaction StartTransaction(const IBPP::Database& db) {
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    return tr;
}

} // namespace clyrdb
