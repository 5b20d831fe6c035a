/*
 * Looks up a table's primary-key columns in Firebird's system tables, in a read-only transaction
 * that lasts for the one call.
 */
#include "database/fbcopy/PrimaryKey.h"

#include "database/fbcopy/FBCopy.h"

namespace fbcopy {

std::vector<std::string> ReadPrimaryKey(IBPP::Database& db, const std::string& table) {
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(
        db, tr,
        " select i.rdb$field_name from rdb$relation_constraints r, rdb$index_segments i "
        " where r.rdb$relation_name=? and r.rdb$index_name=i.rdb$index_name and "
        "(r.rdb$constraint_type='PRIMARY KEY') order by i.rdb$field_position");
    // The name is compared as stored, so it must have the exact case and carry no quotes.
    st->Set(1, table);
    st->Execute();
    std::vector<std::string> keys;
    std::string name;
    while (st->Fetch()) {
        st->Get(1, name);
        keys.push_back(TrimRight(name));
    }
    // Released without commit: the transaction only read.
    return keys;
}

} // namespace fbcopy
