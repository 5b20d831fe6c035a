// Mean, standard deviation and range of a series.

#include "docview/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(StatisticsTest, MeanAndSampleDeviation) {
    const double series[] = {2, 4, 4, 4, 5, 5, 7, 9};
    double sd = -1.0;
    // The sum is 40 over 8 values, and the squared deviations add up to 32. They are divided by n
    // - 1 = 7, not by 8.
    EXPECT_DOUBLE_EQ(Calc_Mean_And_SD(8, series, sd), 5.0);
    EXPECT_DOUBLE_EQ(sd, std::sqrt(32.0 / 7.0));

    const double single[] = {7};
    // With one value n - 1 is zero, so the deviation is set to 0 instead of being divided out.
    EXPECT_EQ(Calc_Mean_And_SD(1, single, sd), 7.0);
    EXPECT_EQ(sd, 0.0);

    // Equal values: a rounding error is no deviation (and never the root of
    // a negative number).
    const double equal[] = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
    EXPECT_NEAR(Calc_Mean_And_SD(7, equal, sd), 0.1, 1e-15);
    EXPECT_FALSE(std::isnan(sd));
    EXPECT_LE(std::fabs(sd), 1e-8);
}

TEST(StatisticsTest, NoValuesGiveZerosWithoutReading) {
    // The start value of -1 shows that the deviation is written even when there are no values.
    double sd = -1.0;
    EXPECT_EQ(Calc_Mean_And_SD(0, nullptr, sd), 0.0);
    EXPECT_EQ(sd, 0.0);
    const double one[] = {3};
    EXPECT_EQ(Calc_Mean_And_SD(-2, one, sd), 0.0);
}

TEST(StatisticsTest, NumericArrayUsesItsCountOrItsWholeCapacity) {
    TNumericArray array(10);
    for (int i = 0; i < 10; ++i) {
        array.Add(i, i + 1.0); // 1 .. 10
    }
    // No count has been set yet, so all ten values are used: their squared deviations sum to 82.5,
    // divided by 9.
    array.ComputeMeanAndSD();
    EXPECT_DOUBLE_EQ(array.Mean(), 5.5);
    EXPECT_DOUBLE_EQ(array.StandardDeviation(), std::sqrt(82.5 / 9.0));

    // Only 1, 2 and 3 remain in use; the later values stay stored and return with the larger count
    // below.
    array.NumberOfValues(3);
    array.ComputeMeanAndSD();
    array.CalculateRange();
    EXPECT_DOUBLE_EQ(array.Mean(), 2.0);
    EXPECT_DOUBLE_EQ(array.StandardDeviation(), 1.0);
    EXPECT_EQ(array.Minimum(), 1.0);
    EXPECT_EQ(array.Maximum(), 3.0);

    // A count beyond the capacity stays within the values there are.
    array.NumberOfValues(50);
    array.ComputeMeanAndSD();
    EXPECT_DOUBLE_EQ(array.Mean(), 5.5);
}

TEST(StatisticsTest, NumericArrayIgnoresIndexesOutsideItsCapacity) {
    TNumericArray array(2);
    array.Add(-1, 5.0);
    // Index 2 equals the capacity and is the first one outside.
    array.Add(2, 5.0);
    array.Add(1, -4.0);
    EXPECT_EQ(array[0], 0.0);
    EXPECT_EQ(array[1], -4.0);
    EXPECT_EQ(array[7], 0.0);

    TNumericArray empty(0);
    empty.ComputeMeanAndSD();
    empty.CalculateRange();
    EXPECT_EQ(empty.Mean(), 0.0);
    // An empty range keeps the starting bounds of the search, so the minimum lies above the
    // maximum.
    EXPECT_EQ(empty.Minimum(), std::numeric_limits<double>::max());
    EXPECT_EQ(empty.Maximum(), -std::numeric_limits<double>::max());
    EXPECT_EQ(TNumericArray(-3).Size(), 0);
}

} // namespace
