// The level bar: orientation by shape, placement of label and reading,
// filling on screens and on y-upward DCs, ticks, mark line and erasing of
// the previous reading.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"

#include "docview/DisplaySettings.h"
#include "docview/EMGIndicator.h"
#include "platform/owl/DC.h"

#include <gtest/gtest.h>

using namespace docviewtest;
using OWL::TColor;
using OWL::TPoint;
using OWL::TRect;

namespace {

// Pure red differs from the default background and grid colours, so a sampled pixel shows clearly
// whether it belongs to the bar.
const TColor kBar(255, 0, 0);

class EMGIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApp(); }

    // The DC as the level view draws: bold display font, grid-coloured text.
    static void PrepareText(Canvas& canvas, OWL::TFont& font) {
        // The reading is printed with this font, and tests later compare its width with
        // GetTextExtent on the same DC. The two agree only while both use the same font.
        canvas.DC().SelectObject(font);
        canvas.DC().SetTextColor(GetGridColor());
    }
    // Googletest builds a new fixture for each test, so this is the background in force when that
    // test starts.
    const TColor background_ = GetBackgroundColor();
};

TEST_F(EMGIndicatorTest, ShapeDecidesTheOrientationUnlessForced) {
    struct Case {
        TRect rect;
        bool force;
        bool vertical;
    } cases[] = {
        {TRect(0, 0, 100, 20), false, false}, {TRect(0, 0, 30, 100), false, true},
        {TRect(0, 0, 100, 50), false, false}, // 100 is not less than 2 x 50
        {TRect(0, 0, 99, 50), false, true},   {TRect(0, 0, 100, 20), true, true},
    };
    for (const Case& c : cases) {
        TEMGIndicator indicator(TRect(0, 0, 10, 10), "LTA", kBar, 100.0, 10, ReadingRight);
        // SetExtent has to replace what was worked out from the small first rectangle. A bar is
        // vertical when its width is less than twice its height, or when that is forced.
        indicator.SetExtent(c.rect, ReadingRight, c.force);
        EXPECT_EQ(indicator.Vertical(), c.vertical) << c.rect.right << "x" << c.rect.bottom;
        // The level starts collapsed on the bar's zero edge.
        const TRect level = indicator.LevelRect();
        // No value has been drawn yet, so the level has no length along the bar's own direction:
        // height for a vertical bar, width for a horizontal one.
        EXPECT_EQ(c.vertical ? level.bottom - level.top : level.right - level.left, 0);
    }
    // Counts below 1 are raised to 1, the undivided bar, which has no ticks.
    EXPECT_EQ(TEMGIndicator(TRect(0, 0, 9, 9), "x", kBar, 1.0, 0, ReadingRight).Divisions(), 1);
    EXPECT_EQ(TEMGIndicator(TRect(0, 0, 9, 9), "x", kBar, 1.0, -5, ReadingRight).Divisions(), 1);
}

TEST_F(EMGIndicatorTest, LabelAndReadingPositionsFollowTheBar) {
    OWL::TScreenDC screen;
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_BOLD);
    screen.SelectObject(font);
    const OWL::TSize text = screen.GetTextExtent("RMM");
    // The font is declared after the DC and so is destroyed before it. It has to be taken out of
    // the DC first.
    screen.RestoreFont();

    // The bar is centred on (120, 150), and text keeps a gap of 2 from it: 100 - 2 = 98, 140 + 2 =
    // 142, 50 - 2 = 48 and 250 + 2 = 252. Only the right-hand reading is shifted by half the text
    // height. A position outside the enumeration is treated as the bottom.
    const TRect vertical(100, 50, 140, 250);
    struct Case {
        Reading_Position where;
        TPoint reading;
    } cases[] = {
        {ReadingLeft, TPoint(98, 150)},
        {ReadingRight, TPoint(142, 150 - text.cy / 2)},
        {ReadingTop, TPoint(120, 48)},
        {ReadingBottom, TPoint(120, 252)},
        {static_cast<Reading_Position>(7), TPoint(120, 252)},
    };
    for (const Case& c : cases) {
        TEMGIndicator indicator(vertical, "RMM", kBar, 100.0, 10, c.where);
        EXPECT_EQ(indicator.ReadingPosition(), c.reading) << c.where;
        EXPECT_EQ(indicator.LabelPosition(), TPoint(120 - text.cx / 2, 252));
    }
    TEMGIndicator horizontal(TRect(100, 50, 300, 70), "RMM", kBar, 100.0, 10, ReadingRight);
    // Beside a horizontal bar the label ends 2 pixels before the left edge, so its full width is
    // subtracted, and it is centred on the middle height, 60.
    EXPECT_EQ(horizontal.LabelPosition(), TPoint(100 - text.cx - 2, 60 - text.cy / 2));
    // Positions never go below 0.
    TEMGIndicator corner(TRect(0, 0, 10, 100), "RMM", kBar, 100.0, 10, ReadingTop);
    // The gap would put the reading at y -2, which is raised to 0. The x value is simply the
    // middle of the 10 wide bar.
    EXPECT_EQ(corner.ReadingPosition(), TPoint(5, 0));
}

TEST_F(EMGIndicatorTest, AHorizontalBarFillsInProportionWithinItsLength) {
    struct Case {
        float value;
        int filledRight;
    } cases[] = {{50.0f, 120}, {150.0f, 220}, {-3.0f, 20}, {0.0f, 20}, {33.3f, 87}};
    // The bar is 200 long and starts at 20, so 50 of 100 fills to 120. Values outside the scale
    // stop at 220 or 20. For 33.3 the fill is 66.6 long, and the edge at 86.6 is rounded to 87,
    // not cut to 86.
    for (const Case& c : cases) {
        Canvas canvas(300, 80, background_);
        OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_BOLD);
        PrepareText(canvas, font);
        // One division means no ticks, which could otherwise fall on the sampled pixels.
        TEMGIndicator indicator(TRect(20, 20, 220, 40), "LTA", kBar, 100.0, 1, ReadingRight);
        indicator.DrawLevel(canvas.DC(), c.value);
        EXPECT_EQ(indicator.LevelRect().right, c.filledRight) << c.value;
        // Inside the fill: bar colour; beyond it: background.
        if (c.filledRight > 22) {
            EXPECT_EQ(canvas.At(c.filledRight - 2, 30), kBar) << c.value;
        }
        if (c.filledRight < 218) {
            EXPECT_EQ(canvas.At(c.filledRight + 2, 30), background_) << c.value;
        }
        // The reading is the value given, not the limited one.
        char expected[16];
        std::snprintf(expected, sizeof expected, "%4.1f", static_cast<double>(c.value));
        const OWL::TSize size = canvas.DC().GetTextExtent(expected);
        // The recorded rectangle is one unit wider than the measured text. It is also the area a
        // later reading has to clear.
        EXPECT_EQ(indicator.ReadingRect().Width(), size.cx + 1) << expected;
        EXPECT_GT(canvas.CountOther(background_, QRect(222, 20, 70, 30)), 0)
            << "no reading for " << c.value;
    }
}

TEST_F(EMGIndicatorTest, DivisionsDrawOneTickFewerThanTheirNumber) {
    for (int divisions : {1, 4, 10}) {
        Canvas canvas(300, 80, background_);
        TEMGIndicator indicator(TRect(20, 20, 220, 40), "LTA", kBar, 100.0, divisions,
                                ReadingRight);
        // At full scale the whole bar is filled, so along the middle row background pixels can
        // only be ticks. The scan leaves out both ends of the bar.
        indicator.DrawLevel(canvas.DC(), 100.0f);
        // Background-coloured columns across the full bar are the ticks.
        int ticks = 0;
        for (int x = 21; x < 219; ++x) {
            ticks += canvas.At(x, 30) == background_ ? 1 : 0;
        }
        EXPECT_EQ(ticks, divisions - 1) << divisions;
    }
}

TEST_F(EMGIndicatorTest, AVerticalBarFillsUpwardOnEitherKindOfDC) {
    // Screen coordinates (y downward): the fill rises from the bottom edge.
    Canvas screen(200, 300, background_);
    TEMGIndicator down(TRect(50, 20, 70, 220), "LTA", kBar, 100.0, 1, ReadingRight);
    down.DrawLevel(screen.DC(), 25.0f);
    // A quarter of the 200 high bar is 50, counted up from the bottom edge: 220 - 50 = 170.
    EXPECT_EQ(down.LevelRect().top, 170);
    EXPECT_EQ(screen.At(60, 200), kBar);
    EXPECT_EQ(screen.At(60, 100), background_);

    // A y-upward DC: the bar's top field is its lower edge, and the label
    // moves there when the bar is drawn.
    Canvas up(200, 300, background_);
    OWL::TRect rect = up.Rect();
    SetupDC(up.DC(), rect);
    TEMGIndicator upward(TRect(50, 20, 70, 220), "LTA", kBar, 100.0, 1, ReadingRight);
    // The direction of y is known only from the DC, so the label's place is corrected while
    // drawing. It moves to y 20, the lower edge here.
    upward.Draw(up.DC());
    EXPECT_EQ(upward.LabelPosition().y, 20);
    upward.DrawLevel(up.DC(), 25.0f);
    // The fill starts at the top field, 20, and grows by 50 towards larger y, so here it is the
    // bottom field that moves.
    EXPECT_EQ(upward.LevelRect(), TRect(50, 20, 70, 70));
    EXPECT_EQ(up.AtLogical(60, 40), kBar);
    EXPECT_EQ(up.AtLogical(60, 150), background_);
    up.SavePng("emg_indicator_upward.png");
}

TEST_F(EMGIndicatorTest, MarkLevelDrawsAWhiteLineAcrossTheBar) {
    Canvas canvas(200, 300, TColor(0, 0, 128));
    TEMGIndicator indicator(TRect(50, 20, 70, 220), "LTA", kBar, 100.0, 1, ReadingRight);
    // The mark at half scale lies at 220 - 100 = 120. The value 80 fills up to 60, so the line
    // crosses the filled part and bar colour shows again 5 pixels below it.
    indicator.MarkLevel = 50.0f;
    indicator.DrawLevel(canvas.DC(), 80.0f);
    EXPECT_EQ(canvas.At(60, 120), TColor::White);
    EXPECT_EQ(canvas.At(60, 125), kBar);
}

TEST_F(EMGIndicatorTest, ANewReadingErasesTheOldOneOnEverySide) {
    // A long reading followed by a short one: nothing of the long one may
    // remain, whichever side of the bar the reading is printed on.
    for (Reading_Position where : {ReadingLeft, ReadingRight, ReadingTop, ReadingBottom}) {
        Canvas canvas(400, 300, background_);
        OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_BOLD);
        PrepareText(canvas, font);
        TEMGIndicator indicator(TRect(150, 100, 250, 130), "LTA", kBar, 100.0, 1, where);
        // The value is far above full scale, which limits the bar but not the printed number, so
        // the reading is much wider than the one that follows.
        indicator.DrawLevel(canvas.DC(), 8888.8f);
        const TRect longReading = indicator.ReadingRect();
        indicator.DrawLevel(canvas.DC(), 1.0f);
        const TRect shortReading = indicator.ReadingRect();
        int leftover = 0;
        for (int y = longReading.top; y < longReading.bottom; ++y) {
            for (int x = longReading.left; x < longReading.right; ++x) {
                const bool inNew = shortReading.Contains(TPoint(x, y));
                const bool inBar = indicator.BarRect().Contains(TPoint(x, y));
                // A pixel counts as left over only outside both the new reading and the bar, since
                // those two may rightly cover part of the old rectangle.
                leftover += !inNew && !inBar && canvas.At(x, y) != background_ ? 1 : 0;
            }
        }
        EXPECT_EQ(leftover, 0) << "reading position " << where;
        if (where == ReadingLeft) {
            canvas.SavePng("emg_indicator_reading_left.png");
        }
    }
}

} // namespace
