#pragma once

// Engine status vectors and the parameter buffers handed to the client
// library (database, transaction and service-manager parameters).

#include <ibase.h>

#include <cstdint>
#include <string>

namespace IBPP::detail {

// An engine status vector.
class Status {
public:
    Status() { Clear(); }
    void Clear();
    ISC_STATUS* Self() { return vector_; }
    bool Errors() const { return vector_[0] == 1 && vector_[1] != 0; }
    ISC_STATUS Code() const { return vector_[1]; }
    // The engine's message, one line per status entry.
    std::string Text() const;
    int SqlCode() const;

private:
    ISC_STATUS_ARRAY vector_;
};

// Throws SQLException from the status of a failed call.
[[noreturn]] void ThrowSql(const Status& status, const std::string& origin);

// Throws when the call that filled `status` failed.
inline void Check(const Status& status, const std::string& origin) {
    if (status.Errors()) {
        ThrowSql(status, origin);
    }
}

// A parameter buffer: a version byte or action, then tagged items.
class ParamBuffer {
public:
    void Byte(uint8_t value) { data_ += static_cast<char>(value); }
    // Tag, one length byte, text (database and attach buffers).
    void ShortString(uint8_t tag, const std::string& text, const char* origin);
    // Tag, two length bytes, text (service actions).
    void LongString(uint8_t tag, const std::string& text, const char* origin);
    // Tag and a four-byte little-endian number.
    void Int32(uint8_t tag, int32_t value);
    // Tag, one length byte and a four-byte little-endian number (database
    // parameters).
    void SizedInt32(uint8_t tag, int32_t value);

    const char* Data() const { return data_.data(); }
    short Size() const { return static_cast<short>(data_.size()); }
    unsigned short USize() const { return static_cast<unsigned short>(data_.size()); }
    bool Empty() const { return data_.empty(); }

private:
    std::string data_;
};

// Little-endian numbers of info answers.
int32_t ReadInt(const char* p, int length);

} // namespace IBPP::detail
