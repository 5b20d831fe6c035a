// The sweep data set's column scan: the minimum, maximum and last frame of
// each pixel column are those of the frames in it, for every sample width
// and frame size (the vectorised 8- and 16-slot scans included), over the
// whole range of sample values.

#include "tests/docview/core/TestRecordings.h"

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "docview/SweepDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

using namespace docviewtest;

namespace {

// Reads columns the way Display does, with the sample buffer at hand.
class ColumnReader : public TSweepDataSet {
public:
    ColumnReader(RawDataFile* data, double* scales)
        : TSweepDataSet(data, scales, OWL::TPoint(0, 0), OWL::TPoint(70, 0), OWL::TPoint(1000, 600), nullptr,
                        0xFFFF, 4.0) {
        reset();
        Samples = Data->LockDataBuffer();
        ByteSamples = Data->DataWidth() == 8;
    }
    ~ColumnReader() override {
        Samples = nullptr;
        Data->UnlockDataBuffer();
    }
    ColumnReader(const ColumnReader&) = delete;
    ColumnReader& operator=(const ColumnReader&) = delete;

    // The next column of `frames` frames; false at the data end.
    bool Next(unsigned int frames) {
        StepAccumulator = frames;
        ColumnRead = false;
        return ReadColumn(false);
    }
    unsigned short Min(int slot) const { return PixelMin[slot]; }
    unsigned short Max(int slot) const { return PixelMax[slot]; }
    unsigned short Last(int slot) const { return CurrentFrame[slot]; }
};

struct ScanCase {
    int width; // bits per sample
    int slots;
};

std::ostream& operator<<(std::ostream& out, const ScanCase& c) {
    return out << c.width << "-bit, " << c.slots << " slots";
}

class SweepColumnScanTest : public ::testing::TestWithParam<ScanCase> {
protected:
    void SetUp() override { EnsureQtApp(); }
    AppStringsScope strings_;
};

std::unique_ptr<RawDataFile> MakeRandomRecording(const ScanCase& c, unsigned int frames,
                                                 std::vector<unsigned short>& samples) {
    const unsigned int bytes = frames * static_cast<unsigned int>(c.slots) * (c.width == 8 ? 1 : 2);
    std::unique_ptr<RawDataFile> recording;
    if (c.width == 8) {
        recording = std::make_unique<RawDataFile8>(bytes);
    } else if (c.width == 12) {
        recording = std::make_unique<RawDataFile12>(bytes);
    } else {
        recording = std::make_unique<RawDataFile16>(bytes);
    }
    std::vector<ChannelRecord> channels;
    for (int s = 0; s < c.slots; ++s) {
        channels.emplace_back((s + 4) % 16, 0, 1, "Ch");
    }
    recording->InitializeSampling(c.slots, channels.data(), false);
    recording->SampleRate(1000);
    // Values over the whole range, the converter's limits among them, so
    // that an order that wraps (as signed 16-bit lanes would) shows.
    const unsigned int top = recording->MaximumValue();
    std::mt19937 rng(static_cast<unsigned>(c.width * 100 + c.slots));
    std::uniform_int_distribution<unsigned int> value(0, top);
    std::vector<unsigned short> frame(static_cast<std::size_t>(c.slots));
    for (unsigned int f = 0; f < frames; ++f) {
        for (auto& v : frame) {
            const unsigned int r = value(rng);
            v = static_cast<unsigned short>(r % 17 == 0 ? 0 : r % 19 == 0 ? top : r);
        }
        recording->write_sample(frame.data(), c.slots);
        samples.insert(samples.end(), frame.begin(), frame.end());
    }
    return recording;
}

TEST_P(SweepColumnScanTest, ColumnsHoldTheBoundsAndLastFrameOfTheirFrames) {
    const ScanCase c = GetParam();
    constexpr unsigned int kFrames = 3000;
    std::vector<unsigned short> samples;
    auto recording = MakeRandomRecording(c, kFrames, samples);
    double scales[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    ColumnReader reader(recording.get(), scales);

    // Columns of one frame, a few, and many, as sweeps of every length make them.
    const unsigned int widths[] = {1, 2, 7, 39, 392, 1, 600};
    unsigned int first = 0;
    for (std::size_t i = 0; first < kFrames; ++i) {
        const unsigned int frames = std::min(widths[i % std::size(widths)], kFrames - first);
        ASSERT_TRUE(reader.Next(frames)) << "column from frame " << first;
        for (int s = 0; s < c.slots; ++s) {
            unsigned short lo = 0xFFFF;
            unsigned short hi = 0;
            for (unsigned int f = first; f < first + frames; ++f) {
                const unsigned short v = samples[static_cast<std::size_t>(f) * c.slots + s];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            const unsigned short last = samples[static_cast<std::size_t>(first + frames - 1) * c.slots + s];
            ASSERT_EQ(reader.Min(s), lo) << "slot " << s << ", column from frame " << first;
            ASSERT_EQ(reader.Max(s), hi) << "slot " << s << ", column from frame " << first;
            ASSERT_EQ(reader.Last(s), last) << "slot " << s << ", column from frame " << first;
        }
        first += frames;
    }
    EXPECT_FALSE(reader.Next(1)); // the data end
}

INSTANTIATE_TEST_SUITE_P(WidthsAndFrames, SweepColumnScanTest,
                         ::testing::Values(ScanCase{16, 16}, ScanCase{16, 8}, ScanCase{16, 11},
                                           ScanCase{12, 16}, ScanCase{8, 16}, ScanCase{8, 5}));

} // namespace
