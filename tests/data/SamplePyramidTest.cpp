// The min/max pyramid: the bounds of any run of frames equal those of a
// plain pass over the run, for bytes and words, any slot count and runs
// that start and end anywhere in a block; a pyramid extended by appended
// frames equals one built afresh; the recording hands out a pyramid that
// follows its samples.

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "data/SamplePyramid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

namespace {

// One sample layout to test: bytes chooses 8-bit samples over 16-bit words, and slots is the
// number of interleaved channels in a frame.
struct PyramidCase {
    bool bytes;
    int slots;
    unsigned int frames;
};

// GoogleTest finds this operator through the namespace of the type and uses it to print the
// parameter. Without it a failure would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const PyramidCase& c) {
    return out << (c.bytes ? "bytes, " : "words, ") << c.slots << " slots, " << c.frames << " frames";
}

class SamplePyramidTest : public ::testing::TestWithParam<PyramidCase> {
protected:
    void SetUp() override {
        const PyramidCase c = GetParam();
        // The seed depends only on the case, so a failing case gets the same samples when it is
        // run again.
        std::mt19937 random(static_cast<unsigned int>(c.slots * 7919 + c.frames));
        std::uniform_int_distribution<int> value(0, c.bytes ? 255 : 65535);
        const std::size_t count = static_cast<std::size_t>(c.frames) * static_cast<std::size_t>(c.slots);
        words_.resize(count);
        bytes_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            words_[i] = static_cast<unsigned short>(value(random));
            // In a byte case the values stay within 255 and both vectors agree. In a word case
            // this keeps just the low byte, and the tests then read only words_.
            bytes_[i] = static_cast<unsigned char>(words_[i]);
        }
        // The extremes of the range, deep inside blocks and at their edges.
        for (std::size_t i : {std::size_t{5}, count / 2, count - 1}) {
            words_[i] = 0;
            bytes_[i] = 0;
        }
        // These are sample indexes, not frames: sample 64 belongs to frame 64 with one slot, but
        // to frame 4 with 16 slots. The smallest case has 1600 samples, so the fixed indexes exist
        // in each layout.
        for (std::size_t i : {std::size_t{64}, count / 3}) {
            words_[i] = c.bytes ? 255 : 65535;
            bytes_[i] = 255;
        }
    }
    // Extend is given no samples, so a pyramid goes on using this pointer. The vectors must not be
    // resized while one exists.
    const void* Samples() const {
        return GetParam().bytes ? static_cast<const void*>(bytes_.data()) : static_cast<const void*>(words_.data());
    }
    // The bounds of a plain pass.
    void Plain(unsigned int first, unsigned int count, unsigned short* minimum, unsigned short* maximum) const {
        const int slots = GetParam().slots;
        for (int s = 0; s < slots; ++s) {
            // Starting at the opposite ends of the range lets the first sample replace both
            // bounds.
            minimum[s] = 0xFFFF;
            maximum[s] = 0;
        }
        for (unsigned int f = first; f < first + count; ++f) {
            for (int s = 0; s < slots; ++s) {
                // Samples are interleaved by frame: with 3 slots, slot 2 of frame 10 is at index
                // 32.
                const std::size_t at = static_cast<std::size_t>(f) * static_cast<std::size_t>(slots) + s;
                // Storing the value as unsigned short gives both arguments of std::min and
                // std::max the same type.
                const unsigned short v = GetParam().bytes ? bytes_[at] : words_[at];
                minimum[s] = std::min(minimum[s], v);
                maximum[s] = std::max(maximum[s], v);
            }
        }
    }
    void ExpectRun(const SamplePyramid& pyramid, unsigned int first, unsigned int count) const {
        const int slots = GetParam().slots;
        // Sixteen is the largest slot count among the cases; a layout with more slots needs larger
        // arrays here and in the merging test.
        unsigned short wantMin[16], wantMax[16], gotMin[16], gotMax[16];
        Plain(first, count, wantMin, wantMax);
        // The last argument is false because gotMin and gotMax are not initialised, so MinMax has
        // to start afresh instead of merging with them.
        pyramid.MinMax(first, count, gotMin, gotMax, false);
        for (int s = 0; s < slots; ++s) {
            // ASSERT leaves only this helper, so a mismatch ends the current run while the caller
            // goes on to the next one.
            ASSERT_EQ(gotMin[s], wantMin[s]) << "run " << first << "+" << count << " slot " << s;
            ASSERT_EQ(gotMax[s], wantMax[s]) << "run " << first << "+" << count << " slot " << s;
        }
    }

    std::vector<unsigned short> words_;
    std::vector<unsigned char> bytes_;
};

TEST_P(SamplePyramidTest, AnyRunHasTheBoundsOfAPlainPass) {
    const PyramidCase c = GetParam();
    const SamplePyramid pyramid(Samples(), c.bytes, c.slots, c.frames);
    std::mt19937 random(1234);
    for (int i = 0; i < 400; ++i) {
        // The start is at most the last frame and the count at least 1, so no run is empty or goes
        // past the end.
        const unsigned int first = std::uniform_int_distribution<unsigned int>(0, c.frames - 1)(random);
        const unsigned int longest = c.frames - first;
        // Short runs, runs of a few blocks and long ones alike.
        const unsigned int cap = i % 3 == 0 ? std::min(longest, 200u) : longest;
        const unsigned int count = std::uniform_int_distribution<unsigned int>(1, cap)(random);
        ExpectRun(pyramid, first, count);
    }
    // Runs on block edges, one frame and the whole.
    ExpectRun(pyramid, 0, c.frames);
    // Two whole blocks where there is room, or the 36 frames left in the 100-frame case. The
    // subtraction is unsigned, so each case needs more than 64 frames.
    ExpectRun(pyramid, 64, std::min(c.frames - 64, 128u));
    // Frames 63 to 192 when there is room: one frame before a block edge, two whole blocks, and
    // one frame after them.
    ExpectRun(pyramid, 63, std::min(c.frames - 63, 130u));
    ExpectRun(pyramid, c.frames - 1, 1);
}

TEST_P(SamplePyramidTest, MergingKeepsTheBoundsAlreadyGathered) {
    const PyramidCase c = GetParam();
    const SamplePyramid pyramid(Samples(), c.bytes, c.slots, c.frames);
    unsigned short wantMin[16], wantMax[16], gotMin[16], gotMax[16];
    // The two parts meet without a gap or overlap. With 100 frames they are 10 to 52 and 53 to 99,
    // together the 90 frames of the plain pass.
    const unsigned int split = c.frames / 2 + 3;
    Plain(10, c.frames - 10, wantMin, wantMax);
    pyramid.MinMax(10, split - 10, gotMin, gotMax, false);
    // Passing true keeps the bounds of the first part; with false they would be lost and only the
    // second part would count.
    pyramid.MinMax(split, c.frames - split, gotMin, gotMax, true);
    for (int s = 0; s < c.slots; ++s) {
        EXPECT_EQ(gotMin[s], wantMin[s]);
        EXPECT_EQ(gotMax[s], wantMax[s]);
    }
}

TEST_P(SamplePyramidTest, AnExtendedPyramidAnswersAsOneBuiltAfresh) {
    const PyramidCase c = GetParam();
    // The stages end inside blocks: with 100 frames they are 38, 51 and 100. Extending therefore
    // has to complete a partly filled block as well as add new ones.
    SamplePyramid pyramid(Samples(), c.bytes, c.slots, c.frames / 3 + 5);
    pyramid.Extend(c.frames / 2 + 1);
    pyramid.Extend(c.frames);
    const SamplePyramid fresh(Samples(), c.bytes, c.slots, c.frames);
    EXPECT_EQ(pyramid.Bytes(), fresh.Bytes());
    std::mt19937 random(99);
    for (int i = 0; i < 200; ++i) {
        const unsigned int first = std::uniform_int_distribution<unsigned int>(0, c.frames - 1)(random);
        const unsigned int count = std::uniform_int_distribution<unsigned int>(1, c.frames - first)(random);
        ExpectRun(pyramid, first, count);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SamplePyramidTest,
                         ::testing::Values(PyramidCase{false, 16, 20000}, PyramidCase{false, 8, 9000},
                                           PyramidCase{false, 3, 7777}, PyramidCase{true, 12, 10000},
                                           PyramidCase{true, 1, 5000}, PyramidCase{false, 16, 100}));

std::unique_ptr<RawDataFile16> Recording(unsigned int frames, unsigned int room, bool continuous) {
    // The room is given in frames, each of 4 samples of 2 bytes.
    auto recording = std::make_unique<RawDataFile16>(room * 4 * 2);
    std::vector<ChannelRecord> channels;
    for (int number : {4, 5, 6, 7}) {
        channels.emplace_back(number, 0, 1, "Ch");
    }
    recording->InitializeSampling(4, channels.data(), continuous);
    unsigned short frame[4];
    for (unsigned int f = 0; f < frames; ++f) {
        for (int s = 0; s < 4; ++s) {
            // Samples lie between 1000 and 5999, well above the 1 to 4 that a later test writes,
            // so overwritten frames can be recognised by their minimum.
            frame[s] = static_cast<unsigned short>(1000 + (f * 37 + static_cast<unsigned int>(s) * 11) % 5000);
        }
        recording->write_sample(frame, 4);
    }
    return recording;
}

TEST(RecordingPyramidTest, AppendedFramesExtendThePyramidAndOverwritingOnesCountAsAChange) {
    auto recording = Recording(5000, 6000, true);
    const SamplePyramid* pyramid = recording->MinMaxPyramid();
    ASSERT_NE(pyramid, nullptr);
    EXPECT_EQ(pyramid->Frames(), 5000u);
    // Taken after the pyramid is built, so the comparisons below reflect only the writes that
    // follow.
    const auto edits = recording->SampleEdits();
    unsigned short frame[4] = {1, 2, 3, 4};
    for (int i = 0; i < 500; ++i) {
        recording->write_sample(frame, 4);
    }
    EXPECT_EQ(recording->SampleEdits(), edits) << "appending changes no frame already there";
    EXPECT_EQ(recording->MinMaxPyramid()->Frames(), 5500u);
    // The ring fills and the next frames overwrite the oldest.
    for (int i = 0; i < 600; ++i) {
        recording->write_sample(frame, 4);
    }
    EXPECT_GT(recording->SampleEdits(), edits);
    unsigned short minimum[4], maximum[4];
    // The pyramid is requested again after the writes instead of being used through the earlier
    // pointer.
    recording->MinMaxPyramid()->MinMax(0, 100, minimum, maximum, false);
    EXPECT_EQ(minimum[0], 1) << "the overwritten frames are read afresh";
}

TEST(RecordingPyramidTest, AReadingLooksAtTheSamplesWithoutCountingAChange) {
    auto recording = Recording(3000, 3000, false);
    const auto edits = recording->SampleEdits();
    // SampleBuffer gives read access without raising the edit count, whereas LockDataBuffer raises
    // it even if nothing is written. Code that only reads should use the former.
    EXPECT_NE(recording->SampleBuffer(), nullptr);
    EXPECT_NE(recording->MinMaxPyramid(), nullptr);
    EXPECT_EQ(recording->SampleEdits(), edits);
    recording->LockDataBuffer();
    recording->UnlockDataBuffer();
    EXPECT_GT(recording->SampleEdits(), edits) << "whoever locks the buffer may write";
}

TEST(RecordingPyramidTest, ARecordingWithoutSamplesHasNoPyramid) {
    RawDataFile header;
    // With no buffer the result is null, so callers have to check it before asking for bounds.
    EXPECT_EQ(header.MinMaxPyramid(), nullptr);
}

} // namespace
