#pragma once

// One value of a data-aware query's row: NULL, an integer, a number, a
// text (code page 1252), a date or a timestamp, as the column delivered it.

#include "platform/ibpp/ibpp.h"
#include "shared/Export.h"

#include <cstdint>
#include <string>

namespace IBO {

class CLY_EXPORT TIB_Value {
public:
    enum class Kind { Null, Integer, Number, Text, Date, Timestamp };

    TIB_Value() = default;
    static TIB_Value Integer(int64_t value);
    static TIB_Value Number(double value);
    static TIB_Value Text(std::string value);
    static TIB_Value Date(const IBPP::Date& value);
    static TIB_Value Timestamp(const IBPP::Timestamp& value);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    // Text of the value: decimal numbers, dates as "yyyy-mm-dd", timestamps
    // as "yyyy-mm-dd hh:mm:ss"; empty for NULL.
    std::string AsString() const;
    // The text itself of a text value (no copy); null for other kinds.
    const std::string* TextPointer() const { return kind_ == Kind::Text ? &text_ : nullptr; }
    // Numbers and decimal texts; 0 for NULL and other texts.
    int64_t AsInteger() const;
    double AsDouble() const;
    bool AsBoolean() const { return AsInteger() != 0; }
    // The date part of a date or timestamp; a cleared date otherwise.
    IBPP::Date AsDate() const;
    IBPP::Timestamp AsTimestamp() const;

    // Binds the value to parameter `param` of `st` (NULL as NULL); text is
    // cut at the parameter's length.
    void SetParameter(IBPP::Statement& st, int param) const;
    // Reads column `column` of the current row of `st`.
    static TIB_Value FromColumn(IBPP::Statement& st, int column);

    friend bool operator==(const TIB_Value& a, const TIB_Value& b);

private:
    Kind kind_ = Kind::Null;
    int64_t integer_ = 0;
    double number_ = 0.0;
    std::string text_;
    IBPP::Timestamp timestamp_;
};

} // namespace IBO
