// The time ruler of the X-Y graph: x and time, the division it chooses,
// its drawing and the XOR cursor.

#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "views/egn/TimeLine.h"

#include <gtest/gtest.h>

namespace {

using OWL::TColor;

TEST(TimeLineTest, ConvertsBetweenXAndTime) {
    TTimeLine ruler(10000.0, OWL::TRect(0, 0, 500, 20));
    EXPECT_EQ(ruler.XAt(10000.0), 500);
    EXPECT_EQ(ruler.XAt(1999.0), 99); // truncated
    EXPECT_DOUBLE_EQ(ruler.TimeAt(-3), 0.0);
    EXPECT_DOUBLE_EQ(ruler.TimeAt(250), 5000.0);
    EXPECT_DOUBLE_EQ(ruler.TimeAt(600), 12000.0); // not limited to the duration
    EXPECT_EQ(ruler.CursorX(), -10);

    TTimeLine tiny(0.2, OWL::TRect(0, 0, 100, 20)); // below 1 ms counts as 1 ms
    EXPECT_DOUBLE_EQ(tiny.Duration(), 1.0);
    EXPECT_EQ(tiny.XAt(1.0), 100);
}

TEST(TimeLineTest, DivisionKeepsTicksAtLeast25PixelsApart) {
    struct Case {
        double duration;
        int width;
        double division;
    } cases[] = {
        {10000.0, 500, 1000.0}, // 50 px per second
        {1500.0, 300, 250.0},   // 50 px per quarter second
        {10000.0, 100, 4000.0}, // 1000 ms is 10 px: doubled twice
    };
    for (const Case& c : cases) {
        TTimeLine ruler(c.duration, OWL::TRect(0, 0, c.width, 20));
        EXPECT_DOUBLE_EQ(ruler.DivisionMs(), c.division) << c.duration << " ms on " << c.width;
    }
}

TEST(TimeLineTest, DrawsBaselineTicksAndLabelsInTheGridColour) {
    docviewtest::EnsureQtApp();
    docviewtest::Canvas canvas(520, 60, TColor::Black);
    OWL::TRect rect = canvas.Rect();
    SetupDC(canvas.DC(), rect);
    TTimeLine ruler(10000.0, OWL::TRect(0, 0, 500, 20));
    ruler.Draw(canvas.DC());
    egntest::SavePng(canvas.Image(), "timeline_10s.png");

    const TColor grid = GetGridColor();
    // Baseline one above the strip (y 21), ticks from 20 down to 10 at
    // every 50 pixels; between the ticks the strip holds only labels.
    EXPECT_EQ(canvas.AtLogical(250, 21), grid);
    for (int x : {0, 50, 100, 450, 500}) {
        EXPECT_EQ(canvas.AtLogical(x, 15), grid) << "tick at " << x;
    }
    EXPECT_EQ(canvas.AtLogical(75, 19), GetBackgroundColor());
    // Labels on every other tick: ink near 100 (label "2.0"), none below 50.
    EXPECT_GT(egntest::CountLogical(canvas, grid, 88, 0, 112, 9), 0);
    EXPECT_EQ(egntest::CountLogical(canvas, grid, 40, 0, 60, 9), 0);
}

TEST(TimeLineTest, TwoMovesToTheSameXLeaveTheCursorDrawnOnce) {
    docviewtest::EnsureQtApp();
    docviewtest::Canvas canvas(200, 40, TColor::Black);
    OWL::TRect rect = canvas.Rect();
    SetupDC(canvas.DC(), rect);
    TTimeLine ruler(1000.0, OWL::TRect(0, 0, 200, 20));
    canvas.DC().SetROP2(R2_XORPEN);
    ruler.MoveCursor(canvas.DC(), 100);
    ruler.MoveCursor(canvas.DC(), 100);
    EXPECT_EQ(canvas.AtLogical(100, 10), TColor(255, 0, 255));
    // SetCursorTime moves it on and erases the old line.
    ruler.SetCursorTime(canvas.DC(), 250.0);
    EXPECT_EQ(ruler.CursorX(), 50);
    EXPECT_EQ(canvas.AtLogical(100, 10), TColor::Black);
    EXPECT_EQ(canvas.AtLogical(50, 10), TColor(255, 0, 255));
}

} // namespace
