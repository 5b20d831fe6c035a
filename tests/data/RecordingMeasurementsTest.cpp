// Measurements of a recording on signals whose results are known in closed
// form: statistics, centric occlusion, jaw-tracking results (velocities,
// opening, protrusion, TENS pulses and taps, rotations), the searches over
// one channel, and the operations that change samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/data/RecordingTestSupport.h"

namespace {

using namespace recording_test;

// Millimetres per raw unit of a 12-bit jaw channel of gain code 0.
constexpr double G12 = 80.0 / 4096;

// ---- Statistics ------------------------------------------------------------------------

class Statistics : public ::testing::TestWithParam<int> {};

// Each slot has a signal whose minimum, maximum and mean can be worked out by hand, so a mix-up
// between interleaved slots shows as a wrong number. The test runs for sample widths of 8, 12 and
// 16 bits.
TEST_P(Statistics, MinimumMaximumAndTruncatedMeanPerSlot) {
    const int width = GetParam();
    // A step of 1 keeps the ramp's top at 199, inside the 8-bit range; the wider widths use 50 and
    // reach 199 * 50 = 9950.
    const unsigned short k = width == 8 ? 1 : 50; // ramp step
    // Slot 0 constant, slot 1 a ramp, slot 2 a square wave.
    auto recording = MakeRecording(width, {4, 5, 6}, 200, 1000, [&](unsigned int f, int s) {
        if (s == 0) {
            return static_cast<unsigned short>(77);
        }
        if (s == 1) {
            return static_cast<unsigned short>(f * k);
        }
        return static_cast<unsigned short>(f % 2 == 0 ? 10 : 201);
    });
    recording->CalculateStatistics(200, false);
    EXPECT_EQ(recording->GetMinimum(4), 77);
    EXPECT_EQ(recording->GetMaximum(4), 77);
    EXPECT_EQ(recording->GetAverage(4), 77);
    EXPECT_EQ(recording->GetMinimum(5), 0);
    EXPECT_EQ(recording->GetMaximum(5), 199 * k);
    // The mean is truncated, not rounded: with k = 1 it is 99.5 and 99 is expected, with k = 50 it
    // is exactly 4975.
    EXPECT_EQ(recording->GetAverage(5), 199 * k / 2);
    EXPECT_EQ(recording->GetMinimum(6), 10);
    EXPECT_EQ(recording->GetMaximum(6), 201);
    // Half the frames hold 10 and half 201, so the mean is 105.5, truncated to 105.
    EXPECT_EQ(recording->GetAverage(6), 105);
    unsigned short min = 0, max = 0;
    recording->GetChannelMinAndMax(5, min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 199 * k);

    // Taken once: a second call without force keeps them; force recomputes.
    recording->CalculateStatistics(10, false);
    EXPECT_EQ(recording->GetMaximum(5), 199 * k);
    recording->CalculateStatistics(10, true);
    // Forced over ten frames, the ramp ends at 9 * k, which proves that the first argument limits
    // the scan. The mean for k = 1 is 4.5, cut to 4.
    EXPECT_EQ(recording->GetMaximum(5), 9 * k);
    EXPECT_EQ(recording->GetAverage(5), 9 * k / 2);
}

INSTANTIATE_TEST_SUITE_P(Widths, Statistics, ::testing::Values(8, 12, 16));

TEST(SlotStatistics, EachSlotKeepsItsOwnStatisticsWhateverTheFrameAndChannelCounts) {
    // Scattered samples with each slot's extremes planted at frames of
    // every phase (the last frames too), against a plain scan of the
    // samples; one long 16-bit recording whose sums pass 32 bits. Channel 1
    // is left out: the centric occlusion would then rewrite the jaw zeros.
    const std::vector<int> numbers = {4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 0, 2, 3, 12, 13};
    // One combination of sample width, slot count and frame count. The loops below cross the short
    // lengths with 1 to 15 slots; the long recording is added once because of its size.
    struct Case {
        int width;
        unsigned channels;
        unsigned frames;
    };
    std::vector<Case> cases;
    for (int width : {8, 16}) {
        for (unsigned channels = 1; channels <= numbers.size(); ++channels) {
            for (unsigned frames : {1u, 8u, 203u}) {
                cases.push_back({width, channels, frames});
            }
        }
    }
    cases.push_back({16, 3, 70001});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " bits, " + std::to_string(c.channels) + " channels, " +
                     std::to_string(c.frames) + " frames");
        const unsigned short top = c.width == 8 ? 255 : 65535;
        // Takes the first numbers of the list, so slot order differs from channel order: slot 0 is
        // channel 4 and slot 10 is channel 0. Results are asked for by channel number, samples by
        // slot.
        const std::vector<int> used(numbers.begin(), numbers.begin() + c.channels);
        auto recording = MakeRecording(c.width, used, c.frames, 1000, [&](unsigned int f, int s) {
            const auto slot = static_cast<unsigned int>(s);
            // Plants the maximum; slot 0 has it in the last frame, the other slots at offsets of
            // 37 frames, wrapped round. This test comes first, so it wins where both extremes fall
            // on one frame, as for slot 2 with 8 frames, where both formulas give frame 1.
            if (f == (slot * 37 + c.frames - 1) % c.frames) {
                return top;
            }
            // Plants a low value equal to the slot number, so slots also differ in their minimum.
            // A single-frame recording keeps just its maximum.
            if (f == (slot * 11 + 3) % c.frames && c.frames > 1) {
                return static_cast<unsigned short>(slot);
            }
            const std::uint32_t h = (f + 1) * 2654435761u ^ (slot + 1) * 40503u;
            // The scattered values stay between the planted extremes: for 8 bits they run from 255
            // - 64 - 126 = 65 to 191, above the largest slot number 14 and below 255.
            return static_cast<unsigned short>(top - 64 - (h >> 9) % (top / 2));
        });
        recording->CalculateStatistics(c.frames, true);
        // The expected values come from the stored samples, not from the formula above, so the
        // scan holds even where a planted low value was displaced by a maximum.
        const std::vector<unsigned short> samples = SamplesOf(*recording);
        for (unsigned int slot = 0; slot < c.channels; ++slot) {
            unsigned short low = 0xFFFF;
            unsigned short high = 0;
            // A 64-bit sum cannot overflow here, whatever the recording's own summing does with
            // 70001 samples of 16 bits.
            std::uint64_t sum = 0;
            for (unsigned int f = 0; f < c.frames; ++f) {
                const unsigned short v = samples[f * c.channels + slot];
                low = std::min(low, v);
                high = std::max(high, v);
                sum += v;
            }
            const int number = used[slot];
            EXPECT_EQ(recording->GetMinimum(number), low) << "channel " << number;
            EXPECT_EQ(recording->GetMaximum(number), high) << "channel " << number;
            // Integer division repeats the truncation expected of GetAverage.
            EXPECT_EQ(recording->GetAverage(number), static_cast<unsigned short>(sum / c.frames))
                << "channel " << number;
        }
    }
}

// Statistics over 50 of 100 frames must not block a later call without force. The ramp starts at
// 1000, so the maximum tells how far the last scan went: 1049 after 50 frames, 1099 after 100.
// Once the whole recording is covered, the shorter request changes nothing.
TEST(StatisticsFlag, PartialStatisticsDoNotCountAsTaken) {
    auto recording = MakeRecording(16, {4}, 100, 1000, [](unsigned int f, int) { return 1000 + f; });
    recording->CalculateStatistics(50, false);
    EXPECT_EQ(recording->GetMaximum(4), 1049);
    recording->CalculateStatistics(100, false);
    EXPECT_EQ(recording->GetMaximum(4), 1099);
    recording->CalculateStatistics(50, false);
    EXPECT_EQ(recording->GetMaximum(4), 1099) << "whole recording covered: taken";
}

// A request for 100 frames on a recording with none must give zeros, not a starting value of the
// minimum search or a division by zero frames.
TEST(StatisticsFlag, EmptyRecordingHasZeroStatistics) {
    auto recording = MakeRecording(12, {4, 5}, 0, 1000, [](unsigned int, int) { return 0; });
    recording->CalculateStatistics(100, false);
    EXPECT_EQ(recording->GetMinimum(4), 0);
    EXPECT_EQ(recording->GetMaximum(5), 0);
    EXPECT_EQ(recording->GetAverage(5), 0);
}

// Channels 4 and 11 are cleared while their neighbours 3 and 12 keep the mean of 500, which pins
// both ends of the EMG number range.
TEST(StatisticsFlag, ZeroEMGAveragesClearsOnlyEMGChannels) {
    auto recording = MakeRecording(12, {3, 4, 11, 12}, 10, 100, [](unsigned int, int) { return 500; });
    recording->CalculateStatistics(10, true);
    recording->ZeroEMGAverages();
    EXPECT_EQ(recording->GetAverage(4), 0);
    EXPECT_EQ(recording->GetAverage(11), 0);
    EXPECT_EQ(recording->GetAverage(3), 500);
    EXPECT_EQ(recording->GetAverage(12), 500);
}

// ---- Centric occlusion --------------------------------------------------------------------

TEST(CentricOcclusion, WithoutTheVerticalChannelIsFrameZeroAndZerosStay) {
    auto recording = MakeRecording(12, {0, 3}, 100, 1000, [](unsigned int f, int) { return 1000 + 3 * f; });
    recording->CalculateStatistics(100, true);
    EXPECT_EQ(recording->Get_CO_Offset(), 0u);
    // With no vertical channel the jaw channel keeps its truncated mean as zero: 1000 + 297 / 2 =
    // 1148, not the value 1000 of frame 0.
    EXPECT_EQ(recording->GetAverage(0), 1000 + 3 * 99 / 2);
    EXPECT_EQ(recording->FindCOPoint(100), 0u);
}

TEST(CentricOcclusion, StillRecordingTakesTheFirstFrameOfTheVerticalMinimum) {
    // Vertical: a cosine with minima at frames 250 and 1250; the other
    // channels move less than 5 mm.
    auto recording = MakeRecording(12, {1, 0, 3}, 1500, 1000, [](unsigned int f, int s) {
        if (s == 0) {
            // The added half turn puts the cosine at -1 in frame 250, and one period of 1000
            // frames later again in frame 1250. The lowest sample is 2000 - 800 = 1200.
            const double phase = 2 * std::numbers::pi * (static_cast<double>(f) - 250) / 1000 + std::numbers::pi;
            return static_cast<unsigned short>(2000 + std::lround(800 * std::cos(phase)));
        }
        return static_cast<unsigned short>(s == 1 ? 1500 + f % 100 : 1800 + f % 50);
    });
    unsigned short min = 0, max = 0;
    recording->GetChannelMinAndMax(1, min, max);
    // The expected frame is looked up as the first one holding the lowest value. Rounding makes
    // several frames around 250 equal, and the bottom starts at frame 245, so asking for exactly
    // 250 would fail.
    unsigned int first = recording->GetOffset(1, min);
    recording->CalculateStatistics(1500, true);
    EXPECT_EQ(recording->Get_CO_Offset(), first);
    EXPECT_NEAR(first, 250, 10) << "the minimum of the cosine, flattened by rounding";
    EXPECT_EQ(recording->GetMinimum(1), min);
    // After centric occlusion is found, GetAverage of a jaw channel returns its sample at that
    // frame instead of the mean. With frame 245 this is 1500 + 45 = 1545.
    EXPECT_EQ(recording->GetAverage(0), 1500 + first % 100) << "zeros are the values at centric occlusion";
    EXPECT_EQ(recording->GetAverage(3), 1800 + first % 50);
}

// A moving 12-bit recording at 1000 Hz: an opening at frames 200-700, a
// lateral excursion at 1000-1400, the jaw still at 1000 from 700 to 2199
// and at 1010 after it, with a single 1005 at frame 2500.
unsigned short MovingSample(unsigned int f, int s) {
    // The lateral rest level, 4095 * 0.45 cut to 1842. The slots here are vertical, lateral,
    // anterior/posterior, so the recording must list its channels as 1, 3, 0; the later sample
    // functions use the order 1, 0, 3.
    const int mid = static_cast<int>(4095 * 0.45);
    if (s == 0) { // vertical
        if (f >= 200 && f < 700) {
            // A triangle that peaks at frame 450 with 1000 + 6 * 250 = 2500 and meets the still
            // level of 1000 at frame 200.
            return static_cast<unsigned short>(1000 + 6 * (250 - std::abs(static_cast<int>(f) - 450)));
        }
        if (f == 2500) {
            return 1005;
        }
        return f >= 2200 ? 1010 : 1000;
    }
    if (s == 1) { // lateral
        return static_cast<unsigned short>(f >= 1000 && f < 1400 ? mid + 400 : mid);
    }
    return static_cast<unsigned short>(2000 + f % 7); // anterior/posterior
}

TEST(CentricOcclusion, MovingRecordingTakesTheMinimumOfTheLatestStillHalfSecond) {
    auto recording = MakeRecording(12, {1, 3, 0}, 3000, 1000, MovingSample);
    recording->CalculateStatistics(3000, true);
    // Frame 2199 is the last one at 1000 before the jaw settles at 1010. The dip to 1005 in frame
    // 2500 comes later but is not as low, so it must not be taken.
    EXPECT_EQ(recording->Get_CO_Offset(), 2199u);
    EXPECT_EQ(recording->GetMinimum(1), 1000);
    EXPECT_EQ(recording->GetAverage(0), 2000 + 2199 % 7);

    // Setting the point by hand moves the zeros too: the minimum of the vertical channel becomes
    // 1005, the sample at frame 2500, although the recording holds lower values.
    recording->SetCOPoint(2500);
    EXPECT_EQ(recording->Get_CO_Offset(), 2500u);
    EXPECT_EQ(recording->GetMinimum(1), 1005);
    EXPECT_EQ(recording->GetAverage(0), 2000 + 2500 % 7);
    EXPECT_TRUE(recording->EGNMeasurementsCalculated());
    // Frames count from 0, so 3000 is the first number past the end. The call must leave the
    // earlier choice in place.
    recording->SetCOPoint(3000);
    EXPECT_EQ(recording->Get_CO_Offset(), 2500u) << "a frame beyond the recording is ignored";
}

TEST(CentricOcclusion, TheEarliestFrameOfTheStillRunCounts) {
    // 20 frames per second, so half a second is 10 frames. The jaw is open
    // and to the side in frames 0-4, still in 5-14 with its lowest value in
    // frame 5, open again from 15 on.
    const int mid = static_cast<int>(4095 * 0.45);
    auto recording = MakeRecording(12, {1, 3}, 20, 20, [mid](unsigned int f, int s) {
        const bool still = f >= 5 && f < 15;
        if (s == 1) {
            return static_cast<unsigned short>(f < 5 ? mid + 400 : mid);
        }
        if (!still) {
            return static_cast<unsigned short>(f < 5 ? 3000 : 2000);
        }
        // The lowest value sits in the very first still frame, so a search that stops one frame
        // short of the run's start would report 1001 from a later frame.
        return static_cast<unsigned short>(f == 5 ? 1000 : 1001);
    });
    EXPECT_EQ(recording->FindCOPoint(20), 5u);
    EXPECT_EQ(recording->GetMinimum(1), 1000);
}

// ---- Jaw-tracking results ------------------------------------------------------------------

// Vertical channel: still at 1000, opening by 2 units per frame from frame
// 1000 to 1500, held open for 100 frames, closing by 1 unit per frame until
// 2600, still again. The other channels do not move.
unsigned short OpeningSample(unsigned int f, int s) {
    // Slot 1 is anterior/posterior and slot 2 lateral, matching the channel list 1, 0, 3. Both
    // stay constant, so any movement found comes from the vertical channel.
    if (s != 0) {
        return static_cast<unsigned short>(s == 1 ? 2000 : 1842);
    }
    if (f < 1000 || f >= 2600) {
        return 1000;
    }
    if (f >= 1500 && f < 1600) {
        return 2000;
    }
    // Both ramps meet the held level without a jump: 1000 + 2 * 500 = 2000 at frame 1500 and 3600
    // - 1600 = 2000 at frame 1600. A jump would show up as a false peak velocity.
    return static_cast<unsigned short>(f < 1500 ? 1000 + 2 * (f - 1000) : 3600 - f);
}

// Builds the opening recording with its results ready to read. The translation analysis is
// switched on before CalculateStatistics, the call after which the tests read the jaw results.
std::unique_ptr<RawDataFile> OpeningRecording() {
    auto recording = MakeRecording(12, {1, 0, 3}, 3000, 1000, OpeningSample);
    recording->EnableTranslationData();
    recording->CalculateStatistics(3000, true);
    return recording;
}

TEST(JawTracking, VelocitiesAndMaximumOpening) {
    auto recording = OpeningRecording();
    EXPECT_TRUE(recording->EGNMeasurementsCalculated());
    // Two units per frame at 1000 frames per second and 80 / 4096 mm per unit give about 39.06
    // mm/s. Closing at half that slope gives about 19.53 mm/s, reported as a positive number.
    EXPECT_FLOAT_EQ(recording->MaxOpeningVelocity(), static_cast<float>(2 * 1000 * G12));
    EXPECT_FLOAT_EQ(recording->MaxClosingVelocity(), static_cast<float>(1000 * G12));
    float open[3];
    recording->GetMaxOpenPosition(open);
    EXPECT_FLOAT_EQ(open[0], static_cast<float>(1000 * G12));
    EXPECT_FLOAT_EQ(open[1], 0.0f);
    EXPECT_FLOAT_EQ(open[2], 0.0f);
    // With the other two channels still, the slant is the vertical opening alone, 1000 units or
    // about 19.53 mm.
    EXPECT_FLOAT_EQ(recording->MaximumSlant(), static_cast<float>(1000 * G12));
    EXPECT_FLOAT_EQ(recording->LateralToLeft(), 0.0f);
    EXPECT_FLOAT_EQ(recording->LateralToRight(), 0.0f);
    EXPECT_FALSE(recording->ProtrusionPresent());
    EXPECT_EQ(recording->RestingEGN(), 0);
    EXPECT_FALSE(recording->TENSPulsePresent());
}

TEST(JawTracking, QuickScanUsesTheVerticalChannelOnly) {
    // The opening recording with the jaw also moving sideways 3 units per frame while it opens.
    auto recording = MakeRecording(12, {1, 0, 3}, 3000, 1000, [](unsigned int f, int s) {
        if (s == 2 && f >= 1000 && f < 1500) {
            // Were this sideways movement counted, the speed would be sqrt(2 * 2 + 3 * 3), about
            // 3.6 units per frame or 70.4 mm/s, instead of the 39.06 mm/s expected from the
            // vertical channel.
            return static_cast<unsigned short>(1842 + 3 * (f - 1000));
        }
        return OpeningSample(f, s);
    });
    recording->EnableTranslationData();
    // The quick scan is chosen before the statistics are taken, because the mode decides which
    // results that call works out.
    recording->QuickScan(1);
    recording->CalculateStatistics(3000, true);
    EXPECT_FLOAT_EQ(recording->MaxOpeningVelocity(), static_cast<float>(2 * 1000 * G12));
    EXPECT_FLOAT_EQ(recording->MaxClosingVelocity(), static_cast<float>(1000 * G12));
    EXPECT_FLOAT_EQ(recording->LateralToLeft(), 0.0f) << "a quick scan stops after the velocities";
    EXPECT_FLOAT_EQ(recording->MaximumSlant(), 0.0f);
}

TEST(JawTracking, ValuesInMillimetres) {
    auto recording = OpeningRecording();
    EXPECT_DOUBLE_EQ(recording->GetEGNChannelValue(1, 1500), 1000 * G12);
    // Values are distances from the zero of the channel: at frame 1250 the sample is 1500, 500
    // units above the 1000 of centric occlusion, about 9.77 mm.
    EXPECT_DOUBLE_EQ(recording->GetEGNChannelValue(1, 1250), 500 * G12);
    EXPECT_DOUBLE_EQ(recording->GetEGNChannelValue(0, 1250), 0.0);
    EXPECT_DOUBLE_EQ(recording->GetEGNChannelValue(7, 1250), 0.0) << "channel not recorded";
    EXPECT_DOUBLE_EQ(recording->GetSlant(1500), 1000 * G12);
    auto emg = MakeRecording(12, {4}, 10, 1000, [](unsigned int f, int) { return 100 + f; });
    emg->CalculateStatistics(10, true);
    // An EMG channel has its truncated mean as zero: 100 to 109 average 104.5, cut to 104, so
    // frame 9 lies 5 units above it. The scale here is 160 / 4096 per unit, twice that of a jaw
    // channel.
    EXPECT_DOUBLE_EQ(emg->GetEGNChannelValue(4, 9), (109 - 104) * 160.0 / 4096);
    EXPECT_DOUBLE_EQ(emg->GetSlant(3), 0.0);
}

TEST(JawTracking, SlantIgnoresAnteriorPosteriorInQuickScan) {
    auto recording = MakeRecording(12, {1, 0}, 10, 1000, [](unsigned int f, int s) { return s == 0 ? 1000 + 30 * f : 2000 + 40 * f; });
    recording->CalculateStatistics(10, true);
    // The zero of the anterior/posterior channel is read back from the recording, so this test
    // does not depend on which frame became centric occlusion.
    const double ap = (2000 + 40 * 5 - recording->GetAverage(0)) * G12;
    EXPECT_DOUBLE_EQ(recording->GetSlant(5), std::hypot(150 * G12, ap));
    recording->QuickScan(1);
    // The same frame now gives the vertical part alone, 150 units. The mode acts at the time of
    // the call, with no new statistics needed.
    EXPECT_DOUBLE_EQ(recording->GetSlant(5), 150 * G12);
}

TEST(JawTracking, VelocityIsTheMeanRateOfTheFilteredDistance) {
    auto recording = OpeningRecording();
    // Opening at frame 1250, n = 4 (window 40 frames from 1230): the filtered
    // vertical values at kept frames 0, 10, 20 and 30 are 1460, 1477, 1497
    // and 1517 (truncated means of the last 4 values).
    EXPECT_NEAR(recording->Velocity(1250, 4), (1517 - 1460) * G12 / (3 * 0.01), 1e-9);
    // Closing at frame 2100: 1520, 1511, 1501, 1491.
    EXPECT_NEAR(recording->Velocity(2100, 4), (1491 - 1520) * G12 / (3 * 0.01), 1e-9);
    EXPECT_DOUBLE_EQ(recording->Velocity(500, 4), 0.0);
    // The count is limited to the range 2 to 16: 20 behaves as 16, and 1 as 2, since one kept
    // frame would leave no time step to divide by.
    EXPECT_DOUBLE_EQ(recording->Velocity(1250, 20), recording->Velocity(1250, 16));
    EXPECT_DOUBLE_EQ(recording->Velocity(1250, 1), recording->Velocity(1250, 2));
}

TEST(JawTracking, StepIsTenMillisecondsOrOneFrame) {
    // A ramp of 2 units per frame; n = 2 keeps two frames: the first alone
    // and then the mean of both, one unit apart.
    auto at50 = MakeRecording(12, {1}, 100, 50, [](unsigned int f, int) { return 1000 + 2 * f; });
    auto at150 = MakeRecording(12, {1}, 100, 150, [](unsigned int f, int) { return 1000 + 2 * f; });
    at50->CalculateStatistics(100, true);
    at150->CalculateStatistics(100, true);
    // At 50 Hz one frame lasts 20 ms, longer than the 10 ms step, so the step becomes a single
    // frame and the one-unit change is divided by 0.02 s.
    EXPECT_DOUBLE_EQ(at50->Velocity(50, 2), G12 / 0.02);
    EXPECT_DOUBLE_EQ(at150->Velocity(50, 2), G12 / 0.01);
}

// Protrusion: the opening of the moving recording, the jaw still, then the
// jaw slides 500 units forward while it opens 102 units in the last 500 frames.
unsigned short ProtrusionSample(unsigned int f, int s) {
    if (s == 0) {
        if (f >= 200 && f < 700) {
            return static_cast<unsigned short>(1000 + 4 * (250 - std::abs(static_cast<int>(f) - 450)));
        }
        // Integer division keeps the vertical at 1000 up to frame 1504, as 102 * 4 / 499 is 0, and
        // lifts it to 1001 at frame 1505. This sets the centric occlusion frame expected in the
        // test below.
        return static_cast<unsigned short>(f < 1500 ? 1000 : 1000 + 102 * (f - 1500) / 499);
    }
    if (s == 1) {
        return static_cast<unsigned short>(f < 1500 ? 2000 : 2000 - 500 * (f - 1500) / 499);
    }
    return 1842;
}

TEST(JawTracking, ProtrusionStartsWhereTheJawLastLeftTheZero) {
    auto recording = MakeRecording(12, {1, 0, 3}, 2000, 1000, ProtrusionSample);
    recording->EnableTranslationData();
    recording->CalculateStatistics(2000, true);
    ASSERT_EQ(recording->Get_CO_Offset(), 1504u) << "latest frame of the vertical minimum in the still run";
    const int z0 = recording->GetAverage(0);
    // At frame 1504 the jaw has already slid 500 * 4 / 499 = 4 units, so the zero is 1996 rather
    // than 2000, and the full slide to 1500 measures 496 units.
    EXPECT_EQ(z0, 1996);
    EXPECT_FLOAT_EQ(recording->ProtrusionLength(), static_cast<float>((1996 - 1500) * G12));
    ASSERT_TRUE(recording->ProtrusionPresent());
    const unsigned int start = recording->ProtrusionOffset();
    // A frame is near the zero when its vertical and forward distances add up to less than a tenth
    // of the largest opening, 100 units. Frame 1579 gives 16 + 75 = 91 and qualifies; frame 1589
    // gives 18 + 85 = 103 and does not.
    auto nearZero = [&](unsigned int f) {
        return std::abs(ProtrusionSample(f, 0) - 1000) + std::abs(ProtrusionSample(f, 1) - z0) < (2000 - 1000) / 10;
    };
    EXPECT_GT(start, 1504u);
    EXPECT_TRUE(nearZero(start));
    EXPECT_FALSE(nearZero(start + 10)) << "the first such frame back from the end, in 10 ms steps";
    // The search steps back from the last frame, 1999, so the start must lie a multiple of 10
    // frames before it.
    EXPECT_EQ((1999 - start) % 10, 0u);
}

// A resting recording at 100 Hz (vertical gain code 32): the jaw at rest
// 200 units open with four TENS pulses that close it 60 units and move it
// 40 back, back at occlusion from frame 500, then two taps 400 units open.
unsigned short TensSample(unsigned int f, int s) {
    // A pulse lasts 5 frames, 50 ms at 100 Hz, and comes once a second in the resting part.
    const bool pulse = f < 500 && f % 100 >= 50 && f % 100 < 55;
    int vertical = 1000;
    int ap = 2000;
    int lateral = 1842;
    if (f < 500) {
        vertical = pulse ? 1140 : 1200;
        ap = pulse ? 1960 : 2000;
        lateral = pulse ? 1852 : 1842;
    } else if ((f >= 600 && f <= 620) || (f >= 800 && f <= 820)) {
        // Each tap is a triangle of 21 frames. Since 600 and 800 are both multiples of 200, the
        // remainder runs from 0 to 20, and the opening rises from 0 to 40 * 10 = 400 and falls
        // back to 0.
        const int opening = 40 * (10 - std::abs(static_cast<int>(f % 200) - 10));
        vertical += opening;
        ap -= opening / 4;
        lateral += opening / 10;
    }
    return static_cast<unsigned short>(s == 0 ? vertical : s == 1 ? ap : lateral);
}

TEST(JawTracking, TENSPulsesAndTaps) {
    auto recording = MakeRecording(12, {1, 0, 3}, 1000, 100, TensSample, 32);
    recording->EnableTranslationData();
    recording->CalculateStatistics(1000, true);
    // Gain code 32 scales by 0.2, so one unit is 0.00390625 mm, a fifth of G12.
    const double g = 0.2 / 4096 * 80;
    ASSERT_EQ(recording->Get_CO_Offset(), 500u);
    EXPECT_EQ(recording->RestingEGN(), 1);
    ASSERT_TRUE(recording->TENSPulsePresent());
    float pulse[3], rest[3], tap[3];
    recording->GetPulsePosition(pulse);
    recording->GetRestPosition(rest);
    recording->GetTapPosition(tap);
    // Positions are measured from centric occlusion at 1000, 2000, 1842, not from rest: the pulse
    // at 1140, 1960, 1852 gives 140, -40 and 10 units.
    EXPECT_FLOAT_EQ(pulse[0], static_cast<float>(140 * g));
    EXPECT_FLOAT_EQ(pulse[1], static_cast<float>(-40 * g));
    EXPECT_FLOAT_EQ(pulse[2], static_cast<float>(10 * g));
    EXPECT_FLOAT_EQ(rest[0], static_cast<float>(200 * g));
    EXPECT_FLOAT_EQ(rest[1], 0.0f);
    EXPECT_FLOAT_EQ(rest[2], 0.0f);
    EXPECT_FLOAT_EQ(tap[0], static_cast<float>(400 * g));
    EXPECT_FLOAT_EQ(tap[1], static_cast<float>(-100 * g));
    EXPECT_FLOAT_EQ(tap[2], static_cast<float>(40 * g));
    const double degrees = 180 / std::numbers::pi;
    // Each angle compares two directions: the pulse as a move away from rest, the tap as a move
    // away from occlusion. From rest the pulse goes -60 vertically and -40 back, a ratio of 40 /
    // 60; the tap goes -100 back over 400 open, a ratio of -0.25. The difference is 33.69 + 14.04,
    // about 47.7 degrees.
    EXPECT_NEAR(recording->PulseTapSagittalAngle(), (std::atan(40.0 / 60) - std::atan(-0.25)) * degrees, 1e-4);
    EXPECT_NEAR(recording->PulseTapFrontalAngle(), (std::atan(10.0 / -60) - std::atan(0.1)) * degrees, 1e-4);
    // The tap path is compared with rest at the same opening: at 200 of its 400 units the tap line
    // lies 50 units back, while rest lies at 0.
    EXPECT_FLOAT_EQ(recording->RestTapAPDistance(), static_cast<float>(50 * g));
    EXPECT_FALSE(recording->ProtrusionPresent());
}

TEST(JawTracking, NoTENSAnalysisOutsideARestingRecording) {
    // The same signal with gain code 0 is not a resting recording, so the pulses and taps in it
    // must go unreported and the tap position stays at zero.
    auto recording = MakeRecording(12, {1, 0, 3}, 1000, 100, TensSample, 0);
    recording->EnableTranslationData();
    recording->CalculateStatistics(1000, true);
    EXPECT_EQ(recording->RestingEGN(), 0);
    EXPECT_FALSE(recording->TENSPulsePresent());
    float tap[3];
    recording->GetTapPosition(tap);
    EXPECT_FLOAT_EQ(tap[0], 0.0f);
}

TEST(JawTracking, MarkedPositionsInMillimetres) {
    auto recording = MakeRecording(12, {1, 0, 3}, 100, 1000, OpeningSample);
    recording->EnableTranslationData();
    // Marked points are given in raw units and read back in millimetres. The vertical value
    // changes sign, -100 becoming +100 units open, while the other two keep theirs.
    recording->MarkUserOpenPoint(-100, -50, 20);
    // A point with three zeros stands for no mark at all.
    recording->MarkUserPoint(0, 0, 0);
    recording->CalculateStatistics(100, true);
    float open[3], target[3];
    recording->GetMarkedOpenPosition(open);
    recording->GetMarkedTargetPosition(target);
    EXPECT_FLOAT_EQ(open[0], static_cast<float>(100 * G12));
    EXPECT_FLOAT_EQ(open[1], static_cast<float>(-50 * G12));
    EXPECT_FLOAT_EQ(open[2], static_cast<float>(20 * G12));
    EXPECT_FLOAT_EQ(target[0] + target[1] + target[2], 0.0f) << "an unset point is not converted";
}

TEST(JawTracking, RotationsUseTheGainOfTheirOwnSlot) {
    // Horizontal (code 0), frontal (code 16), sagittal (code 32) rotations
    // alternating 1000 units around their mean.
    std::vector<int> numbers = {2, 12, 13};
    auto recording = MakeRecording(16, numbers, 100, 1000, [](unsigned int f, int) { return 30000 + (f % 2) * 1000; });
    // Setting the channels up anew gives each slot its own gain code. The sample count is then set
    // again, and the expected results rely on the samples written by MakeRecording.
    ChannelRecord channels[3] = {ChannelRecord(2, 0, 1, "Hor"), ChannelRecord(12, 16, 1, "Fron"),
                                 ChannelRecord(13, 32, 1, "Sag")};
    recording->InitializeSampling(3, channels, false);
    recording->SampleCount(100);
    recording->EnableRotationData();
    recording->CalculateStatistics(100, true);
    const double unit = 1.0 / 65536 * 160;
    // The samples alternate between 30000 and 31000, so the extremes lie 500 units either side of
    // the mean 30500. The gain factors are 1, 0.5 and 0.2 for codes 0, 16 and 32; taking one
    // slot's factor for another would be off by at least a factor of two.
    EXPECT_FLOAT_EQ(recording->MaximumHorizontalRotation(), static_cast<float>(500 * unit));
    EXPECT_FLOAT_EQ(recording->MinimumHorizontalRotation(), static_cast<float>(-500 * unit));
    EXPECT_FLOAT_EQ(recording->MaximumFrontalRotation(), static_cast<float>(500 * unit * 0.5));
    // The factor is written as a float widened to double, because 0.2 has slightly different
    // values in the two types.
    EXPECT_FLOAT_EQ(recording->MaximumSagittalRotation(), static_cast<float>(500 * unit * static_cast<double>(0.2f)));
    EXPECT_FLOAT_EQ(recording->MinimumSagittalRotation(), static_cast<float>(-500 * unit * static_cast<double>(0.2f)));
}

// ---- Searches over one channel ------------------------------------------------------------------

// Channel 5: 10, 30, 20, 30, 5, 40, 40, 5, 25, 10 ; channel 6: 100 + frame.
std::unique_ptr<RawDataFile> SearchRecording() {
    // The repeated 30, 40 and 5 make the order of a search visible: which of two equal samples is
    // returned depends on the direction. The array is static, so the lambda can use it without a
    // capture.
    static const unsigned short values[10] = {10, 30, 20, 30, 5, 40, 40, 5, 25, 10};
    return MakeRecording(8, {5, 6}, 10, 1000, [](unsigned int f, int s) {
        return static_cast<unsigned short>(s == 0 ? values[f] : 100 + f);
    });
}

TEST(Searches, OffsetAndCorrespondingValue) {
    auto recording = SearchRecording();
    EXPECT_EQ(recording->GetOffset(5, 30), 1u);
    // A value that does not occur gives 0, the same answer as a hit in frame 0, so a caller cannot
    // tell the two apart from the result.
    EXPECT_EQ(recording->GetOffset(5, 99), 0u);
    EXPECT_EQ(recording->GetOffset(7, 10), 0u);
    // The value 40 first occurs in frame 5, where channel 6 holds 100 + 5.
    EXPECT_EQ(recording->GetCorrespondingValue(5, 40, 6), 105);
    EXPECT_EQ(recording->GetCorrespondingValue(5, 41, 6), 0);
}

TEST(Searches, MaxMinOffsetsInEitherDirectionFirstOccurrenceWins) {
    auto recording = SearchRecording();
    unsigned int max = 0, min = 0;
    // The end frame is excluded. Going up, the first 40 is in frame 5 and the first 5 in frame 4;
    // going down, frames 6 and 7 are met first.
    recording->GetMaxMinOffsets(0, 10, 5, max, min);
    EXPECT_EQ(max, 5u);
    EXPECT_EQ(min, 4u);
    recording->GetMaxMinOffsets(9, 0, 5, max, min); // frames 9 down to 1
    EXPECT_EQ(max, 6u);
    EXPECT_EQ(min, 7u);
    recording->GetMaxMinOffsets(3, 4, 5, max, min);
    EXPECT_EQ(max, 3u);
    EXPECT_EQ(min, 3u);
    // An empty range returns its start, as does a channel that was not recorded.
    recording->GetMaxMinOffsets(2, 2, 5, max, min);
    EXPECT_EQ(max, 2u);
    recording->GetMaxMinOffsets(1, 5, 9, max, min);
    EXPECT_EQ(max, 1u) << "channel not recorded";
}

// One search: the sample minus value is compared with the signed threshold, and the frame where
// this first holds is expected. A from greater than to means searching downward.
struct FindCase {
    unsigned short value;
    unsigned int from;
    unsigned int to;
    int threshold;
    Comparison comparison;
    unsigned int expected;
};

class FindValueTable : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindValueTable, FirstQualifyingFrameOrTo) {
    const FindCase c = GetParam();
    auto recording = SearchRecording();
    EXPECT_EQ(recording->FindValue(5, c.value, c.from, c.to, c.threshold, c.comparison), c.expected);
}

// Downward searches skip the starting frame itself, unlike GetMaxMinOffsets: with from 9 and
// threshold -10, frame 9 would qualify as 10 - 20 = -10, yet frame 7 is expected. A result equal
// to to therefore means that nothing was found, except in the row whose range is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindValueTable,
    ::testing::Values(FindCase{20, 0, 10, 15, AtLeast, 5},   // 40 - 20 >= 15
                      FindCase{20, 0, 10, -11, AtMost, 4},   // 5 - 20 <= -11
                      FindCase{20, 5, 10, -10, AtMost, 7},
                      FindCase{20, 9, 0, 10, AtLeast, 6},    // downward from frame 8
                      FindCase{20, 9, 4, -10, AtMost, 7},
                      FindCase{20, 9, 7, -10, AtMost, 7},    // frame 7 is the excluded end
                      FindCase{20, 0, 10, 100, AtLeast, 10}, // none upward: to
                      FindCase{20, 9, 2, 100, AtLeast, 2},   // none downward: to
                      FindCase{20, 3, 3, 0, AtLeast, 3}));

TEST(Searches, InflectionAfterAStillStart) {
    // Still at 1000 until frame 200, then rising 1 per frame; 1000 Hz, 10-frame steps.
    auto recording = MakeRecording(16, {1}, 600, 1000, [](unsigned int f, int) {
        return static_cast<unsigned short>(f < 200 ? 1000 : 1000 + (f - 200));
    });
    // The result lies on the grid of 10-frame steps counted from the start of the range, here one
    // step before frame 200, where the ramp begins.
    EXPECT_EQ(recording->FindInflectionPoint(1, 0, 600), 190u);
    EXPECT_EQ(recording->FindInflectionPoint(1, 300, 300), 300u);
    EXPECT_EQ(recording->FindInflectionPoint(4, 0, 600), 600u) << "channel not recorded";
}

TEST(Searches, InflectionAtThePeakOfARise) {
    // Rising 5 per frame until frame 300, then falling 5 per frame.
    auto recording = MakeRecording(16, {1}, 600, 1000, [](unsigned int f, int) {
        return static_cast<unsigned short>(f <= 300 ? 1000 + 5 * f : 2500 - 5 * (f - 300));
    });
    EXPECT_EQ(recording->FindInflectionPoint(1, 100, 600), 300u);
    // Falling from frame 350: the first step where the signal turns is the end.
    EXPECT_EQ(recording->FindInflectionPoint(1, 350, 600), 590u);
}

// A run counts consecutive samples within margin of either end of the 8-bit range: margin 1
// accepts 0 and 255, margin 2 also 1 and 254, and margin 0 nothing. With frames 0 the check goes
// on to the end of the recording.
struct LimitCase {
    std::vector<unsigned short> samples;
    unsigned short margin;
    int run;
    unsigned int first;
    unsigned int frames;
    bool expected;
};

class Limiting : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limiting, RunsNearTheEndsOfTheRange) {
    const LimitCase c = GetParam();
    auto recording = MakeRecording(8, {4}, static_cast<unsigned int>(c.samples.size()), 1000,
                                   [&](unsigned int f, int) { return c.samples[f]; });
    EXPECT_EQ(recording->CheckForLimiting(4, c.margin, c.run, c.first, c.frames), c.expected);
}

// The second row shows that a run may alternate between the two ends; the third that a middle
// value, 128, breaks it. Rows five and six use the same samples, and moving the start from frame 0
// to 1 cuts the run of zeros from three to two.
INSTANTIATE_TEST_SUITE_P(Cases, Limiting,
                         ::testing::Values(LimitCase{{0, 0, 255, 255, 0}, 0, 1, 0, 0, false},
                                           LimitCase{{0, 255, 0, 255, 9}, 1, 4, 0, 0, true},
                                           LimitCase{{0, 255, 128, 0, 255}, 1, 3, 0, 0, false},
                                           LimitCase{{1, 254, 1, 9}, 2, 3, 0, 0, true},
                                           LimitCase{{0, 0, 0, 50, 0}, 1, 3, 1, 3, false},
                                           LimitCase{{0, 0, 0, 50, 0}, 1, 3, 0, 3, true},
                                           LimitCase{{50, 0, 0, 0, 0}, 1, 4, 1, 0, true}));

TEST(Searches, MuscleLabels) {
    auto recording = MakeRecording(8, {4, 5, 6, 7, 1}, 1, 1000, [](unsigned int, int) { return 0; });
    // The lower-case label must still match, while the trailing space on channel 7 must prevent
    // it. Channel 1 carries a valid muscle name, so its rejection can come from the channel number
    // alone.
    ChannelRecord channels[5] = {ChannelRecord(4, 0, 1, "ta-r"), ChannelRecord(5, 0, 1, "MM-L"),
                                 ChannelRecord(6, 0, 1, "DA-L"), ChannelRecord(7, 0, 1, "TA-R "),
                                 ChannelRecord(1, 0, 1, "MM-R")};
    recording->InitializeSampling(5, channels, false);
    EXPECT_TRUE(recording->IsElevatorMuscle(4));
    EXPECT_TRUE(recording->IsElevatorMuscle(5));
    EXPECT_FALSE(recording->IsElevatorMuscle(6));
    EXPECT_FALSE(recording->IsElevatorMuscle(7)) << "the label must equal the name";
    EXPECT_FALSE(recording->IsElevatorMuscle(1)) << "not an EMG channel";
    EXPECT_FALSE(recording->IsElevatorMuscle(8)) << "not recorded";
    // Side 1 goes with labels ending in L and side 2 with those ending in R. Channel 6 passes as
    // well, so the side does not depend on the muscle being an elevator.
    EXPECT_TRUE(recording->IsWorkingSide(5, 1));
    EXPECT_FALSE(recording->IsWorkingSide(5, 2));
    EXPECT_TRUE(recording->IsWorkingSide(4, 2));
    EXPECT_TRUE(recording->IsWorkingSide(6, 1));
    EXPECT_FALSE(recording->IsWorkingSide(9, 1));
}

// ---- Changing samples ------------------------------------------------------------------------------

TEST(ChangingSamples, FilterChannelRunsAMovingAverageOverTheUnfilteredSamples) {
    auto recording = MakeRecording(12, {4, 5}, 5, 1000, [](unsigned int f, int s) {
        return static_cast<unsigned short>(s == 0 ? 3 * (f + 1) : 1000);
    });
    // The samples are 3, 6, 9, 12, 15 and the average covers two frames. Frame 2 gives (6 + 9) / 2
    // = 7; averaging the already filtered 4 with 9 would give 6. Frame 0 has no predecessor and
    // stays 3.
    recording->FilterChannel(4, 2, 0, 3);
    EXPECT_EQ((*recording)[0], 3);
    EXPECT_EQ((*recording)[2], 4);
    EXPECT_EQ((*recording)[4], 7);
    EXPECT_EQ((*recording)[6], 12) << "frames from `to` on are unchanged";
    EXPECT_EQ((*recording)[1], 1000) << "other channels are unchanged";
    // Three calls that must change nothing: an average over one frame, an empty range and a
    // channel that was not recorded.
    recording->FilterChannel(4, 1, 0, 5);
    recording->FilterChannel(4, 3, 4, 4);
    recording->FilterChannel(9, 3, 0, 5);
    EXPECT_EQ((*recording)[6], 12);
}

TEST(ChangingSamples, ScaleChannelKeepsTheLowBitsAndRecomputesStatistics) {
    auto eight = MakeRecording(8, {4}, 3, 1000, [](unsigned int f, int) { return static_cast<unsigned short>(200 - f); });
    eight->ScaleChannel(4, 2.0, 0, 1);
    // The product 400 does not fit in 8 bits and is not clamped: 400 - 256 = 144 remains. The
    // largest sample is then the 199 of frame 1, which shows that the statistics were taken again.
    EXPECT_EQ((*eight)[0], 144) << "400 in 8 bits";
    EXPECT_EQ((*eight)[1], 199);
    EXPECT_EQ(eight->GetMaximum(4), 199);
    auto twelve = MakeRecording(12, {4, 5}, 3, 1000, [](unsigned int, int) { return 1001; });
    twelve->ScaleChannel(5, 1.5, 0, 3);
    // The product 1501.5 is rounded up to 1502, not truncated like the averages.
    EXPECT_EQ((*twelve)[1], 1502);
    EXPECT_EQ((*twelve)[0], 1001);
    EXPECT_EQ(twelve->GetMinimum(5), 1502);
    twelve->ScaleChannel(5, -1.0, 0, 1);
    EXPECT_EQ((*twelve)[1], static_cast<unsigned short>(-1501));
}

TEST(ChangingSamples, TrimSamplesFromStartMovesTheRestAndTheStartTime) {
    // Each sample equals its own index in the interleaved data, so after trimming, its value tells
    // where it came from: 1000 frames of two channels remove 2000 samples, and index 0 then holds
    // 2000.
    auto recording = MakeRecording(16, {4, 5}, 3000, 1000, [](unsigned int f, int s) { return static_cast<unsigned short>(f * 2 + s); });
    // The low word is close to its limit, so adding one second, 10000000 units of 100 ns, carries
    // into the high word. Code that adds to the low word alone would leave the high word at 7
    // instead of 8.
    FILETIME time{0xFFFFFF00u, 7};
    recording->SetTime(time);
    recording->TrimSamplesFromStart(1000);
    EXPECT_EQ(recording->SampleCount(), 2000u);
    EXPECT_EQ(recording->SamplePeriod(), 2000u);
    // MaxIndex and DataEnd count single samples, 2000 frames times two channels, whereas
    // SampleCount counts frames.
    EXPECT_EQ(recording->MaxIndex(), 4000u);
    EXPECT_EQ(recording->SampleTotal(), 2000u);
    EXPECT_EQ(recording->DataStart(), 0u);
    EXPECT_EQ(recording->DataEnd(), 4000u);
    EXPECT_EQ((*recording)[0], 2000);
    EXPECT_EQ((*recording)[3999], 5999);
    recording->GetTime(time);
    const std::uint64_t start = (std::uint64_t{7} << 32) + 0xFFFFFF00u + 10000000u;
    EXPECT_EQ(time.dwLowDateTime, static_cast<DWORD>(start));
    EXPECT_EQ(time.dwHighDateTime, static_cast<DWORD>(start >> 32));

    // A saved trimmed recording reads back whole.
    auto copy = ReadRecording(16, Save(*recording));
    EXPECT_EQ(copy->FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(copy->DataEnd(), 4000u);
    EXPECT_EQ((*copy)[3999], 5999);
}

} // namespace
