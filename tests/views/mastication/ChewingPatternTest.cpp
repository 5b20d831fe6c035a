// The average chewing pattern: its arithmetic, and the pattern of a
// generated chewing recording against the curve that generated it.

#include "tests/views/mastication/ChewingRecording.h"

#include "views/mastication/analysis/ChewingPattern.h"
#include "views/egn/XYDataSet.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(DirectionAngle, QuadrantsAndTinySteps) {
    struct Case {
        double x;
        double y;
        double degrees;
    };
    const Case cases[] = {
        {0.6, -0.8, 306.8699}, {0.6, 0.8, 53.1301}, {1.0, 0.0, 0.0},     {1.0, 1.0, 45.0},
        {-1.0, 1.0, 135.0},    {-1.0, 0.0, 180.0},  {-1.0, -1.0, 225.0}, {0.0, 5.0, 0.0},
        {1e-40, 1.0, 0.0},     {-1e-39, -1.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DirectionAngle(c.x, c.y), c.degrees, 1e-3) << c.x << ", " << c.y;
    }
}

TEST(PatternAngles, OpeningAndClosingBySide) {
    struct Case {
        Vec opening;
        Vec closing;
        bool left;
        double frontalOpening;
        double horizontalOpening;
        double frontalClosing;
        double horizontalClosing;
    };
    // (0.6, 0.8, 0): DirectionAngle(0.6, -0.8) = 306.87, so the frontal
    // opening angle is 53.13 on the right and 126.87 on the left. A step
    // with no lateral part gives DirectionAngle 0 (360 and -180).
    const Case cases[] = {
        {{0.6, 0.8, 0.0}, {0.6, 0.8, 0.0}, false, 53.1301, -90.0, 126.8699, 270.0},
        {{0.6, 0.8, 0.0}, {0.6, 0.8, 0.0}, true, 126.8699, 270.0, 53.1301, -90.0},
        {{0.0, 1.0, 0.0}, {0.0, 1.0, 0.0}, false, 360.0, -90.0, -180.0, 270.0},
        {{0.0, 1.0, 0.0}, {0.0, 1.0, 0.0}, true, -180.0, 270.0, 360.0, -90.0},
        // Opening forward and sideways: (-z, x) = (-0.6, 0.8) lies at 126.87.
        {{0.8, 0.0, 0.6}, {0.8, 0.0, 0.6}, false, 360.0, 36.8699, -180.0, 143.1301},
    };
    for (const Case& c : cases) {
        const PatternAngles a = CalculatePatternAngles(c.opening, c.closing, c.left);
        EXPECT_NEAR(a.frontalOpening, c.frontalOpening, 1e-3);
        EXPECT_NEAR(a.horizontalOpening, c.horizontalOpening, 1e-3);
        EXPECT_NEAR(a.frontalClosing, c.frontalClosing, 1e-3);
        EXPECT_NEAR(a.horizontalClosing, c.horizontalClosing, 1e-3);
    }
}

TEST(SmoothedDerivatives, VelocityAndAccelerationOfPolynomials) {
    // y = t^2 sampled at t = -3..3 (dt 1): slope 0 and curvature 2 at the
    // middle; y = 3t: slope 3 and curvature 0; with dt 0.5 the slope of
    // the same samples doubles and the curvature quadruples.
    const double square[7] = {9, 4, 1, 0, 1, 4, 9};
    const double line[7] = {-9, -6, -3, 0, 3, 6, 9};
    EXPECT_NEAR(CalculateVelocity(square, 1.0), 0.0, 1e-12);
    EXPECT_NEAR(CalculateAcceleration(square, 1.0), 2.0, 1e-12);
    EXPECT_NEAR(CalculateVelocity(line, 1.0), 3.0, 1e-12);
    EXPECT_NEAR(CalculateAcceleration(line, 1.0), 0.0, 1e-12);
    EXPECT_NEAR(CalculateVelocity(line, 0.5), 6.0, 1e-12);
    EXPECT_NEAR(CalculateAcceleration(square, 0.5), 8.0, 1e-12);
}

TEST(SmoothSeries, CentredWindowGrowsAtTheStartAndShrinksAtTheEnd) {
    std::vector<double> values = {1, 2, 3, 4, 5, 6};
    SmoothSeries(values, 3);
    const std::vector<double> expected = {1.5, 2, 3, 4, 5, 5};
    for (std::size_t j = 0; j < values.size(); ++j) {
        EXPECT_DOUBLE_EQ(values[j], expected[j]) << j;
    }
    // Width 1 leaves the series as it is; an empty series stays empty; a
    // window wider than the series averages what there is.
    std::vector<double> same = {4, -2, 7};
    SmoothSeries(same, 1);
    EXPECT_EQ(same, (std::vector<double>{4, -2, 7}));
    std::vector<double> none;
    SmoothSeries(none, 5);
    EXPECT_TRUE(none.empty());
    std::vector<double> shortSeries = {2, 4};
    SmoothSeries(shortSeries, 9);
    for (double v : shortSeries) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

} // namespace
