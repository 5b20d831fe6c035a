/*
 * Checks the wavelet library from the bottom up: sampling grids and wavelet shapes, the running
 * integral, the convolution, then whole transforms. Most transforms are compared with the
 * double-precision reference, while a constant and a sine are judged by what theory says of them.
 * Rows supplies the output rows, filled beforehand with a marker value, and the failure and
 * cancellation tests rely on that marker to tell a written row from an untouched one. The last
 * tests drive the transform from other threads and read results only after joining them.
 */
#include "views/wavelet/CWT.h"

#include "tests/views/wavelet/CWTReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using namespace clywave;
using clywave::testing::ReferenceCWT;
using clywave::testing::ReferenceKernel;

// Rows for a transform, filled with a value no transform writes.
constexpr float kUntouched = 12345.0f;

struct Rows {
    // The pointers are taken once Values has its final size. Resizing a row later would leave them
    // dangling, and a copied Rows would still point into the rows of its source.
    Rows(int scales, int samples) : Values(scales, std::vector<float>(samples, kUntouched)) {
        for (auto& row : Values)
            Pointers.push_back(row.data());
    }
    float** Get() { return Pointers.data(); }
    std::vector<std::vector<float>> Values;
    std::vector<float*> Pointers;
};

// A vibration-like test signal: two tones under a slow swell.
std::vector<float> TestSignal(int samples, double phase = 0.0) {
    std::vector<float> s(samples);
    // The tones repeat about every 30 and 134 samples and the swell about every 483. The phase
    // moves the faster tone only, which is enough to make two signals of different phase differ.
    for (int i = 0; i < samples; ++i)
        s[i] = static_cast<float>(std::sin(0.21 * i + phase) * (1.0 + 0.5 * std::sin(0.013 * i)) +
                                  0.4 * std::cos(0.047 * i));
    return s;
}

// Each row matches the reference within a small part of its largest value.
void ExpectMatchesReference(const Rows& rows, const std::vector<std::vector<double>>& reference) {
    // A failed assertion leaves this helper, not the calling test. It compares the number of rows;
    // each row must already be at least as long as its reference row.
    ASSERT_EQ(rows.Values.size(), reference.size());
    for (std::size_t s = 0; s < reference.size(); ++s) {
        double largest = 0.0;
        for (double v : reference[s])
            largest = std::max(largest, std::abs(v));
        // The relative part follows the size of the row, and the fixed part keeps a row of zeros
        // from demanding an exact match. A largest value of 10 allows 2e-4 + 1e-6 = 0.000201.
        const double tolerance = 2e-5 * largest + 1e-6;
        int wrong = 0;
        // Stops after three wrong samples in a row of coefficients, so one bad scale does not
        // flood the log, and then goes on with the next scale.
        for (std::size_t j = 0; j < reference[s].size() && wrong < 3; ++j) {
            if (std::abs(rows.Values[s][j] - reference[s][j]) > tolerance) {
                ADD_FAILURE() << "scale " << s + 1 << " sample " << j << ": " << rows.Values[s][j]
                              << " instead of " << reference[s][j];
                ++wrong;
            }
        }
    }
}

TEST(CWTSamplingTest, SampleCountsAndAbscissae) {
    struct Case {
        const char* Name;
        int Count;
        double First, Step;
    };
    // The formula wavelets put 256 samples on -8 to 8 with both ends included, hence 255 steps.
    // The step of "meyr" is 1/16, so it ends at 7.9375. The filter wavelets follow 255 * fsize -
    // 252: a count of 1788 for "db4" means a filter of 8.
    const Case cases[] = {
        {"mexh", 256, -8.0, 16.0 / 255}, {"morl", 256, -8.0, 16.0 / 255},
        {"meyr", 256, -8.0, 1.0 / 16},   {"haar", 258, 0.0, 1.0 / 256},
        {"db2", 768, 0.0, 1.0 / 256},    {"db4", 1788, 0.0, 1.0 / 256},
        {"coif5", 7398, 0.0, 1.0 / 256}, {"bior6.8", 4338, 0.0, 1.0 / 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WaveletSampleCount(c.Name), c.Count);
        std::vector<float> psi(c.Count), x(c.Count);
        ASSERT_EQ(WaveletFunction(c.Name, psi.data(), x.data(), c.Count), kCWTOk);
        // The second abscissa pins the step, and the middle and last ones would show an error that
        // builds up along the grid.
        for (int i : {0, 1, c.Count / 2, c.Count - 1})
            EXPECT_NEAR(x[i], c.First + i * c.Step, 2e-6) << "abscissa " << i;
    }
    EXPECT_EQ(WaveletSampleCount("db11"), 0);
    EXPECT_EQ(WaveletSampleCount("gaus1"), 0);
}

TEST(CWTSamplingTest, FormulaAndTableWavelets) {
    std::vector<float> psi(256), x(256);
    ASSERT_EQ(WaveletFunction("mexh", psi.data(), x.data(), 256), kCWTOk);
    EXPECT_FLOAT_EQ(x[255], 8.0f);
    // Samples 127 and 128 lie on either side of zero, at about -0.031 and 0.031, where the wavelet
    // is at its highest. The expected value uses the returned x, so rounding in the grid does not
    // count against psi.
    for (int i : {0, 100, 127, 128, 200}) {
        const double t2 = double(x[i]) * x[i];
        EXPECT_NEAR(psi[i], 0.8673250705840776 * (1 - t2) * std::exp(-t2 / 2), 1e-6) << i;
    }
    ASSERT_EQ(WaveletFunction("morl", psi.data(), x.data(), 256), kCWTOk);
    for (int i : {0, 90, 127, 128, 170})
        EXPECT_NEAR(psi[i], std::exp(-double(x[i]) * x[i] / 2) * std::cos(5.0 * x[i]), 1e-6) << i;
    ASSERT_EQ(WaveletFunction("meyr", psi.data(), x.data(), 256), kCWTOk);
    // The table is handed out unchanged, so the comparison is exact and allows no scaling or
    // rounding.
    EXPECT_EQ(std::vector<float>(psi.begin(), psi.end()),
              std::vector<float>(MeyerTable(), MeyerTable() + 256));
    // Exact equality is fair here because 7.9375 has an exact float value.
    EXPECT_EQ(x[255], -8.0f + 255.0f / 16.0f);
}

TEST(CWTSamplingTest, TooFewSamplesOrUnknownName) {
    float psi[2], x[2];
    // A count of one sample is answered with the out-of-memory code. The two calls after it pass a
    // count of 2 and get the code for an unknown name.
    EXPECT_EQ(WaveletFunction("mexh", psi, x, 1), kCWTOutOfMemory);
    EXPECT_EQ(WaveletFunction("gaus1", psi, x, 2), kCWTUnknownWavelet);
    EXPECT_EQ(IntegrateWavelet("gaus1", psi, x, 2), kCWTUnknownWavelet);
}

TEST(CWTSamplingTest, HaarCascadeIsASquareWave) {
    std::vector<float> psi(258), x(258);
    ASSERT_EQ(WaveletFunction("haar", psi.data(), x.data(), 258), kCWTOk);
    EXPECT_EQ(psi[0], 0.0f);
    EXPECT_EQ(psi[257], 0.0f);
    // The abscissae are i / 256, so the change of sign between samples 127 and 128 falls at x =
    // 0.5, the middle of the square wave.
    for (int i = 1; i <= 127; ++i)
        ASSERT_NEAR(psi[i], 1.0f, 1e-6) << i;
    for (int i = 128; i <= 255; ++i)
        ASSERT_NEAR(psi[i], -1.0f, 1e-6) << i;
}

// The sign rule and the centre: psi[i] is +-16 times cascade sample 255 + i.
TEST(CWTSamplingTest, FilterWaveletsAreTheCascadeCentreWithTheSignRule) {
    struct Case {
        const char* Name;
        bool Negated;
    };
    const Case cases[] = {{"coif3", true},    {"sym5", true},    {"sym2", true},
                          {"bior2.4", true},  {"bior3.7", true}, {"bior4.4", true},
                          {"bior6.8", true},  {"haar", false},   {"db4", false},
                          {"bior1.3", false}, {"bior5.5", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int size = WaveletProperty(c.Name, "fsize");
        std::vector<float> low(size), high(size);
        ASSERT_EQ(WaveletFilters(c.Name, low.data(), high.data(), size), kCWTOk);
        int length = 0;
        const FloatBuffer cascade = CascadeWavelet(low.data(), high.data(), size, &length);
        ASSERT_NE(cascade, nullptr);
        // For a filter of 2 the cascade has 766 samples, of which the wavelet's 258 are read from
        // index 255 on.
        EXPECT_EQ(length, 255 * size + 256);
        const int count = WaveletSampleCount(c.Name);
        std::vector<float> psi(count), x(count);
        ASSERT_EQ(WaveletFunction(c.Name, psi.data(), x.data(), count), kCWTOk);
        const float sign = c.Negated ? -1.0f : 1.0f;
        // The first and last samples are left out; the haar test above finds them to be 0.
        // Multiplying a float by 16 only changes its exponent, so exact equality can be asked for.
        for (int i = 1; i < count - 1; ++i)
            ASSERT_EQ(psi[i], sign * 16.0f * cascade[255 + i]) << "sample " << i;
    }
}

TEST(CWTSamplingTest, IntegralIsTheRunningSumTimesTheStep) {
    std::vector<float> psi(256), x(256), integral(256), xi(256);
    ASSERT_EQ(WaveletFunction("morl", psi.data(), x.data(), 256), kCWTOk);
    ASSERT_EQ(IntegrateWavelet("morl", integral.data(), xi.data(), 256), kCWTOk);
    EXPECT_EQ(x, xi);
    const float step = x[1] - x[0];
    // The sum runs in float and takes in sample j before the comparison, so integral[0] is step *
    // psi[0] and not 0. Summing in double could drift past the few units in the last place that
    // EXPECT_FLOAT_EQ allows.
    float sum = 0.0f;
    for (int j = 0; j < 256; ++j) {
        sum += psi[j];
        EXPECT_FLOAT_EQ(integral[j], step * sum) << j;
    }
}

TEST(ConvolveTest, FullConvolutionAndMinimum) {
    const float a[] = {1, 2, 3};
    const float b[] = {1, -1};
    const FloatBuffer c = Convolve(a, 3, b, 2);
    ASSERT_NE(c, nullptr);
    // Three values and two values give 3 + 2 - 1 = 4: 1, 2 - 1, 3 - 2 and -3.
    EXPECT_EQ(std::vector<float>(c.get(), c.get() + 4), (std::vector<float>{1, 1, 1, -3}));
    // An empty input gives a null buffer, not an empty one, so callers have to test the result
    // before using it.
    EXPECT_EQ(Convolve(a, 0, b, 2), nullptr);
    const float values[] = {3, -2.5f, 7, -2.25f};
    EXPECT_EQ(MinimumValue(values, 4), -2.5f);
}

// The kernels of the worked sizes, seen through the transform of a unit
// impulse: at scale a the impulse at p gives -sqrt(a) times the differenced
// kernel, kernel length + 1 coefficients from p - o - 1 on, o = (n - 1) / 2.
TEST(CWTTest, ImpulseShowsTheWorkedKernelSizes) {
    struct Case {
        const char* Name;
        int Scale;
        int KernelLength;
    };
    // The length is the truncated product of scale and extent, plus one. For "mexh" that is 16 *
    // 100 + 1 = 1601. For "haar" the extent is 257/256, so scale 3 gives 3.01, cut to 3, and 4
    // values. For "meyr" 15.9375 is cut to 15, giving 16.
    const Case cases[] = {
        {"mexh", 1, 17}, {"mexh", 100, 1601}, {"haar", 1, 2}, {"haar", 3, 4}, {"meyr", 1, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " scale " + std::to_string(c.Scale));
        const std::vector<double> kernel = ReferenceKernel(c.Name, c.Scale);
        ASSERT_EQ(static_cast<int>(kernel.size()), c.KernelLength);
        // Leaves room for the whole response on both sides of the impulse. A kernel of 17 gives 54
        // samples, the impulse at 27 and a response from 19 to 36.
        const int samples = 2 * c.KernelLength + 20;
        const int p = samples / 2;
        std::vector<float> impulse(samples, 0.0f);
        impulse[p] = 1.0f;
        // The transform computes scales 1 to c.Scale, so rows are needed for all of them although
        // only the last one is checked.
        Rows rows(c.Scale, samples);
        ASSERT_EQ(ComputeCWT(impulse.data(), samples, c.Scale, c.Name, rows.Get()), kCWTOk);
        const int n = c.KernelLength - 1;
        const int first = p - (n - 1) / 2 - 1;
        const double factor = -std::sqrt(double(c.Scale));
        const double largest = *std::max_element(kernel.begin(), kernel.end()) + 1e-3;
        for (int j = 0; j < samples; ++j) {
            const int m = j - first; // index into the differenced kernel
            // Both terms are 0 outside the kernel, so the loop also checks that the row is flat
            // before and after the response.
            const double here = m >= 0 && m < c.KernelLength ? kernel[m] : 0.0;
            const double before = m >= 1 && m <= c.KernelLength ? kernel[m - 1] : 0.0;
            ASSERT_NEAR(rows.Values[c.Scale - 1][j], factor * (here - before), 1e-5 * largest)
                << "sample " << j;
        }
    }
    // The haar kernel of scale 1 is integral samples 256 then 0.
    std::vector<float> integral(258), x(258);
    ASSERT_EQ(IntegrateWavelet("haar", integral.data(), x.data(), 258), kCWTOk);
    EXPECT_EQ(ReferenceKernel("haar", 1), (std::vector<double>{integral[256], integral[0]}));
}

TEST(CWTTest, MatchesTheReferenceTransform) {
    const std::vector<float> signal = TestSignal(300);
    // The names cover the formulas, the table and the filters, and among the filters both those
    // with a negated sign ("coif3", "sym5", "bior2.4") and those without.
    for (const char* name :
         {"mexh", "morl", "meyr", "haar", "db4", "coif3", "sym5", "bior2.4", "bior5.5"}) {
        SCOPED_TRACE(name);
        // At scale 24 the "mexh" kernel has 16 * 24 + 1 = 385 values, already more than the 300
        // samples of the signal.
        constexpr int kScales = 24;
        Rows rows(kScales, 300);
        ASSERT_EQ(ComputeCWT(signal.data(), 300, kScales, name, rows.Get()), kCWTOk);
        ExpectMatchesReference(rows, ReferenceCWT(signal, kScales, name));
    }
}

// Short kernels are added up directly, long ones go through FFTW: a signal
// long enough and scales high enough use both, and both agree with the
// plain convolution.
TEST(CWTTest, DirectAndTransformedConvolutionAgreeWithTheReference) {
    const std::vector<float> signal = TestSignal(2500, 0.3);
    constexpr int kScales = 90; // "mexh" kernels from 17 to 1441 values
    Rows rows(kScales, 2500);
    ASSERT_EQ(ComputeCWT(signal.data(), 2500, kScales, "mexh", rows.Get()), kCWTOk);
    ExpectMatchesReference(rows, ReferenceCWT(signal, kScales, "mexh"));
}

// A short vibration at many scales: kernels many times longer than the
// signal, which the transform folds into a shorter circular convolution.
TEST(CWTTest, KernelsFarLongerThanTheSignalAgreeWithTheReference) {
    // At scale 100 the kernel is between 1601 and about 5 times as long as the signal. Powers of
    // two (1, 64) and other lengths (40, 300) are both tried.
    for (int samples : {1, 40, 64, 300}) {
        const std::vector<float> signal = TestSignal(samples, 0.7);
        constexpr int kScales = 100; // "mexh" kernels up to 1601 values
        Rows rows(kScales, samples);
        ASSERT_EQ(ComputeCWT(signal.data(), samples, kScales, "mexh", rows.Get()), kCWTOk) << samples;
        ExpectMatchesReference(rows, ReferenceCWT(signal, kScales, "mexh"));
    }
}

TEST(CWTTest, AConstantSignalGivesZeroAwayFromTheEnds) {
    constexpr int kSamples = 2000, kScales = 60;
    // Away from the ends two neighbouring convolution values both sum the whole kernel times 3.5,
    // so their difference is zero whatever the wavelet.
    const std::vector<float> signal(kSamples, 3.5f);
    for (const char* name : {"mexh", "db4", "bior2.2"}) {
        SCOPED_TRACE(name);
        Rows rows(kScales, kSamples);
        ASSERT_EQ(ComputeCWT(signal.data(), kSamples, kScales, name, rows.Get()), kCWTOk);
        for (int a = 1; a <= kScales; a += 7) {
            // Half the kernel plus a margin of 2 for the centring and the difference: a kernel of
            // 17 values excludes 10 samples at each end.
            const int half = static_cast<int>(ReferenceKernel(name, a).size()) / 2 + 2;
            for (int j = half; j < kSamples - half; ++j)
                ASSERT_NEAR(rows.Values[a - 1][j], 0.0f, 1e-4) << "scale " << a << " sample " << j;
            // Near the ends the kernel reaches past the signal: not zero.
            float edge = 0.0f;
            for (int j = 0; j < half; ++j)
                edge = std::max(edge, std::abs(rows.Values[a - 1][j]));
            EXPECT_GT(edge, 1e-3f) << "scale " << a;
        }
    }
}

TEST(CWTTest, ASignalOfOneSampleGivesOneCoefficientPerScale) {
    // The one coefficient left is -sqrt(a) * 2 * (kernel[o + 1] - kernel[o]), with o the centring
    // offset, so an offset wrong by one shows here.
    const std::vector<float> signal = {2.0f};
    for (const char* name : {"mexh", "haar", "meyr"}) {
        SCOPED_TRACE(name);
        Rows rows(12, 1);
        ASSERT_EQ(ComputeCWT(signal.data(), 1, 12, name, rows.Get()), kCWTOk);
        ExpectMatchesReference(rows, ReferenceCWT(signal, 12, name));
        for (const auto& row : rows.Values)
            EXPECT_NE(row[0], kUntouched);
    }
}

TEST(CWTTest, FailuresLeaveTheRowsUntouched) {
    const std::vector<float> signal = TestSignal(64);
    // "db11" and "bior7.7" are built like known names, so recognising a family by its first
    // letters is not enough.
    for (const char* name : {"db11", "gaus1", "bior7.7", ""}) {
        SCOPED_TRACE(name);
        Rows rows(10, 64);
        EXPECT_EQ(ComputeCWT(signal.data(), 64, 10, name, rows.Get()), kCWTUnknownWavelet);
        for (const auto& row : rows.Values)
            EXPECT_EQ(row, std::vector<float>(64, kUntouched));
    }
    // Kernels longer than memory can hold: nothing is written.
    Rows rows(2, 64);
    // Only two row pointers exist while the call is told of far more scales, so it has to give up
    // before it reaches a third row.
    EXPECT_EQ(ComputeCWT(signal.data(), 64, std::numeric_limits<int>::max(), "coif5", rows.Get()),
              kCWTOutOfMemory);
    EXPECT_EQ(rows.Values[0], std::vector<float>(64, kUntouched));
}

TEST(CWTTest, ASampleThatIsNotAFiniteNumberIsRefusedWithTheRowsUntouched) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        std::vector<float> signal = TestSignal(100);
        // One bad sample would spread through the convolution to its neighbours in every row, so
        // the whole signal is refused and not just the affected part.
        signal[63] = bad;
        Rows rows(8, 100);
        EXPECT_EQ(ComputeCWT(signal.data(), 100, 8, "morl", rows.Get()), kCWTBadSignal);
        // Pins the number itself, so renumbering the result codes fails here.
        EXPECT_EQ(kCWTBadSignal, -2);
        for (const auto& row : rows.Values)
            EXPECT_EQ(row, std::vector<float>(100, kUntouched));
    }
}

// A sine of period P samples: at scale a the transform of a sine of angular
// frequency w = 2 pi / P has the amplitude sqrt(a) |psi^(a w)|, and for the
// Mexican hat |psi^(u)| ~ u^2 exp(-u^2 / 2), so the amplitude peaks where
// u^2.5 exp(-u^2 / 2) does: u = sqrt(2.5), a = sqrt(2.5) / (2 pi) x P.
constexpr double kExpectedScalePerPeriod = 0.25165;

TEST(CWTTest, ASineOfKnownPeriodPeaksAtTheMatchingScale) {
    const int n = 2048;
    const int scales = 64;
    // The expected scales are about 10.1, 20.1 and 40.3, well inside the 64 computed. The
    // tolerance of a tenth lets 10 or 11 pass for period 40.
    for (const double period : {40.0, 80.0, 160.0}) {
        SCOPED_TRACE(period);
        std::vector<float> signal(n);
        for (int i = 0; i < n; ++i)
            signal[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * i / period));
        Rows rows(scales, n);
        ASSERT_EQ(ComputeCWT(signal.data(), n, scales, "mexh", rows.Get()), kCWTOk);
        // The mean magnitude of each scale over the middle of the signal,
        // away from the ends the kernels reach past.
        int best = 0;
        // Starts below any possible sum so that scale 1 is taken first. The strict comparison
        // below keeps the smaller scale on a tie.
        double bestEnergy = -1.0;
        for (int s = 0; s < scales; ++s) {
            double energy = 0.0;
            // At scale 64 the kernel reaches about 512 samples to each side, which is the quarter
            // left out here. Each scale sums the same number of samples, so the sums compare like
            // means.
            for (int i = n / 4; i < 3 * n / 4; ++i)
                energy += std::fabs(rows.Values[static_cast<std::size_t>(s)]
                                               [static_cast<std::size_t>(i)]);
            if (energy > bestEnergy) {
                bestEnergy = energy;
                best = s + 1;
            }
        }
        EXPECT_NEAR(best, kExpectedScalePerPeriod * period, 0.1 * kExpectedScalePerPeriod * period);
    }
}

TEST(CWTTest, ProgressCountsEveryScale) {
    const std::vector<float> signal = TestSignal(200);
    std::atomic<int> done{0};
    CWTControl control;
    control.ScalesDone = &done;
    Rows rows(30, 200);
    ASSERT_EQ(ComputeCWT(signal.data(), 200, 30, "db4", rows.Get(), control), kCWTOk);
    EXPECT_EQ(done.load(), 30);
}

TEST(CWTTest, ACancelledTransformKeepsTheScalesItFinished) {
    const std::vector<float> signal = TestSignal(400);
    // The flag is already set when the call starts, so not even the first scale may be written.
    const std::atomic<bool> cancelled{true};
    CWTControl control;
    control.Cancel = &cancelled;
    Rows rows(20, 400);
    EXPECT_EQ(ComputeCWT(signal.data(), 400, 20, "mexh", rows.Get(), control), kCWTCancelled);
    EXPECT_EQ(rows.Values[0], std::vector<float>(400, kUntouched));

    // Cancelled while it runs: the finished scales are whole, the others untouched.
    constexpr int kSamples = 6000, kScales = 400;
    const std::vector<float> longSignal = TestSignal(kSamples);
    std::atomic<bool> cancel{false};
    std::atomic<int> done{0};
    control.Cancel = &cancel;
    control.ScalesDone = &done;
    Rows running(kScales, kSamples);
    // Written by the worker and read only after the join, which is why it needs no atomic.
    int result = kCWTOk;
    std::thread worker([&] {
        result = ComputeCWT(longSignal.data(), kSamples, kScales, "mexh", running.Get(), control);
    });
    // Waits until some scales are finished, so the check below sees written rows as well as
    // untouched ones.
    while (done.load() < 3)
        std::this_thread::yield();
    cancel = true;
    worker.join();
    ASSERT_EQ(result, kCWTCancelled);
    const int finished = done.load();
    // Makes sure the flag arrived before the work was over. The signal and the number of scales
    // are large for this reason; smaller ones could finish first.
    ASSERT_LT(finished, kScales);
    for (int s = 0; s < kScales; ++s) {
        const bool untouched = running.Values[s] == std::vector<float>(kSamples, kUntouched);
        // Scales finish in ascending order, so the counter is also the border: with 7 finished,
        // rows 0 to 6 are written and row 7 is the first untouched one.
        EXPECT_EQ(untouched, s >= finished) << "scale " << s + 1;
    }
}

// Two transforms at once, as the wavelet document runs them: each gives
// what it gives alone. The lengths differ so that both threads make FFTW
// plans of their own at the same time.
TEST(CWTTest, TwoThreadsTransformAtOnce) {
    constexpr int kLeft = 7100, kRight = 5300, kScales = 150;
    const std::vector<float> left = TestSignal(kLeft, 0.0);
    const std::vector<float> right = TestSignal(kRight, 1.0);
    Rows togetherLeft(kScales, kLeft), togetherRight(kScales, kRight);
    int leftResult = -99, rightResult = -99;
    std::thread first(
        [&] { leftResult = ComputeCWT(left.data(), kLeft, kScales, "mexh", togetherLeft.Get()); });
    std::thread second([&] {
        rightResult = ComputeCWT(right.data(), kRight, kScales, "db4", togetherRight.Get());
    });
    // Both threads are joined before anything is checked, because destroying a std::thread that is
    // still joinable ends the program.
    first.join();
    second.join();
    EXPECT_EQ(leftResult, kCWTOk);
    EXPECT_EQ(rightResult, kCWTOk);

    Rows aloneLeft(kScales, kLeft), aloneRight(kScales, kRight);
    ASSERT_EQ(ComputeCWT(left.data(), kLeft, kScales, "mexh", aloneLeft.Get()), kCWTOk);
    ASSERT_EQ(ComputeCWT(right.data(), kRight, kScales, "db4", aloneRight.Get()), kCWTOk);
    // The comparison is exact: a transform running beside another may not change a single bit of
    // the result.
    EXPECT_EQ(togetherLeft.Values, aloneLeft.Values);
    EXPECT_EQ(togetherRight.Values, aloneRight.Values);
}

} // namespace
