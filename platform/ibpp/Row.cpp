/*
 * Holds the values of one row in memory that the engine reads and writes directly through an
 * XSQLDA. Reset allocates an empty description, the engine fills it in, and one of the Adopt
 * methods then creates a slot per entry and points the XSQLDA at that slot's buffer and null
 * indicator. Bind and BindNull replace these values for parameters, and FirstUnset finds a
 * parameter still missing. The XSQLDA only borrows its pointers from the slots, so a reallocated
 * buffer has to be pointed to again.
 */
#include "platform/ibpp/Row.h"

#include <cstring>
#include <new>

namespace IBPP::detail {

const char* KindName(ValueKind kind) {
    switch (kind) {
    case ValueKind::Bool:
        return "bool";
    case ValueKind::Int16:
        return "int16";
    case ValueKind::Int32:
        return "int32";
    case ValueKind::Int64:
        return "int64";
    case ValueKind::Float:
        return "float";
    case ValueKind::Double:
        return "double";
    case ValueKind::String:
        return "string";
    case ValueKind::Date:
        return "Date";
    case ValueKind::Time:
        return "Time";
    case ValueKind::Timestamp:
        return "Timestamp";
    case ValueKind::Blob:
        return "Blob";
    }
    return "value";
}

const char* TypeName(short sqltype) {
    switch (sqltype) {
    case SQL_TEXT:
        return "CHAR";
    case SQL_VARYING:
        return "VARCHAR";
    case SQL_SHORT:
        return "SMALLINT";
    case SQL_LONG:
        return "INTEGER";
    case SQL_INT64:
        return "BIGINT";
    case SQL_FLOAT:
        return "FLOAT";
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return "DOUBLE PRECISION";
    case SQL_TIMESTAMP:
        return "TIMESTAMP";
    case SQL_TYPE_DATE:
        return "DATE";
    case SQL_TYPE_TIME:
        return "TIME";
    case SQL_BLOB:
        return "BLOB";
    case SQL_ARRAY:
        return "ARRAY";
    case SQL_BOOLEAN:
        return "BOOLEAN";
    case SQL_NULL:
        return "NULL";
    default:
        return "unknown type";
    }
}

namespace {

bool IsNumeric(short t) {
    return t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64 || t == SQL_FLOAT || t == SQL_DOUBLE ||
           t == SQL_D_FLOAT;
}

// Bytes to reserve for one value. The low bit of sqltype only marks the entry as nullable and is
// masked off. A VARCHAR value starts with a two-byte length, so a sqllen of 10 needs 12 bytes.
size_t BufferSize(const XSQLVAR& var) {
    switch (var.sqltype & ~1) {
    case SQL_VARYING:
        return static_cast<size_t>(var.sqllen) + 2;
    case SQL_TEXT:
        return static_cast<size_t>(var.sqllen) + 1;
    case SQL_NULL:
        return 1;
    default:
        return var.sqllen > 0 ? static_cast<size_t>(var.sqllen) : 8;
    }
}

} // namespace

// Expects sqltype without the nullable bit, as Slot::type holds it; with the bit set no case would
// match.
bool Accepts(short sqltype, ValueKind kind) {
    if (sqltype == SQL_NULL) {
        return true; // "? IS NULL": any value
    }
    switch (kind) {
    case ValueKind::Bool:
        return IsNumeric(sqltype) || sqltype == SQL_BOOLEAN;
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Float:
    case ValueKind::Double:
        return IsNumeric(sqltype);
    case ValueKind::String:
        return sqltype == SQL_TEXT || sqltype == SQL_VARYING;
    case ValueKind::Date:
        return sqltype == SQL_TYPE_DATE || sqltype == SQL_TIMESTAMP;
    case ValueKind::Time:
        return sqltype == SQL_TYPE_TIME || sqltype == SQL_TIMESTAMP;
    case ValueKind::Timestamp:
        return sqltype == SQL_TIMESTAMP || sqltype == SQL_TYPE_DATE || sqltype == SQL_TYPE_TIME;
    case ValueKind::Blob:
        return sqltype == SQL_BLOB;
    }
    return false;
}

void Row::Reset(int capacity) {
    if (capacity < 1) {
        capacity = 1;
    }
    slots_.clear();
    // calloc leaves sqld at zero, so Described() gives 0 until the engine fills the description
    // in.
    auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(capacity)));
    if (!p) {
        throw std::bad_alloc();
    }
    p->version = SQLDA_VERSION1;
    p->sqln = static_cast<ISC_SHORT>(capacity);
    sqlda_.reset(p);
}

void Row::Clear() {
    Reset(1);
}

void Row::AdoptOutput() {
    Adopt(true);
}

void Row::AdoptInput() {
    Adopt(false);
}

void Row::Adopt(bool withNames) {
    const int n = sqlda_->sqld;
    // The slots are created in one go before the loop takes addresses: growing slots_ later would
    // move them and leave sqlind pointing at freed memory. The caller must have made enough room
    // in the XSQLDA first.
    slots_.assign(static_cast<size_t>(n), Slot{});
    for (int i = 1; i <= n; ++i) {
        XSQLVAR& var = sqlda_->sqlvar[i - 1];
        Slot& slot = At(i);
        slot.type = static_cast<short>(var.sqltype & ~1);
        slot.subtype = var.sqlsubtype;
        slot.scale = var.sqlscale;
        slot.length = var.sqllen;
        if (withNames) {
            slot.name.assign(var.sqlname, static_cast<size_t>(var.sqlname_length));
            slot.alias.assign(var.aliasname, static_cast<size_t>(var.aliasname_length));
        }
        slot.data.assign(BufferSize(var), 0);
        // With the nullable bit set the engine uses the indicator, so a NULL can be passed even
        // where the entry was described as not nullable.
        var.sqltype = static_cast<ISC_SHORT>(slot.type | 1);
        Point(i);
    }
}

void Row::Point(int index) {
    XSQLVAR& var = sqlda_->sqlvar[index - 1];
    Slot& slot = At(index);
    var.sqldata = slot.data.data();
    var.sqlind = &slot.indicator;
}

// Copies the value, so the caller's bytes may go away afterwards. The new type and size go into
// the XSQLDA alone; the slot keeps what the engine described, and later calls can still be checked
// against it.
void Row::Bind(int index, short sqltype, short subtype, const void* bytes, size_t size,
               short scale) {
    XSQLVAR& var = sqlda_->sqlvar[index - 1];
    Slot& slot = At(index);
    // An empty value still gets one byte so that sqldata has an address; sqllen stays 0.
    slot.data.assign(size == 0 ? 1 : size, 0);
    if (size > 0) {
        std::memcpy(slot.data.data(), bytes, size);
    }
    var.sqltype = static_cast<ISC_SHORT>(sqltype | 1);
    var.sqlsubtype = subtype;
    var.sqlscale = scale;
    var.sqllen = static_cast<ISC_SHORT>(size);
    slot.indicator = 0;
    slot.set = true;
    Point(index);
}

void Row::BindNull(int index) {
    XSQLVAR& var = sqlda_->sqlvar[index - 1];
    Slot& slot = At(index);
    var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);
    // sqlind has pointed here since Adopt, so -1 is all the engine needs to see a NULL.
    slot.indicator = -1;
    slot.set = true;
}

int Row::FirstUnset() const {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].set) {
            // Slots count from 0 and parameters from 1: if only the third is missing, i is 2 and
            // the result 3.
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

} // namespace IBPP::detail
