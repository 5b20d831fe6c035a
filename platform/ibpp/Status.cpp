/*
 * Wraps the client library's error reporting and byte-level parameter encoding. Other code fills a
 * status vector through a client call, and ThrowSql turns it into an exception carrying message
 * text, SQL code and engine code. ParamBuffer methods append tagged items to one growing string,
 * so call order is byte order.
 */
#include "platform/ibpp/Status.h"
#include "platform/ibpp/Client.h"

#include "platform/ibpp/ibpp.h"

#include <cstring>

namespace IBPP::detail {

void Status::Clear() {
    std::memset(vector_, 0, sizeof vector_);
}

std::string Status::Text() const {
    std::string text;
    char line[1024];
    const ISC_STATUS* cursor = vector_;
    // Each call formats one entry and advances cursor, returning 0 at the end. Only this local
    // pointer moves, so the vector can be read again.
    while (IBPP::client::fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

int Status::SqlCode() const {
    return static_cast<int>(IBPP::client::isc_sqlcode(vector_));
}

void ThrowSql(const Status& status, const std::string& origin) {
    throw SQLException(origin, status.Text(), status.SqlCode(), static_cast<int>(status.Code()));
}

void ParamBuffer::ShortString(uint8_t tag, const std::string& text, const char* origin) {
    // Checked before anything is appended, so a throw leaves the buffer unchanged.
    if (text.size() > 255) {
        throw LogicException(origin, "Parameter text longer than 255 bytes.");
    }
    Byte(tag);
    Byte(static_cast<uint8_t>(text.size()));
    data_ += text;
}

void ParamBuffer::LongString(uint8_t tag, const std::string& text, const char* origin) {
    if (text.size() > 65535) {
        throw LogicException(origin, "Parameter text longer than 65535 bytes.");
    }
    Byte(tag);
    // Low byte first: 300 bytes (0x012C) is written as 2C 01.
    Byte(static_cast<uint8_t>(text.size() & 0xFF));
    Byte(static_cast<uint8_t>(text.size() >> 8));
    data_ += text;
}

void ParamBuffer::Int32(uint8_t tag, int32_t value) {
    Byte(tag);
    // Shifting the unsigned copy keeps negative values well defined: -2 becomes FE FF FF FF.
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        Byte(static_cast<uint8_t>((u >> shift) & 0xFF));
    }
}

void ParamBuffer::SizedInt32(uint8_t tag, int32_t value) {
    Byte(tag);
    Byte(4);
    const auto u = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        Byte(static_cast<uint8_t>((u >> shift) & 0xFF));
    }
}

int32_t ReadInt(const char* p, int length) {
    return IBPP::client::isc_vax_integer(p, static_cast<short>(length));
}

} // namespace IBPP::detail
