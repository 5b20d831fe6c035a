/*
 * Holds one database value as a kind plus the field that belongs to it, and moves it between
 * statements and program code. FromColumn picks the kind from the column's type and goes through
 * the named constructors; SetParameter takes the reverse way and binds by kind. The As... methods
 * convert where they can and otherwise give an empty or zero value instead of failing, so a caller
 * who must tell NULL from 0 has to ask for the kind.
 */
#include "platform/ibo/IB_Value.h"

#include <cstdio>
#include <cstdlib>

namespace IBO {

TIB_Value TIB_Value::Integer(int64_t value) {
    TIB_Value v;
    v.kind_ = Kind::Integer;
    v.integer_ = value;
    return v;
}

TIB_Value TIB_Value::Number(double value) {
    TIB_Value v;
    v.kind_ = Kind::Number;
    v.number_ = value;
    return v;
}

TIB_Value TIB_Value::Text(std::string value) {
    TIB_Value v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(value);
    return v;
}

TIB_Value TIB_Value::Date(const IBPP::Date& value) {
    TIB_Value v;
    v.kind_ = Kind::Date;
    // Dates share timestamp_ with timestamps; only the date part is set here, and kind_ tells
    // readers to ignore the time.
    v.timestamp_.SetDate(value.GetDate());
    return v;
}

TIB_Value TIB_Value::Timestamp(const IBPP::Timestamp& value) {
    TIB_Value v;
    v.kind_ = Kind::Timestamp;
    v.timestamp_ = value;
    return v;
}

std::string TIB_Value::AsString() const {
    char buffer[64];
    switch (kind_) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return std::to_string(integer_);
    case Kind::Number:
        // %g drops trailing zeros, so 2.50 reads as 2.5.
        std::snprintf(buffer, sizeof buffer, "%g", number_);
        return buffer;
    case Kind::Text:
        return text_;
    case Kind::Date:
    case Kind::Timestamp: {
        int year = 0, month = 0, day = 0;
        timestamp_.GetDate(year, month, day);
        if (kind_ == Kind::Date) {
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
        } else {
            int hour = 0, minute = 0, second = 0;
            timestamp_.GetTime(hour, minute, second);
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day,
                          hour, minute, second);
        }
        return buffer;
    }
    }
    return {};
}

int64_t TIB_Value::AsInteger() const {
    switch (kind_) {
    case Kind::Integer:
        return integer_;
    case Kind::Number:
        // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int64_t>(number_);
    case Kind::Text:
        // Takes the leading digits and ignores the rest: "12 ml" gives 12, and a text without
        // leading digits gives 0.
        return std::strtoll(text_.c_str(), nullptr, 10);
    default:
        return 0;
    }
}

double TIB_Value::AsDouble() const {
    switch (kind_) {
    case Kind::Integer:
        return static_cast<double>(integer_);
    case Kind::Number:
        return number_;
    case Kind::Text:
        return std::strtod(text_.c_str(), nullptr);
    default:
        return 0.0;
    }
}

IBPP::Date TIB_Value::AsDate() const {
    if (kind_ == Kind::Date || kind_ == Kind::Timestamp) {
        return IBPP::Date(timestamp_.GetDate());
    }
    return IBPP::Date();
}

IBPP::Timestamp TIB_Value::AsTimestamp() const {
    return kind_ == Kind::Date || kind_ == Kind::Timestamp ? timestamp_ : IBPP::Timestamp();
}

namespace {

// Whether parameter `param` of `st` is a blob: the client binds a blob there
// and refuses a text.
bool IsBlobParameter(IBPP::Statement& st, int param) {
    // A parameter with a positive length is settled here, so only the remaining ones go through
    // the trial binding below.
    if (st->ParameterLength(param) > 0) {
        return false;
    }
    try {
        st->SetNull(param);
        // The trial overwrites whatever was bound before, so the caller has to bind the real value
        // afterwards, as SetParameter does on both of its text paths.
        st->Set(param, std::string());
        return false;
    } catch (const IBPP::WrongType&) {
        return true;
    }
}

} // namespace

void TIB_Value::SetParameter(IBPP::Statement& st, int param) const {
    switch (kind_) {
    case Kind::Null:
        st->SetNull(param);
        break;
    case Kind::Integer:
        st->Set(param, integer_);
        break;
    case Kind::Number:
        st->Set(param, number_);
        break;
    case Kind::Text: {
        if (IsBlobParameter(st, param)) {
            // A text for a blob column (notes) goes in a blob of its own.
            IBPP::Blob blob = IBPP::BlobFactory(st->DatabasePtr(), st->TransactionPtr());
            // Save creates, fills and closes the blob, which gives it the id that the binding
            // needs. It uses the statement's own database and transaction.
            blob->Save(text_);
            st->Set(param, blob);
            break;
        }
        const int length = st->ParameterLength(param);
        // With a length of 10, a text of 12 bytes is bound as its first 10. A length of 0 or less
        // sets no limit, and the text goes in whole.
        if (length > 0 && text_.size() > static_cast<size_t>(length)) {
            st->Set(param, text_.substr(0, static_cast<size_t>(length)));
        } else {
            st->Set(param, text_);
        }
        break;
    }
    case Kind::Date:
        st->Set(param, AsDate());
        break;
    case Kind::Timestamp:
        st->Set(param, timestamp_);
        break;
    }
}

TIB_Value TIB_Value::FromColumn(IBPP::Statement& st, int column) {
    // NULL is settled before the type is looked at, so the branches below can count on a value
    // being there.
    if (st->IsNull(column)) {
        return {};
    }
    switch (st->ColumnType(column)) {
    case IBPP::sdSmallint:
    case IBPP::sdInteger:
    case IBPP::sdLargeint:
        // Only whole numbers stay integers. A scaled column, such as one holding 12.50, falls
        // through and is read as the Number 12.5.
        if (st->ColumnScale(column) == 0) {
            int64_t value = 0;
            st->Get(column, value);
            return Integer(value);
        }
        [[fallthrough]];
    case IBPP::sdFloat:
    case IBPP::sdDouble: {
        double value = 0;
        st->Get(column, value);
        return Number(value);
    }
    case IBPP::sdBoolean: {
        bool value = false;
        st->Get(column, value);
        // There is no boolean kind; 1 and 0 are what AsBoolean reads back.
        return Integer(value ? 1 : 0);
    }
    case IBPP::sdString: {
        std::string value;
        st->Get(column, value);
        return Text(std::move(value));
    }
    case IBPP::sdDate: {
        IBPP::Date value;
        st->Get(column, value);
        return Date(value);
    }
    case IBPP::sdTimestamp: {
        IBPP::Timestamp value;
        st->Get(column, value);
        return Timestamp(value);
    }
    default:
        // Blobs, times and arrays are not shown in lists; a blob column's
        // value reads as text on demand through its own query.
        return {};
    }
}

bool operator==(const TIB_Value& a, const TIB_Value& b) {
    // Kinds are compared before values, so Integer(1) differs from Number(1.0), and a date differs
    // from a timestamp of the same day. Two NULLs are equal here, unlike in SQL.
    if (a.kind_ != b.kind_) {
        return false;
    }
    switch (a.kind_) {
    case TIB_Value::Kind::Null:
        return true;
    case TIB_Value::Kind::Integer:
        return a.integer_ == b.integer_;
    case TIB_Value::Kind::Number:
        return a.number_ == b.number_;
    case TIB_Value::Kind::Text:
        return a.text_ == b.text_;
    default:
        return a.timestamp_ == b.timestamp_;
    }
}

} // namespace IBO
