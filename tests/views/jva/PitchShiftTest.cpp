// The phase vocoder: its transform against a plain DFT, the phase angle,
// factor 1 giving the input back in place (no lag, nothing lost at the
// end), tones moved by the factor, progress and cancelling, and the
// arguments it refuses.

#include "views/jva/PitchShift.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Lets the tests put frequencies in Hz straight into sin, cos and polar, all of which take
// radians.
constexpr double kPi = std::numbers::pi;
constexpr float kRate = 44100.0f;
// Output buffers are filled with this before a call. The tones stay within 0.5, so a sample that
// still equals it was never written.
constexpr float kUnwritten = 12345.0f;

// Each sample is computed from its index, not from a running phase, so rounding errors do not pile
// up over long signals. The phase is 0 at sample 0. A count of 0 gives an empty vector; a negative
// count must not be passed, because the cast to size_t would make it huge.
std::vector<float> Tone(int count, double frequency, double amplitude = 0.5, double rate = kRate) {
    std::vector<float> s(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        s[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * i / rate));
    }
    return s;
}

std::vector<float> Shift(const std::vector<float>& input, float factor, int frame = 4096, int oversampling = 6,
                         float rate = kRate) {
    // A sample that PitchShift skips keeps the marker, which would swamp the gain, residual and
    // energy sums of the callers. No progress function and no cancel flag are passed.
    std::vector<float> output(input.size(), kUnwritten);
    PitchShift(factor, static_cast<int>(input.size()), frame, oversampling, rate, input.data(), output.data(), {},
               nullptr);
    return output;
}

// The frequency of the strongest component of `signal[from, from + 2^bits)`,
// found with a Hann-windowed transform.
double PeakFrequency(const std::vector<float>& signal, std::size_t from, int bits, double rate) {
    // The signal must hold at least from + n samples, since nothing here checks the range.
    const int n = 1 << bits;
    // Real and imaginary parts alternate: sample k sits at 2k and 2k + 1. The signal is real, so
    // the odd places stay 0.
    std::vector<float> data(2 * static_cast<std::size_t>(n), 0.0f);
    for (int k = 0; k < n; ++k) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * k / n);
        data[2 * static_cast<std::size_t>(k)] = static_cast<float>(signal[from + static_cast<std::size_t>(k)] * w);
    }
    ComplexFFT(data.data(), n, -1);
    int best = 1;
    double bestPower = 0.0;
    // Bin 0 is the constant part, not a tone, and for a real signal the bins above n / 2 only
    // mirror those below. Silence leaves best at 1.
    for (int k = 1; k < n / 2; ++k) {
        const double p = std::hypot(data[2 * static_cast<std::size_t>(k)], data[2 * static_cast<std::size_t>(k) + 1]);
        if (p > bestPower) {
            bestPower = p;
            best = k;
        }
    }
    // Bins lie rate / n apart: with 32768 points that is 1.35 Hz at 44100 and 0.49 Hz at 16000.
    // The result is a bin centre, with no interpolation between neighbours.
    return best * rate / n;
}

TEST(PitchShiftTest, ComplexFFTMatchesAPlainTransformBothWays) {
    constexpr int n = 16;
    // The fixed seed repeats the same data on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> data(2 * n);
    for (float& v : data) {
        v = value(random);
    }
    const std::vector<float> original = data;
    ComplexFFT(data.data(), n, -1);
    for (int k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        for (int t = 0; t < n; ++t) {
            // The minus sign in the exponent goes with the -1 handed to ComplexFFT. Summing in
            // double keeps the reference's own error far below the 1e-4 allowed.
            sum += std::complex<double>(original[2 * t], original[2 * t + 1]) * std::polar(1.0, -2.0 * kPi * k * t / n);
        }
        EXPECT_NEAR(data[2 * k], sum.real(), 1e-4) << "bin " << k;
        EXPECT_NEAR(data[2 * k + 1], sum.imag(), 1e-4) << "bin " << k;
    }
    ComplexFFT(data.data(), n, 1);
    for (int i = 0; i < 2 * n; ++i) {
        // Neither direction scales its result, so going there and back multiplies by n: a value of
        // 0.5 returns as 8 with 16 points.
        EXPECT_NEAR(data[i], n * original[i], 1e-4);
    }
}

// The arguments come in atan2's order, imaginary part first: (1, -1) is the point -1 + i, at 3 pi
// / 4. The results match atan2 except on the negative real axis, where 0 is expected.
TEST(PitchShiftTest, PhaseAngleOnTheAxesAndElsewhere) {
    EXPECT_EQ(PhaseAngle(0.0, -1.0), 0.0); // atan2 would say pi
    EXPECT_EQ(PhaseAngle(0.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(PhaseAngle(2.0, 0.0), kPi / 2);
    EXPECT_DOUBLE_EQ(PhaseAngle(-2.0, 0.0), -kPi / 2);
    EXPECT_DOUBLE_EQ(PhaseAngle(1.0, -1.0), 3 * kPi / 4);
    EXPECT_DOUBLE_EQ(PhaseAngle(-1.0, 1.0), -kPi / 4);
}

// Factor 1 gives the input back in place, up to a constant gain, from the
// first sample to the very last. The gain is that
// of the overlapping Hann windows, 1.5 x (N / step) / O: exactly 1.5 when the
// step divides the frame (4096 / 4), 1.50147 for the step of 682 that
// 4096 / 6 gives (682.67 would give 1.5).
TEST(PitchShiftTest, FactorOneGivesTheInputBackInPlaceToItsLastSample) {
    // Two tones, so that no single bin carries the signal.
    constexpr int count = 40000;
    std::vector<float> input = Tone(count, 440.0, 0.3);
    const std::vector<float> second = Tone(count, 1234.5, 0.2);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] += second[i];
    }
    // The step is the frame divided by the oversampling in whole numbers: 4096 / 4 = 1024 and 4096
    // / 6 = 682.
    for (const auto& [oversampling, step] : {std::pair{4, 1024}, {6, 682}}) {
        const std::vector<float> output = Shift(input, 1.0f, 4096, oversampling);
        constexpr std::size_t from = 0;
        double xy = 0.0;
        double xx = 0.0;
        for (std::size_t i = from; i < input.size(); ++i) {
            xy += static_cast<double>(input[i]) * output[i];
            xx += static_cast<double>(input[i]) * input[i];
        }
        // This is the gain that makes the squared difference between the output and gain x input
        // smallest. A delay could not hide in it, as it would show up in the residual below.
        const double gain = xy / xx;
        RecordProperty("gain_oversampling_" + std::to_string(oversampling), std::to_string(gain));
        // The tolerance is smaller than the gap between 1.50147 and 1.5, so for an oversampling of
        // 6 the check tells a step of 682 from an unrounded one.
        EXPECT_NEAR(gain, 1.5 * (4096.0 / step) / oversampling, 2e-4) << "oversampling " << oversampling;
        double residual = 0.0;
        for (std::size_t i = from; i < input.size(); ++i) {
            const double e = output[i] - gain * input[i];
            residual += e * e;
        }
        // The square root of summed squares over summed squares is the error relative to the
        // input's RMS, so 0.01 means 1%.
        EXPECT_LT(std::sqrt(residual / xx), 0.01);
        // The last samples are there too.
        for (std::size_t i = input.size() - 50; i < input.size(); ++i) {
            // Each sample is checked on its own because the average above is too coarse here: one
            // lost sample of typical size adds only about 1.5 x sqrt(1 / 40000) = 0.0075 to it,
            // which is still under the limit.
            EXPECT_NEAR(output[i], gain * input[i], 0.01) << i;
        }
    }
}

struct ToneCase {
    int frame;
    int oversampling;
    float rate;
    double frequency;
    float factor;
    double tolerance; // Hz
};

class PitchShiftToneTest : public ::testing::TestWithParam<ToneCase> {};

// The factor moves the tone, with the playback's frames and with frames so
// small that the step (16 / 6 = 2) is far from a third of the frame. The
// peak is read to 0.5 Hz or better (32768 points).
TEST_P(PitchShiftToneTest, MovesTheToneByTheFactor) {
    const ToneCase& c = GetParam();
    // One second of fade-in and settling, then the 32768 analysed samples.
    const int count = static_cast<int>(c.rate) + 32768;
    const std::vector<float> output = Shift(Tone(count, c.frequency, 0.5, c.rate), c.factor, c.frame, c.oversampling, c.rate);
    // The analysis starts one second in and its 2^15 samples end exactly at the end of the output,
    // so the 15 here and the 32768 in count must change together.
    const double peak = PeakFrequency(output, static_cast<std::size_t>(c.rate), 15, c.rate);
    EXPECT_NEAR(peak, c.frequency * c.factor, c.tolerance);
}

// The tones are expected at 400, 2000 and 6000 Hz, all below half their rate. The last case has a
// wider tolerance: a frame of 16 at 16000 Hz has bins 1000 Hz apart, against 10.8 Hz for 4096 at
// 44100.
INSTANTIATE_TEST_SUITE_P(Tones, PitchShiftToneTest,
                         ::testing::Values(ToneCase{4096, 6, 44100.0f, 100.0, 4.0f, 3.0},
                                           ToneCase{4096, 6, 44100.0f, 1000.0, 2.0f, 3.0},
                                           ToneCase{16, 6, 16000.0f, 3000.0, 2.0f, 20.0}));

TEST(PitchShiftTest, BinsMovedAboveHalfTheFrameAreDropped) {
    // The tone would land at 8000 x 4 = 32000 Hz, above the 22050 Hz that this rate can hold. If
    // such bins were folded back instead of dropped, a strong false tone would appear.
    const std::vector<float> output = Shift(Tone(20000, 8000.0), 4.0f);
    double energy = 0.0;
    // The first frame is left out of the sum, and the divisor below leaves out the same 4096
    // samples. Both must change together.
    for (std::size_t i = 4096; i < output.size(); ++i) {
        energy += static_cast<double>(output[i]) * output[i];
    }
    // Only the window's leakage into lower bins is left: under 1% of the
    // input's 0.35 RMS.
    EXPECT_LT(std::sqrt(energy / static_cast<double>(output.size() - 4096)), 0.0035);
}

TEST(PitchShiftTest, ShortSignalsAreWrittenExactly) {
    // 681 and 683 lie on either side of the step of 4096 / 6 = 682, and 5000 is longer than one
    // frame while the other counts are shorter.
    for (int count : {0, 1, 10, 681, 683, 5000}) {
        std::vector<float> input = Tone(count, 300.0);
        // The four extra elements keep the marker unless PitchShift writes past count.
        std::vector<float> output(static_cast<std::size_t>(count) + 4, kUnwritten);
        PitchShift(1.0f, count, 4096, 6, kRate, input.data(), output.data(), {}, nullptr);
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(std::isfinite(output[static_cast<std::size_t>(i)]));
            EXPECT_NE(output[static_cast<std::size_t>(i)], kUnwritten);
        }
        for (std::size_t i = static_cast<std::size_t>(count); i < output.size(); ++i) {
            EXPECT_EQ(output[i], kUnwritten) << "count " << count;
        }
    }
}

TEST(PitchShiftTest, ProgressComesEveryHundredSamples) {
    // The expected calls are count / 100 rounded down: 250 samples give 2, and the last 50 give
    // none.
    for (const auto& [count, calls] : {std::pair{0, 0}, {99, 0}, {100, 1}, {250, 2}, {10000, 100}}) {
        const std::vector<float> input(static_cast<std::size_t>(count), 0.1f);
        std::vector<float> output(input.size());
        int seen = 0;
        const std::thread::id caller = std::this_thread::get_id();
        PitchShift(2.0f, count, 1024, 4, kRate, input.data(), output.data(), [&] {
            ++seen;
            // The callback has to run on the calling thread, which is also why a plain int can do
            // the counting.
            EXPECT_EQ(std::this_thread::get_id(), caller);
        }, nullptr);
        EXPECT_EQ(seen, calls) << "count " << count;
    }
}

TEST(PitchShiftTest, CancelStopsBeforeTheNextSample) {
    const std::vector<float> input = Tone(20000, 200.0);
    std::vector<float> output(input.size(), kUnwritten);
    std::atomic<bool> cancel{false};
    int calls = 0;
    PitchShift(4.0f, 20000, 4096, 6, kRate, input.data(), output.data(), [&] {
        // The third call comes after 300 samples, so 0 to 299 are written and everything from 300
        // on keeps the marker. A fourth call would show that the flag was read too late.
        if (++calls == 3) {
            cancel = true;
        }
    }, &cancel);
    EXPECT_EQ(calls, 3);
    EXPECT_NE(output[299], kUnwritten);
    for (std::size_t i = 300; i < output.size(); ++i) {
        ASSERT_EQ(output[i], kUnwritten) << i;
    }

    std::vector<float> untouched(input.size(), kUnwritten);
    // The flag is still set from the run above, so this call must return before it writes even its
    // first sample.
    PitchShift(4.0f, 20000, 4096, 6, kRate, input.data(), untouched.data(), {}, &cancel);
    EXPECT_EQ(untouched, std::vector<float>(input.size(), kUnwritten));
}

TEST(PitchShiftTest, TwoCallsAtOnceGiveWhatEachGivesAlone) {
    const std::vector<float> left = Tone(30000, 150.0);
    const std::vector<float> right = Tone(30000, 90.0);
    const std::vector<float> leftAlone = Shift(left, 4.0f);
    const std::vector<float> rightAlone = Shift(right, 4.0f);
    std::vector<float> leftOut;
    std::vector<float> rightOut;
    std::thread other([&] { leftOut = Shift(left, 4.0f); });
    rightOut = Shift(right, 4.0f);
    // The thread writes leftOut, so it must be joined before leftOut is read. Exact equality is
    // asked for because any working state shared between the two calls would change some samples.
    other.join();
    EXPECT_EQ(leftOut, leftAlone);
    EXPECT_EQ(rightOut, rightAlone);
}

TEST(PitchShiftTest, RefusesFramesAndOversamplingsItCannotUse) {
    const std::vector<float> input(100, 0.0f);
    std::vector<float> output(100);
    // Frames must be powers of two from 2 up and 16384 is too large, so 0, 1, 3, 1000 and -4096
    // fail as well. The oversampling must be positive and no greater than the frame: 8 / 9 is a
    // step of 0, which would never advance. A negative count is refused too.
    const struct {
        int count;
        int frame;
        int oversampling;
    } cases[] = {{100, 0, 4}, {100, 1, 1}, {100, 3, 1}, {100, 1000, 4}, {100, 16384, 4}, {100, -4096, 4},
                 {100, 1024, 0}, {100, 1024, -2}, {100, 8, 9}, {-1, 1024, 4}};
    for (const auto& c : cases) {
        EXPECT_THROW(PitchShift(2.0f, c.count, c.frame, c.oversampling, kRate, input.data(), output.data(), {},
                                nullptr),
                     std::invalid_argument)
            << c.frame << "/" << c.oversampling;
    }
    // These are accepted neighbours of the refused cases: 8192 is half of 16384, and 8 / 8 still
    // gives a step of 1.
    EXPECT_NO_THROW(PitchShift(2.0f, 100, 8192, 6, kRate, input.data(), output.data(), {}, nullptr));
    EXPECT_NO_THROW(PitchShift(2.0f, 100, 8, 8, kRate, input.data(), output.data(), {}, nullptr));
}

} // namespace
