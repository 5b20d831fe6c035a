// The WAVE sound: the exact bytes of a written file, reading back what was
// written, and reading files of other writers (longer format chunks, chunks
// before the data) and broken or hostile ones without overrunning.

#include "views/jva/WaveFile.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Little-endian pieces of a hand-built file.
std::string U32(std::uint32_t v) {
    // Builds the value low byte first with shifts, so the result does not depend on the byte order
    // of the machine running the tests: 2036 (0x7F4) gives F4 07 00 00.
    std::string s;
    for (int i = 0; i < 4; ++i) {
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return s;
}

std::string U16(std::uint16_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// The length field counts the body alone, while an odd body is followed by one zero byte so that
// the next chunk starts at an even offset. "INFOabc" is stored with length 7 but takes up 8 bytes,
// and a reader has to skip that extra byte to find the next id.
std::string Chunk(const std::string& id, const std::string& body, bool pad = true) {
    std::string s = id + U32(static_cast<std::uint32_t>(body.size())) + body;
    if (pad && body.size() % 2 == 1) {
        s += '\0';
    }
    return s;
}

// A PCM format chunk body: 16 bytes of fields plus `extra` bytes.
std::string FormatBody(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const std::string& extra = "") {
    // Bytes in one frame across all channels: 2 channels of 16 bits give 4, and at 8000 Hz that
    // makes 32000 bytes per second.
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    return U16(1) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits) + extra;
}

// The RIFF length leaves out the id and the length field itself but includes the 4 bytes of
// "WAVE", hence the + 4. The plain case has 24 + 16 bytes of chunks and so stores 44.
std::string Riff(const std::string& chunks) { return "RIFF" + U32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks; }

// Eight bytes make two frames of two 16-bit channels, the frame count the successful read cases
// expect.
const std::string kSamples = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

// The stream is gone when this returns, so the tests see only what the constructor itself took in.
std::unique_ptr<WaveFile> Read(const std::string& bytes) {
    std::istringstream in(bytes);
    return std::make_unique<WaveFile>(in);
}

// Passes the length explicitly, because sample data may contain zero bytes that would end a C
// string early.
std::string Bytes(const WaveFile& file) { return std::string(file.Bytes(), file.DataLength()); }

TEST(WaveFileTest, MonoFileOfThousandFramesHasTheExactLayout) {
    WaveFile wave(1, 4000, 1000, 16);
    for (int i = 0; i < 1000; ++i) {
        // Runs from -3000 to 3993, so both signs occur and every value fits 16 bits.
        wave.DataChunk().Samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 7 - 3000);
    }
    calytest::ScratchFolder folder;
    const std::string path = (folder.Path() / "mono.wav").string();
    ASSERT_TRUE(wave.WriteToFile(path.c_str()));

    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 44 bytes of header plus 1000 samples of 2 bytes; the RIFF length below is 8 less, 2036.
    ASSERT_EQ(file.size(), 2044u);
    const std::string header = "RIFF" + U32(2036) + "WAVE" + "fmt " + U32(16) + U16(1) + U16(1) + U32(4000) +
                               U32(8000) + U16(2) + U16(16) + "data" + U32(2000);
    EXPECT_EQ(file.substr(0, 44), header);
    EXPECT_EQ(file.substr(44), Bytes(wave));
    // The comparison above takes its bytes from memory and would hold in either byte order; this
    // one pins the first two samples as little-endian.
    EXPECT_EQ(file.substr(44, 4), U16(static_cast<std::uint16_t>(-3000)) + U16(static_cast<std::uint16_t>(-2993)));
}

TEST(WaveFileTest, WrittenStereoFileReadsBackUnchanged) {
    WaveFile wave(2, 44100, 5, 16);
    EXPECT_EQ(wave.Format().BlockAlign, 4);
    EXPECT_EQ(wave.Format().BytesPerSecond, 176400u);
    for (std::size_t i = 0; i < 10; ++i) {
        // The index is unsigned, so the difference wraps below zero for every i here; the cast to
        // 16 bits brings it back to -16384 up to -7384.
        wave.DataChunk().Samples[i] = static_cast<std::int16_t>(1000 * i - 32768 / 2);
    }
    calytest::ScratchFolder folder;
    const std::string path = (folder.Path() / "stereo.wav").string();
    ASSERT_TRUE(wave.WriteToFile(path.c_str()));

    std::ifstream in(path, std::ios::binary);
    WaveFile read(in);
    ASSERT_FALSE(read.ReadFailed());
    // 36 is "WAVE" (4), the format chunk (24) and the data chunk's id and length (8); 20 is five
    // frames of 4 bytes.
    EXPECT_EQ(read.Header().RiffSize, 36u + 20u);
    EXPECT_EQ(read.Format().Channels, 2);
    EXPECT_EQ(read.Format().SamplesPerSecond, 44100u);
    EXPECT_EQ(read.Format().BitsPerSample, 16);
    EXPECT_EQ(read.Frames(), 5u);
    // SampleFrames stays 0 after reading, so the frame count of a read file has to come from
    // Frames().
    EXPECT_EQ(read.SampleFrames, 0u);
    EXPECT_EQ(Bytes(read), Bytes(wave));
}

TEST(WaveFileTest, EightBitFileWritesOnlyItsDataLength) {
    WaveFile wave(1, 8000, 3, 8);
    EXPECT_EQ(wave.DataLength(), 3u);
    EXPECT_EQ(wave.DataChunk().Samples.size(), 3u); // room for 6 bytes
    std::ostringstream out;
    out << &wave;
    // 44 + 3: neither the spare byte of the last 16-bit element nor a pad byte after the odd data
    // is written.
    EXPECT_EQ(out.str().size(), 47u);
    EXPECT_EQ(wave.Frames(), 3u);
}

TEST(WaveFileTest, DataLengthBeyondTheBufferIsRefusedNotOverrun) {
    WaveFile wave(1, 8000, 4, 16);
    // The buffer holds 4 samples, 8 bytes, so the claimed length would read far past its end.
    wave.DataChunk().DataLength = 1000;
    std::ostringstream out;
    out << &wave.DataChunk();
    EXPECT_TRUE(out.fail());
    // The length is checked before any output, so not even the chunk id reaches the stream.
    EXPECT_TRUE(out.str().empty());
    calytest::ScratchFolder folder;
    EXPECT_FALSE(wave.WriteToFile((folder.Path() / "bad.wav").string().c_str()));
}

TEST(WaveFileTest, WriteToFileReportsAFolderThatDoesNotExist) {
    WaveFile wave(1, 8000, 4, 16);
    calytest::ScratchFolder folder;
    EXPECT_FALSE(wave.WriteToFile((folder.Path() / "missing" / "x.wav").string().c_str()));
}

struct ReadCase {
    const char* name;
    std::string bytes;
    // A failed read can still yield data, so this flag and the expected data are checked
    // independently.
    bool fails;
    std::string data; // the data the file yields
};

class WaveFileReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(WaveFileReadTest, ReadsWhatTheFileHolds) {
    const ReadCase& c = GetParam();
    const auto file = Read(c.bytes);
    EXPECT_EQ(file->ReadFailed(), c.fails);
    EXPECT_EQ(Bytes(*file), c.data);
    // The buffer counts 16-bit elements and the length counts bytes; this must hold after failed
    // reads too, or Bytes() would run past the buffer.
    EXPECT_GE(file->DataChunk().Samples.size() * 2, file->DataLength());
    if (!c.fails) {
        EXPECT_EQ(file->Format().Channels, 2);
        EXPECT_EQ(file->Format().SamplesPerSecond, 8000u);
        EXPECT_EQ(file->Frames(), 2u);
    }
}

// Constants of one file are initialised in the order they are defined, so kSamples has to stay
// above these two, and both above the table that uses them.
const std::string kFormat = Chunk("fmt ", FormatBody(2, 8000, 16));
const std::string kData = Chunk("data", kSamples);

// The failing cases differ in how much data survives. When the signature, the format chunk or the
// skipping of a chunk fails, the data chunk is never reached and the result is empty. When only
// the data is cut short, the bytes that arrived are kept: TruncatedData claims 1000 and yields its
// 8. FormatOfOddSize has a 17-byte body, so it passes only if the pad byte is skipped as well.
INSTANTIATE_TEST_SUITE_P(
    Files, WaveFileReadTest,
    ::testing::Values(
        ReadCase{"Plain", Riff(kFormat + kData), false, kSamples},
        ReadCase{"FormatOf18", Riff(Chunk("fmt ", FormatBody(2, 8000, 16, U16(0))) + kData), false, kSamples},
        ReadCase{"FormatOf22", Riff(Chunk("fmt ", FormatBody(2, 8000, 16, U16(4) + "abcd")) + kData), false,
                 kSamples},
        ReadCase{"FormatOfOddSize", Riff(Chunk("fmt ", FormatBody(2, 8000, 16, "z")) + kData), false, kSamples},
        ReadCase{"FactBeforeData", Riff(kFormat + Chunk("fact", U32(2)) + kData), false, kSamples},
        ReadCase{"ListBeforeData", Riff(kFormat + Chunk("LIST", "INFOabc") + kData), false, kSamples},
        ReadCase{"JunkBeforeFormat", Riff(Chunk("JUNK", std::string(28, '\0')) + kFormat + kData), false, kSamples},
        ReadCase{"Empty", "", true, ""},
        ReadCase{"NotRiff", "RIFX" + U32(36) + "WAVE" + kFormat + kData, true, ""},
        ReadCase{"NotWave", "RIFF" + U32(36) + "AVI " + kFormat + kData, true, ""},
        ReadCase{"ShortFormatChunk", Riff(Chunk("fmt ", FormatBody(2, 8000, 16).substr(0, 14)) + kData), true, ""},
        ReadCase{"NoDataChunk", Riff(kFormat), true, ""},
        ReadCase{"TruncatedData", Riff(kFormat + "data" + U32(1000) + kSamples), true, kSamples},
        ReadCase{"HostileDataLength", Riff(kFormat + "data" + U32(0xFFFFFFFFu) + "abcd"), true, "abcd"},
        ReadCase{"HostileChunkLength", Riff(kFormat + "LIST" + U32(0xFFFFFFF0u) + kData), true, ""},
        ReadCase{"HostileFormatLength", Riff("fmt " + U32(0xFFFFFFF0u) + FormatBody(2, 8000, 16) + kData), true,
                 ""},
        ReadCase{"TruncatedHeader", std::string("RIFF\x10\x00", 6), true, ""}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

// A file read with a longer format chunk is written with the sixteen bytes
// of fields the writer puts out, so it reads back the same.
TEST(WaveFileTest, ALongerFormatChunkIsWrittenBackAsSixteenBytes) {
    // The format body is 32 bytes here: 16 of fields, a 2-byte size, and 14 more that the written
    // file drops.
    std::istringstream in(Riff(Chunk("fmt ", FormatBody(2, 8000, 16, U16(4) + "abcd" + std::string(10, 'x'))) + kData));
    const WaveFile file(in);
    ASSERT_FALSE(file.ReadFailed());
    std::ostringstream out;
    out << &file;
    const std::string bytes = out.str();
    // Stops the test before substr could throw on an output shorter than its start offset.
    ASSERT_GE(bytes.size(), 20u);
    // Offset 12 lies just behind "RIFF", its length and "WAVE"; the 8 bytes are the chunk's id and
    // length.
    EXPECT_EQ(bytes.substr(12, 8), "fmt " + U32(16));
    std::istringstream again(bytes);
    const WaveFile copy(again);
    ASSERT_FALSE(copy.ReadFailed());
    ASSERT_EQ(copy.DataLength(), file.DataLength());
    EXPECT_EQ(std::string(copy.Bytes(), copy.DataLength()), std::string(file.Bytes(), file.DataLength()));
}

TEST(WaveFileTest, HostileLengthAllocatesOnlyWhatArrived) {
    // Claims nearly 2 GiB but delivers 6 bytes, so a buffer sized from the length field would show
    // up as far more than 3 samples.
    const auto file = Read(Riff(kFormat + "data" + U32(0x7FFFFFF0u) + "abcdef"));
    EXPECT_TRUE(file->ReadFailed());
    EXPECT_EQ(file->DataLength(), 6u);
    EXPECT_EQ(file->DataChunk().Samples.size(), 3u);
}

} // namespace
