// The copy engine's table walk for D, A and S: the source tables in
// dependency order, their columns compared with the destination, and in S
// the rows of the common columns copied, then the generator values.

#include "database/ErrorBox.h"
#include "database/fbcopy/FBCopy.h"

#include <algorithm>
#include <iterator>

namespace fbcopy {

using clyrdb::FormatText;

namespace {

// Tables without RDB$SYSTEM_FLAG count as user tables; views are left out because they carry a
// view source. Sorting by name keeps the walk order the same from run to run.
constexpr const char* kTablesQuery =
    "select RDB$RELATION_NAME from RDB$RELATIONS where (RDB$SYSTEM_FLAG = 0 or RDB$SYSTEM_FLAG "
    "is null) and RDB$VIEW_SOURCE is null ORDER BY 1";

// Stored columns of a table; computed columns are never compared or copied.
constexpr const char* kFieldsQuery =
    " SELECT r.rdb$field_name FROM rdb$relation_fields r JOIN rdb$fields f ON "
    "r.rdb$field_source = f.rdb$field_name WHERE r.rdb$relation_name = ?  AND "
    "f.rdb$computed_blr is null ORDER BY 1";

// The filter must stay equal to that of kGeneratorsQuery, so that D and A report the number of
// generators that S would copy.
constexpr const char* kGeneratorCountQuery =
    "select count(*) from RDB$GENERATORS where (RDB$SYSTEM_FLAG = 0 or RDB$SYSTEM_FLAG is null)";

constexpr const char* kGeneratorsQuery =
    "select RDB$GENERATOR_NAME from RDB$GENERATORS where (RDB$SYSTEM_FLAG = 0 or "
    "RDB$SYSTEM_FLAG is null) order by 1";

// The savepoint that lets a failed table be undone inside the one
// transaction of option E.
constexpr const char* kTableSavepoint = "FBCOPY_TABLE";

// Blobs move in pieces of this size; one piece is held at a time.
constexpr int kBlobPiece = 65535;

// Needs a statement already prepared with kFieldsQuery; only the table name changes from call to
// call. The names are trimmed because the system tables may pad them with blanks, which would end
// up inside the quoted names. A table the database lacks gives an empty set.
std::set<std::string> ReadColumns(IBPP::Statement& statement, const std::string& table) {
    std::set<std::string> columns;
    statement->Set(1, table);
    statement->Execute();
    while (statement->Fetch()) {
        std::string name;
        statement->Get(1, name);
        columns.insert(TrimRight(name));
    }
    return columns;
}

// The order of the arguments matters: {A,B,C} against {B,D} gives {A,C}, the other way round {D}.
// Both inputs are sorted, as std::set_difference requires, because they are sets.
std::set<std::string> Difference(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(),
                        std::inserter(result, result.end()));
    return result;
}

// The table an insert text writes to, as the copy built it:
// "INSERT INTO <table> (...", the name unquoted.
std::string InsertTable(const std::string& insertSql) {
    constexpr std::string_view head = "INSERT INTO ";
    const size_t end = insertSql.find(" (");
    // A text of another form comes back whole, so the totals still have something to name the
    // table by.
    if (insertSql.compare(0, head.size(), head) != 0 || end == std::string::npos) {
        return insertSql;
    }
    std::string name = insertSql.substr(head.size(), end - head.size());
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        std::string plain;
        // Drops the outer quotes and halves the inner ones: "A""B" gives A"B, since the second
        // quote of a pair is stepped over.
        for (size_t i = 1; i + 1 < name.size(); ++i) {
            plain += name[i];
            if (name[i] == '"') {
                ++i; // a doubled quote stands for one
            }
        }
        name = plain;
    }
    return name;
}

} // namespace

// The order of the steps matters: BuildTableOrder fills root_, which WalkTables then visits, and
// the generators come after all tables. The two read transactions stay open to the end because the
// column statements passed down the walk run in them.
void FBCopy::ProcessAllTables() {
    err_ << "Loading list of tables...\n";
    IBPP::Transaction sourceRead = IBPP::TransactionFactory(sourceDb_, IBPP::amRead);
    sourceRead->Start();
    IBPP::Statement sourceFields = IBPP::StatementFactory(sourceDb_, sourceRead, kTablesQuery);
    sourceFields->Execute();
    std::vector<std::string> tables;
    while (sourceFields->Fetch()) {
        std::string name;
        sourceFields->Get(1, name);
        tables.push_back(TrimRight(name));
    }

    err_ << "Using foreign keys and check constraints to determine order of inserting...\n";
    BuildTableOrder(tables);

    err_ << "Comparing fields...\n";
    IBPP::Transaction destinationRead = IBPP::TransactionFactory(destinationDb_, IBPP::amRead);
    destinationRead->Start();
    IBPP::Statement destinationFields = IBPP::StatementFactory(destinationDb_, destinationRead);
    // The statement that listed the tables is used again here, so its result had to be read to the
    // end first. Both sides are only prepared; ReadColumns sets the table name and executes them
    // for each table.
    sourceFields->Prepare(kFieldsQuery);
    destinationFields->Prepare(kFieldsQuery);
    if (args_->html) {
        WriteSchemaHead();
    }
    WalkTables(*root_, sourceFields, destinationFields, sourceRead);
    // Generator values belong to a copy; D and A only count them.
    int generators = 0;
    if (args_->operation == OpSingleStep) {
        generators = CopyGenerators(sourceRead, destinationRead);
    } else {
        sourceFields->Execute(kGeneratorCountQuery);
        // A count(*) yields exactly one row, so a single Fetch is enough.
        sourceFields->Fetch();
        sourceFields->Get(1, generators);
    }
    if (args_->html) {
        WriteSchemaSummary(static_cast<int>(tables.size()), generators);
    }
    sourceRead->Commit();
    destinationRead->Commit();
}

// Compares the columns by name only and hands the result to the step for the operation. With
// source {A,B,C} and destination {B,C,D}, common is {B,C}, missing is {A} and extra is {D}. An
// operation other than D, A or S does nothing here.
void FBCopy::ProcessTable(const std::string& table, IBPP::Statement& sourceFields,
                          IBPP::Statement& destinationFields, IBPP::Transaction& sourceRead) {
    const std::set<std::string> sourceColumns = ReadColumns(sourceFields, table);
    const std::set<std::string> destinationColumns = ReadColumns(destinationFields, table);
    std::set<std::string> common;
    std::set_intersection(sourceColumns.begin(), sourceColumns.end(), destinationColumns.begin(),
                          destinationColumns.end(), std::inserter(common, common.end()));
    const std::set<std::string> missing = Difference(sourceColumns, destinationColumns);
    const std::set<std::string> extra = Difference(destinationColumns, sourceColumns);

    if (args_->operation == OpDefine) {
        DefineTable(table, common, missing, extra);
        return;
    }
    if (args_->operation == OpAlter) {
        AlterTable(table, common, missing, extra, sourceRead);
        return;
    }
    if (args_->operation != OpSingleStep) {
        return;
    }
    // Without a common column the select and insert lists would be empty and the SQL invalid, so
    // the table is noted as skipped instead.
    if (common.empty()) {
        out_ << "No common fields found for table: " << table << "\n";
        totals_.skippedTables.push_back(table);
        return;
    }
    // One column list serves both statements, so result column i of the select belongs to
    // parameter i of the insert. CopyData relies on this. Destination columns outside the list get
    // their default or NULL.
    const std::string columns = JoinNames(common, "\"", ",");
    const std::string selectSql = "SELECT " + columns + " FROM " + QuoteIdentifier(table);
    const std::string insertSql = "INSERT INTO " + QuoteIdentifier(table) + " (" + columns +
                                  ") VALUES (" + ParameterList(columns) + ")";
    out_ << "Copying table: " << table << "\n";
    // The result is not needed: a copy ended by a column error is already in the totals, and the
    // walk goes on with the next table.
    CopyData(selectSql, insertSql, std::string(), std::set<std::string>());
}

// Returns true once every source row has been read, even if some were refused, and false when a
// column error ended the table through EndTableCopy. Database errors not caught below pass to the
// caller. With singleTransaction the caller must have started both transactions and must commit
// them, as this method only sets and releases a savepoint.
bool FBCopy::CopyData(const std::string& selectSql, const std::string& insertSql,
                      const std::string& updateSql, const std::set<std::string>& keyColumns) {
    const bool single = args_->singleTransaction;
    const bool keepGoing = args_->keepGoing;
    const bool update = args_->updateOnFail;
    currentTable_ = InsertTable(insertSql);
    if (!single) {
        sourceTr_->Start();
        destinationTr_->Start();
    } else {
        // The same savepoint name serves each table in turn; setting it again replaces one left by
        // a table that was rolled back.
        IBPP::StatementFactory(destinationDb_, destinationTr_)
            ->ExecuteImmediate(std::string("SAVEPOINT ") + kTableSavepoint);
    }
    IBPP::Statement select = IBPP::StatementFactory(sourceDb_, sourceTr_, selectSql);
    IBPP::Statement insert = IBPP::StatementFactory(destinationDb_, destinationTr_, insertSql);
    IBPP::Statement updater;
    if (update) {
        // Parameters 1 to n of the update take the column values; the key values for finding the
        // row follow from n + 1.
        updater = IBPP::StatementFactory(destinationDb_, destinationTr_, updateSql);
    }
    if (args_->verbose) {
        err_ << "SELECT: " << selectSql << "\nINSERT: " << insertSql << "\nUPDATE: " << updateSql
             << "\n";
    }
    const int n = select->Columns();
    select->Execute();
    int rows = 0;
    int failed = 0;
    int partial = 0;
    bool whole = true;
    // A row the destination refused: it counts as failed only.
    const auto countFailure = [&](const IBPP::Exception& e) {
        ++failed;
        // The row was added to partial before it was sent, so a refused one is taken out again.
        // Otherwise one row would show up in both counts.
        if (!whole) {
            --partial;
        }
        if (args_->verbose) {
            err_ << "Error: " << e.what() << "\n";
        }
    };
    while (select->Fetch()) {
        whole = true;
        for (int i = 1; i <= n; ++i) {
            int keyParameter = 0;
            if (update) {
                const auto found = keyColumns.find(select->ColumnName(i));
                if (found != keyColumns.end()) {
                    // The position in the sorted key set gives the parameter: with n = 5 and keys
                    // {ID, NO}, ID goes to 6 and NO to 7. The update text must therefore list its
                    // key parameters in the same sorted order.
                    keyParameter =
                        static_cast<int>(std::distance(keyColumns.begin(), found)) + 1 + n;
                }
            }
            // NULL is dealt with before CopyValue, which reads an actual value and would have none
            // to read.
            if (select->IsNull(i)) {
                insert->SetNull(i);
                if (update) {
                    updater->SetNull(i);
                    if (keyParameter != 0) {
                        updater->SetNull(keyParameter);
                    }
                }
                continue;
            }
            const char* operation = nullptr;
            if (!CopyValue(select, insert, i, i)) {
                operation = "insert";
            } else if (update && !CopyValue(select, updater, i, i)) {
                operation = "update";
            } else if (keyParameter != 0 && !CopyValue(select, updater, i, keyParameter)) {
                // This ends the table even with keepGoing: a failed CopyValue leaves NULL in the
                // key parameter, and the update could no longer find its row by the real key.
                err_ << FormatText("Error copying column number: %d, name: %s to primary key "
                                   "parameter: %d\n",
                                   i, select->ColumnName(i), keyParameter);
                EndTableCopy();
                return false;
            }
            if (operation != nullptr) {
                whole = false;
                // With keepGoing the row still goes out, with NULL in the column that failed, and
                // counts as partial.
                if (!keepGoing) {
                    err_ << FormatText(
                        "Error copying column number: %d, name: %s, for operation: %s\n", i,
                        select->ColumnName(i), operation);
                    EndTableCopy();
                    return false;
                }
            }
        }
        if (!whole) {
            ++partial;
        }
        // With neither option, an error from the insert leaves the method at once. With update
        // alone, any failed insert is tried as an update, whose own error leaves the method. With
        // keepGoing, the last error of the row is counted and the loop goes on.
        if (!keepGoing && !update) {
            insert->Execute();
        } else {
            try {
                insert->Execute();
            } catch (const IBPP::Exception& insertError) {
                if (!update) {
                    countFailure(insertError);
                } else if (!keepGoing) {
                    updater->Execute();
                } else {
                    try {
                        updater->Execute();
                    } catch (const IBPP::Exception& updateError) {
                        countFailure(updateError);
                    }
                }
            }
        }
        ++rows;
        // A progress message only; nothing is committed at this point.
        if (rows % 2000 == 0) {
            err_ << "Checkpoint at " << rows << " rows.\n";
        }
    }

    // The rows read include the refused ones: 10 read and 2 refused are reported as 8 copied.
    out_ << rows - failed << " records copied";
    if (partial > 0) {
        out_ << " (" << partial << " only partially)";
    }
    if (!single) {
        sourceTr_->Commit();
        destinationTr_->Commit();
        out_ << " and commited";
    } else {
        // ONLY releases just this savepoint. The rows stay pending until the surrounding
        // transaction is committed.
        IBPP::StatementFactory(destinationDb_, destinationTr_)
            ->ExecuteImmediate(std::string("RELEASE SAVEPOINT ") + kTableSavepoint + " ONLY");
    }
    if (failed != 0) {
        out_ << ". Failed to copy " << failed << " records";
    }
    out_ << ".\n";
    // The totals change only after the commit or release has succeeded. A table with refused or
    // partial rows still counts as copied but is also listed as incomplete.
    totals_.rowsCopied += rows - failed;
    totals_.rowsFailed += failed;
    totals_.rowsPartial += partial;
    ++totals_.tablesCopied;
    if (failed != 0 || partial != 0) {
        totals_.incompleteTables.push_back(currentTable_);
    }
    return true;
}

// A table whose copy a column error ended: its rows so far are undone, so
// that no later commit writes part of it.
void FBCopy::EndTableCopy() {
    // Going back to the savepoint keeps the rows of earlier tables and leaves both transactions
    // open for the next one. Otherwise the table has its own pair of transactions, and both end
    // here.
    if (args_->singleTransaction) {
        IBPP::StatementFactory(destinationDb_, destinationTr_)
            ->ExecuteImmediate(std::string("ROLLBACK TO SAVEPOINT ") + kTableSavepoint);
    } else {
        destinationTr_->Rollback();
        sourceTr_->Rollback();
    }
    ++totals_.tablesEnded;
    totals_.incompleteTables.push_back(currentTable_);
}

// The source column's type picks the C++ type that carries the value, and IBPP fits it to the
// destination parameter. False means that the parameter now holds NULL. Only WrongType is turned
// into false; other exceptions pass through to CopyData's caller.
bool FBCopy::CopyValue(IBPP::Statement& from, IBPP::Statement& to, int column, int parameter) {
    const IBPP::SDT type = from->ColumnType(column);
    try {
        switch (type) {
        case IBPP::sdBlob:
            return CopyBlob(from, to, column, parameter);
        case IBPP::sdSmallint:
        case IBPP::sdInteger:
        case IBPP::sdLargeint:
            // Exact numbers travel as their stored integer and scale, so that
            // no digit of an 18-digit NUMERIC is lost.
            if (const int scale = from->ColumnScale(column); scale != 0) {
                // A NUMERIC value of 12.34 is read as the integer 1234 and written with the same
                // scale, without passing through a double.
                int64_t value = 0;
                from->GetUnscaled(column, value);
                to->SetScaled(parameter, value, scale);
            } else if (type == IBPP::sdSmallint) {
                int16_t value = 0;
                from->Get(column, value);
                to->Set(parameter, value);
            } else if (type == IBPP::sdInteger) {
                int32_t value = 0;
                from->Get(column, value);
                to->Set(parameter, value);
            } else {
                int64_t value = 0;
                from->Get(column, value);
                to->Set(parameter, value);
            }
            return true;
        case IBPP::sdDate: {
            IBPP::Date value;
            from->Get(column, value);
            to->Set(parameter, value);
            return true;
        }
        case IBPP::sdTime: {
            IBPP::Time value;
            from->Get(column, value);
            to->Set(parameter, value);
            return true;
        }
        case IBPP::sdTimestamp: {
            IBPP::Timestamp value;
            from->Get(column, value);
            to->Set(parameter, value);
            return true;
        }
        case IBPP::sdString: {
            std::string value;
            from->Get(column, value);
            to->Set(parameter, value);
            return true;
        }
        case IBPP::sdFloat: {
            float value = 0;
            from->Get(column, value);
            to->Set(parameter, value);
            return true;
        }
        case IBPP::sdDouble: {
            double value = 0;
            from->Get(column, value);
            to->Set(parameter, value);
            return true;
        }
        case IBPP::sdBoolean: {
            bool value = false;
            from->Get(column, value);
            to->Set(parameter, value);
            return true;
        }
        // Arrays leave the switch for the warning below it.
        case IBPP::sdArray:
            break;
        }
    } catch (const IBPP::WrongType& e) {
        // The destination's column takes no value of this kind.
        if (args_->verbose) {
            err_ << "Error: " << e.what() << "\n";
        }
        // The statement is executed again for each row, so without this the parameter could still
        // hold the previous row's value.
        to->SetNull(parameter);
        return false;
    }
    err_ << "WARNING: Datatype not supported! Column: " << from->ColumnName(column) << "\n";
    to->SetNull(parameter);
    return false;
}

// Copies the content, because a blob id means nothing in another database. The new blob is created
// in the transaction of the receiving statement, so it is undone together with the row. Failures
// come as exceptions, so the result is always true.
bool FBCopy::CopyBlob(IBPP::Statement& from, IBPP::Statement& to, int column, int parameter) {
    IBPP::Blob source = IBPP::BlobFactory(from->DatabasePtr(), from->TransactionPtr());
    IBPP::Blob destination = IBPP::BlobFactory(to->DatabasePtr(), to->TransactionPtr());
    destination->Create();
    from->Get(column, source);
    source->Open();
    // The buffer is allocated at the first blob and kept for later ones.
    if (blobBuffer_.empty()) {
        blobBuffer_.resize(kBlobPiece);
    }
    // Read may return less than a full piece, so only the bytes received are written. At full
    // pieces, 150000 bytes go as 65535, 65535 and 18930. An empty blob skips the loop and arrives
    // as an empty blob, not as NULL.
    for (int got; (got = source->Read(blobBuffer_.data(), kBlobPiece)) >= 1;) {
        destination->Write(blobBuffer_.data(), got);
    }
    source->Close();
    // Closing completes the new blob before the parameter refers to it.
    destination->Close();
    to->Set(parameter, destination);
    return true;
}

// Each generator keeps its name in the destination. The total is raised only after the whole list
// went through, so an exception on the way leaves it unchanged.
int FBCopy::CopyGenerators(IBPP::Transaction& sourceRead, IBPP::Transaction&) {
    err_ << "Loading list of generators...\n";
    IBPP::Statement list = IBPP::StatementFactory(sourceDb_, sourceRead, kGeneratorsQuery);
    list->Execute();
    int count = 0;
    while (list->Fetch()) {
        std::string name;
        list->Get(1, name);
        name = TrimRight(name);
        ++count;
        CopyGenerator(name, name);
    }
    totals_.generatorsCopied += count;
    return count;
}

void FBCopy::CopyGenerator(const std::string& sourceName, const std::string& destinationName) {
    IBPP::Transaction read = IBPP::TransactionFactory(sourceDb_, IBPP::amRead);
    read->Start();
    // A step of 0 makes gen_id return the current value without advancing it, and rdb$database has
    // exactly one row, so the select yields one value.
    IBPP::Statement value = IBPP::StatementFactory(
        sourceDb_, read, "select gen_id(" + QuoteIdentifier(sourceName) + ", 0) from rdb$database");
    value->Execute();
    value->Fetch();
    int64_t current = 0;
    value->Get(1, current);
    const std::string text = std::to_string(current);
    out_ << FormatText("Generator %-32s -> %-32s = %s.\n", sourceName.c_str(),
                       destinationName.c_str(), text.c_str());
    IBPP::Transaction write = IBPP::TransactionFactory(destinationDb_, IBPP::amWrite);
    write->Start();
    // SET GENERATOR takes no parameters, so the quoted name and the number are built into its
    // text. It runs in a transaction of its own, apart from those that copy rows.
    IBPP::StatementFactory(destinationDb_, write)
        ->Execute("SET GENERATOR " + QuoteIdentifier(destinationName) + " TO " + text);
    write->Commit();
    read->Commit();
}

} // namespace fbcopy
