#pragma once

// Test set-up that stores bytes in a blob column: the binary blob columns
// take no text literals, so the bytes travel as the statement's parameter.

#include "platform/ibpp/ibpp.h"

#include <functional>
#include <string>

namespace calytest {

// Runs `sql` on the attached database `db` in a transaction of its own;
// `bind` sets its parameters, given a blob holding `bytes` for the one that
// takes it.
inline void ExecuteWithBlob(IBPP::Database db, const std::string& sql, const std::string& bytes,
                            const std::function<void(IBPP::Statement&, IBPP::Blob&)>& bind) {
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Blob blob = IBPP::BlobFactory(db, tr);
    blob->Save(bytes);
    IBPP::Statement st = IBPP::StatementFactory(db, tr, sql);
    bind(st, blob);
    st->Execute();
    tr->Commit();
}

// Runs `sql`, whose only parameter is a blob holding `bytes`, on the
// attached database `db` in a transaction of its own.
inline void ExecuteWithBlob(IBPP::Database db, const std::string& sql, const std::string& bytes) {
    ExecuteWithBlob(db, sql, bytes, [](IBPP::Statement& st, IBPP::Blob& blob) { st->Set(1, blob); });
}

} // namespace calytest
