// A block copy from a picture drawn 1:1 in a memory bitmap onto a DC whose
// mapping scales (a view printed onto a page): the picture fills the
// scaled place, upright, with no black where the small bitmap ends.

#include "TestSupport.h"

#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"

#include <gtest/gtest.h>

using owltest::Canvas;
using namespace OWL;

namespace {

constexpr int kScale = 3;
constexpr COLORREF kTop = RGB(220, 30, 30);
constexpr COLORREF kBottom = RGB(30, 30, 220);

// A 10 x 8 picture: its upper half red, its lower half blue.
void PaintPicture(Canvas& picture) {
    TBrush top{TColor(kTop)};
    TBrush bottom{TColor(kBottom)};
    picture.Dc.FillRect(TRect(0, 0, 10, 4), top);
    picture.Dc.FillRect(TRect(0, 4, 10, 8), bottom);
}

TEST(ScaledBlitTest, ACopyOntoAScaledMappingFillsTheScaledPlaceUpright) {
    struct Case {
        const char* name;
        bool yUp;
    };
    for (const Case c : {Case{"y down", false}, Case{"y up", true}}) {
        SCOPED_TRACE(c.name);
        Canvas picture(10, 8);
        PaintPicture(picture);
        Canvas page(20 * kScale, 16 * kScale);
        page.Dc.SetMapMode(MM_ANISOTROPIC);
        page.Dc.SetWindowExt(TSize(20, 16));
        if (c.yUp) {
            page.Dc.SetWindowOrg(TPoint(0, 16));
            page.Dc.SetViewportExt(TSize(20 * kScale, -16 * kScale));
        } else {
            page.Dc.SetViewportExt(TSize(20 * kScale, 16 * kScale));
        }
        // Logical (2, 2), 10 x 8 units: under y up the place reaches upward.
        ASSERT_TRUE(page.Dc.BitBlt(2, 2, 10, 8, picture.Dc, 0, 0, SRCCOPY));

        // Device pixels 6..35 across, 6..29 down (y up: logical rows 10 down
        // to 2, device rows 18..41).
        const int top = c.yUp ? (16 - 10) * kScale : 2 * kScale;
        EXPECT_EQ(page.Ink(), QRect(2 * kScale, top, 10 * kScale, 8 * kScale));
        for (int dy = 0; dy < 8 * kScale; ++dy) {
            for (int dx = 0; dx < 10 * kScale; ++dx) {
                const COLORREF want = dy < 4 * kScale ? kTop : kBottom;
                ASSERT_EQ(page.At(2 * kScale + dx, top + dy), want) << dx << "," << dy;
            }
        }
    }
}

} // namespace
