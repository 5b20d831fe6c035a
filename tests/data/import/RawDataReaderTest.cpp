#include "data/RawDataReader.h"

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A reader that shows its position, as the data sets deriving from it see it.
class VisibleReader : public RawDataReader {
public:
    using RawDataReader::RawDataReader;
    int Frames() const { return FrameCount; }
    unsigned int Index() const { return SampleIndex; }
};

// A recording whose stored ring positions and counts can be damaged.
class DamagedRecording : public RawDataFile8 {
public:
    using RawDataFile8::RawDataFile8;
    void StoreU32(std::size_t at, std::uint32_t value) { Header().SetU32(at, value); }
    void StoreU16(std::size_t at, std::uint16_t value) { Header().SetU16(at, value); }
};

// The two samples of frame k in these tests: (k, 100 + k).
std::vector<unsigned short> Frame(unsigned short k) { return {k, static_cast<unsigned short>(100 + k)}; }

// A 12-bit recording of two channels with room for `capacity` frames.
std::unique_ptr<RawDataFile12> TwoChannels(unsigned int capacity, bool continuous) {
    auto recording = std::make_unique<RawDataFile12>(capacity * 2 * 2);
    ChannelRecord channels[2] = {ChannelRecord(1, 0, 1, "Vert"), ChannelRecord(4, 0, 1, "TA-R")};
    recording->InitializeSampling(2, channels, continuous);
    return recording;
}

// Appends frames first..last (frame k holds (k, 100 + k)).
void Append(RawDataFile& recording, unsigned short first, unsigned short last) {
    for (unsigned short k = first; k <= last; ++k) {
        std::vector<unsigned short> frame = Frame(k);
        recording.write_sample(frame.data(), 2);
    }
}

TEST(RawDataReaderTest, ReadsEveryFrameInOrderThenStopsAtTheWritePosition) {
    auto recording = TwoChannels(10, false);
    Append(*recording, 1, 5);
    VisibleReader reader(recording.get());
    unsigned short values[2] = {};
    for (unsigned short k = 1; k <= 5; ++k) {
        ASSERT_EQ(reader.read(2, values), 2) << "frame " << k;
        EXPECT_EQ(values[0], k);
        EXPECT_EQ(values[1], 100 + k);
    }
    EXPECT_TRUE(reader.empty());
    values[0] = values[1] = 7777;
    EXPECT_EQ(reader.read(2, values), 0);
    EXPECT_EQ(values[0], 7777) << "nothing is read at the write position";
    EXPECT_EQ(reader.Frames(), 5) << "a recording that is not continuous keeps its frame count";
}

TEST(RawDataReaderTest, RecordingWithoutFramesReadsNothing) {
    auto recording = TwoChannels(10, false);
    RawDataReader reader(recording.get());
    unsigned short values[2] = {4321, 4321};
    EXPECT_EQ(reader.read(2, values), 0);
    EXPECT_EQ(values[0], 4321);
}

TEST(RawDataReaderTest, HeaderWithoutSampleBufferReadsNothing) {
    // A header-only recording may claim frames it has no buffer for.
    DamagedRecording recording(0u);
    recording.StoreU16(RecordingHeader::NumberOfChannels, 2);
    recording.SampleCount(10);
    recording.StoreU32(RecordingHeader::DataEnd, 20);
    RawDataReader reader(&recording);
    unsigned short values[2] = {1, 1};
    EXPECT_EQ(reader.read(2, values), 0);
    EXPECT_EQ(values[0], 1);
}

TEST(RawDataReaderTest, ContinuousRecordingAtItsWritePositionRestartsTheFrameCount) {
    auto recording = TwoChannels(10, true);
    Append(*recording, 1, 4);
    VisibleReader reader(recording.get());
    unsigned short values[2];
    while (reader.read(2, values) != 0) {
    }
    EXPECT_EQ(reader.Frames(), 0);
    EXPECT_EQ(reader.Index(), 8u) << "the cursor stays at the write position";
}

TEST(RawDataReaderTest, FollowsTheRingAcrossTheEndOfTheBuffer) {
    // 10 frames of room, continuous: the reader takes frames 1 to 8, the
    // writer then adds 9, 10 and 11; frame 11 lands at the buffer's start.
    auto recording = TwoChannels(10, true);
    Append(*recording, 1, 8);
    VisibleReader reader(recording.get());
    unsigned short values[2];
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(reader.read(2, values), 2);
    }
    Append(*recording, 9, 11);
    ASSERT_EQ(recording->DataEnd(), 2u);

    // The write position (2 samples) now lies below the frame counter, so
    // the frames are read but reported as 0, as the live data sets expect.
    std::vector<unsigned short> seen;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reader.read(2, values), 0);
        seen.push_back(values[0]);
        EXPECT_EQ(values[1], 100 + values[0]);
    }
    EXPECT_EQ(seen, (std::vector<unsigned short>{9, 10, 11}));
    EXPECT_EQ(reader.Index(), 2u);
    EXPECT_TRUE(reader.empty());
}

TEST(RawDataReaderTest, ResetReturnsToTheRingStart) {
    auto recording = TwoChannels(10, true);
    Append(*recording, 1, 12); // frames 3 to 12 remain, the oldest at sample 4
    recording->ReOrderData();
    VisibleReader reader(recording.get());
    unsigned short values[2];
    reader.read(2, values);
    reader.read(2, values);
    reader.reset();
    EXPECT_EQ(reader.Frames(), 0);
    EXPECT_EQ(reader.Index(), 0u);
    ASSERT_EQ(reader.read(2, values), 2);
    EXPECT_EQ(values[0], 3);
}

TEST(RawDataReaderTest, SkipMovesByWholeFramesAndWrapsAtTheEnd) {
    auto recording = TwoChannels(10, false);
    Append(*recording, 1, 10);
    struct Case {
        unsigned int first;
        unsigned int second;
        unsigned int index;
        unsigned short frame; // the frame read next
    };
    const Case cases[] = {
        {3, 0, 6, 4},    // inside the buffer
        {7, 3, 0, 1},    // exactly to the end: wraps to the start
        {7, 5, 4, 3},    // across the end
        {0, 25, 10, 6},  // more than one turn of the ring
    };
    for (const Case& c : cases) {
        VisibleReader reader(recording.get());
        reader.skip(c.first);
        reader.skip(c.second);
        EXPECT_EQ(reader.Index(), c.index) << c.first << "+" << c.second;
        EXPECT_EQ(reader.Frames(), static_cast<int>(c.first + c.second));
        unsigned short values[2];
        reader.read(2, values);
        EXPECT_EQ(values[0], c.frame) << c.first << "+" << c.second;
    }
}

TEST(RawDataReaderTest, SetOffsetBringsACursorBeyondTheCutBack) {
    auto recording = TwoChannels(10, false);
    Append(*recording, 1, 10);
    VisibleReader ahead(recording.get());
    VisibleReader behind(recording.get());
    unsigned short values[2];
    for (int i = 0; i < 8; ++i) {
        ahead.read(2, values);
    }
    for (int i = 0; i < 3; ++i) {
        behind.read(2, values);
    }

    recording->SetOffset(5);
    ahead.SetOffset(5);
    behind.SetOffset(5);

    EXPECT_EQ(ahead.Frames(), 5);
    EXPECT_EQ(ahead.Index(), 10u);
    EXPECT_TRUE(ahead.empty());
    EXPECT_EQ(ahead.read(2, values), 0);
    EXPECT_EQ(behind.Frames(), 3);
    EXPECT_EQ(behind.Index(), 6u);
    ASSERT_EQ(behind.read(2, values), 2);
    EXPECT_EQ(values[0], 4);
}

TEST(RawDataReaderTest, GetMinMaxRewindsAndScansEverySlot) {
    auto recording = std::make_unique<RawDataFile12>(3 * 50 * 2);
    ChannelRecord channels[3] = {ChannelRecord(1, 0, 1, "Vert"), ChannelRecord(0, 0, 1, "A/P"),
                                 ChannelRecord(3, 0, 1, "Lat")};
    recording->InitializeSampling(3, channels, false);
    // Slot 0 rises 100..149, slot 1 falls 4000..3951, slot 2 is a triangle
    // peaking at 2000 in frame 25.
    for (unsigned short k = 0; k < 50; ++k) {
        unsigned short frame[3] = {static_cast<unsigned short>(100 + k),
                                   static_cast<unsigned short>(4000 - k),
                                   static_cast<unsigned short>(2000 - 10 * (k > 25 ? k - 25 : 25 - k))};
        recording->write_sample(frame, 3);
    }
    VisibleReader reader(recording.get());
    unsigned short values[3];
    for (int i = 0; i < 30; ++i) {
        reader.read(3, values);
    }
    unsigned short minima[3];
    unsigned short maxima[3];
    reader.GetMinMax(minima, maxima);
    EXPECT_EQ(minima[0], 100);
    EXPECT_EQ(maxima[0], 149);
    EXPECT_EQ(minima[1], 3951);
    EXPECT_EQ(maxima[1], 4000);
    EXPECT_EQ(minima[2], 1750);
    EXPECT_EQ(maxima[2], 2000);
}

TEST(RawDataReaderTest, DamagedRingPositionsNeverLeadOutsideTheBuffer) {
    // 10 frames of 2 channels, then a ring start far beyond the buffer, a
    // write position that is never reached and a huge frame count.
    DamagedRecording recording(20u);
    ChannelRecord channels[2] = {ChannelRecord(1, 0, 1, "Vert"), ChannelRecord(4, 0, 1, "TA-R")};
    recording.InitializeSampling(2, channels, false);
    Append(recording, 1, 10);
    recording.StoreU32(RecordingHeader::DataStart, 1001);
    recording.StoreU32(RecordingHeader::DataEnd, 5000);
    recording.SampleCount(0xFFFFFFFFu);

    VisibleReader reader(&recording);
    unsigned short values[2];
    for (int i = 0; i < 25; ++i) {
        reader.read(2, values);
        EXPECT_LE(reader.Index(), recording.MaxIndex());
    }
    reader.skip(0xFFFFFFFFu);
    EXPECT_LT(reader.Index(), recording.MaxIndex());
    reader.read(2, values);

    // More slots than the channel table has: only the 16 real ones are kept.
    recording.StoreU16(RecordingHeader::NumberOfChannels, 40);
    unsigned short minima[16];
    unsigned short maxima[16];
    reader.GetMinMax(minima, maxima);
    EXPECT_LE(reader.Index(), recording.MaxIndex());
}

} // namespace

namespace {

// ReadFrames(n, k) against k calls of read(n) on the same recording: the
// same result, last values, position and frame count, whole and across the
// ring's end, at the write position and with a count that is not a
// multiple of k.
TEST(RawDataReaderTest, ReadingSeveralFramesAtOnceMatchesReadingThemOneByOne) {
    struct Case {
        unsigned int capacity;
        bool continuous;
        unsigned short written; // frames appended after the first 8 were read
        int step;
    } cases[] = {{40, false, 0, 10}, {40, false, 0, 3}, {10, true, 3, 2}, {10, true, 5, 4}, {12, true, 0, 5}};
    for (const Case& c : cases) {
        auto a = TwoChannels(c.capacity, c.continuous);
        auto b = TwoChannels(c.capacity, c.continuous);
        const unsigned short first = static_cast<unsigned short>(std::min(c.capacity, 25u));
        Append(*a, 1, first);
        Append(*b, 1, first);
        VisibleReader one(a.get());
        VisibleReader many(b.get());
        unsigned short v1[2] = {};
        unsigned short v2[2] = {};
        for (int i = 0; i < 8; ++i) {
            one.read(2, v1);
            many.read(2, v2);
        }
        if (c.written > 0) {
            Append(*a, first + 1, first + c.written);
            Append(*b, first + 1, first + c.written);
        }
        for (int round = 0; round < 8; ++round) {
            int expected = 2;
            for (int i = 0; i < c.step; ++i) {
                if (one.read(2, v1) == 0) {
                    expected = 0;
                    break;
                }
            }
            const int got = many.ReadFrames(2, c.step, v2);
            EXPECT_EQ(got, expected) << c.capacity << " step " << c.step << " round " << round;
            if (expected != 0) {
                EXPECT_EQ(v2[0], v1[0]);
                EXPECT_EQ(v2[1], v1[1]);
            }
            EXPECT_EQ(many.Index(), one.Index());
            EXPECT_EQ(many.Frames(), one.Frames());
            if (expected == 0) {
                break;
            }
        }
    }
}

} // namespace
