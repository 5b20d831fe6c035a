// The sweep drawn with each column's bounds from the recording's min/max
// pyramid gives the very pixels of the plain scan over every frame: for
// recordings of 1, 10 and 60 minutes, whole and zoomed at odd offsets,
// 16- and 8-bit, and after every kind of change of the samples (the
// pyramid is never stale).

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "data/SamplePyramid.h"
#include "docview/DisplaySettings.h"
#include "docview/SweepDataSet.h"
#include "docview/SweepGraph.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace docviewtest;

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr unsigned int kRate = 1000;
// Pyramid columns from this many frames on: low enough that even the
// whole 1-minute trace (about 39 frames a column) takes its bounds from
// the pyramid, one block and its ragged ends.
constexpr unsigned int kLowThreshold = 8;

// Jaw channels, rotations, EMG and two more, as a full recording has them.
const int kNumbers[16] = {1, 0, 3, 2, 12, 13, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};

unsigned short SampleAt(unsigned int frame, int slot, int width) {
    // Slow opening cycles, bursts of noise and now and then a value at the
    // converter's limits (drawn with the saturation pen).
    const unsigned int cycle = frame % 2000;
    const unsigned int opening = cycle < 1200 ? (cycle < 600 ? cycle : 1200 - cycle) : 0;
    const unsigned int noise = (frame * 2654435761u + static_cast<unsigned int>(slot) * 40503u) >> 16;
    unsigned int value = 0;
    if (slot < 6) {
        value = 12000 + opening * 50 + (noise % 300);
    } else {
        value = 32768 + (noise % 4000) * (opening > 300 ? 4 : 1) - 4000;
    }
    if (noise % 9973 == 0) {
        value = noise % 2 == 0 ? 0 : 65535;
    }
    return static_cast<unsigned short>(width == 8 ? value >> 8 : value);
}

std::unique_ptr<RawDataFile> MakeSweepRecording(unsigned int frames, int width, int slotCount,
                                                unsigned int room = 0) {
    const unsigned int bytesPerSample = width == 8 ? 1 : 2;
    const unsigned int capacity = std::max(frames, room);
    std::unique_ptr<RawDataFile> recording;
    if (width == 8) {
        recording = std::make_unique<RawDataFile8>(capacity * static_cast<unsigned int>(slotCount) * bytesPerSample);
    } else {
        recording = std::make_unique<RawDataFile16>(capacity * static_cast<unsigned int>(slotCount) * bytesPerSample);
    }
    std::vector<ChannelRecord> channels;
    for (int s = 0; s < slotCount; ++s) {
        channels.emplace_back(kNumbers[s], 0, 1, "Ch");
    }
    recording->InitializeSampling(static_cast<unsigned int>(slotCount), channels.data(), false);
    recording->SampleRate(kRate);
    unsigned short frame[16];
    for (unsigned int f = 0; f < frames; ++f) {
        for (int s = 0; s < slotCount; ++s) {
            frame[s] = SampleAt(f, s, width);
        }
        recording->write_sample(frame, slotCount);
    }
    recording->CalculateStatistics(recording->SampleCount(), false);
    return recording;
}

// The sweep of `count` frames from `first`, drawn as the sweep view draws
// it, with pyramid columns from `pyramidFrames` frames on (0: none).
QImage DrawSweep(RawDataFile& recording, unsigned int first, unsigned int count, unsigned int pyramidFrames) {
    TSweepDataSet::PyramidColumnFrames(pyramidFrames);
    double scales[16];
    for (double& scale : scales) {
        scale = 1.0;
    }
    Canvas canvas(kWidth, kHeight);
    TSweepGraph graph(0, 0, 70, 35, kWidth, kHeight, &recording, scales, GlobalGraphColors(), 0xFFFF, 4.0);
    graph.DataLimits(first, count, first == 0 && count == recording.SampleCount());
    OWL::TRect rect = canvas.Rect();
    SetupDC(canvas.DC(), rect);
    graph.Show(canvas.DC());
    graph.InitializeData(canvas.DC(), true);
    graph.DrawData(canvas.DC(), 0, 0);
    return canvas.Image();
}

// Pixels that differ between two pictures of one size.
int Differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return a.width() * a.height();
    }
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            count += left[x] != right[x] ? 1 : 0;
        }
    }
    return count;
}

// Pixels of the data area that are not the background.
int Ink(const QImage& image) {
    const QRgb background = image.pixel(kWidth - 2, kHeight / 2);
    int count = 0;
    for (int y = 40; y < kHeight; ++y) {
        for (int x = 72; x < kWidth - 1; ++x) {
            count += image.pixel(x, y) != background ? 1 : 0;
        }
    }
    return count;
}

struct PyramidCase {
    int minutes;
    int width; // bits per sample
    int slotCount;
};

std::ostream& operator<<(std::ostream& out, const PyramidCase& c) {
    return out << c.minutes << " min, " << c.width << "-bit, " << c.slotCount << " slotCount";
}

class SweepPyramidTest : public ::testing::TestWithParam<PyramidCase> {
protected:
    void SetUp() override { EnsureQtApp(); }
    void TearDown() override { TSweepDataSet::PyramidColumnFrames(TSweepDataSet::DefaultPyramidColumnFrames); }

    // One recording per case for the whole program: an hour takes a while.
    static RawDataFile& RecordingFor(const PyramidCase& c) {
        static std::map<std::string, std::unique_ptr<RawDataFile>> recordings;
        const std::string key = std::to_string(c.minutes) + "/" + std::to_string(c.width) + "/" +
                                std::to_string(c.slotCount);
        auto& recording = recordings[key];
        if (!recording) {
            recording = MakeSweepRecording(static_cast<unsigned int>(c.minutes) * 60 * kRate, c.width, c.slotCount);
        }
        return *recording;
    }

    AppStringsScope strings_;
};

TEST_P(SweepPyramidTest, EveryZoomAndOffsetGivesThePixelsOfThePlainScan) {
    const PyramidCase c = GetParam();
    RawDataFile& recording = RecordingFor(c);
    const unsigned int total = recording.SampleCount();
    struct Window {
        unsigned int first;
        unsigned int count;
        const char* name;
    };
    const Window windows[] = {
        {0, total, "whole"},
        {0, total / 2 + 17, "first half"},
        {total / 3 + 41, total / 3 - 5, "middle third at an odd offset"},
        {total - total / 7 - 3, total / 7, "to three frames before the end"},
        {12345 % total, 1530 * 70 + 13, "about 70 frames a column"},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        const QImage plain = DrawSweep(recording, w.first, w.count, 0);
        const QImage low = DrawSweep(recording, w.first, w.count, kLowThreshold);
        const QImage usual = DrawSweep(recording, w.first, w.count, TSweepDataSet::DefaultPyramidColumnFrames);
        ASSERT_GT(Ink(plain), 10000) << "the traces are drawn";
        EXPECT_EQ(Differences(plain, low), 0);
        EXPECT_EQ(Differences(plain, usual), 0);
        if (&w == &windows[0]) {
            SavePng(low, "sweep_pyramid_" + std::to_string(c.minutes) + "min_" + std::to_string(c.width) + "bit.png");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SweepPyramidTest,
                         ::testing::Values(PyramidCase{1, 16, 16}, PyramidCase{10, 16, 16}, PyramidCase{60, 16, 16},
                                           PyramidCase{10, 8, 12}, PyramidCase{1, 16, 5}));

class SweepPyramidChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApp();
        // Ten minutes with room for two more: appends do not overwrite.
        recording_ = MakeSweepRecording(600000, 16, 16, 720000);
    }
    void TearDown() override { TSweepDataSet::PyramidColumnFrames(TSweepDataSet::DefaultPyramidColumnFrames); }

    // The whole trace through the pyramid equals the plain scan's.
    void ExpectSamePixels() {
        const unsigned int total = recording_->SampleCount();
        const QImage plain = DrawSweep(*recording_, 0, total, 0);
        const QImage pyramid = DrawSweep(*recording_, 0, total, kLowThreshold);
        EXPECT_EQ(Differences(plain, pyramid), 0);
    }

    unsigned int EmgIndex(unsigned int frame) const { return frame * 16 + 8; } // slot 8: channel 6

    std::unique_ptr<RawDataFile> recording_;
    AppStringsScope strings_;
};

TEST_F(SweepPyramidChangeTest, ThePyramidIsTheOneTheDrawingReads) {
    // A change made behind the recording's back (no edit counted) shows in
    // the plain scan's picture and not in the pyramid's: the pyramid is
    // what a wide column reads.
    const unsigned int total = recording_->SampleCount();
    const QImage before = DrawSweep(*recording_, 0, total, kLowThreshold);
    // Frame 300197 lies in the middle of a pixel column (392.16 frames a
    // column from frame 1 on) and of a block of the pyramid inside it.
    auto* samples = static_cast<unsigned short*>(const_cast<void*>(recording_->SampleBuffer()));
    samples[EmgIndex(300197)] = 0;
    const QImage plain = DrawSweep(*recording_, 0, total, 0);
    const QImage pyramid = DrawSweep(*recording_, 0, total, kLowThreshold);
    EXPECT_GT(Differences(plain, before), 0);
    EXPECT_EQ(Differences(pyramid, before), 0);
}

TEST_F(SweepPyramidChangeTest, EveryChangeOfTheSamplesIsDrawn) {
    struct Change {
        const char* name;
        std::function<void(RawDataFile&)> apply;
    };
    const Change changes[] = {
        {"single samples written", [this](RawDataFile& r) {
             for (unsigned int f = 100000; f < 100050; ++f) {
                 r.write(EmgIndex(f), 65535);
             }
         }},
        {"a sample replaced", [this](RawDataFile& r) { r.replace(EmgIndex(450001), 1); }},
        {"a channel filtered", [](RawDataFile& r) { r.FilterChannel(6, 25, 0, r.SampleCount()); }},
        {"a channel scaled", [](RawDataFile& r) { r.ScaleChannel(7, 0.25, 1000, 500000); }},
        {"written through the locked buffer", [this](RawDataFile& r) {
             auto* words = static_cast<unsigned short*>(r.LockDataBuffer());
             for (unsigned int f = 200000; f < 200500; ++f) {
                 words[EmgIndex(f)] = 0;
             }
             r.UnlockDataBuffer();
         }},
        {"frames appended", [](RawDataFile& r) {
             unsigned short frame[16];
             for (unsigned int f = 0; f < 70000; ++f) {
                 for (int s = 0; s < 16; ++s) {
                     frame[s] = static_cast<unsigned short>(s < 6 ? 50000 : (f % 7 == 0 ? 100 : 60000));
                 }
                 r.write_sample(frame, 16);
             }
         }},
        {"cut back", [](RawDataFile& r) { r.SetOffset(r.SampleCount() - 123457); }},
        {"the first frames trimmed", [](RawDataFile& r) { r.TrimSamplesFromStart(777); }},
    };
    ExpectSamePixels();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(*recording_);
        ExpectSamePixels();
    }
}

TEST_F(SweepPyramidChangeTest, ThePyramidIsASmallShareOfTheSamples) {
    const SamplePyramid* pyramid = recording_->MinMaxPyramid();
    ASSERT_NE(pyramid, nullptr);
    const double samples = 600000.0 * 16 * 2;
    EXPECT_LT(static_cast<double>(pyramid->Bytes()) / samples, 0.07);
    EXPECT_EQ(pyramid->Frames(), 600000u);
}

} // namespace
