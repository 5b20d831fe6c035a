#pragma once

// The bytes of the window socket (WindowFinder.h), without the socket: a
// request is a 32-bit operation and a 32-bit argument; the answer is a
// 64-bit number, or for kGetText a 32-bit length and the caption's bytes.
// kSendData (a private message with a few bytes; its argument is the
// message's WPARAM) is followed by the message number and the length of the
// bytes, then the bytes. Both ends read what the other process sent only
// through these functions.

#include "platform/owl/WindowFinder.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace OWL::detail {

enum Operation : std::uint32_t { kIsWindow = 1, kIsIconic, kIsZoomed, kShowWindow, kBringToTop, kGetText, kSendData };

struct Request {
    std::uint32_t Op = 0;
    std::int32_t Arg = 0;
};

struct DataHeader {
    std::uint32_t Message = 0;
    std::uint32_t Length = 0;
};

// The longest caption an answer may carry.
constexpr std::uint32_t kMaxText = 4096;
// The most bytes one request takes, its message's bytes included.
constexpr std::size_t kLargestRequest = sizeof(Request) + sizeof(DataHeader) + kMaxMessageData;

// The request at the front of `available` bytes received.
struct FramedRequest {
    enum Kind { Incomplete, Plain, Data, Malformed };
    Kind Framing = Incomplete;
    Request Head;
    DataHeader Message; // Data only
    std::size_t Size = 0; // the bytes it takes (Plain and Data)
};

// Incomplete until all of a request has arrived; Malformed for a message
// with more than `maxData` bytes or below `firstMessage` (a connection
// that sends one is dropped).
FramedRequest FrameRequest(const char* bytes, std::size_t available, std::size_t maxData, std::uint32_t firstMessage);

// The whole size of a kGetText answer whose first `available` bytes
// arrived: nothing while its length has not arrived; 0 for a length above
// kMaxText (the answer is refused).
std::optional<std::size_t> TextAnswerSize(const char* bytes, std::size_t available);

} // namespace OWL::detail
