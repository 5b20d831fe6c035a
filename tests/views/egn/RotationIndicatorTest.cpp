// The rotation dials: their geometry, the XOR needle and the extremes.

#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "views/egn/RotationIndicator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using OWL::TColor;
using OWL::TPoint;

constexpr double kThird = 3.14159265358979323846 / 3.0;
const TColor kRed(255, 0, 0);
const TColor kGreen(0, 255, 0);

class RotationIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        OWL::TRect rect = canvas.Rect();
        SetupDC(canvas.DC(), rect);
    }
    docviewtest::Canvas canvas{300, 300, TColor::Black};
};

TEST_F(RotationIndicatorTest, BoxCentreAndRadiusFollowTheSize) {
    THRotationIndicator dial(12, TPoint(100, 100), TPoint(200, 200), TPoint(150, 90), "Frontal",
                             kRed, 100, 100, kThird, 10);
    EXPECT_EQ(dial.Centre(), TPoint(150, 150));
    EXPECT_EQ(dial.Radius(), 50);
    EXPECT_EQ(dial.PlotColor(), TColor::White);
    // "0" and the two "10°" labels, besides the channel's own label.
    ASSERT_GE(dial.Symbols().size(), 3u);
    EXPECT_NE(dial.FindLabel("10\xB0"), nullptr);
    EXPECT_NE(dial.FindLabel("0"), nullptr);
}

TEST_F(RotationIndicatorTest, NeedleLiesAlongTheZeroDirectionAndXorPairs) {
    THRotationIndicator horizontal(12, TPoint(20, 20), TPoint(120, 120), TPoint(70, 10), nullptr,
                                   kRed, 100, 100, kThird, 10);
    TVRotationIndicator vertical(2, TPoint(160, 20), TPoint(260, 120), TPoint(210, 10), nullptr,
                                 kRed, 100, 100, kThird, 10);
    horizontal.StartDisplay(canvas.DC());
    vertical.StartDisplay(canvas.DC());
    horizontal.DisplayPoint(canvas.DC(), 0.0, 0.0, nullptr);
    vertical.DisplayPoint(canvas.DC(), 0.0, 0.0, nullptr);
    EXPECT_EQ(horizontal.NeedleA(), TPoint(120, 70));
    EXPECT_EQ(horizontal.NeedleB(), TPoint(20, 70));
    EXPECT_EQ(vertical.NeedleA(), TPoint(210, 120));
    EXPECT_EQ(canvas.AtLogical(90, 70), TColor::White);
    EXPECT_EQ(canvas.AtLogical(210, 40), TColor::White);
    // A second needle at the same angle removes the first and draws it again.
    horizontal.DisplayPoint(canvas.DC(), 0.0, 0.0, nullptr);
    EXPECT_EQ(canvas.AtLogical(90, 70), TColor::White);
    // Another angle leaves nothing where the old needle was.
    horizontal.DisplayPoint(canvas.DC(), kThird, 0.0, nullptr);
    EXPECT_EQ(canvas.AtLogical(110, 70), TColor::Black);
    egntest::SavePng(canvas.Image(), "rotation_needles.png");
}

TEST_F(RotationIndicatorTest, ExtremesDrawWedgesOnlyBeyondHalfADegree) {
    THRotationIndicator dial(12, TPoint(100, 100), TPoint(200, 200), TPoint(150, 90), nullptr, kRed,
                             100, 100, kThird, 10);
    dial.DisplayLabels(canvas.DC());
    dial.DisplayExtremes(canvas.DC(), -0.1, 0.1, -0.5, 0.5, "RU", "LU");
    EXPECT_EQ(egntest::CountLogical(canvas, kRed, 100, 100, 200, 200), 0);
    EXPECT_EQ(egntest::CountLogical(canvas, kGreen, 100, 100, 200, 200), 0);

    // +0.6 rad red wedge above the zero direction, -0.6 rad green below,
    // each mirrored through the centre.
    dial.DisplayExtremes(canvas.DC(), -0.6, 0.6, -6.0, 6.0, "RU", "LU");
    egntest::SavePng(canvas.Image(), "rotation_extremes.png");
    const auto at = [&](double angle, double r) {
        return canvas.AtLogical(150 + static_cast<int>(std::cos(angle) * r),
                                150 + static_cast<int>(std::sin(angle) * r));
    };
    EXPECT_EQ(at(0.3, 30), kRed);
    EXPECT_EQ(at(0.3 + 3.14159, 30), kRed);
    EXPECT_EQ(at(-0.3, 30), kGreen);
    EXPECT_EQ(at(-0.3 + 3.14159, 30), kGreen);
    EXPECT_NE(at(1.2, 30), kRed);
    // The value texts sit beyond the dial, in the wedge colours.
    EXPECT_GT(egntest::CountLogical(canvas, kRed, 200, 160, 300, 230), 0);
}

} // namespace
