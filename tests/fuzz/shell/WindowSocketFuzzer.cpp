// The bytes another process of the user writes into a published window's
// socket, as they arrive: the requests are framed one after the other (a
// malformed one ends the connection), each private message's bytes go
// through the hand-over block's reader as a handed-over command line does,
// and the front of the input is also read as a caption answer.

#include "app/shell/CommandLineParse.h"
#include "platform/owl/WindowRequests.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace OWL::detail;

void CheckHandOver(const std::string& block, std::uint32_t count) {
    const std::vector<std::string> args = calyra::SplitHandOverBlock(block, count);
    std::size_t used = 0;
    for (const std::string& arg : args) {
        if (arg.find('\0') != std::string::npos) {
            std::abort();
        }
        used += arg.size() + 1;
    }
    if (args.size() > count || used > block.size() || used > calyra::kHandOverBlockBytes) {
        std::abort();
    }
    // What was read is handed over again unchanged when it fits.
    const std::string again = calyra::MakeHandOverBlock(args);
    if (!again.empty() && calyra::SplitHandOverBlock(again, args.size()) != args) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    for (std::size_t at = 0; at < size;) {
        const FramedRequest framed = FrameRequest(bytes + at, size - at, kMaxMessageData, kFirstPrivateMessage);
        if (framed.Framing == FramedRequest::Incomplete || framed.Framing == FramedRequest::Malformed) {
            break;
        }
        if (framed.Size == 0 || framed.Size > size - at || framed.Size > kLargestRequest) {
            std::abort();
        }
        if (framed.Framing == FramedRequest::Data) {
            constexpr std::size_t headers = sizeof(Request) + sizeof(DataHeader);
            if (framed.Message.Length > kMaxMessageData || framed.Message.Message < kFirstPrivateMessage ||
                framed.Size != headers + framed.Message.Length) {
                std::abort();
            }
            CheckHandOver(std::string(bytes + at + headers, framed.Message.Length),
                          static_cast<std::uint32_t>(framed.Head.Arg));
        }
        at += framed.Size;
    }
    const auto whole = TextAnswerSize(bytes, size);
    if (whole && *whole != 0 && (*whole < sizeof(std::uint32_t) || *whole > sizeof(std::uint32_t) + kMaxText)) {
        std::abort();
    }
    return 0;
}
