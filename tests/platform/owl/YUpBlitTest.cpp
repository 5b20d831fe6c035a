// Block transfers between a DC with the graphs' y-up mapping and a plain
// memory bitmap: saving an area and putting it back must give the same
// pixels at the same place, and the saved bitmap holds the area upright.

#include "TestSupport.h"

#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"

#include <gtest/gtest.h>

using owltest::Canvas;
using namespace OWL;

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// The y-up mapping the graphs draw with: origin bottom left, one unit a pixel.
void MapYUp(TDC& dc) {
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(TSize(kWidth, kHeight));
    dc.SetWindowOrg(TPoint(0, kHeight));
    dc.SetViewportExt(TSize(kWidth, -kHeight));
}

// A pattern in which every pixel differs from its neighbours.
void Paint(Canvas& c) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ::SetPixel(c.Dc, x, y, RGB(x * 6, y * 8, (x + y) % 2 ? 255 : 100));
        }
    }
}

TEST(YUpBlitTest, SaveAndRestoreUnderTheYUpMappingRoundTrips) {
    Canvas c(kWidth, kHeight);
    Paint(c);
    Canvas before(kWidth, kHeight);
    before.Dc.BitBlt(0, 0, kWidth, kHeight, c.Dc, 0, 0, SRCCOPY);
    MapYUp(c.Dc);

    // Save an area whose corner is the logical point (5, 4), as a symbol does.
    const int w = 11;
    const int h = 17;
    TBitmap saved(c.Dc, w, h);
    TMemoryDC memory(c.Dc);
    memory.SelectObject(saved);
    ASSERT_TRUE(memory.BitBlt(0, 0, w, h, c.Dc, 5, 4, SRCCOPY));
    // Draw over it, then put it back.
    TBrush black(TColor::Black);
    c.Dc.FillRect(TRect(0, 0, kWidth, kHeight), black);
    ASSERT_TRUE(c.Dc.BitBlt(5, 4, w, h, memory, 0, 0, SRCCOPY));
    memory.RestoreBitmap();

    // Inside the area every pixel is back; outside it stays black.
    int restored = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (c.At(x, y) == before.At(x, y)) {
                ++restored;
            } else {
                ASSERT_EQ(c.At(x, y), RGB(0, 0, 0)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(restored, w * h);
    // The area lies above the corner: device rows kHeight - 4 - h to kHeight - 5.
    EXPECT_EQ(c.At(5, kHeight - 4 - h), before.At(5, kHeight - 4 - h));
    EXPECT_EQ(c.At(5 + w - 1, kHeight - 5), before.At(5 + w - 1, kHeight - 5));
    EXPECT_EQ(c.At(5, kHeight - 4), RGB(0, 0, 0));
}

TEST(YUpBlitTest, TheSavedBitmapHoldsTheAreaUpright) {
    Canvas c(kWidth, kHeight);
    Paint(c);
    Canvas before(kWidth, kHeight);
    before.Dc.BitBlt(0, 0, kWidth, kHeight, c.Dc, 0, 0, SRCCOPY);
    MapYUp(c.Dc);
    Canvas saved(8, 6);
    ASSERT_TRUE(saved.Dc.BitBlt(0, 0, 8, 6, c.Dc, 10, 3, SRCCOPY));
    // The bitmap's top row is the area's top row on the screen.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(saved.At(x, y), before.At(10 + x, kHeight - 3 - 6 + y)) << x << "," << y;
        }
    }
}

TEST(YUpBlitTest, PlainMappingsStillCopyOneToOne) {
    Canvas c(kWidth, kHeight);
    Paint(c);
    Canvas copy(8, 6);
    ASSERT_TRUE(copy.Dc.BitBlt(0, 0, 8, 6, c.Dc, 10, 3, SRCCOPY));
    EXPECT_EQ(copy.At(0, 0), c.At(10, 3));
    EXPECT_EQ(copy.At(7, 5), c.At(17, 8));
}

} // namespace
