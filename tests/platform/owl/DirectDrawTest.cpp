// Lines drawn straight into a picture (solid pens of one and two pixels
// copied onto a 32-bit bitmap) look as the painter draws them, keep to the
// clip area, and leave the other cases to the painter.

#include "TestSupport.h"

#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/LineRaster.h"

#include <gtest/gtest.h>

using owltest::Canvas;
using namespace OWL;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Pixels of colour c in the device rectangle [l, r) x [t, b).
int Count(const Canvas& c, COLORREF color, int l, int t, int r, int b) {
    int n = 0;
    for (int y = t; y < b; ++y) {
        for (int x = l; x < r; ++x) {
            n += c.At(x, y) == color ? 1 : 0;
        }
    }
    return n;
}

TEST(DirectDrawTest, ATwoPixelLineCoversTwoRowsIncludingItsEnds) {
    Canvas c(40, 40);
    TPen pen(TColor(0, 0, 255), 2);
    c.Dc.SelectObject(pen);
    c.Dc.MoveTo(10, 20);
    c.Dc.LineTo(30, 20);
    EXPECT_EQ(Count(c, kBlue, 0, 0, 40, 40), 2 * 22); // x 9..30, rows 19 and 20
    EXPECT_EQ(c.At(9, 19), kBlue);
    EXPECT_EQ(c.At(30, 20), kBlue);
    EXPECT_EQ(c.At(31, 20), kWhite);
    EXPECT_EQ(c.At(20, 21), kWhite);
    // A line of no length draws nothing.
    c.Dc.MoveTo(5, 5);
    c.Dc.LineTo(5, 5);
    EXPECT_EQ(c.At(5, 5), kWhite);
}

TEST(DirectDrawTest, ATwoPixelPolylineJoinsItsLinesAndKeepsThePosition) {
    Canvas c(40, 40);
    TPen pen(TColor(0, 0, 255), 2);
    c.Dc.SelectObject(pen);
    c.Dc.MoveTo(1, 1);
    const TPoint corner[] = {{5, 5}, {30, 5}, {30, 30}};
    ASSERT_TRUE(c.Dc.Polyline(corner, 3));
    EXPECT_EQ(c.Dc.GetCurrentPosition(), TPoint(1, 1));
    EXPECT_EQ(c.At(29, 4), kBlue); // the corner is filled
    EXPECT_EQ(c.At(30, 5), kBlue);
    EXPECT_EQ(c.At(29, 30), kBlue);
    // Each line two pixels wide from one pixel before its start to its end
    // (x 4..30, y 4..30); the 2 x 2 corner is shared.
    EXPECT_EQ(Count(c, kBlue, 0, 0, 40, 40), 2 * 27 + 2 * 27 - 4);
}

TEST(DirectDrawTest, DirectLinesKeepToTheClipArea) {
    Canvas c(40, 40);
    c.Dc.IntersectClipRect(TRect(10, 0, 20, 40));
    for (int width : {0, 2}) {
        TPen pen(TColor(0, 0, 255), width);
        c.Dc.SelectObject(pen);
        c.Dc.MoveTo(0, 10 + 10 * (width / 2));
        c.Dc.LineTo(39, 10 + 10 * (width / 2));
    }
    EXPECT_EQ(Count(c, kBlue, 0, 0, 10, 40), 0);
    EXPECT_EQ(Count(c, kBlue, 20, 0, 40, 40), 0);
    EXPECT_EQ(Count(c, kBlue, 10, 10, 20, 11), 10);
    EXPECT_EQ(Count(c, kBlue, 10, 19, 20, 21), 20);
}

TEST(DirectDrawTest, OtherMixModesStillGoThroughThePainter) {
    Canvas c(40, 40);
    TPen pen(TColor(0, 0, 255), 2);
    c.Dc.SelectObject(pen);
    c.Dc.SetROP2(R2_XORPEN);
    for (int pass = 0; pass < 2; ++pass) {
        c.Dc.MoveTo(10, 20);
        c.Dc.LineTo(30, 20);
        EXPECT_EQ(Count(c, RGB(255, 255, 0), 0, 0, 40, 40), pass == 0 ? 44 : 0);
    }
}

// Single pixels take their colour whatever the mix mode, keep to the clip
// area and a y-up mapping, and match what the painter writes.
TEST(DirectDrawTest, SetPixelWritesItsColourAsThePainterDoes) {
    auto draw = [](Canvas& c) {
        c.Dc.SetROP2(R2_XORPEN);
        c.Dc.IntersectClipRect(TRect(0, 0, 30, 40));
        for (int i = 0; i < 40; ++i) {
            c.Dc.SetPixel(i, i, TColor(10 * (i % 25), 200, 255 - 5 * i));
        }
        c.Dc.SetPixel(5, 30, TColor(0, 0, 255));
        c.Dc.SetPixel(5, 30, TColor(0, 0, 255)); // the same colour twice stays
        ::SelectClipRgn(c.Dc, nullptr);
        c.Dc.SetMapMode(MM_ANISOTROPIC);
        c.Dc.SetWindowExt(TSize(40, -40));
        c.Dc.SetViewportExt(TSize(40, 40));
        c.Dc.SetViewportOrg(TPoint(0, 39));
        c.Dc.SetPixel(35, 2, TColor(255, 0, 0)); // device (35, 37)
    };
    Canvas direct(40, 40);
    draw(direct);
    Canvas painter(40, 40);
    detail::SetDirectLineDrawing(false);
    draw(painter);
    detail::SetDirectLineDrawing(true);
    EXPECT_EQ(direct.At(3, 3), RGB(30, 200, 240));
    EXPECT_EQ(direct.At(5, 30), kBlue);
    EXPECT_EQ(direct.At(35, 35), kWhite); // outside the clip
    EXPECT_EQ(direct.At(35, 37), RGB(255, 0, 0));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(direct.At(x, y), painter.At(x, y)) << x << "," << y;
        }
    }
}

} // namespace
