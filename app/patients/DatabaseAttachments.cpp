/*
 * Counts a database's other connections with one query on Firebird's monitoring table, run in a
 * read-only transaction on the object's own handle.
 */
#include "app/patients/DatabaseAttachments.h"

#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"

#include <cstdint>

namespace calyra {

int OtherConnections(FirebirdDatabase& database) {
    try {
        IBPP::Database handle = database.GetDatabase();
        IBPP::Transaction transaction = IBPP::TransactionFactory(handle, IBPP::amRead);
        transaction->Start();
        IBPP::Statement statement = IBPP::StatementFactory(handle, transaction);
        // CURRENT_CONNECTION leaves out the asking connection, and the system flag leaves out the
        // engine's internal ones.
        statement->Execute(
            "select count(*) from MON$ATTACHMENTS "
            "where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0");
        int64_t count = 0;
        if (statement->Fetch())
            statement->Get(1, count);
        transaction->Commit();
        return static_cast<int>(count);
    } catch (const IBPP::Exception&) {
        // Callers must keep this apart from 0, which means that nobody else is connected.
        return -1;
    }
}

} // namespace calyra
