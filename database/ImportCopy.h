#pragma once

// Row copying between two databases for the imports: the source is read in
// a read-only transaction, the destination written in one transaction that
// the caller commits or rolls back as a whole, or inside an import batch in
// a savepoint of the batch's transaction. Rows are copied column by column
// under their own names, so a NULL stays NULL and every column the source
// has is written. Internal to CLYRDB.

#include "database/ImportBatchState.h"
#include "database/StatementCache.h"
#include "platform/ibpp/ibpp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clyrdb {

// The two sides of one import, each with its transaction and with
// statements prepared once for it (for the whole batch inside one).
struct ImportSides {
    IBPP::Database sourceDb;
    IBPP::Transaction source;
    IBPP::Database destinationDb;
    IBPP::Transaction destination;
    std::shared_ptr<StatementCache> sourceStatements;
    std::shared_ptr<StatementCache> destinationStatements;
    // The batch the import runs in, and whether its savepoint is set.
    BatchState* batch = nullptr;
    bool marked = false;

    // Starts a read-only transaction on `from` and a read-write one on `to`;
    // inside `batch` (when given) uses the batch's transactions instead and
    // sets a savepoint for the import. Client-library failures throw; so
    // does a batch that has failed.
    static ImportSides Start(IBPP::Database from, IBPP::Database to, BatchState* batch);
    // Keeps what the import wrote: commits its own transaction, or releases
    // its savepoint in the batch's.
    void Keep();
    // Undoes whatever the import wrote and ends its own transactions; inside
    // a batch goes back to the savepoint, and marks the batch failed when
    // even that fails. Never throws.
    void Abandon() noexcept;

    // Prepared statements on either side's transaction.
    IBPP::Statement Source(const std::string& sql) const { return sourceStatements->Get(sql); }
    IBPP::Statement Destination(const std::string& sql) const {
        return destinationStatements->Get(sql);
    }
};

// A column written with a value of the import's own instead of the
// source's; no value writes NULL.
struct ColumnValue {
    std::string column;
    std::optional<int32_t> value;
};

// `name` between double quotes, inner quotes doubled, for a table or
// column name in SQL text.
std::string QuotedIdentifier(const std::string& name);

// The position of the column `name` in the row; throws when there is none.
int ColumnIndex(IBPP::Statement& row, const std::string& name);

// The next value of a generator of the destination.
int32_t NextGeneratorValue(const ImportSides& sides, const std::string& generator);

// The bytes of the blob in `column` of the current row; empty for NULL.
std::string BlobBytes(IBPP::Statement& row, int column);

// Inserts the current row of `row` (a "select *" of `table` on the source)
// into `table` of the destination, the columns in `overrides` taking their
// given values.
void InsertRowCopy(const ImportSides& sides, IBPP::Statement& row, const std::string& table,
                   const std::vector<ColumnValue>& overrides);

// Runs "select * from <table> where <column> = <value>" on the source. The
// statement is the source side's own for that table and column: its rows
// are read before the same table and column are selected again.
IBPP::Statement SelectSourceRows(const ImportSides& sides, const std::string& table,
                                 const std::string& column, int32_t value);

// Savepoints of the destination transaction: one analysis that cannot be
// copied whole is undone alone, and so is an import that fails in a batch.
// Going back to a savepoint keeps it; releasing it keeps what was written
// since and drops the savepoints set after it as well.
void MarkSavepoint(const ImportSides& sides, const char* name);
void UndoToSavepoint(const ImportSides& sides, const char* name);
void ReleaseSavepoint(const ImportSides& sides, const char* name);

} // namespace clyrdb
