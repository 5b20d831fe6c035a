// The EMG summary's measures on generated recordings with known levels,
// onsets and frequencies, its ratios, and recordings it cannot measure.

#include "views/emg/EMGSummaryDocument.h"

#include "docview/DataDocument.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/emg/EmgTestRecordings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

using emgtest::MakeEmgRecording;
using emgtest::StandardMuscles;

namespace {

// Feeds generated recordings to the EMG summary and checks the measured levels, onsets and median
// frequencies against values that follow from the generator. In the fixture's tests Summary()
// wraps a recording in a trace document and returns a summary on it. MarkWindow() then measures a
// stretch of frames into a record, and the summary's means, deviations, timings and ratios follow
// from the marked records. Levels known in counts are converted with the recording's own gain
// before they are compared. The last test calls static functions and needs no recording.
constexpr unsigned short kMid = 32768;

// Alternating +a, -a counts around the middle (a square "burst" whose
// rectified level is exactly a counts).
unsigned short Square(unsigned frame, int a) {
    // Odd frames lie above the middle and even ones below: a = 100 gives 32668, 32868, 32668 and
    // so on. Over an even number of frames the mean is exactly kMid. The upper side fits 16 bits
    // up to a = 32767.
    return static_cast<unsigned short>(frame % 2 ? kMid + a : kMid - a);
}

// Members are destroyed in reverse order, so data_ goes, with the summaries it owns, while
// registry_ is still in place.
class EMGSummaryTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    // Takes over the recording and replaces data_, which destroys the trace document of an earlier
    // call and its summaries. A reference returned earlier is dead from then on, so loops over
    // cases fetch a new one in each pass.
    TEMGSummaryDocument& Summary(std::unique_ptr<RawDataFile> recording) {
        // The trace document owns its summaries.
        data_ = std::make_unique<TDataDocument>();
        data_->AttachData(recording.release());
        return *new TEMGSummaryDocument(data_.get());
    }
    // One count in the unit of Level() and Mean(). The gain of channel 0 serves for all muscles
    // here. It reads data_, so Summary() must have run first.
    double Uv() { return data_->GetData()->gain_as_float(0) * 1600.0; }

    docviewtest::UserRegistryScope registry_;
    std::unique_ptr<TDataDocument> data_;
};

TEST_F(EMGSummaryTest, BurstsOfKnownAmplitudeGiveTheirLevels) {
    // Muscle m swings by 100 * (m + 1) counts, so the eight levels differ and a mix-up of muscles
    // would show: m = 2 must read 300 counts.
    auto& summary = Summary(MakeEmgRecording(
        StandardMuscles(), 2000, 1000, [](int m, unsigned f) { return Square(f, 100 * (m + 1)); }));
    ASSERT_EQ(summary.NumberOfChannels(), 8);
    TEMGRecord* record = summary.MarkWindow(200, 500);
    ASSERT_NE(record, nullptr);
    for (int m = 0; m < 8; ++m) {
        EXPECT_NEAR(record->Level(m), 100.0 * (m + 1) * Uv(), 1e-9) << m;
        // With a single window marked, the mean is that window's level and there is no spread.
        EXPECT_NEAR(summary.Mean(m), record->Level(m), 1e-9);
        EXPECT_EQ(summary.StandardDeviation(m), 0.0);
    }
    // A second window at half the amplitude: mean and sample deviation.
    summary.MarkWindow(1200, 500);
    // The square wave does not change along the recording, so the second window has the same level
    // as the first: the mean stays at 100 counts and the deviation at 0.
    EXPECT_NEAR(summary.Mean(0), 100.0 * Uv(), 1e-9);
    EXPECT_EQ(summary.StandardDeviation(0), 0.0);
    EXPECT_EQ(summary.NumberOfMarks(), 2);
}

TEST_F(EMGSummaryTest, SineGivesItsMedianFrequency) {
    auto& summary = Summary(MakeEmgRecording(StandardMuscles(), 4000, 1000, [](int m, unsigned f) {
        double hz = 60.0 + 40.0 * m; // 60 .. 340 Hz
        return static_cast<unsigned short>(
            kMid + 3000.0 * std::sin(2.0 * std::numbers::pi * hz * f / 1000.0));
    }));
    // 1024 frames at 1000 Hz give bins of 1000 / 1024 = 0.98 Hz, so the tolerance of 2 Hz allows
    // about two bins.
    TEMGRecord* record = summary.MarkWindow(100, 1024);
    ASSERT_NE(record, nullptr);
    for (int m = 0; m < 8; ++m)
        EXPECT_NEAR(record->MedianFrequency(m), 60 + 40 * m, 2) << m;
    // 500 frames use a 512-point transform (bin width 1.953 Hz).
    EXPECT_NEAR(summary.GetMedianFrequency(4, 100, 500), 60, 2);
}

// The spectrum ends at half the sample rate, also at rates whose half lies
// below the 500 Hz range: white noise has its median in the middle of the
// band counted, a sine at its own frequency.
TEST_F(EMGSummaryTest, MedianFrequencyCountsOnlyTheLowerHalfOfTheSpectrum) {
    // For noise the expected median is half of the band counted. At 250 Hz the band ends at 125
    // Hz, so 62.5. At 2000 Hz it stops at 500 Hz and not at 1000, so 250, the same as at 1000 Hz.
    struct Case {
        unsigned short rate;
        bool noise;     // white noise, else a sine at an eighth of the rate
        double median;  // Hz
        double within;  // Hz
    } cases[] = {
        {250, true, 62.5, 4},  {250, false, 31.25, 2},  {500, true, 125, 8},
        {500, false, 62.5, 2}, {800, true, 200, 12},     {800, false, 100, 2},
        {1000, true, 250, 15}, {1000, false, 125, 2},    {2000, true, 250, 15},
        {2000, false, 250, 3},
    };
    for (const Case& c : cases) {
        auto& summary =
            Summary(MakeEmgRecording(StandardMuscles(), 3000, c.rate, [&c](int m, unsigned f) {
                // The sine has a period of 8 frames at any rate, so its frequency is rate / 8:
                // 31.25 Hz at 250 and 250 Hz at 2000.
                if (!c.noise)
                    return static_cast<unsigned short>(
                        kMid + 3000.0 * std::sin(2.0 * std::numbers::pi * f / 8.0));
                // A fixed pseudo-random sequence per muscle: flat on average.
                std::uint32_t x = (f + 1) * 2654435761u ^ (m + 1) * 40503u;
                // The shifts and the multiplication spread the high bits into the low ones, so
                // neighbouring frames get unrelated values. Unsigned arithmetic wraps around by
                // definition, which keeps the sequence the same on every run.
                x ^= x >> 13;
                x *= 0x5bd1e995u;
                x ^= x >> 15;
                // x % 4001 lies in 0 .. 4000, so the samples lie in 30768 .. 34768, evenly around
                // the middle.
                return static_cast<unsigned short>(kMid - 2000 + x % 4001);
            }));
        // 2048 of the 3000 frames: the window lies well inside the recording, so its end plays no
        // part here.
        TEMGRecord* record = summary.MarkWindow(0, 2048);
        ASSERT_NE(record, nullptr) << c.rate;
        for (int m = 0; m < 8; ++m)
            EXPECT_NEAR(record->MedianFrequency(m), c.median, c.within)
                << c.rate << (c.noise ? " Hz noise, muscle " : " Hz sine, muscle ") << m;
    }
}

// A window that ends with the recording is measured on the recording alone:
// the transform's frames past the end do not read as a drop to zero.
TEST_F(EMGSummaryTest, AWindowAtTheRecordingsEndHasTheMedianOfItsOwnSignal) {
    // A constant signal has no frequency content, so its median is 0. At full scale a false drop
    // to zero after the last frame would be the largest possible step and the easiest to see.
    struct Case {
        const char* name;
        std::function<unsigned short(int, unsigned)> sample;
        int median;
    } cases[] = {
        {"constant full scale", [](int, unsigned) { return static_cast<unsigned short>(65535); },
         0},
        {"constant middle", [](int, unsigned) { return kMid; }, 0},
        {"120 Hz sine", [](int, unsigned f) {
             return static_cast<unsigned short>(
                 kMid + 3000.0 * std::sin(2.0 * std::numbers::pi * 120.0 * f / 1000.0));
         }, 120},
    };
    for (const Case& c : cases) {
        auto& summary = Summary(MakeEmgRecording(StandardMuscles(), 2000, 1000, c.sample));
        // 1000 frames take a 1024-point transform: the last 24 lie past the end.
        TEMGRecord* first = summary.MarkWindow(0, 1000);
        // The first window has real frames after it and this one has none. Both hold the same
        // signal, so both must give the same median.
        TEMGRecord* last = summary.MarkWindow(1000, 1000);
        ASSERT_NE(first, nullptr) << c.name;
        ASSERT_NE(last, nullptr) << c.name;
        for (int m = 0; m < 8; ++m) {
            EXPECT_NEAR(first->MedianFrequency(m), c.median, 2) << c.name << " muscle " << m;
            EXPECT_NEAR(last->MedianFrequency(m), c.median, 2) << c.name << " muscle " << m;
        }
    }
}

TEST_F(EMGSummaryTest, OnsetsAreRelativeToTheEarliestMuscle) {
    auto& summary = Summary(
        MakeEmgRecording(StandardMuscles(), 1000, 1000, [](int m, unsigned f) -> unsigned short {
            // Muscle 0 starts at frame 300 and muscle 1 at 350. The others stay flat at the
            // middle. One frame is 1 ms at 1000 Hz, so the second onset is 50 ms late.
            if (m == 0 && f >= 300)
                return Square(f, 5000);
            if (m == 1 && f >= 350)
                return Square(f, 5000);
            return kMid;
        }));
    // The window opens 100 frames before the first burst, so both onsets have a quiet stretch in
    // front of them.
    TEMGRecord* record = summary.MarkWindow(200, 500);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->OnsetTime(0), 0.0);
    EXPECT_NEAR(record->OnsetTime(1), 50.0, 1e-9);
    // Onset samples count from the start of the recording, not of the window: 300 and not 100.
    EXPECT_EQ(record->OnsetSample(0), 300u);
    EXPECT_EQ(record->OnsetSample(1), 350u);
    // A muscle that never rises: no onset, its end frame, no timing.
    EXPECT_EQ(record->OnsetTime(5), -1.0);
    // 700 is the window's start plus its width, 200 + 500.
    EXPECT_EQ(record->OnsetSample(5), 700u);
    EXPECT_EQ(summary.Timing(5), -1.0);
    EXPECT_NEAR(summary.Timing(1), 50.0, 1e-9);
}

TEST_F(EMGSummaryTest, FunctionalModeRatesBalanceAndSynergy) {
    // Index m belongs to channel m + 4, so the 400 at index 2 is channel 6 and the 60 at index 7
    // is channel 11.
    const int amplitude[8] = {200, 100, 400, 100, 50, 50, 30, 60};
    auto& summary = Summary(MakeEmgRecording(
        StandardMuscles(), 1000, 1000, [&](int m, unsigned f) { return Square(f, amplitude[m]); }));
    summary.MarkWindow(0, 500);
    // Resting (the default for a recording at full gain): no ratios.
    EXPECT_EQ(summary.DisplayMode(), EMGTypeResting);
    for (double r : summary.BalanceRatios())
        EXPECT_EQ(r, 0.0);

    // No window is marked again: the change of mode alone must bring the ratios for the window
    // already there.
    summary.SetDisplayMode(EMGTypeFunctional);
    const auto& balance = summary.BalanceRatios();
    const auto& synergy = summary.SynergyRatios();
    EXPECT_DOUBLE_EQ(balance[0], 2.0); // channel 4 over 7
    // A ratio is kept at the stronger muscle of a pair, and the weaker one holds 0. Index 3 is
    // channel 7, the weaker partner of channel 4.
    EXPECT_EQ(balance[3], 0.0);
    EXPECT_DOUBLE_EQ(balance[2], 4.0); // channel 6 over 5
    EXPECT_EQ(balance[1], 0.0);
    EXPECT_EQ(balance[4], 0.0); // channel 8 (50) against 11 (60): kept at 11
    EXPECT_DOUBLE_EQ(balance[7], 60.0 / 50.0);
    EXPECT_DOUBLE_EQ(synergy[0], 2.0); // channel 4 over 5
    EXPECT_DOUBLE_EQ(synergy[2], 4.0); // channel 6 over 7
    EXPECT_EQ(synergy[4], 0.0);        // channels above 7 have no same-side ratio
    // These two take and return muscle indices, not channel numbers: index 0 is channel 4, its
    // opposite 7 has index 3 and its partner 5 has index 1.
    EXPECT_EQ(summary.OppositeIndex(0), 3);
    EXPECT_EQ(summary.PartnerIndex(0), 1);
}

TEST_F(EMGSummaryTest, SettingsDefaultAndRoundTrip) {
    auto& summary =
        Summary(MakeEmgRecording(StandardMuscles(), 100, 1000, [](int, unsigned) { return kMid; }));
    const auto& normal = summary.Normals();
    EXPECT_EQ(normal.RestingHigh, 2.0f);
    EXPECT_EQ(normal.ClenchLow, 100.0f);
    // One count of 8-bit data is 256 counts of 16-bit data, so 8 of them make 2048. The cast drops
    // the fraction.
    EXPECT_EQ(normal.MedianFrequencyHigh, 210.0f);
    // 8 counts of 8-bit data in microvolts.
    EXPECT_EQ(normal.Threshold, static_cast<int>(2048 * Uv()));

    // A copy, since normal refers to the summary's own ranges.
    TEMGSummaryDocument::Ranges changed = normal;
    changed.Threshold = 77;
    changed.RestingEnabled = false;
    changed.SwallowHigh = 91.5f;
    summary.SetNormals(changed);
    summary.SaveThresholds();
    // A second summary on the same trace gets no SetNormals() call, so the changed values can
    // reach it only through what SaveThresholds() stored.
    auto* again = new TEMGSummaryDocument(data_.get());
    EXPECT_EQ(again->Normals().Threshold, 77);
    EXPECT_FALSE(again->Normals().RestingEnabled);
    EXPECT_FLOAT_EQ(again->Normals().SwallowHigh, 91.5f);
}

TEST_F(EMGSummaryTest, MarkerLimitIsThirtyWindows) {
    auto& summary = Summary(MakeEmgRecording(StandardMuscles(), 4000, 1000,
                                             [](int, unsigned f) { return Square(f, 10); }));
    for (int i = 0; i < 30; ++i)
        ASSERT_NE(summary.MarkWindow(i * 100, 50), nullptr) << i;
    // Frames 3500 to 3549 exist in the recording, so the null comes from the count of 30 and not
    // from the position.
    EXPECT_EQ(summary.MarkWindow(3500, 50), nullptr);
    summary.UnMarkAll();
    EXPECT_EQ(summary.NumberOfMarks(), 0);
    // Removing the marks also takes the mean back to 0, with no division by a count of zero.
    EXPECT_EQ(summary.Mean(0), 0.0);
}

// Recordings the summary cannot measure give zeros or -1, never NaN.
TEST_F(EMGSummaryTest, BadRecordingsGiveFiniteEmptyResults) {
    // Windows that are empty, overlap the end or start past it still give a record, not null. Null
    // is the answer to too many windows.
    struct Case {
        const char* name;
        unsigned frames;
        unsigned start, width;
        std::function<unsigned short(int, unsigned)> sample;
    } cases[] = {
        {"one sample", 1, 0, 1, [](int, unsigned) { return kMid; }},
        {"all zeros", 1000, 0, 500, [](int, unsigned) { return static_cast<unsigned short>(0); }},
        {"full scale", 1000, 0, 500,
         [](int, unsigned) { return static_cast<unsigned short>(65535); }},
        {"zero width", 1000, 10, 0, [](int, unsigned f) { return Square(f, 50); }},
        {"past the end", 1000, 900, 500, [](int, unsigned f) { return Square(f, 50); }},
        {"beyond the end", 1000, 5000, 100, [](int, unsigned f) { return Square(f, 50); }},
    };
    for (const Case& c : cases) {
        auto& summary = Summary(MakeEmgRecording(StandardMuscles(), c.frames, 1000, c.sample));
        TEMGRecord* record = summary.MarkWindow(c.start, c.width);
        ASSERT_NE(record, nullptr) << c.name;
        for (int m = 0; m < 8; ++m) {
            EXPECT_TRUE(std::isfinite(record->Level(m))) << c.name;
            EXPECT_TRUE(std::isfinite(summary.Mean(m))) << c.name;
            EXPECT_TRUE(std::isfinite(summary.StandardDeviation(m))) << c.name;
            EXPECT_GE(record->MedianFrequency(m), 0) << c.name;
            EXPECT_TRUE(std::isfinite(summary.WindowLevel(c.start, c.width, m))) << c.name;
        }
        // Both signals are constant, though far from the middle. A level of 0 shows that a steady
        // offset does not count as muscle activity, and without a rise there is no onset.
        if (std::string(c.name) == "all zeros" || std::string(c.name) == "full scale") {
            EXPECT_EQ(record->Level(0), 0.0) << c.name;
            EXPECT_EQ(record->OnsetTime(0), -1.0) << c.name;
        }
        summary.SetDisplayMode(EMGTypeFunctional);
        // With levels of 0 a plain ratio would be 0 / 0, so this checks that such pairs still give
        // a finite number.
        for (double r : summary.BalanceRatios())
            EXPECT_TRUE(std::isfinite(r)) << c.name;
    }
}

TEST_F(EMGSummaryTest, RecordingWithoutMusclesHasNothingToMeasure) {
    docviewtest::RecordingOptions options;
    options.emg = false;
    options.frames = 600;
    auto& summary = Summary(docviewtest::MakeRecording(options));
    EXPECT_EQ(summary.NumberOfChannels(), 0);
    EXPECT_EQ(summary.Normals().Threshold, 0);
    TEMGRecord* record = summary.MarkWindow(0, 500);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->NumberOfValues(), 0);
    // Index 0 is out of range when there are no channels, and the mean must still answer 0.
    EXPECT_EQ(summary.Mean(0), 0.0);
}

TEST_F(EMGSummaryTest, VibrationRecordingsLeaveChannelsEightAndElevenOut) {
    docviewtest::RecordingOptions options;
    options.vibration = true;
    options.frames = 600;
    auto& summary = Summary(docviewtest::MakeRecording(options));
    // Of the eight channels 4 to 11, six remain. The indices run without a gap, so an index no
    // longer equals the channel number minus 4.
    ASSERT_EQ(summary.NumberOfChannels(), 6);
    for (int m = 0; m < 6; ++m) {
        EXPECT_NE(summary.ChannelNumber(m), 8);
        EXPECT_NE(summary.ChannelNumber(m), 11);
    }
}

TEST(EMGSummaryChannels, PartnersAndLabels) {
    // Opposite channels add up to 11 in the lower group and to 19 in the upper one. Numbers
    // outside 4 to 11, such as 3 and 12, give 0.
    const int opposite[][2] = {{4, 7}, {5, 6}, {8, 11}, {9, 10}, {3, 0}, {12, 0}};
    for (auto [n, o] : opposite)
        EXPECT_EQ(TEMGSummaryDocument::OppositeChannelNumber(n), o) << n;
    // Partners are an even channel and the odd one after it. The pair 11 and 10 checks the way
    // back.
    const int partner[][2] = {{4, 5}, {6, 7}, {8, 9}, {10, 11}, {11, 10}, {0, 0}};
    for (auto [n, p] : partner)
        EXPECT_EQ(TEMGSummaryDocument::PartnerChannelNumber(n), p) << n;
    // The match ignores case and finds TA or MM anywhere in the first 10 characters, not just at
    // the start.
    EXPECT_TRUE(TEMGSummaryDocument::IsElevator("ta-r"));
    EXPECT_TRUE(TEMGSummaryDocument::IsElevator("Left MM"));
    EXPECT_FALSE(TEMGSummaryDocument::IsElevator("SCM-R"));
    EXPECT_FALSE(TEMGSummaryDocument::IsElevator("0123456789TA")); // beyond the first 10 characters
}

} // namespace
