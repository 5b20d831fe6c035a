// The bytes a partner of the link writes into Calyra's socket, as they
// arrive: the frames are decoded one after the other (a malformed one ends
// the connection), in one piece and through the incremental decoder in
// small pieces, which must agree; each frame's text goes through the
// readers of the Comments, Folder, patient-id and start-argument texts,
// whose read limits must hold.

#include "app/acquisition/TScanLinkProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace tscan = calyra::tscan;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckTexts(const std::string& text) {
    const tscan::TCommentsText comments = tscan::SplitCommentsText(text);
    Check(comments.Identifier.size() <= tscan::kIdentifierReadLimit);
    Check(comments.Comment.size() <= tscan::kCommentReadLimit);
    Check(comments.Identifier.find('\0') == std::string::npos && comments.Comment.find('\0') == std::string::npos);
    const tscan::TFolderText folder = tscan::SplitFolderText(text);
    Check(folder.Folder.size() <= tscan::kFolderReadLimit && folder.Alias.size() <= tscan::kAliasReadLimit);
    Check(tscan::SplitPatientIdText(text).find('\0') == std::string::npos);
    const std::vector<std::string> arguments = tscan::SplitArguments(text);
    // Arguments written again read back the same.
    Check(tscan::SplitArguments(tscan::JoinArguments(arguments)) == arguments);
    const std::uint64_t time = tscan::ParseTimeIdentifier(comments.Identifier);
    Check(tscan::ParseTimeIdentifier(tscan::TimeIdentifier(time)) == time);
    (void)tscan::RecordingCovers(time, text.size(), time + text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    std::vector<tscan::TFrame> whole;
    bool malformed = false;
    for (std::size_t at = 0; at < size;) {
        const tscan::TDecoded decoded = tscan::DecodeFrame(bytes + at, size - at);
        if (decoded.Status == tscan::TDecodeStatus::Malformed) {
            malformed = true;
            break;
        }
        if (decoded.Status == tscan::TDecodeStatus::Incomplete) {
            break;
        }
        Check(decoded.Consumed >= tscan::kFrameHeaderSize && decoded.Consumed <= size - at &&
              decoded.Consumed <= tscan::kMaxFrameSize);
        Check(decoded.Frame.Message < tscan::kMessageCount);
        // A frame read is written back to the same bytes.
        Check(tscan::EncodeFrame(decoded.Frame) == std::string(bytes + at, decoded.Consumed));
        CheckTexts(decoded.Frame.Text);
        whole.push_back(decoded.Frame);
        at += decoded.Consumed;
    }

    // The same bytes in pieces of 7: the same frames, the same end.
    tscan::TFrameDecoder decoder;
    std::vector<tscan::TFrame> pieces;
    bool piecesMalformed = false;
    for (std::size_t at = 0; at < size && !piecesMalformed;) {
        const std::size_t chunk = std::min<std::size_t>(7, size - at);
        const std::size_t taken = decoder.Append(bytes + at, chunk);
        at += taken;
        tscan::TFrame frame;
        tscan::TDecodeStatus status;
        while ((status = decoder.Next(frame)) == tscan::TDecodeStatus::Complete) {
            pieces.push_back(frame);
        }
        piecesMalformed = status == tscan::TDecodeStatus::Malformed;
        Check(piecesMalformed || taken > 0 || decoder.Room() > 0);
        if (taken == 0 && !piecesMalformed) {
            break;
        }
    }
    Check(pieces == whole);
    Check(piecesMalformed == malformed);
    return 0;
}
