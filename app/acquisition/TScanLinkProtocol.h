#pragma once

// The bytes of the link with the occlusion programs (T-Scan, MatScan),
// without the socket. Both programs exchange the 31 link messages as
// frames on a private local socket: a frame names the message by its index
// in the table below, carries wParam and lParam as the window message
// would, and the text that goes with the message (the Comments, Folder or
// patient-id text, or the start arguments). Qt-free, so the test partner
// program and the fuzz target use the same code as the program.
//
// Frame layout (all numbers little-endian):
//   offset  0  u16  magic 0x4C43 ("CL")
//   offset  2  u8   kind (TFrameKind)
//   offset  3  u8   message index (0..30; 0 for start arguments)
//   offset  4  u32  serial (a Send's number, echoed by its Reply; 0 else)
//   offset  8  i64  wParam (a Reply: the handler's result)
//   offset 16  i64  lParam
//   offset 24  u32  text length (at most kMaxFrameText)
//   offset 28       text bytes
// Anything else (another magic, an unknown kind or message, a longer text)
// is Malformed and ends the connection.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calyra::tscan {

// The link messages in the order of their registration; the index is the
// frame's message number and the position in CALYRAApp::TScanMessages.
enum TScanMessage : std::uint8_t {
    tmWindowHandle = 0,
    tmPrepareToRecord,
    tmRecord,
    tmSynchRecording,
    tmSaveRecording,
    tmTrimRecording,
    tmUpdatePatientId,
    tmOptionReply,
    tmALine,
    tmBLine,
    tmCLine,
    tmDLine,
    tmALineBite2,
    tmBLineBite2,
    tmCLineBite2,
    tmDLineBite2,
    tmALineBite3,
    tmBLineBite3,
    tmCLineBite3,
    tmDLineBite3,
    tmALineBite4,
    tmBLineBite4,
    tmCLineBite4,
    tmDLineBite4,
    tmClenchOnset,
    tmCloseMovie,
    tmUpdateMovie,
    tmStatus,
    tmExportPatient,
    tmImportPatient,
    tmResize,
};
constexpr std::size_t kMessageCount = 31;

// "Tscan_Calyra-WindowHandle" ... "Tscan_Calyra-Resize", by index.
extern const char* const kMessageNames[kMessageCount];
// The message's name without the "Tscan_Calyra-" prefix ("Record",
// "ALine-Bite2"), as the test partner's scripts name them.
std::string_view ShortMessageName(std::size_t index);
// The index of a full or short name (case-sensitive); nothing when unknown.
std::optional<std::size_t> FindMessage(std::string_view name);

// ---------------------------------------------------------------------------
// Frames.

enum class TFrameKind : std::uint8_t {
    Post = 0,           // posted: no reply
    Send = 1,           // sent with time-out: answered by one Reply of the same serial
    Reply = 2,          // the answer to a Send: wParam holds the handler's result
    StartArguments = 3, // Calyra to the partner: the start switches (see JoinArguments)
};

struct TFrame {
    TFrameKind Kind = TFrameKind::Post;
    std::uint8_t Message = 0;
    std::uint32_t Serial = 0;
    std::int64_t WParam = 0;
    std::int64_t LParam = 0;
    std::string Text;

    bool operator==(const TFrame&) const = default;
};

constexpr std::uint16_t kFrameMagic = 0x4C43;
constexpr std::size_t kFrameHeaderSize = 28;
// The longest text a frame carries: room for a folder path, an alias, a
// description or a start line with every patient switch.
constexpr std::size_t kMaxFrameText = 4096;
constexpr std::size_t kMaxFrameSize = kFrameHeaderSize + kMaxFrameText;

// The frame's bytes; empty when its text is longer than kMaxFrameText or
// its message index is out of range (nothing that cannot be read back is
// ever written).
std::string EncodeFrame(const TFrame& frame);

enum class TDecodeStatus { Incomplete, Malformed, Complete };

struct TDecoded {
    TDecodeStatus Status = TDecodeStatus::Incomplete;
    TFrame Frame;           // Complete only
    std::size_t Consumed = 0; // bytes of the frame (Complete only)
};

// The frame at the front of `size` bytes. Malformed is decided as soon as
// the header shows it (a bad magic, kind or message, a text length over
// the bound), without waiting for the rest.
TDecoded DecodeFrame(const char* bytes, std::size_t size);

// Frames out of a byte stream that arrives in pieces. It never holds more
// than one frame's bytes beyond what Next has taken: Append takes at most
// the room that is left (see Room) and the caller reads no more from the
// socket than that. After Malformed the decoder stays Malformed.
class TFrameDecoder {
public:
    // How many bytes Append takes now.
    std::size_t Room() const;
    // Adds up to Room() bytes; returns how many were taken.
    std::size_t Append(const char* bytes, std::size_t size);
    // The next complete frame into `frame`.
    TDecodeStatus Next(TFrame& frame);
    bool IsMalformed() const { return Malformed; }

private:
    std::string Buffer;
    bool Malformed = false;
};

// ---------------------------------------------------------------------------
// Recording times. A recording is named by its start time, a FILETIME
// (100-ns units since 1601, UTC): in a message wParam is the low half and
// lParam the high half; in a text it is "%08X%08X", high half first.

inline std::uint64_t MakeTime(std::uint32_t low, std::uint32_t high) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}
inline std::uint32_t TimeLow(std::uint64_t time) { return static_cast<std::uint32_t>(time); }
inline std::uint32_t TimeHigh(std::uint64_t time) { return static_cast<std::uint32_t>(time >> 32); }
// A recording without a time (high half 0) never takes part in the link.
inline bool HasLinkTime(std::uint64_t time) { return TimeHigh(time) != 0; }

// 16 upper-case hexadecimal digits: the high half, then the low half.
std::string TimeIdentifier(std::uint64_t time);
// The time of an identifier: at most 31 characters are looked at; up to 8
// hexadecimal digits make the high half and, once 8 were read, up to 8
// more the low half; reading stops at the first other character. 0 when
// the text does not start with a hexadecimal digit.
std::uint64_t ParseTimeIdentifier(std::string_view text);

// Whether a recording that starts at `start` and lasts `lengthMs`
// milliseconds covers time `t`: its start has a high half, and
// start - 2 s <= t <= start + length. 64-bit arithmetic throughout; a
// length too long for the end to be written counts to the end of time.
bool RecordingCovers(std::uint64_t start, std::uint64_t lengthMs, std::uint64_t t);

// ---------------------------------------------------------------------------
// Message texts (what the Part's file mappings held). A receiver reads at
// most 31 characters of an identifier, 255 of a description or comment,
// 259 of a folder path and 62 of an alias.

constexpr std::size_t kIdentifierReadLimit = 31;
constexpr std::size_t kCommentReadLimit = 255;
constexpr std::size_t kFolderReadLimit = 259;
constexpr std::size_t kAliasReadLimit = 62;

// The Comments text: identifier, NUL, then the description and a NUL
// (save, update), or one more NUL (discard, close) when there is none.
std::string MakeCommentsText(const std::string& identifier, const std::string* description);
struct TCommentsText {
    std::string Identifier;
    std::string Comment;
};
// Splits a Comments text; each part ends at its NUL, the end of the text
// or its read limit, whichever comes first.
TCommentsText SplitCommentsText(std::string_view text);

// The Folder text: folder path, NUL, alias (export only), NUL.
std::string MakeFolderText(const std::string& folder, const std::string& alias);
struct TFolderText {
    std::string Folder;
    std::string Alias;
};
TFolderText SplitFolderText(std::string_view text);

// The patient-id text: the whole Patient Id and its NUL. The text carries
// its own length, so an id of any length up to the frame bound arrives
// whole (a 16-byte buffer is no longer involved); a receiver keeps what it
// can hold.
std::string MakePatientIdText(const std::string& patientId);
std::string SplitPatientIdText(std::string_view text);

// Start arguments: each argument followed by a NUL, so a value with blanks
// ("-fMary Ann") stays one argument. Split drops a trailing piece without
// its NUL and stops at kMaxFrameText.
std::string JoinArguments(const std::vector<std::string>& arguments);
std::vector<std::string> SplitArguments(std::string_view text);

// ---------------------------------------------------------------------------
// The socket. Calyra listens at RuntimeObjectPath(kSocketKind, its process
// id in decimal) in the user's private runtime folder; "-h<pid>" on the
// partner's command line tells the partner that number.
constexpr const char* kSocketKind = "link";

} // namespace calyra::tscan
