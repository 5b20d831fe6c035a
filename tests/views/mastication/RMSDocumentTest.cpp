// The RMS trace document: the moving RMS window against its definition
// (centred window, shrinking tail) for several widths, rates and time
// constants; the worked example of a 100-sample window; conversion of 8-
// and 12-bit recordings; what the document takes from its parent, the
// scale factors kept across a recomputation, a time-constant change, the
// description, and a parent without a recording.

#include "tests/docview/core/ChangeSpy.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/RMSTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "platform/win/MessageBox.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using docviewtest::ChangeSpy;

// A deterministic scatter of values around `centre`, `spread` either side.
unsigned short Scatter(int number, unsigned frame, unsigned centre, unsigned spread) {
    const std::uint32_t h = (frame + 1) * 2654435761u ^ static_cast<std::uint32_t>(number) * 40503u;
    return static_cast<unsigned short>(centre - spread + (h >> 7) % (2 * spread + 1));
}

// The trace the moving RMS must give, straight from its definition: output
// j holds the RMS of the deviations in the window right after input
// j + n/2 + 1 entered it; once the inputs run out, each further output
// first lets the oldest input leave, and a window of one input empties.
std::vector<unsigned short> ExpectedTrace(const std::vector<double>& deviations, int n) {
    const long total = static_cast<long>(deviations.size());
    const long half = n / 2;
    const long streamed = std::max(0L, total - (half + 1));
    const long held = std::min<long>(total, n);
    std::vector<unsigned short> out;
    for (long j = 0; j < total; ++j) {
        long first = 0;
        long last = -1; // empty
        if (j < streamed) {
            last = j + half + 1;
            first = std::max(0L, last - n + 1);
        } else if (held - (j - streamed) >= 2) {
            first = total - held + (j - streamed) + 1;
            last = total - 1;
        }
        double sum = 0.0;
        for (long k = first; k <= last; ++k) {
            sum +=
                deviations[static_cast<std::size_t>(k)] * deviations[static_cast<std::size_t>(k)];
        }
        const double mean = last >= first ? sum / static_cast<double>(last - first + 1) : 0.0;
        out.push_back(static_cast<unsigned short>(std::sqrt(mean) + 0.5));
    }
    return out;
}

// The channel's samples as 16-bit values (8 bits shifted by 8, 12 bits by
// 4) and their deviations from the truncated mean.
std::vector<double> Deviations(const std::vector<unsigned short>& raw, int width) {
    const int shift = width == 8 ? 8 : width == 12 ? 4 : 0;
    std::vector<double> values;
    double sum = 0.0;
    for (unsigned short v : raw) {
        values.push_back(static_cast<double>(v << shift));
        sum += values.back();
    }
    const double baseline =
        values.empty() ? 0.0 : std::floor(sum / static_cast<double>(values.size()));
    for (double& v : values) {
        v -= baseline;
    }
    return values;
}

std::vector<unsigned short> Channel(RawDataFile& data, int number) {
    const unsigned channels = data.NumberOfChannels();
    const auto slot = static_cast<unsigned>(data.GetChannelOrder(number));
    std::vector<unsigned short> values;
    for (unsigned f = 0; f < data.SampleCount(); ++f) {
        values.push_back(data[f * channels + slot]);
    }
    return values;
}

// 64-bit FNV-1a of a run of bytes.
std::uint64_t Fingerprint(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : bytes) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

class RMSDocumentTest : public ::testing::Test {
protected:
    // The recording document holds `recording`; it deletes the RMS
    // documents made under it.
    void Attach(std::unique_ptr<RawDataFile> recording) {
        Recording.AttachData(recording.release());
        Recording.SetDirty(false);
    }

    win::MessageBoxRecorder Boxes;
    TDataDocument Recording;
};

TEST(RMSWindow, IsTheNearestWholeNumberOfSamplesWithinTheRecording) {
    struct Case {
        unsigned rate;
        int timeConstant;
        unsigned frames;
        int window;
    };
    const Case cases[] = {
        {1000, 100, 100000, 100}, {4000, 25, 100000, 100},
        {333, 100, 100000, 33},   {1000, 7, 100000, 7},
        {1500, 1, 100000, 2},     {1000, 0, 100000, 1},
        {1000, -50, 100000, 1},   {0, 100, 100000, 1},
        {1000, 100, 60, 60},      {65535, 2147483647, 5000, 5000},
        {1000, 100, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.timeConstant) + " ms, " +
                     std::to_string(c.frames) + " frames");
        EXPECT_EQ(TEMG_RMSDocument::WindowLength(c.rate, c.timeConstant, c.frames), c.window);
    }
}

TEST_F(RMSDocumentTest, EveryChannelFollowsTheMovingWindowAndItsShrinkingTail) {
    struct Case {
        int width;
        unsigned short rate;
        int timeConstant;
        unsigned frames;
    };
    const Case cases[] = {
        {16, 1000, 100, 400},  // window 100
        {16, 1000, 7, 300},    // an odd window
        {16, 4000, 25, 500},   // window 100 at 4 kHz
        {16, 1000, 0, 50},     // window 1
        {16, 1000, 5000, 300}, // a window longer than the recording: cut to it
        {16, 0, 100, 40},      // no sample rate: window 1
        {12, 1000, 20, 200},   // 12 bits, converted to 16
        {8, 1000, 20, 200},    // 8 bits, converted to 16
        {16, 1000, 100, 3},    // fewer frames than half a window
    };
    const std::vector<int> numbers = {1, 4, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " bits, " + std::to_string(c.rate) + " Hz, " +
                     std::to_string(c.timeConstant) + " ms, " + std::to_string(c.frames) +
                     " frames");
        const unsigned top = c.width == 8 ? 255 : c.width == 12 ? 4095 : 65535;
        auto sample = [&](int number, unsigned frame) -> unsigned short {
            if (number == 1) {
                return static_cast<unsigned short>(top / 4 + frame % (top / 2)); // a sawtooth
            }
            if (number == 4) {
                return Scatter(number, frame, top / 2, top / 3);
            }
            return static_cast<unsigned short>(top / 3); // constant
        };
        auto raw = rmstest::MakeSignalRecording(c.width, c.rate, numbers, c.frames, sample);
        std::vector<std::vector<unsigned short>> inputs;
        for (int number : numbers) {
            inputs.push_back(Channel(*raw, number));
        }
        TDataDocument parent;
        parent.AttachData(raw.release());
        auto* doc = new TEMG_RMSDocument(&parent, c.timeConstant);
        RawDataFile16* trace = doc->RMSData();
        ASSERT_NE(trace, nullptr);
        ASSERT_EQ(trace->SampleCount(), c.frames);
        EXPECT_EQ(trace->NumberOfChannels(), numbers.size());
        EXPECT_EQ(trace->SampleRate(), c.rate);
        EXPECT_EQ(doc->TimeConstant(), c.timeConstant);

        const int window = TEMG_RMSDocument::WindowLength(c.rate, c.timeConstant, c.frames);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            SCOPED_TRACE("channel " + std::to_string(numbers[i]));
            const std::vector<unsigned short> expected =
                ExpectedTrace(Deviations(inputs[i], c.width), window);
            EXPECT_EQ(Channel(*trace, numbers[i]), expected);
        }
        // The constant channel lies at its own average: no RMS at all.
        const std::vector<unsigned short> flat = Channel(*trace, 8);
        EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [](unsigned short v) { return v == 0; }));
        // The EMG channels' baseline is zero; other channels keep their
        // statistics, recomputed over the trace.
        EXPECT_EQ(trace->GetAverage(4), 0);
        EXPECT_EQ(trace->GetAverage(8), 0);
        const std::vector<unsigned short> jaw = Channel(*trace, 1);
        EXPECT_EQ(trace->GetMaximum(1), *std::max_element(jaw.begin(), jaw.end()));
        EXPECT_FALSE(doc->IsDirty());
    }
}

TEST_F(RMSDocumentTest, AHundredSampleWindowWritesItsFirstOutputAfterInput51) {
    // Two EMG channels resting at 30000, each with one deviation of 520:
    // channel 4 at input 51, channel 5 at input 52. A matching dip at input
    // 900 keeps both averages at 30000.
    auto sample = [](int number, unsigned frame) -> unsigned short {
        const unsigned spike = number == 4 ? 51 : 52;
        return frame == spike ? 30520 : frame == 900 ? 29480 : 30000;
    };
    Attach(rmstest::MakeSignalRecording(16, 1000, {4, 5}, 1000, sample));
    ASSERT_EQ(Recording.GetData()->GetAverage(4), 30000);
    auto* doc = new TEMG_RMSDocument(&Recording, 100);
    const std::vector<unsigned short> four = Channel(*doc->RMSData(), 4);
    const std::vector<unsigned short> five = Channel(*doc->RMSData(), 5);

    // Output 0 holds inputs 0 .. 51: channel 4's deviation is in, 5's not.
    EXPECT_EQ(four[0], 72); // 520 / sqrt(52)
    EXPECT_EQ(five[0], 0);
    EXPECT_EQ(five[1], 71); // inputs 0 .. 52: 520 / sqrt(53)
    // The window fills up (48: 100 inputs) and keeps input 51 until output 99.
    EXPECT_EQ(four[46], 53); // 520 / sqrt(98)
    EXPECT_EQ(four[48], 52);
    EXPECT_EQ(four[99], 52);
    EXPECT_EQ(four[100], 0);
    // The last 51 outputs come from the shrinking tail, whose first
    // output has already let the dip at 900 go.
    EXPECT_EQ(four[948], 52);
    EXPECT_EQ(four[949], 0);
    EXPECT_EQ(four[999], 0);
}

TEST_F(RMSDocumentTest, AWindowOfOneSampleGivesTheNextInputsDeviation) {
    auto sample = [](int, unsigned frame) -> unsigned short {
        return static_cast<unsigned short>(1000 + (frame % 2 == 0 ? 37 : -37));
    };
    Attach(rmstest::MakeSignalRecording(16, 1000, {6}, 11, sample)); // average 1000 + 37/11 -> 1003
    auto* doc = new TEMG_RMSDocument(&Recording, 0);
    const std::vector<unsigned short> out = Channel(*doc->RMSData(), 6);
    ASSERT_EQ(out.size(), 11u);
    for (std::size_t j = 0; j + 1 < out.size(); ++j) {
        EXPECT_EQ(out[j], (j + 1) % 2 == 0 ? 34 : 40) << "output " << j;
    }
    EXPECT_EQ(out.back(), 0);
}

TEST_F(RMSDocumentTest, TakesTheParentsStoredTraceAndScalesAndIsClean) {
    Attach(rmstest::MakeSignalRecording(
        16, 1000, {1, 4, 5}, 500, [](int n, unsigned f) { return Scatter(n, f, 30000, 2000); }));
    Recording.SetDatabaseTrace(nullptr, 4711);
    Recording.Scale(0, 0.25);
    Recording.Scale(2, 3.5);
    auto* doc = new TEMG_RMSDocument(&Recording);
    EXPECT_EQ(doc->TimeConstant(), 100);
    EXPECT_EQ(doc->GetTraceNumber(), 4711u);
    EXPECT_EQ(doc->GetParentDataDocument(), &Recording);
    EXPECT_EQ(doc->RawData(), Recording.GetData());
    EXPECT_TRUE(doc->IsOpen());
    for (int slot = 0; slot < 16; ++slot) {
        EXPECT_EQ(doc->Scale(slot), Recording.Scale(slot)) << "slot " << slot;
    }
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_FALSE(Recording.IsDirty());
    // The raw recording is left as it was.
    EXPECT_NE(Recording.GetData()->GetAverage(4), 0);
}

TEST_F(RMSDocumentTest, ANewTimeConstantRebuildsTheTraceAndKeepsTheScales) {
    Attach(rmstest::MakeSignalRecording(
        16, 1000, {4, 5}, 600, [](int n, unsigned f) { return Scatter(n, f, 30000, 2000); }));
    auto* doc = new TEMG_RMSDocument(&Recording, 100);
    RawDataFile16* first = doc->RMSData();
    const std::vector<unsigned short> before = Channel(*first, 4);

    doc->ChangeTimeConstant(100);
    EXPECT_EQ(doc->RMSData(), first);
    EXPECT_EQ(Channel(*doc->RMSData(), 4), before);

    doc->Scale(1, 6.0);
    doc->ChangeTimeConstant(20);
    EXPECT_EQ(doc->TimeConstant(), 20);
    EXPECT_NE(Channel(*doc->RMSData(), 4), before);
    EXPECT_EQ(doc->Scale(1), 6.0);
    EXPECT_EQ(doc->RMSData()->GetAverage(4), 0);
    EXPECT_EQ(doc->RMSData()->GetAverage(5), 0);
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_EQ(doc->GetData(), doc->RMSData());

    // Back to 100 ms: the same trace as at first.
    doc->ChangeTimeConstant(100);
    EXPECT_EQ(Channel(*doc->RMSData(), 4), before);
}

TEST_F(RMSDocumentTest, ARebuiltTraceOfALongRecordingIsTheTraceBuiltAfresh) {
    // Long enough (11 MB of samples) for the rebuilt trace to take over
    // the memory of the trace it replaces.
    constexpr unsigned kFrames = 700000;
    Attach(rmstest::MakeSignalRecording(16, 4000, {0, 1, 2, 4, 5, 6, 7, 8}, kFrames,
                                        [](int n, unsigned f) { return Scatter(n, f, 30000, 9000); }));
    auto* rebuilt = new TEMG_RMSDocument(&Recording, 100);
    rebuilt->ChangeTimeConstant(20);
    auto* fresh = new TEMG_RMSDocument(&Recording, 20);

    RawDataFile16& a = *rebuilt->RMSData();
    RawDataFile16& b = *fresh->RMSData();
    ASSERT_EQ(a.SampleCount(), kFrames);
    ASSERT_EQ(a.MaxIndex(), b.MaxIndex());
    const auto* x = static_cast<const unsigned short*>(a.LockDataBuffer());
    const auto* y = static_cast<const unsigned short*>(b.LockDataBuffer());
    unsigned differing = 0;
    for (unsigned i = 0; i < a.MaxIndex(); ++i) {
        differing += x[i] != y[i];
    }
    a.UnlockDataBuffer();
    b.UnlockDataBuffer();
    EXPECT_EQ(differing, 0u);
    for (int number : {0, 4, 8}) {
        EXPECT_EQ(a.GetAverage(number), b.GetAverage(number)) << number;
    }
}

TEST_F(RMSDocumentTest, ARebuiltTraceKeepsItsRecordedSamplesAndStatistics) {
    // Traces rebuilt after a time-constant change, recorded once from the
    // plain copy-then-pass build: the stored image of the trace (header with
    // every statistic, the centric occlusion frame and the jaw measurements,
    // then the samples) and the ring. Generated chewing with jaw and EMG
    // channels at 16 bits, and a jaw sawtooth with scattered EMG at 12 and 8
    // bits (converted), one of them with a window longer than the recording.
    struct Case {
        const char* name;
        int width;
        int timeConstant;
        std::uint64_t header;
        std::uint64_t samples;
        std::vector<unsigned short> maxima; // by slot
        std::vector<int> averages;          // by slot
        unsigned coFrame;
    };
    const std::vector<Case> cases = {
        {"chewing", 16, 37, 5235438386298621642ull, 10383374722733054039ull,
         {8849, 3284, 2848, 4255, 4247, 4247, 4260, 4239, 4268, 4229, 4286},
         {4153, 934, 450, 0, 0, 0, 0, 0, 0, 0, 0}, 1056},
        {"sawtooth", 12, 20, 15632146035645041870ull, 16177895505749607326ull,
         {16167, 32281, 31829, 14836, 15202}, {8041, 12027, 24054, 0, 0}, 249},
        {"sawtooth", 8, 20, 2914651591719615486ull, 5235912365578878829ull,
         {11525, 25350, 19760, 14842, 15157}, {9160, 16446, 18639, 0, 0}, 46},
        {"sawtooth", 16, 5000, 16264873272855905663ull, 11112468653005838003ull,
         {2311, 4582, 9165, 12644, 12627}, {2106, 2564, 5128, 0, 0}, 479},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.width) + " bits, " +
                     std::to_string(c.timeConstant) + " ms");
        TDataDocument parent;
        if (std::string(c.name) == "chewing") {
            chewrec::ChewingOptions options;
            options.emg = true;
            options.cycles = 4;
            parent.AttachData(chewrec::MakeChewingRecording(options).recording.release());
        } else {
            const unsigned top = c.width == 8 ? 255 : c.width == 12 ? 4095 : 65535;
            parent.AttachData(rmstest::MakeSignalRecording(
                                  c.width, 1000, {1, 0, 3, 4, 5}, 2000,
                                  [&](int number, unsigned frame) -> unsigned short {
                                      if (number <= 3) {
                                          return static_cast<unsigned short>(
                                              top / 4 + (frame * (number + 3)) % (top / 2));
                                      }
                                      return Scatter(number, frame, top / 2, top / 3);
                                  })
                                  .release());
        }
        auto* doc = new TEMG_RMSDocument(&parent, 100);
        doc->ChangeTimeConstant(c.timeConstant);
        TRMSTraceFile& trace = *doc->RMSData();

        const unsigned channels = trace.NumberOfChannels();
        const unsigned frames = trace.SampleCount();
        EXPECT_EQ(trace.MaxIndex(), frames * channels);
        EXPECT_EQ(trace.SampleTotal(), frames);
        EXPECT_EQ(trace.DataStart(), 0u);
        EXPECT_EQ(trace.DataEnd(), frames * channels);
        EXPECT_EQ(trace.FileStatus(), RawDataFile::StatusGood);
        std::vector<unsigned short> maxima;
        std::vector<int> averages;
        for (unsigned slot = 0; slot < channels; ++slot) {
            const int number = trace.GetChannelNumber(static_cast<int>(slot));
            maxima.push_back(trace.GetMaximum(number));
            averages.push_back(trace.GetAverage(number));
        }
        EXPECT_EQ(maxima, c.maxima);
        EXPECT_EQ(averages, c.averages);
        EXPECT_EQ(trace.Get_CO_Offset(), c.coFrame);

        std::ostringstream image;
        ASSERT_TRUE(trace.save(image));
        const std::string bytes = image.str();
        const std::size_t headerBytes = bytes.size() - static_cast<std::size_t>(frames) * channels * 2;
        EXPECT_EQ(Fingerprint(bytes.substr(0, headerBytes)), c.header);
        EXPECT_EQ(Fingerprint(bytes.substr(headerBytes)), c.samples);
    }
}

TEST_F(RMSDocumentTest, ARecomputationReadsTheRecordingTheParentHoldsNow) {
    Attach(rmstest::MakeSignalRecording(16, 1000, {4}, 200, [](int, unsigned) { return 100; }));
    auto* doc = new TEMG_RMSDocument(&Recording, 10);
    Recording.AttachData(rmstest::MakeSignalRecording(16, 1000, {4}, 300, [](int, unsigned f) {
                             return static_cast<unsigned short>(f % 2 == 0 ? 150 : 50);
                         }).release());
    doc->ChangeTimeConstant(20);
    EXPECT_EQ(doc->RawData(), Recording.GetData());
    ASSERT_EQ(doc->RMSData()->SampleCount(), 300u);
    EXPECT_EQ(Channel(*doc->RMSData(), 4)[100], 50);
}

TEST_F(RMSDocumentTest, ADescriptionGoesToBothRecordingsAndMarksTheParent) {
    Attach(rmstest::MakeSignalRecording(16, 1000, {4}, 100, [](int, unsigned) { return 100; }));
    auto* doc = new TEMG_RMSDocument(&Recording);
    auto* spy = new ChangeSpy(*doc);

    doc->SetDescription("Chewing gum, left side");
    EXPECT_TRUE(Recording.GetDirtyFlag());
    EXPECT_FALSE(doc->GetDirtyFlag());
    EXPECT_STREQ(Recording.GetData()->Description(), "Chewing gum, left side");
    EXPECT_STREQ(doc->RMSData()->Description(), "Chewing gum, left side");
    EXPECT_EQ(spy->Changes, 1);

    // The recording document passes its own description on to the trace.
    Recording.SetDescription("Peanuts");
    EXPECT_STREQ(doc->RMSData()->Description(), "Peanuts");
    EXPECT_EQ(spy->Changes, 2);
}

TEST_F(RMSDocumentTest, WithoutARecordingThereIsNoTraceAndNothingBreaks) {
    // The parent has nothing to open.
    auto* doc = new TEMG_RMSDocument(&Recording);
    EXPECT_FALSE(doc->IsOpen());
    EXPECT_EQ(doc->RMSData(), nullptr);
    EXPECT_EQ(doc->RawData(), nullptr);
    doc->ChangeTimeConstant(50);
    doc->SetDescription("nothing");
    EXPECT_EQ(doc->RMSData(), nullptr);
    // One silent attempt to open the parent's file, not one per change.
    EXPECT_EQ(Recording.FailedOpenCount(), 1);
    EXPECT_TRUE(Boxes.Boxes().empty());

    TEMG_RMSDocument orphan(nullptr);
    EXPECT_EQ(orphan.GetParentDataDocument(), nullptr);
    EXPECT_EQ(orphan.RMSData(), nullptr);
}

} // namespace
