// Pattern brushes: a bitmap repeated from the device origin; a monochrome
// pattern paints in the DC's text and background colours.

#include "TestSupport.h"

#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"

#include <gtest/gtest.h>

using owltest::Canvas;
using namespace OWL;

namespace {

// An 8 x 8 monochrome bitmap with one white pixel per row on the diagonal.
TBitmap DiagonalPattern() {
    WORD rows[8];
    for (int y = 0; y < 8; ++y) {
        rows[y] = static_cast<WORD>(0x80u >> y); // word-aligned rows, high bit leftmost
    }
    return TBitmap(8, 8, 1, 1, rows);
}

TEST(PatternBrushTest, MonochromePatternTakesTextAndBackgroundColours) {
    Canvas c(20, 20);
    TBitmap pattern = DiagonalPattern();
    TBrush brush(pattern);
    ASSERT_TRUE(brush.IsValid());
    c.Dc.SetTextColor(TColor(0, 0, 255));
    c.Dc.SetBkColor(TColor(255, 255, 0));
    c.Dc.FillRect(TRect(0, 0, 16, 16), brush);
    EXPECT_EQ(c.At(0, 0), RGB(255, 255, 0));  // a set pixel: the background colour
    EXPECT_EQ(c.At(9, 1), RGB(255, 255, 0));  // the pattern repeats every 8 pixels
    EXPECT_EQ(c.At(1, 0), RGB(0, 0, 255));    // a clear pixel: the text colour
    EXPECT_EQ(c.At(16, 16), RGB(255, 255, 255)); // outside the fill
}

TEST(PatternBrushTest, RasterOperationsApplyToThePattern) {
    // Masking with the inverse pen: the white diagonal clears to black,
    // the black pixels (text colour black) leave the picture alone.
    Canvas c(16, 16);
    TBitmap pattern = DiagonalPattern();
    TBrush brush(pattern);
    c.Dc.SetTextColor(TColor::Black);
    c.Dc.SetBkColor(TColor::White);
    c.Dc.SelectObject(brush);
    c.Dc.SelectStockObject(NULL_PEN);
    c.Dc.SetROP2(R2_MASKNOTPEN);
    c.Dc.Rectangle(0, 0, 17, 17);
    EXPECT_EQ(c.At(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(c.At(4, 3), RGB(255, 255, 255));
    EXPECT_EQ(c.At(11, 3), RGB(0, 0, 0));
}

TEST(PatternBrushTest, TheBrushKeepsItsOwnCopyOfTheBitmap) {
    Canvas c(8, 8);
    HBRUSH handle = nullptr;
    {
        TBitmap pattern = DiagonalPattern();
        handle = ::CreatePatternBrush(pattern);
    }
    ASSERT_NE(handle, nullptr);
    c.Dc.SetTextColor(TColor(255, 0, 0));
    c.Dc.SetBkColor(TColor(0, 255, 0));
    const RECT r{0, 0, 8, 8};
    ::FillRect(c.Dc, &r, handle);
    EXPECT_EQ(c.At(2, 2), RGB(0, 255, 0));
    EXPECT_EQ(c.At(3, 2), RGB(255, 0, 0));
    EXPECT_TRUE(::DeleteObject(handle));
    EXPECT_EQ(::CreatePatternBrush(nullptr), nullptr);
}

} // namespace
