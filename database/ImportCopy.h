#pragma once

// Row copying between two databases for the imports: the source is read in
// a read-only transaction, the destination written in one transaction that
// the caller commits or rolls back as a whole. Rows are copied column by
// column under their own names, so a NULL stays NULL and every column the
// source has is written. Internal to CLYRDB.

#include "platform/ibpp/ibpp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace clyrdb {

// The two transactions of one import.
struct ImportSides {
    IBPP::Database sourceDb;
    IBPP::Transaction source;
    IBPP::Database destinationDb;
    IBPP::Transaction destination;

    // Starts a read-only transaction on `from` and a read-write one on `to`;
    // client-library failures throw.
    static ImportSides Start(IBPP::Database from, IBPP::Database to);
    // Rolls back whatever is still open; never throws.
    void Abandon();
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

// Runs "select * from <table> where <column> = <value>" on the source.
IBPP::Statement SelectSourceRows(const ImportSides& sides, const std::string& table,
                                 const std::string& column, int32_t value);

// Savepoints of the destination transaction: one analysis that cannot be
// copied whole is undone alone.
void MarkSavepoint(const ImportSides& sides, const char* name);
void UndoToSavepoint(const ImportSides& sides, const char* name);

} // namespace clyrdb
