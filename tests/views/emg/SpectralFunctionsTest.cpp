#include "views/emg/SpectralFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<complex> Zeros(int n) {
    return std::vector<complex>(n, complex{0.0, 0.0});
}

// n samples of a sine of `cycles` periods over the window, transformed.
std::vector<complex> SineSpectrum(int n, double cycles, double amplitude) {
    std::vector<complex> bins(n);
    for (int i = 0; i < n; ++i)
        bins[i] = complex{amplitude * std::sin(2.0 * std::numbers::pi * cycles * i / n), 0.0};
    EXPECT_TRUE(FFT::Transform(0, n, bins.data()));
    return bins;
}

TEST(SpectralFunctions, PeakOfRanges) {
    auto bins = Zeros(16);
    bins[3] = complex{3.0, 4.0};  // magnitude 5
    bins[9] = complex{0.0, -5.0}; // the same power, later
    bins[12] = complex{2.0, 0.0};
    struct Case {
        int first, end;
        int index;
        double amplitude;
    } cases[] = {
        {0, 16, 3, 5.0}, // equal maxima: the lower index wins
        {4, 16, 9, 5.0},   {10, 16, 12, 2.0},
        {13, 16, 13, 0.0}, // only zero bins: the first, amplitude 0
        {5, 5, 0, -1.0},   // empty range
        {7, 2, 0, -1.0},   // reversed range is empty too
    };
    for (const Case& c : cases) {
        double amplitude = 99.0;
        EXPECT_EQ(FindPeakFrequencyAndAmplitude(c.first, c.end, bins.data(), amplitude), c.index)
            << c.first << ".." << c.end;
        EXPECT_DOUBLE_EQ(amplitude, c.amplitude) << c.first << ".." << c.end;
    }
}

TEST(SpectralFunctions, SineGivesItsPeakAndMedian) {
    const int n = 1024;
    auto bins = SineSpectrum(n, 50.0, 100.0);
    double amplitude = 0.0;
    EXPECT_EQ(FindPeakFrequencyAndAmplitude(0, n / 2, bins.data(), amplitude), 50);
    EXPECT_NEAR(amplitude, 100.0 * n / 2, 1e-6);
    EXPECT_EQ(FindMedianFrequency(n / 2, bins.data()), 50);
}

TEST(SpectralFunctions, MedianOfShapedSpectra) {
    auto single = Zeros(32);
    single[7] = complex{0.0, 2.0};
    EXPECT_EQ(FindMedianFrequency(32, single.data()), 7);

    auto zeros = Zeros(32);
    EXPECT_EQ(FindMedianFrequency(32, zeros.data()), 0);
    EXPECT_EQ(FindMedianFrequency(0, zeros.data()), 0);
    EXPECT_EQ(FindMedianFrequency(-3, zeros.data()), 0);

    // Equal magnitudes in bins 2..5: half of the total is reached at bin 3.
    auto flat = Zeros(8);
    for (int k = 2; k <= 5; ++k)
        flat[k] = complex{1.0, 0.0};
    EXPECT_EQ(FindMedianFrequency(8, flat.data()), 3);
}

// An isolated peak at bin 61 of 1024 with strictly falling neighbours down
// to bins 58 and 64 and rising bins 57 and 65 beyond them.
std::vector<complex> IsolatedPeak() {
    auto bins = Zeros(1024);
    for (int k = 0; k < 1024; ++k)
        bins[k] = complex{5.0, 0.0};
    const double shape[] = {6.0, 1.0, 2.0, 3.0, 10.0, 4.0, 3.0, 1.0, 7.0}; // bins 57..65
    for (int i = 0; i < 9; ++i) {
        bins[57 + i] = complex{shape[i], 0.0};
        bins[1023 - (57 + i)] = complex{shape[i], 0.0};
    }
    return bins;
}

TEST(SpectralFunctions, NoiseBustRemovesThePeakWithItsFlanksAndMirror) {
    auto bins = IsolatedPeak();
    EXPECT_EQ(NoiseBust(60, 4, 1024, bins.data()), 61);
    for (int k = 0; k < 1024; ++k) {
        bool cut = (k >= 57 && k <= 65) || (k >= 958 && k <= 966);
        if (cut)
            EXPECT_EQ(bins[k].re, 0.0) << "bin " << k;
        else
            EXPECT_NE(bins[k].re, 0.0) << "bin " << k;
    }
}

TEST(SpectralFunctions, NoiseBustLeavesSpectraWithoutAPeak) {
    auto zeros = Zeros(64);
    EXPECT_EQ(NoiseBust(10, 3, 64, zeros.data()), 0);

    // The strongest bin of the range is bin 0: nothing is removed.
    auto dc = Zeros(64);
    dc[0] = complex{9.0, 0.0};
    dc[1] = complex{1.0, 0.0};
    EXPECT_EQ(NoiseBust(1, 3, 64, dc.data()), 0);
    EXPECT_EQ(dc[0].re, 9.0);
    EXPECT_EQ(dc[1].re, 1.0);

    // A range beyond the lower half is empty.
    auto bins = IsolatedPeak();
    EXPECT_EQ(NoiseBust(700, 5, 1024, bins.data()), 0);
}

TEST(SpectralFunctions, NoiseBustFlankRunningOutReachesTheEdges) {
    // Falling all the way to bin 0 on the left and to the half on the right.
    const int n = 16;
    auto bins = Zeros(n);
    for (int k = 0; k < n / 2; ++k)
        bins[k] = complex{k <= 4 ? 1.0 + k : 9.0 - k, 0.0};
    EXPECT_EQ(NoiseBust(4, 2, n, bins.data()), 4);
    for (int k = 0; k < n / 2; ++k)
        EXPECT_EQ(bins[k].re, 0.0) << "bin " << k;
}

} // namespace
