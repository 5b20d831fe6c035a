// The link's bytes: recording times and their identifiers, the covering
// rule, frames and their decoder, and the message texts with their read
// limits.

#include "app/acquisition/TScanLinkProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tscan = calyra::tscan;

namespace {

// A recording that starts at 2026-01-01 (a FILETIME with a high half).
constexpr std::uint64_t kStart = 0x01DC7B2A00000000ull;
// Times are counted in 100-ns units, so a second is 10,000,000 of them. The low half of kStart is
// zero, so subtracting even one unit borrows from the high half, and the cases before the start
// exercise that carry.
constexpr std::uint64_t kSecond = 10'000'000;
// One millisecond in the same 100-ns units; recording lengths are given in milliseconds and must
// be multiplied by this before they are added to a time.
constexpr std::uint64_t kMs = 10'000;

// MakeTime takes the low half first, while the text puts the high half first: low 2 and high 1
// give "00000001" followed by "00000002". Both halves are padded to eight digits, so an identifier
// is 16 characters long even for time 0.
TEST(TScanLinkProtocolTest, TimeIdentifiersAreHighHalfThenLowHalfInUpperCaseHex) {
    struct Case {
        std::uint64_t time;
        const char* text;
    };
    const Case cases[] = {
        {tscan::MakeTime(2, 1), "0000000100000002"},
        {tscan::MakeTime(0xDEADBEEF, 0x01D2ABCD), "01D2ABCDDEADBEEF"},
        {0, "0000000000000000"},
        {~0ull, "FFFFFFFFFFFFFFFF"},
    };
    // Each row is checked in both directions, so writing and parsing must stay exact inverses of
    // each other.
    for (const Case& c : cases) {
        EXPECT_EQ(tscan::TimeIdentifier(c.time), c.text);
        EXPECT_EQ(tscan::ParseTimeIdentifier(c.text), c.time) << c.text;
    }
}

// The first eight digits fill the high half and the next eight the low half. Reading stops at the
// first character that is not hexadecimal, and what is missing stays 0: "12x" gives high half 0x12
// and low half 0. Lower case is accepted although it is not written.
TEST(TScanLinkProtocolTest, IdentifiersAreReadAsFarAsTheyAreHexadecimal) {
    struct Case {
        const char* text;
        std::uint64_t time;
    };
    const Case cases[] = {
        {"0000000100000002 trailing", tscan::MakeTime(2, 1)},
        {"01d2abcddeadbeef", tscan::MakeTime(0xDEADBEEF, 0x01D2ABCD)},
        {"00000001", tscan::MakeTime(0, 1)},     // no low half
        {"12x", 0x12ull << 32},                   // high half ends early: no low half
        {"xyz", 0},                               // nothing to read
        {"", 0},
        {"000000010000000200000003", tscan::MakeTime(2, 1)}, // 16 digits at most
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tscan::ParseTimeIdentifier(c.text), c.time) << c.text;
    }
}

// Both ends of the covered span are inclusive: start minus 2 s up to start plus length. A start
// whose high half is 0 covers nothing, not even its own instant, and time 0 is covered by no
// recording here.
TEST(TScanLinkProtocolTest, ARecordingCoversTwoSecondsBeforeItsStartUntilItsEnd) {
    // 10,000 ms are 100,000,000 units, so the covered span runs from 20,000,000 units before
    // kStart to 100,000,000 after it.
    constexpr std::uint64_t length = 10'000; // ms
    struct Case {
        const char* what;
        std::uint64_t start;
        std::uint64_t t;
        bool covered;
    };
    const Case cases[] = {
        {"2 s before the start", kStart, kStart - 2 * kSecond, true},
        {"1 unit more than 2 s before", kStart, kStart - 2 * kSecond - 1, false},
        {"at the start", kStart, kStart, true},
        {"at the end", kStart, kStart + length * kMs, true},
        {"1 ms past the end", kStart, kStart + (length + 1) * kMs, false},
        {"a start with high half 0", 0x00000000FFFFFFFFull, 0x00000000FFFFFFFFull, false},
        {"time 0", kStart, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tscan::RecordingCovers(c.start, length, c.t), c.covered) << c.what;
    }
    // A length too long to add to the start reaches to the end of time
    // instead of wrapping round to before the start.
    EXPECT_TRUE(tscan::RecordingCovers(kStart, ~0ull, kStart + 1));
    // 10 ms are 100,000 units, but only 5 are left above this start. The end therefore has to stop
    // at the largest value for the last instant to be covered.
    EXPECT_TRUE(tscan::RecordingCovers(~0ull - 5, 10, ~0ull));
    // 4.29 million ms (past 32 bits of milliseconds) still lands correctly.
    EXPECT_TRUE(tscan::RecordingCovers(kStart, 5'000'000, kStart + 4'300'000 * kMs));
    // The same instant, 4,300 s in, lies 300 s past the end of a 4,000 s recording. Its
    // 43,000,000,000 units do not fit in 32 bits, so the product must be formed in 64.
    EXPECT_FALSE(tscan::RecordingCovers(kStart, 4'000'000, kStart + 4'300'000 * kMs));
}

TEST(TScanLinkProtocolTest, FramesComeBackAsTheyWereWritten) {
    // The rows cover the awkward values: a low half with its top bit set, a negative WParam, the
    // largest 32-bit number in the third field, and a text of exactly kMaxFrameText. The second
    // text gets an explicit length because building it from the bare literal would stop at the
    // first NUL.
    const tscan::TFrame frames[] = {
        {tscan::TFrameKind::Post, tscan::tmSynchRecording, 0, 0x89ABCDEF, 0x01D2ABCD, {}},
        {tscan::TFrameKind::Send, tscan::tmSaveRecording, 7, 1, 0, std::string("01D2ABCD89ABCDEF\0Comment\0", 26)},
        {tscan::TFrameKind::Reply, tscan::tmRecord, 0xFFFFFFFF, -1, 0, {}},
        {tscan::TFrameKind::StartArguments, 0, 0, 0, 0, tscan::JoinArguments({"-fMary Ann", "-lSmith"})},
        {tscan::TFrameKind::Post, tscan::tmResize, 0, 0, 0, std::string(tscan::kMaxFrameText, 'x')},
    };
    std::string stream;
    for (const tscan::TFrame& frame : frames) {
        const std::string bytes = tscan::EncodeFrame(frame);
        // A frame is the fixed header followed by the text, with no padding or terminator, which
        // is what lets frames follow one another directly in a stream.
        ASSERT_EQ(bytes.size(), tscan::kFrameHeaderSize + frame.Text.size());
        const tscan::TDecoded decoded = tscan::DecodeFrame(bytes.data(), bytes.size());
        ASSERT_EQ(decoded.Status, tscan::TDecodeStatus::Complete);
        EXPECT_EQ(decoded.Frame, frame);
        EXPECT_EQ(decoded.Consumed, bytes.size());
        stream += bytes;
    }
    // Byte by byte through the incremental decoder: the same frames, in order.
    tscan::TFrameDecoder decoder;
    std::vector<tscan::TFrame> out;
    // Next is called until it stops giving frames after each byte. The decoder holds a bounded
    // number of bytes, so leaving finished frames inside would soon make Append return 0.
    for (char byte : stream) {
        ASSERT_EQ(decoder.Append(&byte, 1), 1u);
        tscan::TFrame frame;
        while (decoder.Next(frame) == tscan::TDecodeStatus::Complete) {
            out.push_back(frame);
        }
    }
    // The counts must agree before the loop below, which would otherwise index past the end of
    // frames.
    ASSERT_EQ(out.size(), std::size(frames));
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i], frames[i]);
    }
}

// Incomplete means that the bytes so far could still begin a valid frame; Malformed means that no
// further byte can help. The difference decides whether a reader goes on waiting.
TEST(TScanLinkProtocolTest, BadFramesAreMalformedAssoonAsTheHeaderShowsIt) {
    const std::string good = tscan::EncodeFrame({tscan::TFrameKind::Post, tscan::tmRecord, 0, 1, 0, "abc"});
    // Returns a copy of the good frame with one byte replaced, so each case has a single defect.
    // Byte 0 belongs to the magic, byte 2 is the kind and byte 3 the message.
    auto with = [&good](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // Only the header is kept: the length alone must condemn the frame, before any of the text has
    // arrived.
    std::string oversized = good.substr(0, tscan::kFrameHeaderSize);
    const std::uint32_t tooLong = tscan::kMaxFrameText + 1;
    // The text length sits in bytes 24 to 27, lowest byte first: i = 0 writes bits 0 to 7 at byte
    // 24, i = 3 writes bits 24 to 31 at byte 27.
    for (int i = 0; i < 4; ++i) {
        oversized[24 + i] = static_cast<char>((tooLong >> (8 * i)) & 0xFF);
    }
    struct Case {
        const char* what;
        std::string bytes;
        tscan::TDecodeStatus status;
    };
    // The 16 garbage bytes are fewer than a header and are still Malformed, whereas 10 good header
    // bytes are Incomplete. The last row shows that the second byte is checked as soon as it is
    // there.
    const Case cases[] = {
        {"nothing yet", "", tscan::TDecodeStatus::Incomplete},
        {"header cut short", good.substr(0, 10), tscan::TDecodeStatus::Incomplete},
        {"text cut short", good.substr(0, good.size() - 1), tscan::TDecodeStatus::Incomplete},
        {"garbage", "GET / HTTP/1.0\r\n", tscan::TDecodeStatus::Malformed},
        {"another magic", with(0, 'X'), tscan::TDecodeStatus::Malformed},
        {"unknown kind", with(2, 4), tscan::TDecodeStatus::Malformed},
        {"message 31", with(3, 31), tscan::TDecodeStatus::Malformed},
        {"text over the bound", oversized, tscan::TDecodeStatus::Malformed},
        {"one bad byte is enough", good.substr(0, 1) + "\x01", tscan::TDecodeStatus::Malformed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tscan::DecodeFrame(c.bytes.data(), c.bytes.size()).Status, c.status) << c.what;
    }
    // Nothing is written that could not be read back.
    EXPECT_TRUE(tscan::EncodeFrame({tscan::TFrameKind::Post, 31, 0, 0, 0, {}}).empty());
    // One character over the bound gives an empty result; a text of exactly kMaxFrameText is
    // written, as the round trip above shows.
    EXPECT_TRUE(
        tscan::EncodeFrame({tscan::TFrameKind::Post, 0, 0, 0, 0, std::string(tscan::kMaxFrameText + 1, 'x')}).empty());

    // A decoder that saw a malformed frame stays so, and holds nothing.
    tscan::TFrameDecoder decoder;
    // The verdict comes from Next. From then on Append takes nothing, so even a good frame offered
    // afterwards cannot bring this decoder back.
    decoder.Append("garbage!", 8);
    tscan::TFrame frame;
    EXPECT_EQ(decoder.Next(frame), tscan::TDecodeStatus::Malformed);
    EXPECT_EQ(decoder.Room(), 0u);
    EXPECT_EQ(decoder.Append(good.data(), good.size()), 0u);
    EXPECT_EQ(decoder.Next(frame), tscan::TDecodeStatus::Malformed);
}

// Append returns how many bytes it took, which may be fewer than offered. Here it takes one third
// of the flood and leaves the rest with the caller, so a fast sender cannot make the buffer grow.
TEST(TScanLinkProtocolTest, TheDecoderNeverHoldsMoreThanOneFrame) {
    tscan::TFrameDecoder decoder;
    const std::string flood(3 * tscan::kMaxFrameSize, '\0');
    EXPECT_EQ(decoder.Append(flood.data(), flood.size()), tscan::kMaxFrameSize);
    EXPECT_EQ(decoder.Room(), 0u);
}

// A comments text is identifier, NUL, comment, NUL. Without a comment both NULs are still written,
// so the 16-digit identifier gives 18 characters.
TEST(TScanLinkProtocolTest, MessageTextsAreSplitAtTheirNulsAndReadLimits) {
    const std::string id = "01D2ABCD89ABCDEF";
    const std::string comment = "Left side, second bite";
    const tscan::TCommentsText saved = tscan::SplitCommentsText(tscan::MakeCommentsText(id, &comment));
    EXPECT_EQ(saved.Identifier, id);
    EXPECT_EQ(saved.Comment, comment);
    EXPECT_EQ(tscan::MakeCommentsText(id, nullptr), id + std::string(2, '\0'));

    struct Case {
        const char* what;
        std::string text;
        std::size_t identifier;
        std::size_t comment;
    };
    // Parts that are too long are cut, not refused: 31 characters of the identifier and 255 of the
    // comment remain. Without a NUL, what lies beyond the 31 characters is dropped and does not
    // become the comment, while a missing second NUL loses nothing.
    const Case cases[] = {
        {"long identifier", std::string(40, 'A') + '\0' + "c" + '\0', 31, 1},
        {"long comment", id + '\0' + std::string(300, 'c') + '\0', 16, 255},
        {"no NUL at all", std::string(50, 'A'), 31, 0},
        {"no second NUL", id + '\0' + "abc", 16, 3},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        const tscan::TCommentsText parts = tscan::SplitCommentsText(c.text);
        EXPECT_EQ(parts.Identifier.size(), c.identifier) << c.what;
        EXPECT_EQ(parts.Comment.size(), c.comment) << c.what;
    }

    const tscan::TFolderText folder = tscan::SplitFolderText(tscan::MakeFolderText("/tmp/out", "P-17"));
    EXPECT_EQ(folder.Folder, "/tmp/out");
    EXPECT_EQ(folder.Alias, "P-17");
    // Folder and alias have limits of their own: 400 characters are cut to 259 and 100 to 62.
    const tscan::TFolderText longOnes =
        tscan::SplitFolderText(tscan::MakeFolderText(std::string(400, 'f'), std::string(100, 'a')));
    EXPECT_EQ(longOnes.Folder.size(), 259u);
    EXPECT_EQ(longOnes.Alias.size(), 62u);
}

// The identifier travels with one closing NUL, hence 27 characters for 26, and neither making nor
// splitting the text shortens it.
TEST(TScanLinkProtocolTest, APatientIdLongerThanFifteenCharactersArrivesWhole) {
    const std::string id = "PRACTICE-2026-000123456789"; // 26 characters
    const std::string text = tscan::MakePatientIdText(id);
    EXPECT_EQ(text.size(), id.size() + 1);
    EXPECT_EQ(tscan::SplitPatientIdText(text), id);
}

// Arguments are separated by NULs and not by blanks, so "-fMary Ann" remains one argument without
// any quoting.
TEST(TScanLinkProtocolTest, StartArgumentsKeepTheirBlanks) {
    const std::vector<std::string> arguments{"-fMary Ann", "-mJ", "-lO'Neill Smith", "-y1970", "-g1"};
    EXPECT_EQ(tscan::SplitArguments(tscan::JoinArguments(arguments)), arguments);
    // A piece without its NUL is not an argument.
    EXPECT_EQ(tscan::SplitArguments(std::string("-fA\0-lB", 7)), std::vector<std::string>{"-fA"});
}

// The short name is the full one without "Tscan_Calyra-". Matching respects case, so "record"
// finds nothing. The value found is the index into kMessageNames.
TEST(TScanLinkProtocolTest, MessagesAreFoundByFullAndShortName) {
    EXPECT_EQ(tscan::FindMessage("Tscan_Calyra-Record"), std::optional<std::size_t>(tscan::tmRecord));
    EXPECT_EQ(tscan::FindMessage("ALine-Bite2"), std::optional<std::size_t>(tscan::tmALineBite2));
    EXPECT_EQ(tscan::FindMessage("Import-Patient"), std::optional<std::size_t>(tscan::tmImportPatient));
    EXPECT_FALSE(tscan::FindMessage("record").has_value());
    EXPECT_EQ(std::string(tscan::kMessageNames[tscan::tmResize]), "Tscan_Calyra-Resize");
    EXPECT_EQ(std::string(tscan::kMessageNames[tscan::tmStatus]), "Tscan_Calyra-Status");
}

} // namespace
