// The moving-average filter.

#include <gtest/gtest.h>

#include "data/Filter.h"

namespace {

// Feeds values to a Filter and checks its mean as they come and go. Add pushes out the oldest
// value once the width is reached, and Output divides by the number held, not by the width.
// Whole-number types truncate: with width 2, 3 and 6 give 9 / 2 = 4, then 6 and 9 give 15 / 2 = 7.
TEST(MovingAverage, MeanOfTheValuesHeldTruncated) {
    Filter<unsigned int> filter(2);
    filter.Add(3);
    EXPECT_EQ(filter.Output(), 3u);
    filter.Add(6);
    EXPECT_EQ(filter.Output(), 4u);
    filter.Add(9);
    EXPECT_EQ(filter.Output(), 7u);
    EXPECT_EQ(filter.Count(), 2);
}

TEST(MovingAverage, WidthBelowOneBehavesAsOne) {
    Filter<unsigned short> filter(0);
    EXPECT_EQ(filter.Width(), 1);
    for (unsigned short v : {5, 900, 7, 65535}) {
        filter.Add(v);
        EXPECT_EQ(filter.Output(), v);
    }
    Filter<int> negative(-4);
    EXPECT_EQ(negative.Width(), 1);
}

TEST(MovingAverage, SignedMeansTruncateTowardZero) {
    Filter<int> filter(2);
    filter.Add(-3);
    filter.Add(-4);
    // -7 / 2 is -3.5; rounding down would give -4.
    EXPECT_EQ(filter.Output(), -3);
    filter.Add(10);
    EXPECT_EQ(filter.Output(), 3);
}

TEST(MovingAverage, DroppingTheOldestShrinksTheWindowUntilEmpty) {
    Filter<double> filter(3);
    for (double v : {1.0, 2.0, 4.0, 8.0}) {
        filter.Add(v);
    }
    // The 1.0 has left the window of three: (2 + 4 + 8) / 3.
    EXPECT_DOUBLE_EQ(filter.Output(), 14.0 / 3);
    filter.DropOldest();
    EXPECT_DOUBLE_EQ(filter.Output(), 6.0);
    filter.DropOldest();
    EXPECT_DOUBLE_EQ(filter.Output(), 8.0);
    filter.DropOldest(); // fewer than two held: empty
    EXPECT_EQ(filter.Count(), 0);
    // An empty window yields 0 instead of dividing by its count.
    EXPECT_DOUBLE_EQ(filter.Output(), 0.0);
    filter.Add(5.0);
    EXPECT_DOUBLE_EQ(filter.Output(), 5.0);
    filter.Add(7.0);
    EXPECT_DOUBLE_EQ(filter.Output(), 6.0);
}

TEST(MovingAverage, ResetEmptiesTheWindow) {
    Filter<unsigned int> filter(3);
    filter.Add(100);
    filter.Add(200);
    filter.Reset();
    EXPECT_EQ(filter.Count(), 0);
    filter.Add(9);
    EXPECT_EQ(filter.Output(), 9u);
}

} // namespace
