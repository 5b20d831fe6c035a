/*
 * Finds message boundaries in the bytes received so far, copying headers out with memcpy because
 * the buffer may not be aligned, and consuming nothing itself.
 */
#include "platform/owl/WindowRequests.h"

#include <cstring>

namespace OWL::detail {

FramedRequest FrameRequest(const char* bytes, std::size_t available, std::size_t maxData, std::uint32_t firstMessage) {
    FramedRequest framed;
    if (available < sizeof(Request)) {
        return framed;
    }
    std::memcpy(&framed.Head, bytes, sizeof framed.Head);
    if (framed.Head.Op != kSendData) {
        framed.Framing = FramedRequest::Plain;
        framed.Size = sizeof(Request);
        return framed;
    }
    constexpr std::size_t headers = sizeof(Request) + sizeof(DataHeader);
    if (available < headers) {
        return framed;
    }
    std::memcpy(&framed.Message, bytes + sizeof(Request), sizeof framed.Message);
    // Judged from the header alone, so an oversized length is refused before its bytes are waited
    // for.
    if (framed.Message.Length > maxData || framed.Message.Message < firstMessage) {
        framed.Framing = FramedRequest::Malformed;
        return framed;
    }
    // Cannot wrap, since available is at least headers here; 5 data bytes give a Size of 16 + 5 =
    // 21.
    if (available - headers < framed.Message.Length) {
        return framed;
    }
    framed.Framing = FramedRequest::Data;
    framed.Size = headers + framed.Message.Length;
    return framed;
}

std::optional<std::size_t> TextAnswerSize(const char* bytes, std::size_t available) {
    std::uint32_t length = 0;
    if (available < sizeof length) {
        return std::nullopt;
    }
    std::memcpy(&length, bytes, sizeof length);
    // An empty caption gives 4, so 0 can only mean refusal.
    return length > kMaxText ? 0 : sizeof length + length;
}

} // namespace OWL::detail
