#pragma once

// One row of a statement in the engine's layout: the XSQLDA that describes
// its columns or parameters and the buffers that hold their values.

#include <ibase.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace IBPP::detail {

// The kinds of value that Statement::Set and Get move.
enum class ValueKind {
    Bool,
    Int16,
    Int32,
    Int64,
    Float,
    Double,
    String,
    Date,
    Time,
    Timestamp,
    Blob
};

const char* KindName(ValueKind kind);
// The SQL type name of an engine type, for messages.
const char* TypeName(short sqltype);
// Whether a value of `kind` may be set into a parameter of `sqltype`.
bool Accepts(short sqltype, ValueKind kind);

class Row {
public:
    struct Slot {
        // As the engine described the column or parameter.
        short type = 0; // without the nullable bit
        short subtype = 0;
        short scale = 0;
        short length = 0;
        std::string name;
        std::string alias; // the name the select list gives the column
        // The value.
        std::vector<char> data;
        short indicator = -1;
        bool set = false;

        bool IsNull() const { return indicator < 0; }
    };

    Row() { Reset(1); }

    // An empty description with room for `capacity` entries.
    void Reset(int capacity);
    XSQLDA* Sqlda() { return sqlda_.get(); }
    // Entries the engine described (may exceed the capacity).
    int Described() const { return sqlda_->sqld; }
    int Capacity() const { return sqlda_->sqln; }

    // Takes over what the engine described. Output rows get a buffer for
    // every column; input rows start with every parameter unset.
    void AdoptOutput();
    void AdoptInput();
    void Clear();

    int Count() const { return static_cast<int>(slots_.size()); }
    Slot& At(int index) { return slots_[static_cast<size_t>(index - 1)]; }
    // The XSQLDA to hand to the engine; null when there are no entries.
    XSQLDA* ForEngine() { return slots_.empty() ? nullptr : sqlda_.get(); }

    // Input: stores a value of engine type `sqltype` for parameter `index`.
    void Bind(int index, short sqltype, short subtype, const void* bytes, size_t size,
              short scale = 0);
    void BindNull(int index);
    // 0 when every parameter was set, else the first one that was not.
    int FirstUnset() const;

private:
    struct Free {
        void operator()(XSQLDA* p) const { std::free(p); }
    };

    // Column names are kept for output rows only.
    void Adopt(bool withNames);
    void Point(int index);

    std::unique_ptr<XSQLDA, Free> sqlda_;
    std::vector<Slot> slots_;
};

} // namespace IBPP::detail
