/*
 * Turns link messages into bytes and back, and packs and unpacks the NUL-separated texts they
 * carry. EncodeFrame writes a fixed header and the text; on the receiving side bytes go through
 * TFrameDecoder::Append into a buffer, and Next has DecodeFrame judge its front and removes each
 * complete frame. A Malformed verdict is final for that decoder, while Incomplete just waits for
 * more bytes. The Make and Join functions build a frame's text and the Split functions take it
 * apart, and recording times travel as two 32-bit halves or as hexadecimal text.
 */
#include "app/acquisition/TScanLinkProtocol.h"

#include "shared/HexDigit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace calyra::tscan {

// The order must match TScanMessage, because the position is the number sent in the frame. A name
// missing here would still compile and leave a null pointer, which ShortMessageName and
// FindMessage would read.
const char* const kMessageNames[kMessageCount] = {
    "Tscan_Calyra-WindowHandle",    "Tscan_Calyra-PrepareToRecord", "Tscan_Calyra-Record",
    "Tscan_Calyra-SynchRecording",  "Tscan_Calyra-SaveRecording",   "Tscan_Calyra-TrimRecording",
    "Tscan_Calyra-UpdatePatientId", "Tscan_Calyra-OptionReply",     "Tscan_Calyra-ALine",
    "Tscan_Calyra-BLine",           "Tscan_Calyra-CLine",           "Tscan_Calyra-DLine",
    "Tscan_Calyra-ALine-Bite2",     "Tscan_Calyra-BLine-Bite2",     "Tscan_Calyra-CLine-Bite2",
    "Tscan_Calyra-DLine-Bite2",     "Tscan_Calyra-ALine-Bite3",     "Tscan_Calyra-BLine-Bite3",
    "Tscan_Calyra-CLine-Bite3",     "Tscan_Calyra-DLine-Bite3",     "Tscan_Calyra-ALine-Bite4",
    "Tscan_Calyra-BLine-Bite4",     "Tscan_Calyra-CLine-Bite4",     "Tscan_Calyra-DLine-Bite4",
    "Tscan_Calyra-ClenchOnset",     "Tscan_Calyra-CloseMovie",      "Tscan_Calyra-UpdateMovie",
    "Tscan_Calyra-Status",          "Tscan_Calyra-Export-Patient",  "Tscan_Calyra-Import-Patient",
    "Tscan_Calyra-Resize",
};

namespace {

// Every entry of kMessageNames must begin with this, since ShortMessageName cuts off its 13
// characters without comparing them.
constexpr std::string_view kPrefix = "Tscan_Calyra-";

// Low byte first: the magic 0x4C43 goes out as 0x43, 0x4C, which reads "CL" in the stream.
void PutU16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void PutI64(std::string& out, std::int64_t value) {
    // Shifted as unsigned so that a negative value keeps its bit pattern: -1 becomes eight 0xFF
    // bytes, and DecodeFrame's cast back gives -1 again.
    const auto bits = static_cast<std::uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8) {
        out.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
}

std::uint64_t GetLE(const char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        // Runs from the last byte, the highest, down to the first. Without the unsigned char cast
        // a byte from 0x80 up could be sign-extended and overwrite the bits above it.
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

// The piece of `text` from `from` up to its NUL, the end of the text or
// `limit` characters; `next` is where the following piece starts (behind
// the NUL), or npos when there is no NUL.
std::string_view Piece(std::string_view text, std::size_t from, std::size_t limit, std::size_t& next) {
    if (from >= text.size()) {
        next = std::string_view::npos;
        return {};
    }
    const std::size_t nul = text.find('\0', from);
    const std::size_t end = nul == std::string_view::npos ? text.size() : nul;
    next = nul == std::string_view::npos ? std::string_view::npos : nul + 1;
    // The limit shortens only what is returned, not `next`: an identifier of 40 characters read
    // with limit 31 loses 9, yet the following piece still starts at 41, behind the NUL.
    return text.substr(from, std::min(end - from, limit));
}

} // namespace

std::string_view ShortMessageName(std::size_t index) {
    if (index >= kMessageCount) {
        return {};
    }
    return std::string_view(kMessageNames[index]).substr(kPrefix.size());
}

std::optional<std::size_t> FindMessage(std::string_view name) {
    for (std::size_t i = 0; i < kMessageCount; ++i) {
        if (name == kMessageNames[i] || name == ShortMessageName(i)) {
            return i;
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Frames.

std::string EncodeFrame(const TFrame& frame) {
    // These are the bounds DecodeFrame checks. An empty result can only mean refusal, as even a
    // frame without text has 28 bytes.
    if (frame.Text.size() > kMaxFrameText || frame.Message >= kMessageCount ||
        static_cast<unsigned>(frame.Kind) > static_cast<unsigned>(TFrameKind::StartArguments)) {
        return {};
    }
    std::string out;
    out.reserve(kFrameHeaderSize + frame.Text.size());
    PutU16(out, kFrameMagic);
    out.push_back(static_cast<char>(frame.Kind));
    out.push_back(static_cast<char>(frame.Message));
    PutU32(out, frame.Serial);
    PutI64(out, frame.WParam);
    PutI64(out, frame.LParam);
    PutU32(out, static_cast<std::uint32_t>(frame.Text.size()));
    out += frame.Text;
    return out;
}

TDecoded DecodeFrame(const char* bytes, std::size_t size) {
    TDecoded decoded;
    // Each header check waits until its own bytes are there, so nothing beyond `size` is read; a
    // single byte is Incomplete whatever its value.
    if (size >= 2 && GetLE(bytes, 2) != kFrameMagic) {
        decoded.Status = TDecodeStatus::Malformed;
        return decoded;
    }
    if (size >= 3 && static_cast<unsigned char>(bytes[2]) > static_cast<unsigned>(TFrameKind::StartArguments)) {
        decoded.Status = TDecodeStatus::Malformed;
        return decoded;
    }
    if (size >= 4 && static_cast<unsigned char>(bytes[3]) >= kMessageCount) {
        decoded.Status = TDecodeStatus::Malformed;
        return decoded;
    }
    if (size < kFrameHeaderSize) {
        return decoded; // Incomplete
    }
    const std::uint64_t length = GetLE(bytes + 24, 4);
    // Checked before waiting for the text, so a huge length cannot keep the receiver collecting
    // bytes for a frame that would never fit its buffer.
    if (length > kMaxFrameText) {
        decoded.Status = TDecodeStatus::Malformed;
        return decoded;
    }
    if (size < kFrameHeaderSize + length) {
        return decoded;
    }
    TFrame& frame = decoded.Frame;
    frame.Kind = static_cast<TFrameKind>(bytes[2]);
    frame.Message = static_cast<std::uint8_t>(bytes[3]);
    frame.Serial = static_cast<std::uint32_t>(GetLE(bytes + 4, 4));
    frame.WParam = static_cast<std::int64_t>(GetLE(bytes + 8, 8));
    frame.LParam = static_cast<std::int64_t>(GetLE(bytes + 16, 8));
    // Copied by length, not up to a NUL, because the texts hold NULs between their parts.
    frame.Text.assign(bytes + kFrameHeaderSize, static_cast<std::size_t>(length));
    decoded.Status = TDecodeStatus::Complete;
    decoded.Consumed = kFrameHeaderSize + static_cast<std::size_t>(length);
    return decoded;
}

std::size_t TFrameDecoder::Room() const {
    // A full buffer always gives a verdict: 4124 bytes hold the header and the longest text, so
    // Next finds a Complete or Malformed frame there and cannot stall on Incomplete.
    return Malformed || Buffer.size() >= kMaxFrameSize ? 0 : kMaxFrameSize - Buffer.size();
}

std::size_t TFrameDecoder::Append(const char* bytes, std::size_t size) {
    const std::size_t taken = std::min(size, Room());
    Buffer.append(bytes, taken);
    return taken;
}

// `frame` is changed only on Complete. Several frames may have arrived together, so call it until
// it returns something else; that also frees room for the next Append.
TDecodeStatus TFrameDecoder::Next(TFrame& frame) {
    if (Malformed) {
        return TDecodeStatus::Malformed;
    }
    TDecoded decoded = DecodeFrame(Buffer.data(), Buffer.size());
    switch (decoded.Status) {
    case TDecodeStatus::Malformed:
        Malformed = true;
        Buffer.clear();
        break;
    case TDecodeStatus::Complete:
        frame = std::move(decoded.Frame);
        // Bytes behind the frame stay as the start of the next one.
        Buffer.erase(0, decoded.Consumed);
        break;
    case TDecodeStatus::Incomplete: break;
    }
    return decoded.Status;
}

// ---------------------------------------------------------------------------
// Times.

std::string TimeIdentifier(std::uint64_t time) {
    char text[17];
    // The zero padding matters, since ParseTimeIdentifier takes the first 8 digits as the high
    // half: high 0x01DA0000 and low 0xFF give "01DA0000000000FF".
    std::snprintf(text, sizeof text, "%08X%08X", static_cast<unsigned>(TimeHigh(time)),
                  static_cast<unsigned>(TimeLow(time)));
    return text;
}

std::uint64_t ParseTimeIdentifier(std::string_view text) {
    text = text.substr(0, std::min(text.size(), kIdentifierReadLimit));
    std::size_t at = 0;
    // Reads one half from `at` onwards and returns its digit count; stopping at 8 digits keeps the
    // value within 32 bits.
    auto readHalf = [&](std::uint32_t& half) {
        int digits = 0;
        while (digits < 8 && at < text.size() && calyra::HexDigitValue(text[at]) >= 0) {
            half = (half << 4) | static_cast<std::uint32_t>(calyra::HexDigitValue(text[at]));
            ++at;
            ++digits;
        }
        return digits;
    };
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    // A short high half ends the reading: "1A2" gives high 0x1A2 and low 0. A short low half is
    // taken as it stands, so "01DA0000FF" has low 0xFF.
    if (readHalf(high) == 8) {
        readHalf(low);
    }
    return MakeTime(low, high);
}

bool RecordingCovers(std::uint64_t start, std::uint64_t lengthMs, std::uint64_t t) {
    constexpr std::uint64_t kLead = 20'000'000; // 2 s in 100-ns units
    constexpr std::uint64_t kUnitsPerMs = 10'000;
    if (!HasLinkTime(start)) {
        return false;
    }
    // A start with a high half is at least 2^32, far above the lead.
    if (t < start - kLead) {
        return false;
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // Both steps compare before they calculate, so neither the product nor the sum can wrap round
    // to a small end. A length of 1,500 ms becomes 15,000,000 units.
    const std::uint64_t span = lengthMs > kMax / kUnitsPerMs ? kMax : lengthMs * kUnitsPerMs;
    const std::uint64_t end = span > kMax - start ? kMax : start + span;
    return t <= end;
}

// ---------------------------------------------------------------------------
// Texts.

std::string MakeCommentsText(const std::string& identifier, const std::string* description) {
    std::string text = identifier;
    text.push_back('\0');
    // A null description and an empty one give the same bytes, the identifier and two NULs, so the
    // receiver cannot tell them apart.
    if (description) {
        text += *description;
    }
    text.push_back('\0');
    return text;
}

TCommentsText SplitCommentsText(std::string_view text) {
    TCommentsText parts;
    std::size_t next = 0;
    parts.Identifier = std::string(Piece(text, 0, kIdentifierReadLimit, next));
    // Without a NUL behind the identifier there is no second part, and Comment stays empty.
    if (next != std::string_view::npos) {
        std::size_t after = 0;
        parts.Comment = std::string(Piece(text, next, kCommentReadLimit, after));
    }
    return parts;
}

std::string MakeFolderText(const std::string& folder, const std::string& alias) {
    std::string text = folder;
    text.push_back('\0');
    // An empty alias still gets its NUL, so the text always has two parts.
    text += alias;
    text.push_back('\0');
    return text;
}

TFolderText SplitFolderText(std::string_view text) {
    TFolderText parts;
    std::size_t next = 0;
    parts.Folder = std::string(Piece(text, 0, kFolderReadLimit, next));
    if (next != std::string_view::npos) {
        std::size_t after = 0;
        parts.Alias = std::string(Piece(text, next, kAliasReadLimit, after));
    }
    return parts;
}

std::string MakePatientIdText(const std::string& patientId) {
    // Cut at a NUL inside the id, as the reader would stop there anyway; without one, find gives
    // npos and the whole id is kept.
    std::string text = patientId.substr(0, patientId.find('\0'));
    text.push_back('\0');
    return text;
}

std::string SplitPatientIdText(std::string_view text) {
    std::size_t next = 0;
    return std::string(Piece(text, 0, kMaxFrameText, next));
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        // A NUL inside an argument would make SplitArguments see two, so the rest of that argument
        // is dropped. The total length is not bounded here; EncodeFrame refuses a text that is too
        // long.
        text += argument.substr(0, argument.find('\0'));
        text.push_back('\0');
    }
    return text;
}

std::vector<std::string> SplitArguments(std::string_view text) {
    text = text.substr(0, std::min(text.size(), kMaxFrameText));
    std::vector<std::string> arguments;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t nul = text.find('\0', from);
        if (nul == std::string_view::npos) {
            break;
        }
        // Empty arguments are kept, so the positions match what JoinArguments was given: "-a",
        // NUL, NUL gives "-a" and an empty string.
        arguments.emplace_back(text.substr(from, nul - from));
        from = nul + 1;
    }
    return arguments;
}

} // namespace calyra::tscan
