#pragma once

// The query record of the practice-management link and its framing on the
// query socket. Qt-free, so the fuzz target reads exactly what the server
// reads.
//
// A query on the socket is a frame: a 4-byte little-endian length (at most
// kQueryRecordSize) followed by that many bytes of the record. A shorter
// record is accepted; the fields it leaves out read as zero (never as the
// bytes of an earlier query). An answer is a frame of the same shape whose
// bytes are the answer text.
//
// Record layout (little-endian, no padding):
//   0 u16 tag (kQueryTag)     2 u16 kind         4 u32 reply window (unused:
//   the answer always goes back on the asking connection)
//   8 u16 mode               10..14 first date (year, month, day)
//  16..20 second date        22 u16 view index   24 u16 width   26 u16 height
//  28 char[32] patient id    60 char[64] number (decimal text)

#include <cstddef>
#include <cstdint>
#include <string>

namespace calyra::query {

constexpr std::uint16_t kQueryTag = 9275;
constexpr std::size_t kQueryRecordSize = 124;
constexpr std::size_t kFrameHeaderSize = 4;
// The longest answer a frame may carry (a list of 10,000 patients fits).
constexpr std::size_t kMaxAnswerSize = 16 * 1024 * 1024;

struct QueryDate {
    std::uint16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
};

struct QueryRecord {
    std::uint16_t Tag = 0;
    std::uint16_t Kind = 0;
    std::uint16_t Mode = 0;
    QueryDate First;
    QueryDate Second;
    std::uint16_t ViewIndex = 0;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::string PatientId; // up to the first NUL of its field
    std::string Number;    // up to the first NUL of its field
};

// Decodes the first `size` bytes of a record (`size` at most
// kQueryRecordSize); the rest reads as zero.
QueryRecord DecodeQueryRecord(const char* data, std::size_t size);

// The record's bytes (kQueryRecordSize of them): what a client sends.
std::string EncodeQueryRecord(const QueryRecord& record);

struct QueryFrame {
    enum Status { Incomplete, Malformed, Complete };
    Status Framing = Incomplete;
    std::size_t Consumed = 0; // bytes of the frame, when complete
    QueryRecord Record;
};

// The first frame of `size` buffered bytes: incomplete until all of it has
// arrived, malformed when its length is above kQueryRecordSize.
QueryFrame FrameQuery(const char* data, std::size_t size);

// A frame of `payload` (a record from a client, an answer from the server).
std::string FrameBytes(const std::string& payload);

// The leading decimal digits of `text` as a number; 0 when there are none
// or they do not fit an int.
int LeadingNumber(const std::string& text);

// Whether a date the record gives is a calendar date the database takes
// (year 0 stands for no date and is valid).
bool IsValidQueryDate(const QueryDate& date);

} // namespace calyra::query
