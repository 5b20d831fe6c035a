// Damaged and hostile recording images: neither reader crashes, reads
// outside a buffer or allocates more than the image holds; each answers
// with the file status the image deserves. Also feeds the pinned inputs of
// the recording fuzzer (its seed corpus and every crash it found) through the
// fuzzer's own entry function.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "tests/data/RecordingTestSupport.h"
#include "tests/fuzz/recording/RecordingFuzzEntry.h"

namespace {

using namespace recording_test;

// Damages well-formed recording images and checks what the two readers make of them: RawDataFile,
// which takes only the header, and the full reader that ReadRecording picks for a sample width.
// Damage to the format mark, the lengths or the channel count shows in the file status. Counts and
// ring positions that are merely too large leave the status good and are clamped instead, so later
// writes and deletions start from a valid place. The table's images and the pinned files also go
// through RunRecordingInput, where surviving the call is the whole test.
struct BadImage {
    const char* name;
    std::function<std::string(Image&)> damage; // returns the bytes to read
    int headerOnlyStatus;
    int fullStatus;
};

std::string Bytes(Image& image) {
    return image.Bytes();
}

// The two numbers are the statuses expected from the header-only reader and from the full reader.
// They differ only in the last row, where a byte count of 0 gives 2 and 1; the other rows expect 0
// from both.
const BadImage BadImages[] = {
    {"empty stream", [](Image&) { return std::string(); }, 0, 0},
    {"one byte", [](Image&) { return std::string("\xB4"); }, 0, 0},
    {"header cut short",
     [](Image& image) {
         image.headerBytes = 1000;
         image.samples.clear();
         return Bytes(image);
     },
     0, 0},
    {"samples cut short",
     [](Image& image) {
         // The header keeps its byte count for the full set, so it now promises twice what
         // follows.
         image.samples.resize(image.samples.size() / 2);
         return Bytes(image);
     },
     0, 0},
    {"no format mark",
     [](Image& image) {
         image.header.SetU16(H::VersionWord, 0x0007);
         return Bytes(image);
     },
     0, 0},
    {"header length 0",
     [](Image& image) {
         image.header.SetU16(H::HeaderLength, 0);
         return Bytes(image);
     },
     0, 0},
    {"header length 3",
     [](Image& image) {
         image.header.SetU16(H::HeaderLength, 3);
         return Bytes(image);
     },
     0, 0},
    {"header length past the end of the file",
     [](Image& image) {
         image.header.SetU16(H::HeaderLength, 0xFFFF);
         return Bytes(image);
     },
     0, 0},
    {"no channels",
     [](Image& image) {
         image.header.SetU16(H::NumberOfChannels, 0);
         return Bytes(image);
     },
     0, 0},
    {"seventeen channels",
     [](Image& image) {
         // One more than the sixteen channel labels the header has room for.
         image.header.SetU16(H::NumberOfChannels, 17);
         return Bytes(image);
     },
     0, 0},
    {"byte count of 4 GB",
     [](Image& image) {
         // 4294967295 bytes are claimed by an image with 24 samples, so the count has to be
         // compared with the stream before memory is taken for it.
         image.header.SetU32(H::DataByteCount, 0xFFFFFFFFu);
         return Bytes(image);
     },
     0, 0},
    {"byte count one past the file",
     [](Image& image) {
         image.header.SetU32(H::DataByteCount, static_cast<std::uint32_t>(image.samples.size() + 1));
         return Bytes(image);
     },
     0, 0},
    {"byte count 0",
     [](Image& image) {
         image.header.SetU32(H::DataByteCount, 0);
         return Bytes(image);
     },
     2, 1},
};

class BadInput : public ::testing::TestWithParam<int> {};

TEST_P(BadInput, EveryReaderAnswersWithItsStatus) {
    const int width = GetParam();
    for (const BadImage& bad : BadImages) {
        SCOPED_TRACE(bad.name);
        std::vector<unsigned short> values(24);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The values end at 230, so they fit one byte in the 8-bit images too.
            values[i] = static_cast<unsigned short>(i * 10);
        }
        // Three channels of eight frames, built anew for each row because damage changes the image
        // in place.
        Image image(7, width, 3, 8, values);
        const std::string bytes = bad.damage(image);

        std::istringstream in(bytes);
        RawDataFile headerOnly(in);
        EXPECT_EQ(headerOnly.FileStatus(), bad.headerOnlyStatus);

        auto recording = ReadRecording(width, bytes);
        EXPECT_EQ(recording->FileStatus(), bad.fullStatus);
        // MaxIndex counts samples, which take one byte at width 8 and two at 12 and 16. An image
        // shorter than the header allows 0 bytes; the comparison comes first because the unsigned
        // subtraction would wrap round to a huge limit.
        if (bad.fullStatus != RawDataFile::StatusGood) {
            // Nothing was read into a buffer that the image does not hold.
            EXPECT_LE(static_cast<std::size_t>(recording->MaxIndex()) * (width == 8 ? 1 : 2),
                      bytes.size() > H::Size ? bytes.size() - H::Size : 0);
        }
        RunRecordingInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

TEST_P(BadInput, RingPositionsBeyondTheSamplesAreClamped) {
    const int width = GetParam();
    Image image(7, width, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    image.header.SetU32(H::DataStart, 9);
    image.header.SetU32(H::DataEnd, 0xFFFFFFF0u);
    auto recording = ReadRecording(width, image.Bytes());
    ASSERT_EQ(recording->FileStatus(), RawDataFile::StatusGood);
    // Only eight samples exist, so a start of 9 falls back to 0 and the end is cut to 8, one past
    // the last. The frame written next in continuous mode therefore wraps round to index 0.
    EXPECT_EQ(recording->DataStart(), 0u);
    EXPECT_EQ(recording->DataEnd(), 8u);
    recording->Continuous(true);
    unsigned short frame[2] = {11, 12};
    EXPECT_TRUE(recording->write_sample(frame, 2));
    EXPECT_EQ((*recording)[0], 11);
}

TEST_P(BadInput, FrameCountBeyondTheSamplesIsCutToThem) {
    const int width = GetParam();
    Image image(7, width, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    image.header.SetU32(H::SampleCount, 1000000);
    auto recording = ReadRecording(width, image.Bytes());
    ASSERT_EQ(recording->FileStatus(), RawDataFile::StatusGood);
    // Eight samples in two channels make four frames, whatever the header claims. Channel 1 holds
    // the second value of each frame, 2, 4, 6 and 8, hence the maximum of 8.
    EXPECT_EQ(recording->SampleCount(), 4u);
    EXPECT_EQ(recording->GetMaximum(1), 8);
}

TEST_P(BadInput, CountsBeyondTheirTablesAreClampedInTheAccessors) {
    const int width = GetParam();
    Image image(7, width, 1, 1, {5});
    image.header.SetI32(H::NumberOfPauses, 1000);
    image.header.SetI32(H::NumberOfPositionMarkers, 99);
    image.header.SetI16(H::NumberOfZQVMarkers, 100);
    image.header.SetI16(H::ZQVEMGValueCount, 50);
    auto recording = ReadRecording(width, image.Bytes());
    ASSERT_EQ(recording->FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(recording->NumberOfPauses(), 10);
    EXPECT_EQ(recording->GetNumberOfPositionMarkers(), 3);
    EXPECT_EQ(recording->GetNumZQVPositions(), 8);
    EXPECT_EQ(recording->GetNumberOfZQVEMGChannels(), 8);
    EXPECT_FALSE(recording->AddPause(5));
    // The deletion has to count down from the clamped 10, not from the stored 1000, which would
    // still read as a full table.
    recording->DeleteLastPause();
    EXPECT_EQ(recording->NumberOfPauses(), 9);
    recording->DeleteZQVMarker(7);
    EXPECT_EQ(recording->GetNumZQVPositions(), 7);

    Image negative(7, width, 1, 1, {5});
    negative.header.SetI32(H::NumberOfPauses, -3);
    negative.header.SetI32(H::NumberOfPositionMarkers, -1);
    negative.header.SetI16(H::NumberOfZQVMarkers, -8);
    recording = ReadRecording(width, negative.Bytes());
    EXPECT_EQ(recording->NumberOfPauses(), 0);
    EXPECT_EQ(recording->GetPause(0), 0);
    EXPECT_EQ(recording->GetNumberOfPositionMarkers(), 0);
    EXPECT_EQ(recording->GetNumZQVPositions(), 0);
    // Counting on from the stored -1 would give 0 markers; the count has to be taken as 0 first,
    // so that the new marker is the first.
    EXPECT_TRUE(recording->SavePositionMarker(3));
    EXPECT_EQ(recording->GetNumberOfPositionMarkers(), 1);
}

TEST_P(BadInput, UnterminatedTextsStayInsideTheirFields) {
    const int width = GetParam();
    Image image(7, width, 1, 1, {5});
    // Each fill covers whole fields and leaves no terminating zero, so a text has to end by its
    // field's size. The 160 bytes are 16 labels of 10, and the last label reads as 9 characters;
    // the 1100 bytes are 11 section headers of 100, read as 99.
    std::memset(image.header.Bytes() + H::ChannelLabels, 'L', 160);
    std::memset(image.header.Bytes() + H::Description, 'D', 128 + 26 + 10 + 12);
    std::memset(image.header.Bytes() + H::BolusType, 'B', 11);
    std::memset(image.header.Bytes() + H::DoctorName, 'N', 26);
    std::memset(image.header.Bytes() + H::BiteRegEMGLabels, 'E', 80);
    std::memset(image.header.Bytes() + H::SectionHeaders, 'S', 1100);
    for (bool headerOnly : {true, false}) {
        std::istringstream in(image.Bytes());
        std::unique_ptr<RawDataFile> recording =
            headerOnly ? std::make_unique<RawDataFile>(in) : ReadRecording(width, image.Bytes());
        EXPECT_EQ(std::strlen(recording->ChannelLabel(15)), 9u);
        EXPECT_EQ(std::strlen(recording->Description()), 127u);
        EXPECT_EQ(std::strlen(recording->Date()), 11u);
        EXPECT_EQ(std::strlen(recording->BolusType()), 10u);
        EXPECT_EQ(std::strlen(recording->GetBiteRegEMGLabel(7)), 9u);
        EXPECT_EQ(std::strlen(recording->GetSectionHeader(10)), 99u);
        EXPECT_LE(std::strlen(recording->DoctorName()), 25u);
    }
}

TEST_P(BadInput, OddByteCountOfWordSamples) {
    const int width = GetParam();
    Image image(7, width, 1, 3, {300, 301, 302});
    image.samples.push_back(0x77);
    image.header.SetU32(H::DataByteCount, static_cast<std::uint32_t>(image.samples.size()));
    auto recording = ReadRecording(width, image.Bytes());
    ASSERT_EQ(recording->FileStatus(), RawDataFile::StatusGood);
    // The extra byte is a fourth sample at width 8. At the other widths seven bytes hold three
    // whole words and the odd byte is left out. The values are compared only there, as 300 to 302
    // do not fit one byte.
    EXPECT_EQ(recording->MaxIndex(), width == 8 ? 4u : 3u);
    if (width != 8) {
        EXPECT_EQ((*recording)[2], 302);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, BadInput, ::testing::Values(8, 12, 16));

// Not run per width: GoogleTest registers the parameterized tests as Widths/BadInput, so this
// plain test forms a suite of its own.
TEST(BadInput, StreamThatCannotSeekIsRefused) {
    // A stream without positions: the image cannot be checked against it.
    struct NoSeek : std::streambuf {
        pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return -1; }
    } buffer;
    std::istream in(&buffer);
    RawDataFile headerOnly(in);
    EXPECT_EQ(headerOnly.FileStatus(), RawDataFile::StatusInvalid);
    std::istream again(&buffer);
    RawDataFile16 recording(again);
    EXPECT_EQ(recording.FileStatus(), RawDataFile::StatusInvalid);
}

// ---- Pinned fuzzer inputs -------------------------------------------------------------------------

std::vector<std::filesystem::path> FilesIn(const char* folder) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root = std::filesystem::path(RECORDING_FUZZ_DIR) / folder;
    // A folder that does not exist gives an empty list instead of the exception directory_iterator
    // would throw.
    if (std::filesystem::is_directory(root)) {
        for (const auto& entry : std::filesystem::directory_iterator(root)) {
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
                files.push_back(entry.path());
            }
        }
    }
    return files;
}

void FeedFiles(const char* folder) {
    for (const auto& path : FilesIn(folder)) {
        SCOPED_TRACE(path.string());
        std::ifstream file(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        RunRecordingInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

TEST(RecordingFuzzInputs, SeedCorpus) {
    // Without this check a wrong RECORDING_FUZZ_DIR would feed nothing and the test would still
    // pass.
    EXPECT_FALSE(FilesIn("corpus").empty());
    FeedFiles("corpus");
}

// An empty or absent folder is accepted here, as there may be no pinned crashes.
TEST(RecordingFuzzInputs, PinnedRegressions) {
    FeedFiles("regressions");
}

} // namespace
