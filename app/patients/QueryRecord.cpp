/*
 * Converts query records between their fixed byte layout and a struct, and finds the first whole
 * frame in a buffer of received bytes. On the way in, FrameQuery checks the length header and
 * passes the payload to DecodeQueryRecord; on the way out, EncodeQueryRecord builds the record and
 * FrameBytes puts the header before it. The offsets in decoder and encoder must stay the same.
 * Nothing is kept between calls.
 */
#include "app/patients/QueryRecord.h"

#include <array>
#include <charconv>
#include <cstring>

namespace calyra::query {

namespace {

// Going through unsigned char stops a byte above 0x7F from being sign-extended over the other
// half. Bytes 3B 24 give 0x243B, the tag 9275.
std::uint16_t Word(const std::array<char, kQueryRecordSize>& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

void PutWord(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

// A NUL-terminated text field; a field without a NUL ends at its size.
std::string Text(const std::array<char, kQueryRecordSize>& bytes, std::size_t offset, std::size_t size) {
    const char* start = bytes.data() + offset;
    const void* end = std::memchr(start, 0, size);
    return std::string(start, end != nullptr ? static_cast<const char*>(end) : start + size);
}

void PutText(std::string& bytes, std::size_t offset, std::size_t size, const std::string& text) {
    // One byte of the field stays free for the NUL, which the caller's zero-filled buffer already
    // holds: of a 40-character patient id in its 32-byte field, 31 characters are kept.
    const std::size_t length = std::min(text.size(), size - 1);
    bytes.replace(offset, length, text, 0, length);
}

QueryDate DateAt(const std::array<char, kQueryRecordSize>& bytes, std::size_t offset) {
    return {Word(bytes, offset), Word(bytes, offset + 2), Word(bytes, offset + 4)};
}

std::uint32_t FrameLength(const char* data) {
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kFrameHeaderSize; ++i) {
        length |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    }
    return length;
}

} // namespace

QueryRecord DecodeQueryRecord(const char* data, std::size_t size) {
    // The zero fill gives a short record its defaults: 10 bytes set tag, kind and mode, and leave
    // dates, sizes and texts empty.
    std::array<char, kQueryRecordSize> bytes{};
    if (data != nullptr) {
        std::memcpy(bytes.data(), data, std::min(size, kQueryRecordSize));
    }
    QueryRecord record;
    record.Tag = Word(bytes, 0);
    record.Kind = Word(bytes, 2);
    record.Mode = Word(bytes, 8);
    record.First = DateAt(bytes, 10);
    record.Second = DateAt(bytes, 16);
    record.ViewIndex = Word(bytes, 22);
    record.Width = Word(bytes, 24);
    record.Height = Word(bytes, 26);
    record.PatientId = Text(bytes, 28, 32);
    record.Number = Text(bytes, 60, 64);
    return record;
}

std::string EncodeQueryRecord(const QueryRecord& record) {
    std::string bytes(kQueryRecordSize, '\0');
    PutWord(bytes, 0, record.Tag);
    PutWord(bytes, 2, record.Kind);
    PutWord(bytes, 8, record.Mode);
    PutWord(bytes, 10, record.First.Year);
    PutWord(bytes, 12, record.First.Month);
    PutWord(bytes, 14, record.First.Day);
    PutWord(bytes, 16, record.Second.Year);
    PutWord(bytes, 18, record.Second.Month);
    PutWord(bytes, 20, record.Second.Day);
    PutWord(bytes, 22, record.ViewIndex);
    PutWord(bytes, 24, record.Width);
    PutWord(bytes, 26, record.Height);
    PutText(bytes, 28, 32, record.PatientId);
    PutText(bytes, 60, 64, record.Number);
    return bytes;
}

QueryFrame FrameQuery(const char* data, std::size_t size) {
    QueryFrame frame;
    if (data == nullptr || size < kFrameHeaderSize) {
        return frame;
    }
    const std::uint32_t length = FrameLength(data);
    // Checked before waiting for the payload, so an oversized length is refused from the header
    // alone.
    if (length > kQueryRecordSize) {
        frame.Framing = QueryFrame::Malformed;
        return frame;
    }
    // Subtracting cannot wrap, because at least a header's worth of bytes is known to be there.
    if (size - kFrameHeaderSize < length) {
        return frame;
    }
    frame.Framing = QueryFrame::Complete;
    // A zero length is a complete frame too: it consumes 4 bytes and yields an all-zero record.
    frame.Consumed = kFrameHeaderSize + length;
    frame.Record = DecodeQueryRecord(data + kFrameHeaderSize, length);
    return frame;
}

std::string FrameBytes(const std::string& payload) {
    std::string bytes(kFrameHeaderSize, '\0');
    const auto length = static_cast<std::uint32_t>(payload.size());
    for (std::size_t i = 0; i < kFrameHeaderSize; ++i) {
        bytes[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    return bytes + payload;
}

int LeadingNumber(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        ++digits;
    }
    int value = 0;
    // Only the counted digits are parsed, so "12a" gives 12, while "-5" has no leading digit and
    // gives 0.
    const auto result = std::from_chars(text.data(), text.data() + digits, value);
    return result.ec == std::errc() ? value : 0;
}

bool IsValidQueryDate(const QueryDate& date) {
    // Month and day are not looked at when the year is 0.
    if (date.Year == 0) {
        return true;
    }
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.Year > 9999 || date.Month < 1 || date.Month > 12 || date.Day < 1) {
        return false;
    }
    const bool leap = (date.Year % 4 == 0 && date.Year % 100 != 0) || date.Year % 400 == 0;
    // The month was range-checked above, which keeps the index inside the table. The table holds
    // 29 for February: 2000 keeps it, 1900 gets 28.
    const int days = date.Month == 2 && !leap ? 28 : kDays[date.Month - 1];
    return date.Day <= days;
}

} // namespace calyra::query
