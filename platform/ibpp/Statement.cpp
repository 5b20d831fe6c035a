/*
 * Prepares and runs SQL statements and converts between C++ values and the engine's types. Prepare
 * has the engine describe columns in out_ and parameters in in_. Set checks a value against the
 * described type and binds it, Execute sends the parameters, Fetch loads a row into out_, and Get
 * converts from there. The flags prepared_, executed_, cursorOpen_, rowReady_ and
 * singletonPending_ record how far the statement has come, and the guard methods throw when a
 * needed step is missing. The statement is registered with its database and transaction, whose
 * ends reset that state.
 */
#include "platform/ibpp/Impl.h"
#include "platform/ibpp/Client.h"
#include "platform/win/Cp1252.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace IBPP {
namespace detail {
namespace {

// Day 1 of Date is 1 January 1900; the engine counts from 17 November 1858.
constexpr int kEngineDateShift = 15019;

// The longest text a parameter can carry.
constexpr size_t kMaxText = 32767;

// Gives for example "Incompatible types: a string value and a BLOB column."; `what` says whether a
// column or a parameter is meant.
[[noreturn]] void ThrowWrongType(const char* origin, ValueKind kind, short sqltype,
                                 const char* what) {
    throw WrongType(origin, std::string("Incompatible types: a ") + KindName(kind) +
                                " value and a " + TypeName(sqltype) + " " + what + ".");
}

[[noreturn]] void ThrowRange(const char* origin) {
    throw LogicException(origin, "Out of range numeric conversion.");
}

// Repeated multiplication is exact in a double up to 10^22, which covers the 18 decimals an int64
// can carry.
double PowerOfTen(int exponent) {
    double value = 1.0;
    for (int i = 0; i < exponent; ++i) {
        value *= 10.0;
    }
    return value;
}

// Copies with memcpy, because reading the byte buffer through a cast pointer would break the
// aliasing rules. The slot must hold at least sizeof(T) bytes, so T has to match slot.type.
template <class T> T Load(const Row::Slot& slot) {
    T value;
    std::memcpy(&value, slot.data.data(), sizeof value);
    return value;
}

// Character set numbers of the engine.
constexpr int kCharsetUnicodeFss = 3;
constexpr int kCharsetUtf8 = 4;

// A text column or parameter in one of the engine's Unicode character sets.
bool IsUnicodeText(const Row::Slot& slot) {
    if (slot.type != SQL_TEXT && slot.type != SQL_VARYING) {
        return false;
    }
    // The low byte of a text subtype is the character set; the high byte is the collation, which
    // does not matter here.
    const int charset = slot.subtype & 0xFF;
    return charset == kCharsetUtf8 || charset == kCharsetUnicodeFss;
}

// The engine sizes text for its widest characters: ten characters take 40 bytes in UTF8 and 30 in
// UNICODE_FSS. The result means something only after IsUnicodeText said yes, as any other set
// would get 3 too.
size_t BytesPerCharacter(const Row::Slot& slot) {
    return (slot.subtype & 0xFF) == kCharsetUtf8 ? 4 : 3;
}

bool IsExactNumber(short t) {
    return t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64;
}

// The stored integer without its scale: 12.50 in a NUMERIC(9,2) column gives 1250. The default
// case reads eight bytes, so callers let only the three exact types through.
int64_t ExactValue(const Row::Slot& slot) {
    switch (slot.type) {
    case SQL_SHORT:
        return Load<int16_t>(slot);
    case SQL_LONG:
        return Load<int32_t>(slot);
    default:
        return Load<int64_t>(slot);
    }
}

// A numeric or boolean column as double precision, scale applied.
double AsDouble(const Row::Slot& slot, ValueKind kind, const char* origin) {
    switch (slot.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const auto raw = static_cast<double>(ExactValue(slot));
        // The engine's scale is a power of ten: raw 12345 with scale -2 is 12345 / 100 = 123.45.
        return slot.scale < 0 ? raw / PowerOfTen(-slot.scale) : raw;
    }
    case SQL_FLOAT:
        return Load<float>(slot);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Load<double>(slot);
    case SQL_BOOLEAN:
        return slot.data[0] != 0 ? 1.0 : 0.0;
    default:
        ThrowWrongType(origin, kind, slot.type, "column");
    }
}

// A numeric or boolean column as an integer in [low, high]; a scaled or
// floating value is rounded to the nearest integer.
int64_t AsInteger(const Row::Slot& slot, ValueKind kind, int64_t low, int64_t high,
                  const char* origin) {
    int64_t value = 0;
    // Whole numbers avoid the detour through double, which would lose digits above 2^53.
    if (IsExactNumber(slot.type) && slot.scale == 0) {
        value = ExactValue(slot);
    } else if (slot.type == SQL_BOOLEAN) {
        value = slot.data[0] != 0 ? 1 : 0;
    } else {
        // std::round moves halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        const double d = std::round(AsDouble(slot, kind, origin));
        // The upper bound is excluded because 2^63 does not fit an int64 and the cast would be
        // undefined. The test is negated so that NaN, which fails both comparisons, is refused
        // too.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
            ThrowRange(origin);
        }
        value = static_cast<int64_t>(d);
    }
    // The limits come from the caller's type: 40000 in an INTEGER column is refused for int16,
    // which ends at 32767.
    if (value < low || value > high) {
        ThrowRange(origin);
    }
    return value;
}

// The getters call this before they test for NULL, so asking for a number from a text column is an
// error even when the value is NULL.
void RequireNumeric(const Row::Slot& slot, ValueKind kind, const char* origin) {
    const bool numeric = IsExactNumber(slot.type) || slot.type == SQL_FLOAT ||
                         slot.type == SQL_DOUBLE || slot.type == SQL_D_FLOAT ||
                         slot.type == SQL_BOOLEAN;
    if (!numeric) {
        ThrowWrongType(origin, kind, slot.type, "column");
    }
}

} // namespace

StatementImpl::StatementImpl(std::shared_ptr<DatabaseImpl> db, std::shared_ptr<TransactionImpl> tr)
    : db_(std::move(db)), tr_(std::move(tr)) {
    // Registered with both, so that the statement hears of a disconnect and of the end of the
    // transaction.
    db_->Register(static_cast<Dependent*>(this));
    tr_->Register(static_cast<Dependent*>(this));
}

StatementImpl::~StatementImpl() {
    // The handle is dropped first, while the statement is still registered and holds its database
    // and transaction.
    FreeHandle();
    tr_->Unregister(static_cast<Dependent*>(this));
    db_->Unregister(static_cast<Dependent*>(this));
}

// Drops the statement in the engine and resets the state here. Errors are ignored, since this also
// runs in the destructor and after it there is nothing left to retry. A later Prepare allocates a
// new handle.
void StatementImpl::FreeHandle() noexcept {
    if (handle_ != 0) {
        Status status;
        IBPP::client::isc_dsql_free_statement(status.Self(), &handle_, DSQL_drop);
        handle_ = 0;
    }
    prepared_ = false;
    executed_ = false;
    cursorOpen_ = false;
    rowReady_ = false;
    singletonPending_ = false;
    in_.Clear();
    out_.Clear();
}

// DSQL_close ends the result set but keeps the prepared statement, unlike DSQL_drop in FreeHandle,
// so Execute can run again on the same handle.
void StatementImpl::CloseCursor() noexcept {
    if (cursorOpen_) {
        Status status;
        IBPP::client::isc_dsql_free_statement(status.Self(), &handle_, DSQL_close);
        cursorOpen_ = false;
    }
    rowReady_ = false;
    singletonPending_ = false;
}

void StatementImpl::RequireReady(const char* origin) const {
    db_->RequireAttached(origin);
    tr_->RequireStarted(origin);
}

void StatementImpl::RequirePrepared(const char* origin) const {
    if (!prepared_) {
        throw LogicException(origin, "No statement has been prepared.");
    }
}

bool StatementImpl::HasCursor() const {
    return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
}

int StatementImpl::StatementType() {
    const char items[] = {isc_info_sql_stmt_type};
    char result[16] = {};
    Status status;
    IBPP::client::isc_dsql_sql_info(status.Self(), &handle_, sizeof items, items, sizeof result, result);
    Check(status, "Statement::Prepare");
    if (result[0] != isc_info_sql_stmt_type) {
        return 0;
    }
    // The answer is the item byte, a two-byte length and the number: with a length of 4 the number
    // is in result[3] to result[6].
    const int length = ReadInt(&result[1], 2);
    return ReadInt(&result[3], length);
}

void StatementImpl::Prepare(const std::string& sql) {
    constexpr const char* origin = "Statement::Prepare";
    if (sql.empty()) {
        throw LogicException(origin, "No SQL text.");
    }
    RequireReady(origin);
    // The handle is used again, so its old result set has to be closed before it takes a new
    // statement.
    CloseCursor();
    // Stays false until the very end, so an error halfway leaves a statement that refuses to run
    // and not one with half its descriptions.
    prepared_ = false;
    executed_ = false;
    in_.Clear();
    out_.Clear();

    Status status;
    if (handle_ == 0) {
        IBPP::client::isc_dsql_allocate_statement(status.Self(), db_->Handle(), &handle_);
        if (status.Errors()) {
            handle_ = 0;
            ThrowSql(status, origin);
        }
    }
    const std::string text = SqlText(sql);
    IBPP::client::isc_dsql_prepare(status.Self(), tr_->Handle(), &handle_, 0, text.c_str(), SQL_DIALECT_V6,
                     out_.Sqlda());
    Check(status, origin);
    // Clear() left room for one entry. A select of five columns comes back with sqld 5 and sqln 1
    // and is not fully described, so the row is enlarged to 5 and described again. The parameters
    // below go the same way.
    if (out_.Described() > out_.Capacity()) {
        out_.Reset(out_.Described());
        IBPP::client::isc_dsql_describe(status.Self(), &handle_, 1, out_.Sqlda());
        Check(status, origin);
    }
    // Must follow the final describe, as the buffers are sized from it.
    out_.AdoptOutput();

    IBPP::client::isc_dsql_describe_bind(status.Self(), &handle_, 1, in_.Sqlda());
    Check(status, origin);
    if (in_.Described() > in_.Capacity()) {
        in_.Reset(in_.Described());
        IBPP::client::isc_dsql_describe_bind(status.Self(), &handle_, 1, in_.Sqlda());
        Check(status, origin);
    }
    in_.AdoptInput();

    type_ = StatementType();
    prepared_ = true;
}

void StatementImpl::Execute() {
    constexpr const char* origin = "Statement::Execute";
    RequirePrepared(origin);
    RequireReady(origin);
    // FirstUnset() gives 0 when nothing is missing. Values stay set after a run, so a statement
    // can be executed again with only the changed parameters set anew.
    if (const int missing = in_.FirstUnset()) {
        throw LogicException(origin, "Parameter " + std::to_string(missing) + " was not set.");
    }
    // Comes after the checks, so that a refused call leaves an open result set usable.
    CloseCursor();
    executed_ = false;

    Status status;
    if (type_ == isc_info_sql_stmt_exec_procedure && out_.Count() > 0) {
        // A procedure (or a statement with RETURNING) answers with one row.
        IBPP::client::isc_dsql_execute2(status.Self(), tr_->Handle(), &handle_, 1, in_.ForEngine(),
                          out_.ForEngine());
        Check(status, origin);
        // The row is already in out_, so the getters work even before Fetch; singletonPending_
        // lets one Fetch report it.
        rowReady_ = true;
        singletonPending_ = true;
        executed_ = true;
        return;
    }
    IBPP::client::isc_dsql_execute(status.Self(), tr_->Handle(), &handle_, 1, in_.ForEngine());
    Check(status, origin);
    // Executing a select opens its cursor; other statements leave nothing open to fetch from.
    cursorOpen_ = HasCursor();
    executed_ = true;
}

void StatementImpl::Execute(const std::string& sql) {
    Prepare(sql);
    Execute();
}

std::string StatementImpl::SqlText(const std::string& sql) const {
    // Literals in the program's SQL are program text too.
    return db_->ConvertsText() ? win::Cp1252ToUtf8(sql) : sql;
}

// Runs a statement once without preparing it, so the handle, the parameters and any open result
// set of this object stay as they are. No parameters are passed, so the text cannot use any.
void StatementImpl::ExecuteImmediate(const std::string& sql) {
    constexpr const char* origin = "Statement::ExecuteImmediate";
    if (sql.empty()) {
        throw LogicException(origin, "No SQL text.");
    }
    RequireReady(origin);
    Status status;
    const std::string text = SqlText(sql);
    IBPP::client::isc_dsql_execute_immediate(status.Self(), db_->Handle(), tr_->Handle(), 0, text.c_str(),
                               SQL_DIALECT_V6, nullptr);
    Check(status, origin);
}

bool StatementImpl::Fetch() {
    constexpr const char* origin = "Statement::Fetch";
    RequirePrepared(origin);
    // For a procedure the first Fetch only hands over the row that Execute brought; the next one
    // finds no open cursor and reports the end.
    if (singletonPending_) {
        singletonPending_ = false;
        return true;
    }
    if (!HasCursor() && type_ != isc_info_sql_stmt_exec_procedure) {
        throw LogicException(origin, "The statement gives no rows.");
    }
    if (!cursorOpen_) {
        // After the last row cursorOpen_ is false but executed_ is still true, so further calls
        // keep returning false. The error is for a statement that was not executed, or whose
        // transaction has ended since.
        if (!executed_) {
            throw LogicException(origin, "No result set: execute a select first.");
        }
        rowReady_ = false; // past the last row
        return false;
    }
    Status status;
    const ISC_STATUS result = IBPP::client::isc_dsql_fetch(status.Self(), &handle_, 1, out_.ForEngine());
    // 100 is the engine's code for no more rows, not an error. CloseCursor also clears rowReady_,
    // so the last row can no longer be read.
    if (result == 100) {
        CloseCursor();
        return false;
    }
    if (status.Errors()) {
        // Blocks the getters, as the buffers cannot be relied on after a failed fetch.
        rowReady_ = false;
        ThrowSql(status, origin);
    }
    rowReady_ = true;
    return true;
}

int StatementImpl::AffectedRows() {
    constexpr const char* origin = "Statement::AffectedRows";
    RequirePrepared(origin);
    db_->RequireAttached(origin);
    const char items[] = {isc_info_sql_records};
    char result[64] = {};
    Status status;
    IBPP::client::isc_dsql_sql_info(status.Self(), &handle_, sizeof items, items, sizeof result, result);
    Check(status, origin);
    if (result[0] != isc_info_sql_records) {
        return 0;
    }
    int selected = 0;
    int changed = 0;
    // The answer is the item, a two-byte total length and then one entry per kind of count, hence
    // the start at 3. An entry is a tag, a two-byte length and the count: with four-byte counts p
    // goes 3, 10, 17 and so on up to isc_info_end.
    for (size_t p = 3; p + 3 <= sizeof result && result[p] != isc_info_end;) {
        const char item = result[p];
        const int length = ReadInt(&result[p + 1], 2);
        // An entry that would reach past the buffer ends the reading; the counts found so far are
        // used.
        if (length < 0 || p + 3 + static_cast<size_t>(length) > sizeof result) {
            break;
        }
        const int count = ReadInt(&result[p + 3], length);
        if (item == isc_info_req_select_count) {
            selected = count;
        } else if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
                   item == isc_info_req_delete_count) {
            // The kinds are added up: a MERGE that inserts 2 rows and updates 3 gives 5.
            changed += count;
        }
        p += 3 + static_cast<size_t>(length);
    }
    return HasCursor() ? selected : changed;
}

// Unlike CloseCursor, this gives up the prepared statement as well; nothing can run before another
// Prepare.
void StatementImpl::Close() {
    FreeHandle();
    type_ = 0;
}

// ---------------------------------------------------------------- parameters

int StatementImpl::ParameterLength(int param) {
    constexpr const char* origin = "Statement::ParameterLength";
    RequirePrepared(origin);
    if (param < 1 || param > in_.Count()) {
        throw LogicException(origin,
                             "Parameter number " + std::to_string(param) + " out of range.");
    }
    const Row::Slot& slot = in_.At(param);
    if (slot.type != SQL_TEXT && slot.type != SQL_VARYING) {
        return 0;
    }
    if (IsUnicodeText(slot)) {
        // Turns bytes into characters: 40 bytes in UTF8 give 10. The length is the described one,
        // which Bind leaves alone, so the result does not change with the values set.
        return slot.length / static_cast<int>(BytesPerCharacter(slot));
    }
    return slot.length;
}

int StatementImpl::Parameters() {
    RequirePrepared("Statement::Parameters");
    return in_.Count();
}

// Checks state, number and type for the Set methods before anything is changed. The comparison is
// with the described type, so a parameter once set as int16 can later be set as double.
Row::Slot& StatementImpl::Param(int param, ValueKind kind, const char* origin) {
    RequirePrepared(origin);
    if (param < 1 || param > in_.Count()) {
        throw LogicException(origin,
                             "Parameter number " + std::to_string(param) + " out of range.");
    }
    Row::Slot& slot = in_.At(param);
    if (!Accepts(slot.type, kind)) {
        ThrowWrongType(origin, kind, slot.type, "parameter");
    }
    return slot;
}

void StatementImpl::SetNull(int param) {
    constexpr const char* origin = "Statement::SetNull";
    RequirePrepared(origin);
    if (param < 1 || param > in_.Count()) {
        throw LogicException(origin,
                             "Parameter number " + std::to_string(param) + " out of range.");
    }
    // NULL fits every type, so there is no Accepts test as in Param.
    in_.BindNull(param);
}

void StatementImpl::Set(int param, bool value) {
    const Row::Slot& slot = Param(param, ValueKind::Bool, "Statement::Set[bool]");
    // For "? IS NULL" any type will do, so a BOOLEAN is sent. A numeric parameter gets 1 or 0 as a
    // SMALLINT, which the engine converts.
    if (slot.type == SQL_BOOLEAN || slot.type == SQL_NULL) {
        const char b = value ? 1 : 0;
        in_.Bind(param, SQL_BOOLEAN, 0, &b, sizeof b);
    } else {
        const int16_t n = value ? 1 : 0;
        in_.Bind(param, SQL_SHORT, 0, &n, sizeof n);
    }
}

void StatementImpl::Set(int param, const char* value) {
    // A null pointer is an error and does not stand for an SQL NULL, which is set with SetNull.
    // The empty text "" is an ordinary value.
    if (value == nullptr) {
        throw LogicException("Statement::Set[char*]", "Null text pointer.");
    }
    Set(param, std::string(value));
}

void StatementImpl::Set(int param, const std::string& value) {
    constexpr const char* origin = "Statement::Set[string]";
    const Row::Slot& slot = Param(param, ValueKind::String, origin);
    if (value.size() > kMaxText) {
        throw LogicException(origin, "Text longer than 32767 bytes.");
    }
    // With conversion on, the program's text is Windows-1252 and may grow: an accented letter is
    // one byte there and two in UTF-8. The converted size is therefore the one to bind.
    if (db_->ConvertsText() && IsUnicodeText(slot)) {
        const std::string text = win::Cp1252ToUtf8(value);
        in_.Bind(param, SQL_TEXT, slot.subtype, text.data(), text.size());
        return;
    }
    // The engine checks the length against the column and converts the
    // character set; the parameter keeps the character set it was described
    // with.
    in_.Bind(param, SQL_TEXT, slot.type == SQL_NULL ? 0 : slot.subtype, value.data(), value.size());
}

// Sent in its own type, whatever the parameter's, and with scale 0: 5 for a NUMERIC(9,2) parameter
// means 5.00 and not 0.05. The engine converts it. The other number overloads work the same way.
void StatementImpl::Set(int param, int16_t value) {
    Param(param, ValueKind::Int16, "Statement::Set[int16]");
    in_.Bind(param, SQL_SHORT, 0, &value, sizeof value);
}

void StatementImpl::Set(int param, int32_t value) {
    Param(param, ValueKind::Int32, "Statement::Set[int32]");
    in_.Bind(param, SQL_LONG, 0, &value, sizeof value);
}

void StatementImpl::Set(int param, int64_t value) {
    Param(param, ValueKind::Int64, "Statement::Set[int64]");
    in_.Bind(param, SQL_INT64, 0, &value, sizeof value);
}

void StatementImpl::Set(int param, float value) {
    Param(param, ValueKind::Float, "Statement::Set[float]");
    in_.Bind(param, SQL_FLOAT, 0, &value, sizeof value);
}

void StatementImpl::Set(int param, double value) {
    Param(param, ValueKind::Double, "Statement::Set[double]");
    in_.Bind(param, SQL_DOUBLE, 0, &value, sizeof value);
}

void StatementImpl::Set(int param, const Date& value) {
    constexpr const char* origin = "Statement::Set[Date]";
    Param(param, ValueKind::Date, origin);
    if (!value.IsValid()) {
        throw LogicException(origin, "Invalid date.");
    }
    // Day 1, which is 1 January 1900, becomes 1 + 15019 = 15020.
    const ISC_DATE date = value.GetDate() + kEngineDateShift;
    in_.Bind(param, SQL_TYPE_DATE, 0, &date, sizeof date);
}

void StatementImpl::Set(int param, const Time& value) {
    Param(param, ValueKind::Time, "Statement::Set[Time]");
    // The time is passed on as the number it is; Get takes it back the same way.
    const ISC_TIME time = static_cast<ISC_TIME>(value.GetTime());
    in_.Bind(param, SQL_TYPE_TIME, 0, &time, sizeof time);
}

void StatementImpl::Set(int param, const Timestamp& value) {
    constexpr const char* origin = "Statement::Set[Timestamp]";
    Param(param, ValueKind::Timestamp, origin);
    if (!value.IsValid()) {
        throw LogicException(origin, "Invalid date.");
    }
    ISC_TIMESTAMP stamp{};
    // A timestamp is a pair of date and time, and only the date needs the shift.
    stamp.timestamp_date = value.GetDate() + kEngineDateShift;
    stamp.timestamp_time = static_cast<ISC_TIME>(value.GetTime());
    in_.Bind(param, SQL_TIMESTAMP, 0, &stamp, sizeof stamp);
}

void StatementImpl::Set(int param, const Blob& value) {
    constexpr const char* origin = "Statement::Set[Blob]";
    const Row::Slot& slot = Param(param, ValueKind::Blob, origin);
    // The cast gives null for an empty Blob as well as for an object of another class.
    auto* blob = dynamic_cast<BlobImpl*>(value.intf());
    if (!blob) {
        throw LogicException(origin, "No blob.");
    }
    if (slot.type == SQL_BLOB && slot.subtype == isc_blob_text) {
        // Has to come before Id(), so that the id bound below is the one the blob has after the
        // conversion.
        blob->ConvertWrittenText(origin);
    }
    // Only the id goes into the row; the content of a blob is stored apart from it.
    const ISC_QUAD id = blob->Id(origin);
    in_.Bind(param, SQL_BLOB, slot.type == SQL_BLOB ? slot.subtype : 0, &id, sizeof id);
}

void StatementImpl::SetScaled(int param, int64_t unscaled, int scale) {
    constexpr const char* origin = "Statement::SetScaled";
    Param(param, ValueKind::Int64, origin);
    if (scale < 0 || scale > 18) {
        throw LogicException(origin, "Scale " + std::to_string(scale) + " out of range.");
    }
    // The engine wants the scale negative: 12345 with scale 2 is sent as 12345 and -2, meaning
    // 123.45, with no rounding through a floating type.
    in_.Bind(param, SQL_INT64, 0, &unscaled, sizeof unscaled, static_cast<short>(-scale));
}

// ---------------------------------------------------------------- columns

const Row::Slot& StatementImpl::Described(int column, const char* origin) {
    // Needs no fetched row, so names, types and scales can be read right after Prepare.
    RequirePrepared(origin);
    if (column < 1 || column > out_.Count()) {
        throw LogicException(origin, "Column number " + std::to_string(column) + " out of range.");
    }
    return out_.At(column);
}

const Row::Slot& StatementImpl::Column(int column, const char* origin) {
    const Row::Slot& slot = Described(column, origin);
    // Stops the getters from reading buffers that are still empty or belong to a result set
    // already left behind.
    if (!rowReady_) {
        throw LogicException(origin, "No row has been fetched.");
    }
    return slot;
}

int StatementImpl::Columns() {
    RequirePrepared("Statement::Columns");
    return out_.Count();
}

const char* StatementImpl::ColumnAlias(int column) {
    // The pointer leads into the slot and is lost with the next Prepare or Close.
    return Described(column, "Statement::ColumnAlias").alias.c_str();
}

const char* StatementImpl::ColumnName(int column) {
    return Described(column, "Statement::ColumnName").name.c_str();
}

SDT StatementImpl::ColumnType(int column) {
    const Row::Slot& slot = Described(column, "Statement::ColumnType");
    switch (slot.type) {
    case SQL_ARRAY:
        return sdArray;
    case SQL_BLOB:
        return sdBlob;
    case SQL_TYPE_DATE:
        return sdDate;
    case SQL_TYPE_TIME:
        return sdTime;
    case SQL_TIMESTAMP:
        return sdTimestamp;
    case SQL_SHORT:
        return sdSmallint;
    case SQL_LONG:
        return sdInteger;
    case SQL_INT64:
        return sdLargeint;
    case SQL_FLOAT:
        return sdFloat;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return sdDouble;
    case SQL_BOOLEAN:
        return sdBoolean;
    default:
        // CHAR, VARCHAR and whatever else has no case of its own.
        return sdString;
    }
}

int StatementImpl::ColumnScale(int column) {
    // The sign is turned to match SetScaled: the engine's -2 for a NUMERIC(9,2) column is returned
    // as 2.
    return -Described(column, "Statement::ColumnScale").scale;
}

bool StatementImpl::IsNull(int column) {
    return Column(column, "Statement::IsNull").IsNull();
}

// Like the other getters, returns true for NULL and then leaves value untouched; false means that
// value was filled.
bool StatementImpl::Get(int column, bool& value) {
    constexpr const char* origin = "Statement::Get[bool]";
    const Row::Slot& slot = Column(column, origin);
    RequireNumeric(slot, ValueKind::Bool, origin);
    if (slot.IsNull()) {
        return true;
    }
    // Any number other than zero counts as true, 0.5 included.
    value = AsDouble(slot, ValueKind::Bool, origin) != 0.0;
    return false;
}

bool StatementImpl::Get(int column, std::string& value) {
    constexpr const char* origin = "Statement::Get[string]";
    const Row::Slot& slot = Column(column, origin);
    if (slot.type != SQL_TEXT && slot.type != SQL_VARYING && slot.type != SQL_NULL) {
        ThrowWrongType(origin, ValueKind::String, slot.type, "column");
    }
    if (slot.IsNull()) {
        return true;
    }
    std::string_view bytes;
    if (slot.type == SQL_VARYING) {
        // The value starts with its length. Going through unsigned short keeps a length above
        // 32767 from turning negative, and the min below keeps the view inside the buffer.
        const auto length = static_cast<size_t>(static_cast<unsigned short>(Load<int16_t>(slot)));
        bytes = std::string_view(slot.data.data() + 2, std::min(length, slot.data.size() - 2));
    } else {
        // A CHAR value carries no length, so the view covers the full described width with its
        // padding.
        bytes = std::string_view(slot.data.data(), static_cast<size_t>(slot.length));
    }
    if (db_->ConvertsText() && IsUnicodeText(slot)) {
        value = win::Utf8ToCp1252(bytes);
        // A CHAR column is padded to its length in bytes; keep its length
        // in characters, as a single-byte connection would.
        const size_t characters = static_cast<size_t>(slot.length) / BytesPerCharacter(slot);
        // For CHAR(10) in UTF8 slot.length is 40: "abc" arrives with 37 spaces, and these 40
        // characters are cut to 40 / 4 = 10. A VARCHAR has no padding and is not cut.
        if (slot.type == SQL_TEXT && value.size() > characters) {
            value.resize(characters);
        }
    } else {
        value.assign(bytes);
    }
    return false;
}

bool StatementImpl::Get(int column, int16_t& value) {
    constexpr const char* origin = "Statement::Get[int16]";
    const Row::Slot& slot = Column(column, origin);
    RequireNumeric(slot, ValueKind::Int16, origin);
    if (slot.IsNull()) {
        return true;
    }
    // Decimals are rounded and not refused: 12.50 gives 13. The cast cannot overflow, as AsInteger
    // has checked the limits.
    value = static_cast<int16_t>(AsInteger(slot, ValueKind::Int16, INT16_MIN, INT16_MAX, origin));
    return false;
}

bool StatementImpl::Get(int column, int32_t& value) {
    constexpr const char* origin = "Statement::Get[int32]";
    const Row::Slot& slot = Column(column, origin);
    RequireNumeric(slot, ValueKind::Int32, origin);
    if (slot.IsNull()) {
        return true;
    }
    value = static_cast<int32_t>(AsInteger(slot, ValueKind::Int32, INT32_MIN, INT32_MAX, origin));
    return false;
}

bool StatementImpl::Get(int column, int64_t& value) {
    constexpr const char* origin = "Statement::Get[int64]";
    const Row::Slot& slot = Column(column, origin);
    RequireNumeric(slot, ValueKind::Int64, origin);
    if (slot.IsNull()) {
        return true;
    }
    value = AsInteger(slot, ValueKind::Int64, INT64_MIN, INT64_MAX, origin);
    return false;
}

// Counterpart of SetScaled: 12.50 gives 1250, and ColumnScale supplies the 2 that belongs to it.
// Only the exact types are accepted, because the others have no unscaled integer.
bool StatementImpl::GetUnscaled(int column, int64_t& value) {
    constexpr const char* origin = "Statement::GetUnscaled";
    const Row::Slot& slot = Column(column, origin);
    if (!IsExactNumber(slot.type)) {
        ThrowWrongType(origin, ValueKind::Int64, slot.type, "column");
    }
    if (slot.IsNull()) {
        return true;
    }
    value = ExactValue(slot);
    return false;
}

bool StatementImpl::Get(int column, float& value) {
    constexpr const char* origin = "Statement::Get[float]";
    const Row::Slot& slot = Column(column, origin);
    RequireNumeric(slot, ValueKind::Float, origin);
    if (slot.IsNull()) {
        return true;
    }
    // Computed in double and narrowed at the end, so digits beyond single precision are lost.
    value = static_cast<float>(AsDouble(slot, ValueKind::Float, origin));
    return false;
}

bool StatementImpl::Get(int column, double& value) {
    constexpr const char* origin = "Statement::Get[double]";
    const Row::Slot& slot = Column(column, origin);
    RequireNumeric(slot, ValueKind::Double, origin);
    if (slot.IsNull()) {
        return true;
    }
    value = AsDouble(slot, ValueKind::Double, origin);
    return false;
}

bool StatementImpl::Get(int column, Date& value) {
    constexpr const char* origin = "Statement::Get[Date]";
    const Row::Slot& slot = Column(column, origin);
    // A timestamp is accepted too and gives only its date.
    if (slot.type != SQL_TYPE_DATE && slot.type != SQL_TIMESTAMP) {
        ThrowWrongType(origin, ValueKind::Date, slot.type, "column");
    }
    if (slot.IsNull()) {
        return true;
    }
    value.SetDate(Load<ISC_DATE>(slot) - kEngineDateShift); // the date comes first in both layouts
    return false;
}

bool StatementImpl::Get(int column, Time& value) {
    constexpr const char* origin = "Statement::Get[Time]";
    const Row::Slot& slot = Column(column, origin);
    if (slot.type != SQL_TYPE_TIME && slot.type != SQL_TIMESTAMP) {
        ThrowWrongType(origin, ValueKind::Time, slot.type, "column");
    }
    if (slot.IsNull()) {
        return true;
    }
    // In a timestamp the time lies behind the date, so the whole structure is loaded to reach it.
    value.SetTime(static_cast<int>(slot.type == SQL_TYPE_TIME
                                       ? Load<ISC_TIME>(slot)
                                       : Load<ISC_TIMESTAMP>(slot).timestamp_time));
    return false;
}

bool StatementImpl::Get(int column, Timestamp& value) {
    constexpr const char* origin = "Statement::Get[Timestamp]";
    const Row::Slot& slot = Column(column, origin);
    if (slot.type != SQL_TIMESTAMP && slot.type != SQL_TYPE_DATE) {
        ThrowWrongType(origin, ValueKind::Timestamp, slot.type, "column");
    }
    if (slot.IsNull()) {
        return true;
    }
    if (slot.type == SQL_TIMESTAMP) {
        const ISC_TIMESTAMP stamp = Load<ISC_TIMESTAMP>(slot);
        value.SetDate(stamp.timestamp_date - kEngineDateShift);
        value.SetTime(static_cast<int>(stamp.timestamp_time));
    } else {
        value.SetDate(Load<ISC_DATE>(slot) - kEngineDateShift);
        // A plain date has no time of day, so a time left in value from an earlier row must not
        // survive.
        value.Time::Clear();
    }
    return false;
}

bool StatementImpl::Get(int column, Blob& value) {
    constexpr const char* origin = "Statement::Get[Blob]";
    const Row::Slot& slot = Column(column, origin);
    if (slot.type != SQL_BLOB) {
        ThrowWrongType(origin, ValueKind::Blob, slot.type, "column");
    }
    if (slot.IsNull()) {
        return true;
    }
    // An empty Blob gets an implementation tied to this statement's database and transaction; one
    // that already has an implementation is used again.
    if (value.intf() == nullptr) {
        value = BlobFactory(Database(db_), Transaction(tr_));
    }
    auto* blob = dynamic_cast<BlobImpl*>(value.intf());
    if (!blob) {
        throw LogicException(origin, "No blob.");
    }
    // Hands over the id from the row, not the content, and tells the blob whether its subtype is
    // text.
    blob->AssignId(Load<ISC_QUAD>(slot), slot.subtype == isc_blob_text);
    return false;
}

// ---------------------------------------------------------------- lifetime

void StatementImpl::OnTransactionEnd() {
    // The engine closed the cursor with the transaction; the prepared
    // statement stays and can run in the next one.
    executed_ = false;
    // Only the flags change: there is no cursor left to close, so CloseCursor is not called.
    cursorOpen_ = false;
    rowReady_ = false;
    singletonPending_ = false;
}

void StatementImpl::OnDisconnect() {
    // The prepared statement is lost with the connection, so Prepare is needed again afterwards.
    FreeHandle();
}

} // namespace detail

Statement StatementFactory(Database db, Transaction tr, const std::string& sql) {
    constexpr const char* origin = "StatementFactory";
    auto database = detail::DatabaseImpl::From(db, origin);
    auto transaction = detail::TransactionImpl::From(tr, origin);
    // Prepare and ExecuteImmediate use the handles of both, so the two have to belong together.
    if (transaction->Db() != database) {
        throw LogicException(origin, "The transaction belongs to another database.");
    }
    Statement statement(
        std::make_shared<detail::StatementImpl>(std::move(database), std::move(transaction)));
    // Without SQL text the statement comes back unprepared, and the caller prepares it later.
    if (!sql.empty()) {
        statement->Prepare(sql);
    }
    return statement;
}

} // namespace IBPP
