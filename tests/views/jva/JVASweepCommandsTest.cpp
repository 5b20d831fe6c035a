// The JVA sweep view's analysis commands: the still stretches AutoNoise
// measures, where Find Vibration puts the zoom, the quick-scan scaling, the
// wavelet hand-off's signals, slant trace and mask tapers; and the commands
// themselves on a real sweep view.

#include "views/jva/JVASweepAnalysis.h"

#include "tests/views/jva/JVATestSupport.h"
#include "tests/views/jva/SweepCmdsTestSupport.h"

#include "docview/DataMarker.h"
#include "views/jva/JVASummaryDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace clyjvavw;
using namespace sweepcmdstest;

namespace {

// ---------------------------------------------------------------------------
// Still stretches

// Channel 1 of a 12-bit recording (threshold 64): closed at 1000 for
// [0, 3000), opening and closing in steps of 100 per sample-run until 8000,
// still at 2000 for [8000, 14000), then moving to the end.
unsigned short StillMovingStill(unsigned frame) {
    if (frame < 3000) {
        return 1000;
    }
    if (frame >= 8000 && frame < 14000) {
        return 2000;
    }
    // A saw that leaves every value within 64 for far fewer than 1024 samples.
    return static_cast<unsigned short>(1500 + (frame % 200) * 10);
}

TEST(StillStretchTest, ACentredWindowInEveryStillStretchOfAZoomWidth) {
    auto recording = MakeJVARecording({20000, 4000, 12, false}, {StillMovingStill});
    const std::vector<unsigned> starts = StillStretchWindows(*recording, 1024);
    // A stretch's first sample is the one that ended the stretch before
    // (the first sample of all differs from the start value 0), so the
    // stretches are [1, 3000) and [8001, 14000).
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], 1 + (2999 - 1024) / 2);
    EXPECT_EQ(starts[1], 8001 + (5999 - 1024) / 2);
}

TEST(StillStretchTest, NoWindowWhenTheJawNeverRestsOrTheRecordingIsShort) {
    auto moving = MakeJVARecording({20000, 4000, 12, false},
                                   {[](unsigned f) { return static_cast<unsigned short>(500 + (f % 100) * 20); }});
    EXPECT_TRUE(StillStretchWindows(*moving, 1024).empty());
    // Shorter than the zoom width: nothing to scan, no wrapped end.
    auto shortRecording = MakeJVARecording({600, 4000, 12, false}, {});
    EXPECT_TRUE(StillStretchWindows(*shortRecording, 1024).empty());
    // A stretch that reaches the end of the scan is not taken.
    auto stillToTheEnd = MakeJVARecording({5000, 4000, 12, false}, {});
    EXPECT_TRUE(StillStretchWindows(*stillToTheEnd, 1024).empty());
}

TEST(StillStretchTest, TheThresholdFollowsTheSampleWidth) {
    // Steps of 60 stay still for a 12-bit recording (threshold 64) but not
    // for an 8-bit one (threshold 4).
    auto steps = [](unsigned f) { return static_cast<unsigned short>(f < 3000 ? 100 + (f % 2) * 3 : 200); };
    auto twelve = MakeJVARecording({9000, 1000, 12, false}, {steps});
    EXPECT_EQ(StillStretchWindows(*twelve, 1024).size(), 1u);
    auto wide = [](unsigned f) { return static_cast<unsigned short>(f < 3000 ? 100 + (f % 2) * 60 : 200); };
    auto eight = MakeJVARecording({9000, 1000, 8, false}, {wide});
    EXPECT_TRUE(StillStretchWindows(*eight, 1024).empty());
}

// ---------------------------------------------------------------------------
// Find Vibration's zoom

TEST(FindVibrationZoomTest, TheOnsetInTheMiddleKeptInsideTheRecording) {
    struct Case {
        unsigned onset, width, count, start;
    };
    for (const Case& c : {Case{5000, 1024, 20000, 4488}, Case{100, 1024, 20000, 0},
                          Case{19900, 1024, 20000, 20000 - 1024}, Case{300, 1024, 500, 0},
                          Case{0, 1024, 0, 0}}) {
        EXPECT_EQ(ZoomStartForOnset(c.onset, c.width, c.count), c.start)
            << c.onset << " " << c.width << " " << c.count;
    }
}

TEST(FindVibrationZoomTest, TheEarlierOnsetTheRightOneOnATie) {
    constexpr unsigned none = 0xFFFFFFFFu;
    EXPECT_EQ(EarlierOnset(500, 700, none), 500u);
    EXPECT_EQ(EarlierOnset(900, 700, none), 700u);
    EXPECT_EQ(EarlierOnset(700, 700, none), 700u);
    EXPECT_EQ(EarlierOnset(none, 700, none), 700u);
    EXPECT_EQ(EarlierOnset(500, none, none), 500u);
    EXPECT_EQ(EarlierOnset(none, none, none), none);
}

// ---------------------------------------------------------------------------
// Quick-scan scaling

TEST(OpeningScaleTest, TheRangeReadsTheEnteredOpening) {
    const double perUnit = 0.0125 * 80;
    const double factor = OpeningScaleFactor(40, perUnit, 800);
    EXPECT_NEAR(800 * factor * perUnit, 40.0, 1e-9);
    // A flat channel or no gain cannot be scaled: no factor, no division.
    EXPECT_EQ(OpeningScaleFactor(40, perUnit, 0), 0.0);
    EXPECT_EQ(OpeningScaleFactor(40, 0.0, 800), 0.0);
}

// ---------------------------------------------------------------------------
// Wavelet hand-off

TEST(TaperSignalTest, FadesOutZeroesAndFadesIn) {
    std::vector<float> signal(100, 1.0f);
    // A mask of 40 samples from sample 10 of the vibration.
    TaperSignal(10, 40, 100, signal.data());
    EXPECT_FLOAT_EQ(signal[9], 1.0f);
    EXPECT_FLOAT_EQ(signal[10], 1.0f);
    EXPECT_FLOAT_EQ(signal[11], 15.0f / 16);
    EXPECT_FLOAT_EQ(signal[25], 1.0f / 16);
    EXPECT_FLOAT_EQ(signal[26], 0.0f);
    EXPECT_FLOAT_EQ(signal[33], 0.0f);
    EXPECT_FLOAT_EQ(signal[34], 0.0f); // fade-in starts at 0 at mask end - 16
    EXPECT_FLOAT_EQ(signal[35], 1.0f / 16);
    EXPECT_FLOAT_EQ(signal[49], 15.0f / 16);
    EXPECT_FLOAT_EQ(signal[50], 1.0f);
}

TEST(TaperSignalTest, ShortMasksOverlapTheFadesAndZeroNothing) {
    // 20 samples (< 32): both factors apply to the shared samples.
    std::vector<float> signal(100, 1.0f);
    TaperSignal(40, 20, 100, signal.data());
    for (int i = 44; i < 56; ++i) {
        const float out = (16.0f - (i - 40)) / 16.0f;
        const float in = (i - 44) / 16.0f;
        EXPECT_FLOAT_EQ(signal[i], out * in) << i;
    }
    // 8 samples (< 16): the fade-out runs past the mask end, the fade-in
    // begins before its start (never before the vibration's first sample).
    std::vector<float> early(30, 1.0f);
    TaperSignal(2, 8, 30, early.data());
    EXPECT_FLOAT_EQ(early[0], 1.0f * 6 / 16);             // fade-in only
    EXPECT_FLOAT_EQ(early[2], 1.0f * 8 / 16);             // both: 16/16 x 8/16
    EXPECT_FLOAT_EQ(early[9], 9.0f / 16 * 15 / 16);       // both
    EXPECT_FLOAT_EQ(early[10], 8.0f / 16);                // fade-out past the mask
    EXPECT_FLOAT_EQ(early[17], 1.0f / 16);
    EXPECT_FLOAT_EQ(early[18], 1.0f);
    for (float v : early) {
        EXPECT_GT(v, 0.0f);
    }
}

TEST(TaperSignalTest, AMaskPastTheVibrationEndFadesInOverTheLast16Samples) {
    std::vector<float> signal(64, 1.0f);
    TaperSignal(56, 100, 64, signal.data());
    // The mask is cut at the vibration's end; the fade-in then covers the
    // last 16 samples, from before the mask's start.
    EXPECT_FLOAT_EQ(signal[47], 1.0f);
    EXPECT_FLOAT_EQ(signal[48], 0.0f);
    EXPECT_FLOAT_EQ(signal[55], 7.0f / 16);
    EXPECT_FLOAT_EQ(signal[56], 1.0f * 8 / 16); // fade-out 16/16 and fade-in 8/16
    EXPECT_FLOAT_EQ(signal[63], 9.0f / 16 * 15 / 16);
}

TEST(SmoothSlantTest, SevenPointMeansWithTheEndsHeld) {
    std::vector<float> values{0, 0, 0, 7, 0, 0, 0, 0, 0, 14};
    SmoothSlant(values);
    const std::vector<float> expected{1, 1, 1, 1, 1, 1, 3, 3, 3, 3};
    EXPECT_EQ(values, expected);
    std::vector<float> shortTrace{1, 2, 3, 4, 5, 6};
    SmoothSlant(shortTrace);
    EXPECT_EQ(shortTrace, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

// Channel 1 at 1000 Hz: closed at 100, open at 2000 over [3000, 5000).
unsigned short OpenFrom3000To5000(unsigned frame) {
    return static_cast<unsigned short>(frame >= 3000 && frame < 5000 ? 2000 : 100);
}

TEST(SlantWindowTest, FromTheLastClosedSampleToTheNextOne) {
    auto recording = MakeJVARecording({10000, 1000, 12, false}, {OpenFrom3000To5000});
    const SlantWindow window = FindSlantWindow(*recording, 3900, 256);
    EXPECT_EQ(window.first, 2999u);
    EXPECT_EQ(window.end, 5000u);
}

TEST(SlantWindowTest, HalfASecondEachSideAndCutAtTheEnd) {
    // Open to the end: no closed sample after the vibration.
    auto toTheEnd = MakeJVARecording({4500, 1000, 12, false}, {[](unsigned f) {
                                          return static_cast<unsigned short>(f >= 3000 ? 2000 : 100);
                                      }});
    SlantWindow window = FindSlantWindow(*toTheEnd, 3900, 256);
    EXPECT_EQ(window.first, 2999u);
    EXPECT_EQ(window.end, 4499u);
    // Closed around the vibration: half a second before, then a second.
    auto closed = MakeJVARecording({10000, 1000, 12, false}, {});
    window = FindSlantWindow(*closed, 4000, 256);
    EXPECT_EQ(window.first, 4128u - 500);
    EXPECT_EQ(window.end, 4128u - 500 + 1000);
    // A recording shorter than the vibration and the seconds around it.
    auto tiny = MakeJVARecording({300, 1000, 12, false}, {});
    window = FindSlantWindow(*tiny, 0, 1024);
    EXPECT_LE(window.first, window.end);
    EXPECT_LT(window.end, 300u);
}

TEST(SlantTraceTest, VerticalAboveItsMinimumPlusAPAboutItsAverage) {
    auto recording = MakeJVARecording({10000, 1000, 12, false},
                                      {OpenFrom3000To5000, [](unsigned) { return static_cast<unsigned short>(2148); }});
    const double g1 = recording->gain_as_float(recording->GetChannelOrder(1));
    const std::vector<float> slant = SlantTrace(*recording, {3100, 3200});
    ASSERT_EQ(slant.size(), 100u);
    // Channel 0 is constant, so its average equals every sample.
    EXPECT_NEAR(slant[50], g1 * (2000 - 100), 1e-3);
    EXPECT_TRUE(SlantTrace(*recording, {3200, 3200}).empty());
}

TEST(VibrationSignalTest, GainTimesTheDeviationCutAtTheEnd) {
    auto recording = MakeJVARecording({1000, 4000, 12, false}, {{}, {}, {}, Burst(100, 64, 16, 400)});
    const double gain = 0.5;
    const int average = recording->GetAverage(11);
    std::vector<float> left = VibrationSignal(*recording, 11, gain, 100, 64);
    ASSERT_EQ(left.size(), 64u);
    EXPECT_NEAR(left[4], gain * (2048 + 400 - average), 1e-3);
    EXPECT_EQ(VibrationSignal(*recording, 11, gain, 990, 64).size(), 10u);
    EXPECT_TRUE(VibrationSignal(*recording, 11, gain, 2000, 64).empty());
}

TEST(FittingWindowTest, TheZoomWidthOrTheLargestPowerOfTwoThatFits) {
    EXPECT_EQ(FittingWindowLength(1024, 5000), 1024u);
    EXPECT_EQ(FittingWindowLength(1024, 1024), 1024u);
    EXPECT_EQ(FittingWindowLength(1024, 600), 512u);
    EXPECT_EQ(FittingWindowLength(1024, 2), 2u);
    EXPECT_EQ(FittingWindowLength(1024, 1), 0u);
}

// ---------------------------------------------------------------------------
// AutoNoise's choice (on a real summary)

// Channel 1 still at 1000 over [0, 8000) with loud joints, moving over
// [8000, 16000), still at 1500 over [16000, 30000) with quiet joints, and
// moving to the end of 40000 frames.
unsigned short TwoRests(unsigned frame) {
    if (frame < 8000) {
        return 1000;
    }
    if (frame >= 16000 && frame < 30000) {
        return 1500;
    }
    return static_cast<unsigned short>(2200 + (frame % 200) * 10);
}

unsigned short JointNoise(unsigned frame) {
    const int amplitude = frame >= 16000 && frame < 30000 ? 20 : (frame < 8000 ? 200 : 400);
    return Noise(amplitude)(frame);
}

TEST(AutoNoiseChoiceTest, ThePickIsTheQuieterStillStretchsCentredWindow) {
    jvatest::JVATrace trace(MakeJVARecording({40000, 4000, 12, false},
                                             {TwoRests, {}, {}, JointNoise, JointNoise}));
    TJVASummaryDocument& summary = trace.Summary();
    const std::vector<unsigned> windows = StillStretchWindows(trace.Data(), 1024);
    ASSERT_EQ(windows.size(), 2u);
    const unsigned chosen = QuietestStillWindow(summary, trace.Data(), 1024);
    EXPECT_EQ(chosen, 16001 + (13999 - 1024) / 2);
    // The loud rest came first, so the choice is not the first candidate.
    EXPECT_NE(chosen, windows.front());
}

TEST(AutoNoiseChoiceTest, NoStillStretchChoosesSampleZeroAndMeasuresNothing) {
    jvatest::JVATrace trace(MakeJVARecording(
        {20000, 4000, 12, false}, {[](unsigned f) { return static_cast<unsigned short>(500 + (f % 100) * 20); }}));
    TJVASummaryDocument& summary = trace.Summary();
    EXPECT_EQ(QuietestStillWindow(summary, trace.Data(), 1024), 0u);
    EXPECT_EQ(summary.GetNoiseRecord(), nullptr);
}

// ---------------------------------------------------------------------------
// The wavelet hand-off's input

TEST(WaveletInputTest, BothJointsScaledByTheLeftGainWithTheMasksTaperedOut) {
    jvatest::JVATrace trace(MakeJVARecording({20000, 4000, 12, false},
                                             {OpenFrom3000To5000, {}, {}, Burst(8000, 256, 16, 300),
                                              Burst(8000, 256, 8, 100)}));
    TJVASummaryDocument& summary = trace.Summary();
    RawDataFile& recording = trace.Data();
    summary.Mask(8100, 64);
    const TDataMarker vibration(8000, 256, 1);
    const WaveletInput input = PrepareWaveletInput(summary, recording, vibration);
    ASSERT_EQ(input.first.size(), 256u);
    ASSERT_EQ(input.second.size(), 256u);
    EXPECT_STREQ(input.firstLabel, "Left");
    EXPECT_STREQ(input.secondLabel, "Right");
    const double gain = recording.gain_as_float(recording.GetChannelOrder(11));
    auto expected = [&](int channel, unsigned i) {
        return gain * (ChannelSample(recording, channel, 8000 + i) - recording.GetAverage(channel));
    };
    EXPECT_NEAR(input.first[4], expected(11, 4), 1e-3);
    EXPECT_NEAR(input.second[4], expected(8, 4), 1e-3);
    // The mask [8100, 8164): faded out from 100, zero from 116 to 148, faded in to 164.
    EXPECT_NEAR(input.first[101], expected(11, 101) * 15 / 16, 1e-3);
    EXPECT_EQ(input.first[120], 0.0f);
    EXPECT_EQ(input.second[147], 0.0f);
    EXPECT_NEAR(input.second[150], expected(8, 150) * 2 / 16, 1e-3);
    EXPECT_NEAR(input.first[170], expected(11, 170), 1e-3);
    // The slant trace spans the recording's 4 s at 4000 Hz around the
    // vibration's centre, and the vibration sits in it where it lies.
    EXPECT_EQ(input.windowEnd - input.windowStart, 256u);
    EXPECT_EQ(input.slant.size(), 4000u);
    EXPECT_FLOAT_EQ(input.samplesPerMillisecond, 4.0f);
}

TEST(WaveletInputTest, ReversedSidesPutTheRightJointFirst) {
    jvatest::JVATrace trace(MakeJVARecording({20000, 4000, 12, false},
                                             {{}, {}, {}, Burst(8000, 256, 16, 300), Burst(8000, 256, 8, 100)}));
    TJVASummaryDocument& summary = trace.Summary();
    summary.ReverseSides(true);
    const WaveletInput input = PrepareWaveletInput(summary, trace.Data(), TDataMarker(8000, 256, 1));
    EXPECT_STREQ(input.firstLabel, "Right");
    EXPECT_STREQ(input.secondLabel, "Left");
    const WaveletInput straight = [&] {
        summary.ReverseSides(false);
        return PrepareWaveletInput(summary, trace.Data(), TDataMarker(8000, 256, 1));
    }();
    EXPECT_EQ(input.first, straight.second);
    EXPECT_EQ(input.second, straight.first);
}

TEST(WaveletInputTest, AVibrationPastTheRecordingsEndIsCut) {
    jvatest::JVATrace trace(MakeJVARecording({1000, 4000, 12, false}, {}));
    const WaveletInput input = PrepareWaveletInput(trace.Summary(), trace.Data(), TDataMarker(900, 256, 1));
    EXPECT_EQ(input.first.size(), 100u);
    EXPECT_EQ(input.second.size(), 100u);
    EXPECT_LE(input.windowEnd, input.slant.size() + 1);
}

} // namespace
