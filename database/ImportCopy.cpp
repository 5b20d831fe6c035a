/*
 * Copies rows from a source to a destination database without knowing their columns beforehand.
 * ImportSides::Start chooses the transactions, SelectSourceRows and InsertRowCopy move the rows,
 * and Keep or Abandon ends the import. SQL is built from the names the source row reports and run
 * through a statement cache on each side. In a batch, a savepoint that cannot be set or undone is
 * recorded in the batch's failure, and later calls of Start then throw.
 */
#include "database/ImportCopy.h"

namespace clyrdb {

namespace {

// Blobs are copied in pieces of this size, never whole in memory.
constexpr int BlobPiece = 16384;

// The savepoint around one import inside a batch.
const char* const ImportSavepoint = "IMPORT_ROWS";

// A blob id means something only in its own database, so the bytes are read and written to a new
// blob in the destination transaction. The result is closed, ready to be bound to the insert.
IBPP::Blob CopyBlob(const ImportSides& sides, IBPP::Statement& row, int column) {
    IBPP::Blob from = IBPP::BlobFactory(sides.sourceDb, sides.source);
    row->Get(column, from);
    IBPP::Blob to = IBPP::BlobFactory(sides.destinationDb, sides.destination);
    from->Open();
    to->Create();
    char buffer[BlobPiece];
    // Read gives the number of bytes it got and 0 at the end. A blob of 40000 bytes may come as
    // 16384, 16384 and 7232; shorter pieces are fine too, since just the bytes read are written.
    for (int read = from->Read(buffer, BlobPiece); read > 0; read = from->Read(buffer, BlobPiece))
        to->Write(buffer, read);
    from->Close();
    to->Close();
    return to;
}

template <typename T>
void CopyAs(IBPP::Statement& row, int column, IBPP::Statement& insert, int param) {
    T value{};
    // CopyValue has ruled out NULL before this. On a NULL column the value would stay T's default,
    // and a 0 or empty text would be written instead.
    row->Get(column, value);
    insert->Set(param, value);
}

void CopyValue(const ImportSides& sides, IBPP::Statement& row, int column, IBPP::Statement& insert,
               int param) {
    if (row->IsNull(column)) {
        insert->SetNull(param);
        return;
    }
    switch (row->ColumnType(column)) {
    case IBPP::sdBlob:
        insert->Set(param, CopyBlob(sides, row, column));
        return;
    case IBPP::sdDate:
        return CopyAs<IBPP::Date>(row, column, insert, param);
    case IBPP::sdTime:
        return CopyAs<IBPP::Time>(row, column, insert, param);
    case IBPP::sdTimestamp:
        return CopyAs<IBPP::Timestamp>(row, column, insert, param);
    case IBPP::sdString:
        return CopyAs<std::string>(row, column, insert, param);
    // The three integer widths share int64_t, the widest. A NUMERIC(9, 2) value of 12.34 is held
    // as the integer 1234 with scale 2, so it takes the double branch.
    case IBPP::sdSmallint:
    case IBPP::sdInteger:
    case IBPP::sdLargeint:
        // A scaled number keeps its digits after the point.
        if (row->ColumnScale(column) > 0)
            return CopyAs<double>(row, column, insert, param);
        return CopyAs<int64_t>(row, column, insert, param);
    case IBPP::sdFloat:
        return CopyAs<float>(row, column, insert, param);
    case IBPP::sdDouble:
        return CopyAs<double>(row, column, insert, param);
    case IBPP::sdBoolean:
        return CopyAs<bool>(row, column, insert, param);
    case IBPP::sdArray:
        break;
    }
    // An array column that holds a value stops the import here; a NULL one was already written as
    // NULL above.
    throw IBPP::LogicException("Import",
                               std::string("Cannot copy column ") + row->ColumnName(column));
}

} // namespace

ImportSides ImportSides::Start(IBPP::Database from, IBPP::Database to, BatchState* batch) {
    ImportSides sides;
    sides.sourceDb = from;
    sides.destinationDb = to;
    if (batch == nullptr) {
        sides.source = IBPP::TransactionFactory(from, IBPP::amRead);
        sides.source->Start();
        sides.destination = IBPP::TransactionFactory(to);
        sides.destination->Start();
        sides.sourceStatements = std::make_shared<StatementCache>(from, sides.source);
        sides.destinationStatements = std::make_shared<StatementCache>(to, sides.destination);
        return sides;
    }
    if (!batch->failure.empty())
        throw IBPP::LogicException("Import", batch->failure);
    // The source side is opened before the savepoint is set, so a source that cannot be read
    // throws without marking the batch as failed.
    const BatchSource& read = batch->Source(from);
    sides.source = read.tr;
    sides.sourceStatements = read.statements;
    sides.destination = batch->tr;
    sides.destinationStatements = batch->statements;
    sides.batch = batch;
    try {
        MarkSavepoint(sides, ImportSavepoint);
    } catch (const IBPP::Exception& e) {
        batch->failure = e.ErrorMessage(); // the transaction takes nothing more
        throw;
    }
    // Set only once the savepoint exists, since Abandon uses it to decide whether there is
    // anything to go back to.
    sides.marked = true;
    return sides;
}

void ImportSides::Keep() {
    if (batch == nullptr) {
        destination->Commit();
        Abandon(); // the read-only source transaction
        return;
    }
    // If the release throws, marked is still true, and a following Abandon undoes the import.
    ReleaseSavepoint(*this, ImportSavepoint);
    marked = false;
}

void ImportSides::Abandon() noexcept {
    if (batch != nullptr) {
        if (!marked)
            return;
        // Cleared first, so a second Abandon returns at once whether or not the undo works.
        marked = false;
        try {
            // Going back leaves the savepoint in place, so it is released as well. If either
            // statement throws, the whole batch counts as failed.
            UndoToSavepoint(*this, ImportSavepoint);
            ReleaseSavepoint(*this, ImportSavepoint);
        } catch (const IBPP::Exception& e) {
            batch->failure = e.ErrorMessage();
        }
        return;
    }
    for (IBPP::Transaction* tr : {&source, &destination}) {
        try {
            // Skips a side that never got a transaction, as when Start threw, and one that has
            // already ended, such as the destination after Keep has committed it.
            if (tr->intf() != nullptr && (*tr)->Started())
                (*tr)->Rollback();
        } catch (const IBPP::Exception&) {
            // The engine drops a transaction it cannot roll back with the
            // attachment; nothing of it was committed.
        }
    }
}

// A name a"b becomes "a""b". Quoted names are case-sensitive in SQL, so callers must give them
// exactly as the database stores them.
std::string QuotedIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// Positions count from 1 and the comparison is exact, including case. If two columns share a name,
// the first is found.
int ColumnIndex(IBPP::Statement& row, const std::string& name) {
    for (int column = 1; column <= row->Columns(); ++column)
        if (name == row->ColumnName(column))
            return column;
    throw IBPP::LogicException("Import", "No column " + name);
}

// Generators stand outside transaction control: a number drawn by an import that is later undone
// is not given back, which leaves a gap but no duplicate.
int32_t NextGeneratorValue(const ImportSides& sides, const std::string& generator) {
    IBPP::Statement st = sides.Destination("select GEN_ID(" + QuotedIdentifier(generator) +
                                           ", 1) from RDB$DATABASE");
    st->Execute();
    int32_t number = 0;
    if (!st->Fetch() || st->Get(1, number))
        throw IBPP::LogicException("Import", "No number from " + generator);
    return number;
}

std::string BlobBytes(IBPP::Statement& row, int column) {
    std::string bytes;
    if (row->IsNull(column))
        return bytes;
    IBPP::Blob blob;
    row->Get(column, blob);
    // Loads the whole blob into memory, unlike CopyBlob, because callers compare the complete
    // bytes.
    blob->Load(bytes);
    return bytes;
}

void InsertRowCopy(const ImportSides& sides, IBPP::Statement& row, const std::string& table,
                   const std::vector<ColumnValue>& overrides) {
    const int columns = row->Columns();
    std::string names;
    std::string marks;
    // Names and marks grow together, so parameter n belongs to column n. For columns A and B of
    // table T the text becomes insert into "T" ("A", "B") values (?, ?).
    for (int column = 1; column <= columns; ++column) {
        names += (column > 1 ? ", " : "") + QuotedIdentifier(row->ColumnName(column));
        marks += column > 1 ? ", ?" : "?";
    }
    IBPP::Statement insert = sides.Destination("insert into " + QuotedIdentifier(table) + " (" +
                                               names + ") values (" + marks + ")");
    for (int column = 1; column <= columns; ++column) {
        const ColumnValue* own = nullptr;
        // The last override for a column wins, and one naming a column the row lacks has no
        // effect.
        for (const ColumnValue& value : overrides)
            if (value.column == row->ColumnName(column))
                own = &value;
        if (own == nullptr)
            CopyValue(sides, row, column, insert, column);
        else if (own->value)
            insert->Set(column, *own->value);
        else
            insert->SetNull(column);
    }
    insert->Execute();
}

IBPP::Statement SelectSourceRows(const ImportSides& sides, const std::string& table,
                                 const std::string& column, int32_t value) {
    IBPP::Statement st = sides.Source("select * from " + QuotedIdentifier(table) + " where " +
                                      QuotedIdentifier(column) + " = ?");
    // The value is bound rather than put in the text, so the SQL is the same for each value of one
    // table and column. The caller must Fetch before reading the first row.
    st->Set(1, value);
    st->Execute();
    return st;
}

void MarkSavepoint(const ImportSides& sides, const char* name) {
    // The name goes into the SQL unquoted, so it must be a plain identifier like the constants
    // used for it.
    sides.Destination(std::string("SAVEPOINT ") + name)->Execute();
}

void UndoToSavepoint(const ImportSides& sides, const char* name) {
    sides.Destination(std::string("ROLLBACK TO SAVEPOINT ") + name)->Execute();
}

void ReleaseSavepoint(const ImportSides& sides, const char* name) {
    sides.Destination(std::string("RELEASE SAVEPOINT ") + name)->Execute();
}

} // namespace clyrdb
