// The pie and donut charts of the summary page: where each slice falls
// from the start angle, the hole, and a chart with nothing to share out.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/mastication/MasticationTestSupport.h"

#include "views/mastication/SummaryCharts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using OWL::TColor;

const TColor kRed(255, 0, 0);
const TColor kGreen(0, 255, 0);
const TColor kCyan(0, 255, 255);
const TColor kHole(200, 200, 160);
const TColor kPaper(255, 255, 255);

constexpr int kSize = 200;
constexpr int kCentre = kSize / 2;
constexpr double kDown = -3.0 * std::numbers::pi / 2.0;

TEST(SummaryChartsTest, SlicesFollowCounterClockwiseFromStraightDown) {
    docviewtest::EnsureQtApp();
    docviewtest::Canvas canvas(kSize, kSize, kPaper);
    // A quarter red, a quarter green, half cyan: red from the bottom to the
    // right, green from the right to the top, cyan over the left half.
    PieChart pie(0, 0, kSize, kSize, kDown);
    pie.AddSlice(1.0, kRed);
    pie.AddSlice(1.0, kGreen);
    pie.AddSlice(2.0, kCyan);
    pie.Draw(canvas.DC());
    chewtest::SavePng(canvas.Image(), "summary-chart-pie.png");

    struct Probe {
        int x, y;
        TColor colour;
    };
    const int q = kSize / 4;
    for (const Probe& p :
         {Probe{kCentre + q, kCentre + q, kRed}, Probe{kCentre + q, kCentre - q, kGreen},
          Probe{kCentre - q, kCentre - q, kCyan}, Probe{kCentre - q, kCentre + q, kCyan},
          Probe{kCentre + 3, kCentre + 80, kRed}, Probe{kCentre + 80, kCentre - 3, kGreen},
          Probe{2, 2, kPaper}, Probe{kSize - 3, kSize - 3, kPaper}}) {
        EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST(SummaryChartsTest, TheDonutHoleIsPaintedInItsColour) {
    docviewtest::EnsureQtApp();
    docviewtest::Canvas canvas(kSize, kSize, kPaper);
    DonutChart donut(0, 0, kSize, kSize, kDown, kSize / 3, kHole);
    donut.AddSlice(300.0, kRed);
    donut.AddSlice(220.0, kGreen);
    donut.AddSlice(280.0, kCyan);
    donut.Draw(canvas.DC());
    chewtest::SavePng(canvas.Image(), "summary-chart-donut.png");
    EXPECT_EQ(canvas.At(kCentre, kCentre), kHole);
    EXPECT_EQ(canvas.At(kCentre + kSize / 6 - 4, kCentre), kHole);
    // The ring around the hole carries the slices: the first one starts
    // straight down and runs towards the right.
    EXPECT_EQ(canvas.At(kCentre + 10, kCentre + 80), kRed);
    EXPECT_GT(canvas.Count(kGreen, QRect(0, 0, kSize, kSize)), 1000);
    EXPECT_GT(canvas.Count(kCyan, QRect(0, 0, kSize, kSize)), 1000);
}

TEST(SummaryChartsTest, AChartWithNothingToShareDrawsAnEmptyCircle) {
    docviewtest::EnsureQtApp();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double a, b, c;
    };
    for (const Case& c : {Case{"zeros", 0.0, 0.0, 0.0}, Case{"nan", nan, nan, nan},
                          Case{"negative", -1.0, 0.0, -5.0}}) {
        docviewtest::Canvas canvas(kSize, kSize, kPaper);
        DonutChart donut(0, 0, kSize, kSize, kDown, kSize / 3, kHole);
        donut.AddSlice(c.a, kRed);
        donut.AddSlice(c.b, kGreen);
        donut.AddSlice(c.c, kCyan);
        EXPECT_EQ(donut.Total(), 0.0) << c.name;
        donut.Draw(canvas.DC());
        const QRect all(0, 0, kSize, kSize);
        EXPECT_EQ(canvas.Count(kRed, all), 0) << c.name;
        EXPECT_EQ(canvas.Count(kGreen, all), 0) << c.name;
        EXPECT_EQ(canvas.Count(kCyan, all), 0) << c.name;
        // The outline of the circle is there; inside the ring stays paper.
        EXPECT_GT(canvas.CountOther(kPaper, QRect(0, kCentre - 2, 4, 5)), 0) << c.name;
        EXPECT_EQ(canvas.At(kCentre + 70, kCentre), kPaper) << c.name;
    }
}

TEST(SummaryChartsTest, ASliceThatDoesNotCountLeavesTheOthersWhole) {
    docviewtest::EnsureQtApp();
    docviewtest::Canvas canvas(kSize, kSize, kPaper);
    PieChart pie(0, 0, kSize, kSize, kDown);
    pie.AddSlice(1.0, kRed);
    pie.AddSlice(std::numeric_limits<double>::quiet_NaN(), kGreen);
    pie.AddSlice(1.0, kCyan);
    EXPECT_DOUBLE_EQ(pie.Total(), 2.0);
    pie.Draw(canvas.DC());
    // Red takes the right half, cyan the left.
    EXPECT_EQ(canvas.At(kCentre + 50, kCentre), kRed);
    EXPECT_EQ(canvas.At(kCentre - 50, kCentre), kCyan);
    EXPECT_EQ(canvas.Count(kGreen, QRect(0, 0, kSize, kSize)), 0);
}

} // namespace
