// The window measurements of the JVA summary on recordings with tones of
// known frequency and amplitude: spectra, the seven spectral values,
// onsets with the jaw's distance and velocity, the onset threshold and
// the tooth-contact network.

#include "views/jva/JVASummaryDocument.h"

#include "docview/DisplaySettings.h"
#include "platform/win/MessageBox.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/jva/JVATestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using jvatest::Burst;
using jvatest::JVARecordingOptions;
using jvatest::JVATrace;
using jvatest::MakeJVARecording;

namespace {

constexpr double K = static_cast<double>(0.09846153855323792f);

class WindowMeasurementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        SetJVAClipFrequency(1000);
        SetJVACutoffFrequency(300);
    }
    void TearDown() override { SetJVAClipFrequency(1000); }
    // The magnitude a full-window tone of `counts` gives in its bin.
    static double ToneMagnitude(RawDataFile& data, int channel, double counts) {
        return counts * 2600.0 * data.gain_as_float(data.GetChannelOrder(channel)) / 2.0;
    }

    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    win::MessageBoxRecorder boxes_;
};

// Two tones on the left joint filling a 512-frame window at 4000 Hz:
// 250 Hz (bin 32) of 8000 counts and 375 Hz (bin 48) of 2000 counts.
// The jaw stands still far from occlusion... it does not move at all, so
// the window starts at occlusion: the tooth-contact check runs (and is
// answered Yes by the recorder's default).
JVARecordingOptions TwoTones() {
    JVARecordingOptions options;
    options.Bursts.push_back({11, 4096, 512, 250.0, 8000.0});
    options.Bursts.push_back({11, 4096, 512, 375.0, 2000.0});
    return options;
}

TEST_F(WindowMeasurementsTest, FrequencyRangeFollowsTheBinsAndTheRate) {
    JVARecordingOptions options;
    options.Rate = 1000;
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    summary.SetNumberOfBins(512);
    EXPECT_DOUBLE_EQ(summary.GetHzPerBin(), 0.9765625);
    EXPECT_EQ(summary.GetCutoffBin(), 308);
    EXPECT_EQ(summary.GetUpperBin(), 512); // 513 would be past the spectrum

    // No bins: no resolution and no division by zero.
    summary.SetNumberOfBins(0);
    EXPECT_EQ(summary.GetHzPerBin(), 0.0);
    EXPECT_EQ(summary.GetCutoffBin(), 0);
    EXPECT_EQ(summary.GetUpperBin(), 0);
    double values[JVAValueCount] = {};
    FFT_Results empty(0);
    summary.MeasureSpectrum(&empty, values);
    for (double v : values)
        EXPECT_EQ(v, 0.0);
}

TEST_F(WindowMeasurementsTest, TwoTonesGiveTheirIntegralsPeakMedianAndRatio) {
    JVATrace trace(MakeJVARecording(TwoTones()));
    TJVASummaryDocument& summary = trace.Summary();
    TJVARecord* record = summary.MarkWindow(4096, 512);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(summary.GetNumberOfBins(), 256);
    const double hz = 4000.0 / 512.0;
    EXPECT_DOUBLE_EQ(summary.GetHzPerBin(), hz);
    EXPECT_EQ(summary.GetCutoffBin(), 38); // 301 / 7.8125
    EXPECT_EQ(summary.GetUpperBin(), 64);  // 501 / 7.8125

    const double a1 = ToneMagnitude(trace.Data(), 11, 8000.0);
    const double a2 = ToneMagnitude(trace.Data(), 11, 2000.0);
    const FFT_Results* left = record->GetLeftSpectrum();
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->Count(), 256);
    // Clipping is on (1000 Hz), so the spectrum is not smoothed.
    EXPECT_NEAR((*left)[32], a1, a1 * 1e-3);
    EXPECT_NEAR((*left)[48], a2, a2 * 1e-3);
    EXPECT_NEAR((*left)[40], 0.0, a1 * 1e-3);

    const double* v = record->Values(JVALeftSide);
    EXPECT_NEAR(v[JVALowIntegral], a1 * hz * K, a1 * hz * K * 2e-3);
    EXPECT_NEAR(v[JVAHighIntegral], a2 * hz * K, a2 * hz * K * 5e-3);
    EXPECT_NEAR(v[JVATotalIntegral], v[JVALowIntegral] + v[JVAHighIntegral], 1e-9);
    EXPECT_NEAR(v[JVARatio], 0.25, 2e-3);
    EXPECT_NEAR(v[JVAPeakAmplitude], a1, a1 * 1e-3);
    EXPECT_EQ(v[JVAPeakFrequency], 250.0);
    EXPECT_EQ(v[JVAMedianFrequency], 250.0);

    // The silent right joint: nothing at all, the ratio 0 rather than 0/0.
    const double* r = record->Values(JVARightSide);
    for (int i = JVATotalIntegral; i <= JVAMedianFrequency; ++i)
        EXPECT_NEAR(r[i], 0.0, 1e-6) << i;
    EXPECT_EQ(r[JVARatio], 0.0);
}

// Clip frequency: 0 turns clipping off and smooths; a clip above half the
// sample rate keeps the whole half spectrum without smoothing; a low clip
// frequency removes the tone.
TEST_F(WindowMeasurementsTest, ClipFrequencyChoosesBetweenClippingAndSmoothing) {
    struct Case {
        int clip;
        double bin32, bin34; // in units of the tone's magnitude
    };
    // The smoothing adds each bin to the two before it, so the tone at bin
    // 32 spreads over bins 32 to 34.
    const Case cases[] = {
        {1000, 1.0, 0.0},
        {0, 1.0 / 3.0, 1.0 / 3.0},
        {3000, 1.0, 0.0},
        {100, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SetJVAClipFrequency(c.clip);
        JVARecordingOptions options;
        options.Bursts.push_back({11, 4096, 512, 250.0, 8000.0});
        JVATrace trace(MakeJVARecording(options));
        TJVARecord* record = trace.Summary().MarkWindow(4096, 512);
        ASSERT_NE(record, nullptr) << c.clip;
        const double a = ToneMagnitude(trace.Data(), 11, 8000.0);
        const FFT_Results& left = *record->GetLeftSpectrum();
        EXPECT_NEAR(left[32], c.bin32 * a, a * 2e-3) << c.clip;
        EXPECT_NEAR(left[34], c.bin34 * a, a * 2e-3) << c.clip;
        EXPECT_NEAR(left[31], 0.0, a * 2e-3) << c.clip;
        for (int i = 0; i < left.Count(); ++i)
            ASSERT_TRUE(std::isfinite(left[i]) && left[i] >= 0.0) << c.clip << " bin " << i;
    }
}

TEST_F(WindowMeasurementsTest, NoiseIsTakenOffAndNeverLeavesANegativeMagnitude) {
    JVARecordingOptions options;
    options.Bursts.push_back({11, 1024, 512, 250.0, 1000.0}); // the noise window
    options.Bursts.push_back({11, 1024, 512, 437.5, 3000.0});
    options.Bursts.push_back({11, 4096, 512, 250.0, 8000.0}); // the vibration
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    ASSERT_TRUE(summary.MeasureNoise(1024, 512));
    ASSERT_NE(summary.GetNoiseRecord(), nullptr);
    EXPECT_EQ(summary.GetNoiseRecord()->GetLabel(), "N");
    const double noise = ToneMagnitude(trace.Data(), 11, 1000.0);
    EXPECT_NEAR((*summary.GetNoiseRecord()->GetLeftSpectrum())[32], noise, noise * 1e-3);
    // The noise record's own values: 250 Hz below, 437.5 Hz above the cut-off.
    EXPECT_EQ(summary.GetNoiseRecord()->GetValue(JVALeftSide, JVAPeakFrequency), 438.0);

    TJVARecord* record = summary.MarkWindow(4096, 512);
    ASSERT_NE(record, nullptr);
    const FFT_Results& left = *record->GetLeftSpectrum();
    const double a = ToneMagnitude(trace.Data(), 11, 8000.0);
    EXPECT_NEAR(left[32], a - noise, a * 1e-3);
    EXPECT_EQ(left[56], 0.0); // the noise's 437.5 Hz tone is louder than the window's silence
    for (int i = 0; i < left.Count(); ++i)
        ASSERT_GE(left[i], 0.0) << i;
}

TEST_F(WindowMeasurementsTest, AWindowInsideAMaskMeasuresNothing) {
    JVATrace trace(MakeJVARecording(TwoTones()));
    TJVASummaryDocument& summary = trace.Summary();
    summary.Mask(4000, 1000);
    TJVARecord* record = summary.MarkWindow(4096, 512);
    ASSERT_NE(record, nullptr);
    const double* v = record->Values(JVALeftSide);
    for (int i = JVATotalIntegral; i <= JVAMedianFrequency; ++i)
        EXPECT_EQ(v[i], 0.0) << i;
    // Every loud sample is masked: no onset.
    EXPECT_EQ(record->GetOnset(JVALeftSide), TJVARecord::kNoOnset);
    EXPECT_EQ(v[JVAOnsetDistance], -1.0);
}

// A burst starting at a known frame on a jaw that opens one count per
// frame: the onset is the burst's first frame, the distance the opening
// there and the velocity the opening speed.
TEST_F(WindowMeasurementsTest, OnsetGivesTheJawsDistanceAndVelocity) {
    JVATrace trace(MakeJVARecording(jvatest::MirroredBurst()));
    TJVASummaryDocument& summary = trace.Summary();
    summary.SetMirrorVibration(JVAMirrorNone); // no mirror question here
    TJVARecord* record = summary.MarkWindow(4096, 512);
    ASSERT_NE(record, nullptr);
    const double mm = jvatest::MillimetresPerCount(trace.Data());
    EXPECT_EQ(record->GetOnset(JVALeftSide), 4224);
    EXPECT_EQ(record->GetOnset(JVARightSide), 4232);
    EXPECT_NEAR(record->GetValue(JVALeftSide, JVAOnsetDistance), 4224 * mm, 1e-6);
    EXPECT_NEAR(record->GetValue(JVARightSide, JVAOnsetDistance), 4232 * mm, 1e-6);
    // The recording's velocity filters the jaw signal: within 2 %.
    EXPECT_NEAR(record->GetValue(JVALeftSide, JVAOnsetVelocity), 4000 * mm, 4000 * mm * 0.02);
}

TEST_F(WindowMeasurementsTest, NoOnsetIsToldApartFromFrameZero) {
    JVARecordingOptions options;
    options.Bursts.push_back({11, 0, 256, 250.0, 8000.0});
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    EXPECT_EQ(summary.FindVibrationOnset(0, 1000, 11), 0u);
    EXPECT_EQ(summary.FindVibrationOnset(1000, 2000, 11), TJVASummaryDocument::kNoVibrationOnset);
    EXPECT_EQ(summary.FindVibrationOnset(0, 1000, 8), TJVASummaryDocument::kNoVibrationOnset);
    // A range past the recording's end is cut at the end.
    EXPECT_EQ(summary.FindVibrationOnset(15000, 99999, 11), TJVASummaryDocument::kNoVibrationOnset);

    // A quiet window: both sides without onset, values 7 and 8 at -1.
    TJVARecord* record = summary.MarkWindow(8192, 512);
    ASSERT_NE(record, nullptr);
    for (int side : {JVALeftSide, JVARightSide}) {
        EXPECT_EQ(record->GetOnset(side), TJVARecord::kNoOnset);
        EXPECT_EQ(record->GetValue(side, JVAOnsetDistance), -1.0);
        EXPECT_EQ(record->GetValue(side, JVAOnsetVelocity), -1.0);
    }
}

TEST_F(WindowMeasurementsTest, VibrationEndsAfterTheQuietSpan) {
    JVARecordingOptions options;
    options.Bursts.push_back({11, 1000, 400, 250.0, 8000.0});
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    // 5 ms at 4000 Hz is 20 frames: the 21st quiet frame ends it.
    EXPECT_EQ(summary.FindVibrationEnd(1000, 3000, 11, 5), 1400u + 20u);
    // Limit 0: the first quiet frame, here the tone's first zero crossing
    // (8000 cos 67.5 degrees is 3061, below the threshold of 3276).
    EXPECT_EQ(summary.FindVibrationEnd(1000, 3000, 11, 0), 1003u);
    EXPECT_EQ(summary.FindVibrationEnd(500, 3000, 11, 0), 500u);
    // Nothing to walk: first; a loud stretch to the end: end.
    EXPECT_EQ(summary.FindVibrationEnd(3000, 1000, 11, 5), 3000u);
    EXPECT_EQ(summary.FindVibrationEnd(1000, 1100, 11, 5), 1100u);
}

// One formula for the onset threshold: 5 % of the full scale times the
// magnification of channel 11, over its display scale, at construction
// and when recomputed.
TEST_F(WindowMeasurementsTest, OnsetThresholdHasOneFormula) {
    struct Case {
        int width;
        unsigned char gain;
        double scale;
        int threshold;
    };
    const Case cases[] = {
        {8, 0, 1.0, 12},      // 12.75
        {8, 16, 1.0, 25},     // 25.5 at magnification 2
        {12, 32, 1.0, 1023},  // 1023.75 at magnification 5
        {16, 48, 1.0, 32767}, // 32767.5 at magnification 10
        {16, 0, 2.0, 1638},   // 1638.375
        {8, 0, 100.0, 1},     // never 0: every sample would be an onset
    };
    for (const Case& c : cases) {
        JVARecordingOptions options;
        options.Width = c.width;
        options.GainCode = c.gain;
        options.Frames = 1000;
        JVATrace trace(MakeJVARecording(options));
        trace.Trace().Scale(trace.Data().GetChannelOrder(11), c.scale);
        TJVASummaryDocument& summary = trace.Summary();
        EXPECT_EQ(summary.GetOnsetThreshold(), c.threshold) << c.width << "/" << int(c.gain);
        EXPECT_EQ(summary.CalculateOnsetThreshold(), c.threshold) << c.width << "/" << int(c.gain);
    }
}

TEST_F(WindowMeasurementsTest, SmoothingAveragesThreeNeighbours) {
    FFT_Results x(5);
    const double in[5] = {3.0, 6.0, 9.0, 0.0, 3.0};
    for (int i = 0; i < 5; ++i)
        x[i] = in[i];
    TJVASummaryDocument::SmoothSpectrum(&x);
    const double third = static_cast<double>(0.33333334f);
    const double sums[5] = {3 + 6 + 3, 6 + 3 + 6, 3 + 6 + 9, 6 + 9 + 0, 9 + 0 + 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(x[i], sums[i] * third) << i;
    // Spectra of one value and of none stay in bounds.
    FFT_Results one(1);
    one[0] = 3.0;
    TJVASummaryDocument::SmoothSpectrum(&one);
    EXPECT_NEAR(one[0], 3.0, 1e-6);
    FFT_Results none(0);
    TJVASummaryDocument::SmoothSpectrum(&none);
}

// Reference outputs computed by hand from the network's weights.
TEST_F(WindowMeasurementsTest, ToothContactNetworkGivesItsProbabilities) {
    struct Case {
        double in[6];
        double probability;
    };
    const Case cases[] = {
        {{100, 30, 5, 200, 3, 50}, 0.0}, // q below 0.1
        {{20, 5, 2, 150, 1, -100}, 1.0}, // q above 0.9
        {{400, 90, 25, 400, 0, 400}, 0.5724259834501},
        {{50, 10, 3, 100, 2, 100}, 0.0288168428366045},
        {{10, 2, 1, 60, 0.5, 10}, 0.341238708490791},
        {{1000, 30, 5, 200, 3, -500}, 0.781849263464625}, // clamped to 400 and -400
    };
    for (const Case& c : cases) {
        double in[6];
        std::copy(std::begin(c.in), std::end(c.in), in);
        double p = -1.0;
        TJVASummaryDocument::ToothContactProbability(in, &p);
        EXPECT_NEAR(p, c.probability, 1e-9) << c.in[0];
    }
    double in[6] = {1000, 30, 5, 200, 3, -500};
    double p = 0.0;
    TJVASummaryDocument::ToothContactProbability(in, &p);
    EXPECT_EQ(in[0], 400.0);
    EXPECT_EQ(in[5], -400.0);
}

} // namespace
