/*
 * Checks the arithmetic that moves a set of sliding DFT bins on by one sample, and the search for
 * the strongest bin. Identically seeded arrays go through the portable and the wide slide and must
 * stay equal bit for bit; Slide is then held against the formulas written out bin by bin. The
 * search is checked on a table of small cases and, on random ranges, against a plain loop. The
 * slides write through raw pointers into the arrays, so each call starts from what the last one
 * left.
 */
#include "views/emg/SlidingBins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// The sliding arrays of one filter, filled with values of every size.
struct Arrays {
    // The contents depend only on count and seed, so two objects built from the same pair start
    // out bit for bit alike, as the comparison of the two slides requires.
    explicit Arrays(int count, unsigned seed)
        : re(count), im(count), changeRe(count), changeIm(count), twiddleRe(count),
          twiddleIm(count) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> value(-1e5, 1e5);
        std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
        for (int m = 0; m < count; ++m) {
            re[m] = value(random);
            im[m] = value(random) * 1e-7;
            // Every third real part is exactly zero, which mixes zeros with imaginary parts of up
            // to 3e8 in the same sums.
            changeRe[m] = m % 3 == 0 ? 0.0 : value(random);
            changeIm[m] = value(random) * 3e3;
            const double a = angle(random);
            twiddleRe[m] = std::cos(a);
            twiddleIm[m] = std::sin(a);
        }
    }
    // The pointers lead into this object's vectors, so they hold only while it lives and no vector
    // is resized. A copied Arrays has its own storage and needs its own call.
    slidingbins::Slots Slots() {
        return {re.data(),
                im.data(),
                changeRe.data(),
                changeIm.data(),
                twiddleRe.data(),
                twiddleIm.data(),
                static_cast<int>(re.size())};
    }
    std::vector<double> re, im, changeRe, changeIm, twiddleRe, twiddleIm;
};

// Stricter than comparing with ==: 0.0 and -0.0 count as different.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(SlidingBins, WideSlideGivesThePortableSlidesBits) {
    // The wide form must round exactly as the portable one (no fused
    // multiply-add, the same order of sums), or a filter's output would
    // depend on the processor.
    if (!slidingbins::WideAvailable())
        GTEST_SKIP() << "no AVX on this processor";
    for (int count : {slidingbins::kBlock, 5 * slidingbins::kBlock, 116 * slidingbins::kBlock}) {
        Arrays portable(count, 7u + count), wide(count, 7u + count);
        for (int step = 0; step < 50; ++step) {
            // Step 0 slides by zero. Odd steps add a tiny imaginary part, 1e-9 at step 1 and
            // 4.9e-8 at step 49, beside real parts of up to 3e4.
            const complex d{std::sin(step * 1.7) * 3e4, step % 2 ? 1e-9 * step : 0.0};
            const complex a = slidingbins::SlidePortable(portable.Slots(), d);
            const complex b = slidingbins::SlideWide(wide.Slots(), d);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << count << " step " << step;
        }
        EXPECT_TRUE(SameBits(portable.re, wide.re));
        EXPECT_TRUE(SameBits(portable.im, wide.im));
        EXPECT_TRUE(SameBits(portable.changeRe, wide.changeRe));
        EXPECT_TRUE(SameBits(portable.changeIm, wide.changeIm));
    }
}

TEST(SlidingBins, SlideTurnsEveryBinAndChangeAndSumsTheChanges) {
    Arrays arrays(2 * slidingbins::kBlock, 3u);
    // Slide overwrites bins and changes, so the expected values need a deep copy of the starting
    // state.
    const Arrays before = arrays;
    const complex d{12.5, -3.0};
    const complex sum = slidingbins::Slide(arrays.Slots(), d);
    double sumRe = 0.0, sumIm = 0.0;
    for (std::size_t m = 0; m < before.re.size(); ++m) {
        const double tRe = before.twiddleRe[m], tIm = before.twiddleIm[m];
        // The bins take d before the turn; the changes are turned without it.
        const double xRe = before.re[m] + d.re, xIm = before.im[m] + d.im;
        EXPECT_DOUBLE_EQ(arrays.re[m], xRe * tRe - xIm * tIm) << m;
        EXPECT_DOUBLE_EQ(arrays.im[m], xRe * tIm + xIm * tRe) << m;
        const double cRe = before.changeRe[m] * tRe - before.changeIm[m] * tIm;
        const double cIm = before.changeRe[m] * tIm + before.changeIm[m] * tRe;
        EXPECT_DOUBLE_EQ(arrays.changeRe[m], cRe) << m;
        EXPECT_DOUBLE_EQ(arrays.changeIm[m], cIm) << m;
        sumRe += cRe;
        sumIm += cIm;
    }
    // The additions may run in another order than this loop's, so the sums agree only within a
    // relative tolerance; the extra 1e-9 covers sums near zero.
    EXPECT_NEAR(sum.re, sumRe, 1e-9 * std::abs(sumRe) + 1e-9);
    EXPECT_NEAR(sum.im, sumIm, 1e-9 * std::abs(sumIm) + 1e-9);
}

// The single sweep StrongestBin must agree with: the first strictly
// greater power wins, NaN powers never do, 0 when nothing wins.
int SingleSweep(const std::vector<double>& re, const std::vector<double>& im, int first, int end) {
    int peak = 0;
    // Starting below zero lets a bin of power 0 win, so an all-zero range from 1 to 4 gives 1 and
    // not 0.
    double best = -1.0;
    for (int k = first; k < end; ++k) {
        const double power = re[k] * re[k] + im[k] * im[k];
        if (power > best) {
            best = power;
            peak = k;
        }
    }
    return peak;
}

TEST(SlidingBins, StrongestBinIsTheEarliestOfTheStrongest) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> re, im;
        int first, end, expected;
    } cases[] = {
        {"empty range", {1, 2, 3}, {0, 0, 0}, 2, 2, 0},
        {"single bin", {1, 2, 3}, {0, 0, 0}, 1, 2, 1},
        {"ties in both lanes go to the lowest", {0, 5, 1, 5, 5}, {0, 0, 0, 0, 0}, 0, 5, 1},
        {"tie across lanes, later lane first", {4, 0, 3, 4}, {0, 4, 0, 0}, 0, 4, 0},
        {"equal power from the imaginary part", {0, 0, 3, 0}, {0, 3, 0, 0}, 1, 4, 1},
        {"all zero gives the first", {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 4, 1},
        {"NaN is passed over", {nan, 1, 2, nan}, {0, 0, 0, 0}, 0, 4, 2},
        {"only NaN gives 0", {nan, nan, nan}, {0, 0, 0}, 1, 3, 0},
        {"odd length, peak last", {1, 2, 3, 4, 5}, {0, 0, 0, 0, -6}, 0, 5, 4},
        {"negative values", {-9, 2, -3}, {0, 0, 0}, 0, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slidingbins::StrongestBin(c.re.data(), c.im.data(), c.first, c.end), c.expected)
            << c.name;
        // Holding the reference to the same table makes it a checked yardstick for the random
        // trials.
        EXPECT_EQ(SingleSweep(c.re, c.im, c.first, c.end), c.expected) << c.name;
    }
    // Random ranges with many equal powers.
    std::mt19937 random(11u);
    // Parts from 0 to 3 allow just ten different powers, so ties are frequent.
    std::uniform_int_distribution<int> level(0, 3);
    for (int trial = 0; trial < 500; ++trial) {
        std::vector<double> re(23), im(23);
        for (int k = 0; k < 23; ++k) {
            re[k] = level(random);
            im[k] = level(random);
        }
        // Starts run from 0 to 6 and lengths from 0 to 16, so end is at most 22 and stays within
        // the 23 bins. Trial 17 gives an empty range.
        const int first = trial % 7, end = first + trial % 17;
        ASSERT_EQ(slidingbins::StrongestBin(re.data(), im.data(), first, end),
                  SingleSweep(re, im, first, end))
            << "trial " << trial;
    }
}

} // namespace
