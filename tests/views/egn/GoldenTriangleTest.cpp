// The golden triangle: its proportions, the translucent fill, hits and
// drags, and the background it puts back.

#include "tests/views/egn/EgnTestSupport.h"

#include "platform/owl/GdiObjects.h"
#include "views/egn/GoldenTriangle.h"

#include <gtest/gtest.h>

using namespace egntest;
using OWL::TColor;

namespace {

const TColor kGold(255, 205, 0);

class GoldenTriangleTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        SetupYUp(canvas_);
        // A black trace line across the triangle's area.
        OWL::TPen pen(TColor(0, 0, 0), 1, PS_SOLID);
        canvas_.DC().SelectObject(pen);
        canvas_.DC().MoveTo(0, 100);
        canvas_.DC().LineTo(400, 100);
        canvas_.DC().RestorePen();
    }
    docviewtest::Canvas canvas_{400, 300, TColor(255, 255, 255)};
};

TEST_F(GoldenTriangleTest, TheLegsKeepTheGoldenProportion) {
    GoldenTriangle triangle(50, 40, 100, kGold);
    EXPECT_EQ(triangle.Height(), 161);
    EXPECT_EQ(triangle.SecondVertex(), OWL::TPoint(150, 40));
    EXPECT_EQ(triangle.ThirdVertex(), OWL::TPoint(50, 201));
    EXPECT_EQ(triangle.SavedBackground(), nullptr);
    triangle.Display(canvas_.DC());
    ASSERT_NE(triangle.SavedBackground(), nullptr);
    EXPECT_EQ(triangle.SavedBackground()->Width(), 101);
    EXPECT_EQ(triangle.SavedBackground()->Height(), 162);
}

TEST_F(GoldenTriangleTest, TheFillIsTranslucentGoldInsideOnly) {
    GoldenTriangle triangle(50, 40, 100, kGold);
    triangle.Display(canvas_.DC());
    SavePng(canvas_, "golden-triangle.png");
    // Over white: half gold, half white.
    const TColor paper = canvas_.AtLogical(60, 60);
    EXPECT_NEAR(paper.Red(), 255, 2);
    EXPECT_NEAR(paper.Green(), 230, 3);
    EXPECT_NEAR(paper.Blue(), 127, 3);
    // The trace shows through: darker than the fill over paper, not gold.
    const TColor trace = canvas_.AtLogical(60, 100);
    EXPECT_NEAR(trace.Red(), 128, 3);
    EXPECT_NEAR(trace.Green(), 103, 3);
    // Beyond the hypotenuse and outside the box nothing changed.
    EXPECT_EQ(canvas_.AtLogical(140, 180), TColor(255, 255, 255));
    EXPECT_EQ(canvas_.AtLogical(200, 60), TColor(255, 255, 255));
}

TEST_F(GoldenTriangleTest, HitsKeepWhereTheTriangleWasTaken) {
    GoldenTriangle triangle(50, 40, 100, kGold);
    struct Case {
        int x;
        int y;
        bool hit;
        OWL::TPoint grab;
    } cases[] = {
        {60, 50, true, {10, 10}},
        {100, 120, true, {50, 80}},   // on the hypotenuse: 201 - 161 * 0.5 = 120.5
        {140, 150, false, {0, 0}},    // above the hypotenuse: the grab is reset
        {60, 50, true, {10, 10}},
        {30, 50, false, {10, 10}},    // outside the box: the grab stays
        {60, 210, false, {10, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(triangle.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(triangle.GrabOffset(), c.grab) << c.x << "," << c.y;
    }
}

TEST_F(GoldenTriangleTest, DraggingPutsTheBackgroundBackAndStaysInTheView) {
    const QImage before = canvas_.Image();
    GoldenTriangle triangle(50, 40, 100, kGold);
    triangle.Display(canvas_.DC());
    ASSERT_TRUE(triangle.HitTest(60, 50));

    // Too far right: the background comes back, the triangle stays.
    triangle.MoveTo(canvas_.DC(), OWL::TPoint(360, 50));
    EXPECT_EQ(triangle.Position(), OWL::TPoint(50, 40));
    EXPECT_EQ(canvas_.Image(), before);
    triangle.Display(canvas_.DC());

    triangle.MoveTo(canvas_.DC(), OWL::TPoint(10, 50)); // corner at x 0
    EXPECT_EQ(triangle.Position(), OWL::TPoint(50, 40));
    triangle.Display(canvas_.DC());

    triangle.MoveTo(canvas_.DC(), OWL::TPoint(210, 70));
    EXPECT_EQ(triangle.Position(), OWL::TPoint(200, 60));
    EXPECT_EQ(triangle.ThirdVertex(), OWL::TPoint(200, 221));
    triangle.Display(canvas_.DC());
    SavePng(canvas_, "golden-triangle-dragged.png");
    EXPECT_EQ(canvas_.AtLogical(60, 60), TColor(255, 255, 255));
    EXPECT_NE(canvas_.AtLogical(210, 70), TColor(255, 255, 255));
}

} // namespace
