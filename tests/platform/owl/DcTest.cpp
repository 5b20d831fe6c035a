// Pixel probes of the GDI substitute: the rules results depend on.

#include "TestSupport.h"

#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using owltest::Canvas;
using namespace OWL;

namespace {

// Checks the GDI substitute by drawing on small canvases, then reading single pixels with At or
// the box around the drawn pixels with Ink. The tests share no drawing state: they create their
// own canvases, select pens, brushes, mapping or raster modes, and only then draw, because a DC
// applies the state it holds at the time of the call. Untouched canvas is expected to read white,
// so white also means "not drawn". Raster operations are checked from tables that pair a mode with
// a function computing the expected colour, and text is checked against metrics from the DC or
// against fixed figures. The later tests cover bitmap conversions, saved state, clipping and
// object lifetime.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The first line covers columns 2 to 9 of row 5 and leaves column 10 white, yet the position moves
// to (10, 5). The second line therefore starts by drawing (10, 5) and stops at row 11, one short
// of its own end. Chained lines rely on this: a joint is drawn once, which matters under XOR,
// where a second hit would erase it.
TEST(DcTest, LineToExcludesItsEndPointAndMovesThePosition) {
    Canvas c(20, 20);
    TPen pen(TColor::Black, 0);
    c.Dc.SelectObject(pen);
    c.Dc.MoveTo(2, 5);
    c.Dc.LineTo(10, 5);
    EXPECT_EQ(c.At(2, 5), kBlack);
    EXPECT_EQ(c.At(9, 5), kBlack);
    EXPECT_EQ(c.At(10, 5), kWhite);
    EXPECT_EQ(c.Dc.GetCurrentPosition(), TPoint(10, 5));
    c.Dc.LineTo(10, 12); // continues from the end point, which it draws now
    EXPECT_EQ(c.At(10, 5), kBlack);
    EXPECT_EQ(c.At(10, 11), kBlack);
    EXPECT_EQ(c.At(10, 12), kWhite);
}

// Five points make four lines, drawn once by LineTo calls and once by Polyline with the same pen,
// so the two canvases must agree at all 400 pixels. Sloped lines are included because they would
// show a difference in rounding that horizontal ones hide.
TEST(DcTest, ThinPolylineDrawsThePixelsOfItsLines) {
    const TPoint points[] = {{1, 1}, {15, 4}, {15, 18}, {3, 12}, {18, 9}};
    Canvas lines(20, 20);
    Canvas polyline(20, 20);
    TPen pen(TColor::Black, 1);
    lines.Dc.SelectObject(pen);
    polyline.Dc.SelectObject(pen);
    lines.Dc.MoveTo(points[0]);
    for (int i = 1; i < 5; ++i) {
        lines.Dc.LineTo(points[i]);
    }
    // A position away from the figure shows two things at once: Polyline does not start from the
    // current position, or a line from (7, 7) would appear, and it does not move it either.
    polyline.Dc.MoveTo(7, 7);
    polyline.Dc.Polyline(points, 5);
    EXPECT_EQ(polyline.Dc.GetCurrentPosition(), TPoint(7, 7)); // the position stays
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(polyline.At(x, y), lines.At(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(polyline.At(18, 9), kWhite); // the last point, as LineTo leaves it
}

// XOR with the same value twice gives back the first value, which is how a rubber-band figure can
// be removed without saving what lay under it. Cyan over white gives red, and over the red block
// it gives white. The second pass must return both to what they were.
TEST(DcTest, XorDrawingTwiceRestoresThePicture) {
    Canvas c(40, 30);
    TBrush red(TColor(255, 0, 0));
    c.Dc.FillRect(TRect(5, 5, 25, 20), red);
    QImage before(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The image serves only as a store of numbers: COLORREF keeps red in the low byte
            // while QImage keeps blue there, but the value is written and read back unchanged. An
            // RGB32 image reports an opaque alpha byte, so the comparison below masks the pixel to
            // 24 bits.
            before.setPixel(x, y, c.At(x, y));
        }
    }
    TPen pen(TColor(0, 255, 255), 0);
    c.Dc.SelectObject(pen);
    // Without a brush only the outline is combined with the picture. Both probes after the first
    // pass sit on the left and top edges, outside the red block, where the ground was white.
    c.Dc.SelectStockObject(NULL_BRUSH);
    c.Dc.SetROP2(R2_XORPEN);
    for (int pass = 0; pass < 2; ++pass) {
        // A polyline and a rectangle outline: every pixel is touched once.
        c.Dc.MoveTo(0, 0);
        c.Dc.LineTo(30, 25);
        c.Dc.LineTo(35, 2);
        c.Dc.Rectangle(3, 3, 30, 22);
        if (pass == 0) {
            EXPECT_EQ(c.At(3, 10), RGB(255, 0, 0)); // white ^ cyan on the outline
            EXPECT_EQ(c.At(10, 3), RGB(255, 0, 0));
        }
    }
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(c.At(x, y), static_cast<COLORREF>(before.pixel(x, y) & 0xFFFFFF)) << x << "," << y;
        }
    }
}

// The right and bottom arguments are exclusive: (2, 3, 10, 9) covers columns 2 to 9 and rows 3 to
// 8, outline included. A null pen gives up the outline's last column and row as well, leaving
// columns 2 to 8 and rows 3 to 7.
TEST(DcTest, RectangleKeepsItsOutlineInsideRightAndBottom) {
    Canvas c(20, 20);
    TPen pen(TColor::Black, 1);
    TBrush brush(TColor(255, 0, 0));
    c.Dc.SelectObject(pen);
    c.Dc.SelectObject(brush);
    c.Dc.Rectangle(2, 3, 10, 9);
    EXPECT_EQ(c.At(2, 3), kBlack);  // top-left corner
    EXPECT_EQ(c.At(9, 8), kBlack);  // bottom-right corner is right - 1, bottom - 1
    EXPECT_EQ(c.At(10, 8), kWhite);
    EXPECT_EQ(c.At(9, 9), kWhite);
    EXPECT_EQ(c.At(3, 4), kRed);    // interior
    EXPECT_EQ(c.At(8, 7), kRed);
    // Without a pen the filled area is one pixel smaller.
    Canvas n(20, 20);
    n.Dc.SelectStockObject(NULL_PEN);
    n.Dc.SelectObject(brush);
    n.Dc.Rectangle(2, 3, 10, 9);
    // QRect built from two points includes both of them, unlike TRect, so the expected corners are
    // the last painted pixels.
    EXPECT_EQ(n.Ink(), QRect(QPoint(2, 3), QPoint(8, 7)));
}

// The rectangle (4, 4, 8, 6) paints columns 4 to 7 and rows 4 to 5. FrameRect keeps to the same
// limits and draws its border inside them, using a brush rather than the selected pen, so (2, 2,
// 7, 7) has its far corner at (6, 6) and an untouched middle.
TEST(DcTest, FillRectAndFrameRectCoverRightAndBottomExclusive) {
    Canvas c(20, 20);
    TBrush red(TColor(255, 0, 0));
    c.Dc.FillRect(TRect(4, 4, 8, 6), red);
    EXPECT_EQ(c.Ink(), QRect(QPoint(4, 4), QPoint(7, 5)));
    Canvas f(20, 20);
    f.Dc.FrameRect(TRect(2, 2, 7, 7), TBrush(TColor::Black));
    EXPECT_EQ(f.At(2, 2), kBlack);
    EXPECT_EQ(f.At(6, 6), kBlack);
    EXPECT_EQ(f.At(4, 4), kWhite);
}

TEST(DcTest, FillRgnTakesTheRegionInLogicalUnits) {
    // A region filled on a y-up DC lands where the same logical rectangle
    // would: near the bottom, not near the top.
    Canvas c(40, 40);
    // These four calls give device y = 40 - y: the window origin puts logical 40 at device row 0
    // and the negative viewport extent turns the axis round. Logical row 4 thus lands on device
    // row 36.
    c.Dc.SetMapMode(MM_ANISOTROPIC);
    c.Dc.SetWindowExt(TSize(40, 40));
    c.Dc.SetWindowOrg(TPoint(0, 40));
    c.Dc.SetViewportExt(TSize(40, -40));
    const POINT triangle[] = {{5, 2}, {35, 2}, {5, 12}};
    // The region is built from bare numbers with no DC involved, so the mapping can only be
    // applied when FillRgn runs. AutoDelete hands the raw handle to the TRegion, which then
    // deletes it.
    TRegion region(::CreatePolygonRgn(triangle, 3, WINDING), AutoDelete);
    c.Dc.FillRgn(region, TBrush(TColor(255, 0, 0)));
    EXPECT_EQ(c.At(7, 36), kRed);   // logical (7, 4)
    EXPECT_EQ(c.At(7, 4), kWhite);  // logical (7, 36)
    EXPECT_EQ(c.At(30, 36), kRed);  // the wide end of the triangle
    // Device (30, 30) is logical (30, 10). At that height the sloping side has come in to x = 35 -
    // 30 * 8 / 10 = 11, so the point is well outside the triangle.
    EXPECT_EQ(c.At(30, 30), kWhite);
}

// Both canvases map one unit to ten pixels and differ only in pen width. Width 0 asks for a
// cosmetic pen that ignores the mapping, while width 1 is a logical size and grows to about ten
// pixels. The wide line is allowed one pixel either way for rounding.
TEST(DcTest, WidthZeroPenIsOnePixelWhateverTheScale) {
    Canvas c(100, 100);
    c.Dc.SetMapMode(MM_ANISOTROPIC);
    c.Dc.SetWindowExt(TSize(10, 10));
    c.Dc.SetViewportExt(TSize(100, 100)); // one unit is ten pixels
    TPen cosmetic(TColor::Black, 0);
    c.Dc.SelectObject(cosmetic);
    c.Dc.MoveTo(0, 5);
    c.Dc.LineTo(9, 5);
    EXPECT_EQ(c.Ink().height(), 1);
    Canvas w(100, 100);
    w.Dc.SetMapMode(MM_ANISOTROPIC);
    w.Dc.SetWindowExt(TSize(10, 10));
    w.Dc.SetViewportExt(TSize(100, 100));
    TPen wide(TColor::Black, 1); // a pen of width 1 scales: one logical unit is ten pixels
    w.Dc.SelectObject(wide);
    w.Dc.MoveTo(1, 5);
    w.Dc.LineTo(8, 5);
    EXPECT_GE(w.Ink().height(), 9);
    EXPECT_LE(w.Ink().height(), 11);
}

TEST(DcTest, YUpMappingPutsTheOriginAtTheBottomAndKeepsTextUpright) {
    Canvas c(200, 100);
    // The graph views' coordinate system: origin bottom left, y upward.
    c.Dc.SetMapMode(MM_ANISOTROPIC);
    // The mapping works out as device y = 100 - y, so logical (10, 10) is device (10, 90).
    // SetPixel and LPtoDP must agree on it.
    c.Dc.SetWindowExt(TSize(200, 100));
    c.Dc.SetWindowOrg(TPoint(0, 100));
    c.Dc.SetViewportExt(TSize(200, -100));
    c.Dc.SetPixel(10, 10, TColor(255, 0, 0));
    EXPECT_EQ(c.At(10, 90), kRed);
    TPoint p(10, 10);
    c.Dc.LPtoDP(&p);
    EXPECT_EQ(p, TPoint(10, 90));

    // Text needs its own check because flipping the axis must move the reference point without
    // mirroring the glyphs. A baseline-aligned T has no descender, so the lowest ink marks the
    // baseline itself, with two rows of slack for rasterising.
    Canvas t(200, 100);
    t.Dc.SetMapMode(MM_ANISOTROPIC);
    t.Dc.SetWindowExt(TSize(200, 100));
    t.Dc.SetWindowOrg(TPoint(0, 100));
    t.Dc.SetViewportExt(TSize(200, -100));
    TFont font("Arial", -40, 0, 0, 0, FW_BOLD);
    t.Dc.SelectObject(font);
    t.Dc.SetBkMode(TRANSPARENT);
    t.Dc.SetTextAlign(TA_LEFT | TA_BASELINE);
    t.Dc.TextOut(20, 30, "T");
    const QRect ink = t.Ink();
    ASSERT_FALSE(ink.isEmpty());
    // Logical y 30 is device row 70: the letter stands on it, above it.
    EXPECT_LE(ink.bottom(), 70);
    EXPECT_GE(ink.bottom(), 68);
    // Upright: the T's bar (a wide row) is at the top, its stem narrow at the bottom.
    auto rowWidth = [&](int y) {
        int n = 0;
        for (int x = 0; x < 200; ++x) {
            n += t.At(x, y) != kWhite;
        }
        return n;
    };
    // One row in from either edge, the bar must be more than twice as wide as the stem. An
    // upside-down letter would reverse the two widths and fail.
    EXPECT_GT(rowWidth(ink.top() + 1), 2 * rowWidth(ink.bottom() - 1));
}

TEST(DcTest, IsotropicMappingKeepsUnitsEqual) {
    Canvas c(200, 100);
    c.Dc.SetMapMode(MM_ISOTROPIC);
    c.Dc.SetWindowExt(TSize(100, 100));
    c.Dc.SetViewportExt(TSize(200, 100));
    // The requested extents would scale x by 2 and y by 1. Isotropic mode keeps the smaller scale
    // for both axes, so the viewport shrinks from 200 x 100 to 100 x 100 and (50, 50) maps to
    // itself. The window extent has to be set before the viewport extent, since the shrinking is
    // worked out from it.
    EXPECT_EQ(c.Dc.GetViewportExt(), TSize(100, 100));
    TPoint p(50, 50);
    c.Dc.LPtoDP(&p);
    EXPECT_EQ(p, TPoint(50, 50));
    // Metric mapping: 254 units are an inch of device pixels, y upward.
    c.Dc.SetMapMode(MM_LOMETRIC);
    // A unit here is a tenth of a millimetre and an inch is 25.4 mm. Because y points upward, it
    // takes a negative y to reach a positive device row.
    TPoint q(254, -254);
    c.Dc.LPtoDP(&q);
    EXPECT_EQ(q, TPoint(c.Dc.GetDeviceCaps(LOGPIXELSX), c.Dc.GetDeviceCaps(LOGPIXELSY)));
}

struct AlignCase {
    UINT align;
    const char* name;
};

class TextAlignTest : public ::testing::TestWithParam<AlignCase> {};

// Draws the same text around (150, 60) with different alignment flags and compares the painted
// cell with the box computed from the text's own extent and metrics. No font size is fixed in the
// expectations, so they hold for whichever face stands in for the one asked for.
TEST_P(TextAlignTest, ReferencePointFollowsTheFlags) {
    Canvas c(300, 120);
    TFont font("Arial", -30);
    c.Dc.SelectObject(font);
    c.Dc.SetBkMode(OPAQUE);
    c.Dc.SetBkColor(TColor(0, 0, 255)); // the opaque cell shows the text's box
    c.Dc.SetTextAlign(GetParam().align);
    const int x = 150;
    const int y = 60;
    c.Dc.TextOut(x, y, "Hxg");
    TEXTMETRIC tm;
    ASSERT_TRUE(c.Dc.GetTextMetrics(tm));
    const TSize extent = c.Dc.GetTextExtent("Hxg");
    const QRect cell = c.Ink();
    EXPECT_NEAR(cell.height(), tm.tmHeight, 1);
    EXPECT_NEAR(cell.width(), extent.cx, 1);
    const UINT a = GetParam().align;
    // The flags overlap in their bits: TA_CENTER is 6 and contains TA_RIGHT, which is 2. Centre
    // must therefore be tested first and against its whole value, or centred text would be taken
    // for right-aligned. With an extent of 40, the left edge is 130 for centre, 110 for right and
    // 150 for left.
    const int expectLeft = (a & TA_CENTER) == TA_CENTER ? x - extent.cx / 2 : (a & TA_RIGHT) ? x - extent.cx : x;
    // The same overlap exists here: TA_BASELINE is 24 and contains TA_BOTTOM, which is 8, so the
    // baseline is tested first.
    const int expectTop = (a & TA_BASELINE) == TA_BASELINE ? y - tm.tmAscent
                          : (a & TA_BOTTOM)                ? y - tm.tmHeight
                                                           : y;
    EXPECT_NEAR(cell.left(), expectLeft, 1) << GetParam().name;
    EXPECT_NEAR(cell.top(), expectTop, 1) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(AllFlags, TextAlignTest,
                         ::testing::Values(AlignCase{TA_LEFT | TA_TOP, "left top"},
                                           AlignCase{TA_RIGHT | TA_TOP, "right top"},
                                           AlignCase{TA_CENTER | TA_TOP, "center top"},
                                           AlignCase{TA_LEFT | TA_BASELINE, "left baseline"},
                                           AlignCase{TA_CENTER | TA_BASELINE, "center baseline"},
                                           AlignCase{TA_RIGHT | TA_BOTTOM, "right bottom"}));

// A background colour is set on purpose although the mode is transparent: if the cell were still
// filled, blue would show around the narrow letter.
TEST(DcTest, TransparentTextLeavesTheBackground) {
    Canvas c(100, 50);
    TFont font("Arial", -20);
    c.Dc.SelectObject(font);
    c.Dc.SetBkMode(TRANSPARENT);
    c.Dc.SetBkColor(TColor(0, 0, 255));
    c.Dc.TextOut(5, 5, "i");
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_NE(c.At(x, y), RGB(0, 0, 255));
        }
    }
}

TEST(DcTest, TheWindowsFontsMapToTheirMetricCompatibleFaces) {
    Canvas c(10, 10);
    // Measures one fixed string in a given face. The font is local to the lambda, so RestoreFont
    // takes it out of the DC before it is destroyed and the next call starts from the same state.
    auto width = [&](const char* face) {
        TFont font(face, -20);
        c.Dc.SelectObject(font);
        const int w = c.Dc.GetTextExtent("Calyra diagnostics").cx;
        c.Dc.RestoreFont();
        return w;
    };
    EXPECT_EQ(width("Arial"), width("Liberation Sans"));
    EXPECT_EQ(width("MS Sans Serif"), width("Liberation Sans"));
    EXPECT_EQ(width("Times New Roman"), width("Liberation Serif"));
    // Guards the equalities above: they would also hold if all names led to a single face.
    EXPECT_NE(width("Arial"), width("Times New Roman"));
}

// The graph layouts place text by these metrics: they are Windows' own for
// the faces at 96 dots per inch, whether the height asks for the character
// (negative) or the cell (positive), and a face that is not installed falls
// back to the metric-compatible sans face, as Windows falls back to its own.
TEST(DcTest, FontHeightsGiveTheWindowsMetrics) {
    // A negative height is the character height without internal leading, a positive one the whole
    // cell. For this face -14 plus 2 pixels of leading gives the same cell as 16, so both rows
    // expect identical figures, and -9 plus 1 gives 10.
    struct Case {
        const char* face;
        int height;
        int cell;   // tmHeight
        int ascent; // tmAscent
        int width;  // extent of "Clench and open-close test"
    };
    const Case cases[] = {
        {"Arial", -14, 16, 13, 170},
        {"Arial", 16, 16, 13, 170},
        {"Arial", -9, 10, 8, 109},
        {"Ariel", -14, 16, 13, 170}, // the label bar's face, not installed anywhere
    };
    Canvas c(10, 10);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.face) + " " + std::to_string(k.height));
        TFont font(k.face, k.height);
        c.Dc.SelectObject(font);
        TEXTMETRIC tm;
        ASSERT_TRUE(c.Dc.GetTextMetrics(tm));
        EXPECT_EQ(tm.tmHeight, k.cell);
        EXPECT_EQ(tm.tmAscent, k.ascent);
        // Height and ascent must match exactly because they set line positions; the width may
        // differ by two pixels, as it sums the rounding of 25 characters.
        EXPECT_NEAR(c.Dc.GetTextExtent("Clench and open-close test").cx, k.width, 2);
        c.Dc.RestoreFont();
    }
}

TEST(DcTest, DrawTextLaysOutLinesAndMeasures) {
    Canvas c(200, 100);
    TFont font("Arial", -12);
    c.Dc.SelectObject(font);
    TEXTMETRIC tm;
    c.Dc.GetTextMetrics(tm);
    TRect calc(0, 0, 200, 0);
    // With DT_CALCRECT the rectangle is an output: it comes back as wide as the longest line, not
    // the 200 passed in, and the return value is the height of both lines. The length -1 means the
    // text ends at its null character.
    const int height = c.Dc.DrawText("first\nsecond line", -1, calc, DT_CALCRECT);
    EXPECT_EQ(height, 2 * tm.tmHeight);
    EXPECT_EQ(calc.Width(), c.Dc.GetTextExtent("second line").cx);
    EXPECT_TRUE(c.Ink().isEmpty()); // measuring draws nothing
    c.Dc.SetBkMode(TRANSPARENT);
    // The ampersand is a prefix that underlines the next letter and is not drawn itself. The
    // rectangle's centre is (100, 50); the tolerances allow for ink that does not fill its cell
    // evenly, such as the descender of the y.
    c.Dc.DrawText("&Copy", -1, TRect(10, 10, 190, 90), DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    const QRect ink = c.Ink();
    EXPECT_NEAR(ink.center().x(), 100, 3);
    EXPECT_NEAR(ink.center().y(), 50, 4);
}

// Binary raster operations on pen colour P and destination D.
struct Rop2Case {
    int rop2;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    // Inverting a COLORREF also sets its unused top byte, so results that use ~ are masked to 24
    // bits before they are compared with a pixel.
    COLORREF (*expected)(COLORREF p, COLORREF d);
};

TEST(DcTest, EveryBinaryRasterOperationCombinesPenAndDestination) {
    // The green and blue bytes of the two colours each contain all four pairings of a pen bit with
    // a destination bit, so no two of the sixteen modes give the same result. In green, 0x3C with
    // 0xCC gives 0xF0 for XOR, 0x0C for AND and 0xFC for OR.
    const COLORREF p = RGB(0xF0, 0x3C, 0x55);
    const COLORREF d = RGB(0x0F, 0xCC, 0x5A);
    const Rop2Case cases[] = {
        {R2_BLACK, [](COLORREF, COLORREF) { return RGB(0, 0, 0); }},
        {R2_NOTMERGEPEN, [](COLORREF a, COLORREF b) { return ~(a | b) & 0xFFFFFFu; }},
        {R2_MASKNOTPEN, [](COLORREF a, COLORREF b) { return ~a & b & 0xFFFFFFu; }},
        {R2_NOTCOPYPEN, [](COLORREF a, COLORREF) { return ~a & 0xFFFFFFu; }},
        {R2_MASKPENNOT, [](COLORREF a, COLORREF b) { return a & ~b & 0xFFFFFFu; }},
        {R2_NOT, [](COLORREF, COLORREF b) { return ~b & 0xFFFFFFu; }},
        {R2_XORPEN, [](COLORREF a, COLORREF b) { return a ^ b; }},
        {R2_NOTMASKPEN, [](COLORREF a, COLORREF b) { return ~(a & b) & 0xFFFFFFu; }},
        {R2_MASKPEN, [](COLORREF a, COLORREF b) { return a & b; }},
        {R2_NOTXORPEN, [](COLORREF a, COLORREF b) { return ~(a ^ b) & 0xFFFFFFu; }},
        {R2_NOP, [](COLORREF, COLORREF b) { return b; }},
        {R2_MERGENOTPEN, [](COLORREF a, COLORREF b) { return (~a | b) & 0xFFFFFFu; }},
        {R2_COPYPEN, [](COLORREF a, COLORREF) { return a; }},
        {R2_MERGEPENNOT, [](COLORREF a, COLORREF b) { return (a | ~b) & 0xFFFFFFu; }},
        {R2_MERGEPEN, [](COLORREF a, COLORREF b) { return a | b; }},
        {R2_WHITE, [](COLORREF, COLORREF) { return RGB(255, 255, 255); }},
    };
    for (const auto& rc : cases) {
        // A fresh canvas per mode keeps one result from becoming the next one's destination. The
        // fill comes before SetROP2, and the probe one row below the line shows that the mode
        // touches only the line's pixels.
        Canvas c(10, 10);
        c.Dc.FillRect(TRect(0, 0, 10, 10), TBrush(TColor(d)));
        TPen pen{TColor(p), 0};
        c.Dc.SelectObject(pen);
        c.Dc.SetROP2(rc.rop2);
        c.Dc.MoveTo(1, 5);
        c.Dc.LineTo(8, 5);
        EXPECT_EQ(c.At(4, 5), rc.expected(p, d)) << "R2 mode " << rc.rop2;
        EXPECT_EQ(c.At(4, 6), d);
    }
}

// Block transfers: source S, destination D, brush P.
struct BlitCase {
    DWORD rop;
    COLORREF (*expected)(COLORREF s, COLORREF d, COLORREF p);
};

// Each row of the table names a transfer code and the colour it should make from source,
// destination and brush. For SRCERASE the green byte is 0x3C & ~0xCC = 0x30. The codes that ignore
// an operand are run with all three present, so a wrong dependence would show.
TEST(DcTest, BlockTransferRasterOperations) {
    const COLORREF s = RGB(0xF0, 0x3C, 0x55);
    const COLORREF d = RGB(0x0F, 0xCC, 0x5A);
    const COLORREF pat = RGB(0x33, 0x66, 0x99);
    const BlitCase cases[] = {
        {SRCCOPY, [](COLORREF a, COLORREF, COLORREF) { return a; }},
        {SRCPAINT, [](COLORREF a, COLORREF b, COLORREF) { return a | b; }},
        {SRCAND, [](COLORREF a, COLORREF b, COLORREF) { return a & b; }},
        {SRCINVERT, [](COLORREF a, COLORREF b, COLORREF) { return a ^ b; }},
        {NOTSRCCOPY, [](COLORREF a, COLORREF, COLORREF) { return ~a & 0xFFFFFFu; }},
        {SRCERASE, [](COLORREF a, COLORREF b, COLORREF) { return a & ~b & 0xFFFFFFu; }},
        {MERGEPAINT, [](COLORREF a, COLORREF b, COLORREF) { return (~a | b) & 0xFFFFFFu; }},
        {MERGECOPY, [](COLORREF a, COLORREF, COLORREF q) { return a & q; }},
        {PATCOPY, [](COLORREF, COLORREF, COLORREF q) { return q; }},
        {PATINVERT, [](COLORREF, COLORREF b, COLORREF q) { return q ^ b; }},
        {DSTINVERT, [](COLORREF, COLORREF b, COLORREF) { return ~b & 0xFFFFFFu; }},
        {BLACKNESS, [](COLORREF, COLORREF, COLORREF) { return RGB(0, 0, 0); }},
        {WHITENESS, [](COLORREF, COLORREF, COLORREF) { return RGB(255, 255, 255); }},
    };
    for (const auto& bc : cases) {
        Canvas src(8, 8);
        src.Dc.FillRect(TRect(0, 0, 8, 8), TBrush(TColor(s)));
        Canvas dst(8, 8);
        dst.Dc.FillRect(TRect(0, 0, 8, 8), TBrush(TColor(d)));
        // Braces are needed here: with parentheses the line would declare a function taking a
        // TColor parameter named pat instead of a brush.
        TBrush brush{TColor(pat)};
        dst.Dc.SelectObject(brush);
        // The block covers columns and rows 2 to 5, so (1, 1) and (6, 6) are its nearest diagonal
        // neighbours and must keep the destination colour.
        EXPECT_TRUE(dst.Dc.BitBlt(2, 2, 4, 4, src.Dc, 0, 0, bc.rop));
        EXPECT_EQ(dst.At(3, 3), bc.expected(s, d, pat)) << std::hex << "rop " << bc.rop;
        EXPECT_EQ(dst.At(1, 1), d);
        EXPECT_EQ(dst.At(6, 6), d);
    }
}

TEST(DcTest, SourceInvertTwiceRestores) {
    Canvas src(16, 16);
    src.Dc.FillRect(TRect(0, 0, 8, 16), TBrush(TColor(12, 200, 99)));
    Canvas dst(16, 16);
    dst.Dc.FillRect(TRect(4, 4, 12, 12), TBrush(TColor(250, 1, 7)));
    // The probe lies in both the source's coloured half and the destination's block. There (250,
    // 1, 7) XOR (12, 200, 99) gives (246, 201, 100), and the second transfer brings back (250, 1,
    // 7).
    const COLORREF before = dst.At(5, 5);
    dst.Dc.BitBlt(0, 0, 16, 16, src.Dc, 0, 0, SRCINVERT);
    EXPECT_NE(dst.At(5, 5), before);
    dst.Dc.BitBlt(0, 0, 16, 16, src.Dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.At(5, 5), before);
}

TEST(DcTest, MaskBlitCopiesWhereTheMaskIsSetAndPaintsTheBrushElsewhere) {
    Canvas image(4, 1);
    image.Dc.FillRect(TRect(0, 0, 4, 1), TBrush(TColor(255, 0, 0)));
    // A monochrome mask: bits 1 0 1 0.
    const BYTE maskBits[2] = {0xA0, 0};
    // Rows of a device bitmap are padded to 16 bits, which is why four mask pixels take two bytes.
    // The leftmost pixel is the highest bit: 0xA0 starts with 1010.
    TBitmap mask(4, 1, 1, 1, maskBits);
    EXPECT_EQ(mask.BitsPixel(), 1);
    Canvas dst(4, 1);
    TBrush background(TColor(0, 0, 255));
    dst.Dc.SelectObject(background);
    // MAKEROP4 packs two operations: the first applies where the mask is 1, the second where it is
    // 0. The brush must already be selected in the destination, since PATCOPY takes its colour
    // from there.
    ASSERT_TRUE(dst.Dc.MaskBlt(TRect(0, 0, 4, 1), image.Dc, TPoint(0, 0), mask, TPoint(0, 0),
                               MAKEROP4(SRCCOPY, PATCOPY)));
    EXPECT_EQ(dst.At(0, 0), kRed);
    EXPECT_EQ(dst.At(1, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(2, 0), kRed);
    EXPECT_EQ(dst.At(3, 0), RGB(0, 0, 255));
}

TEST(DcTest, MonochromeConversionsFollowTextAndBackgroundColours) {
    Canvas colour(4, 1);
    colour.Dc.SetPixel(0, 0, TColor(10, 20, 30));
    colour.Dc.SetBkColor(TColor(10, 20, 30)); // this colour becomes 1 (white)
    TBitmap monoBitmap(4, 1, 1, 1);
    TMemoryDC mono(colour.Dc);
    mono.SelectObject(monoBitmap);
    // Going from colour to monochrome, the source DC's background colour decides: pixels equal to
    // it become 1 and all others 0. Only pixel 0 was given that colour, so the row becomes 1 0 0
    // 0.
    mono.BitBlt(0, 0, 4, 1, colour.Dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.GetPixel(0, 0), TColor::White);
    EXPECT_EQ(mono.GetPixel(1, 0), TColor::Black); // white source pixel, not the background colour
    // Monochrome into colour: 0 bits take the text colour, 1 bits the background colour.
    Canvas out(4, 1);
    out.Dc.SetTextColor(TColor(255, 0, 0));
    out.Dc.SetBkColor(TColor(0, 255, 0));
    out.Dc.BitBlt(0, 0, 4, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(out.At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(out.At(1, 0), RGB(255, 0, 0));
    // A DC's first bitmap is 1 x 1 monochrome, so bitmaps compatible with it are too.
    TMemoryDC fresh;
    TBitmap compatible(fresh, 5, 5);
    EXPECT_EQ(compatible.BitsPixel(), 1);
    TBitmap screenCompatible(TScreenDC(), 5, 5);
    EXPECT_EQ(screenCompatible.BitsPixel(), 32);
}

// A bottom-up 8-bit packed DIB of 2 x 2 pixels with a three-colour table.
struct SmallDib {
    BITMAPINFOHEADER header;
    RGBQUAD colors[3];
    BYTE bits[8];
};

SmallDib MakeDib() {
    SmallDib dib{};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = 2;
    dib.header.biHeight = 2;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 8;
    // Tells readers that the table has three entries; zero would mean the full 256 for this depth.
    // The fields not set here stay zero, which for biCompression means uncompressed.
    dib.header.biClrUsed = 3;
    // RGBQUAD stores blue, green, red, the reverse of the RGB macro's argument order.
    dib.colors[0] = RGBQUAD{0, 0, 255, 0};   // red
    dib.colors[1] = RGBQUAD{0, 255, 0, 0};   // green
    dib.colors[2] = RGBQUAD{255, 0, 0, 0};   // blue
    // Bottom row first: bottom = red green, top = blue red.
    const BYTE rows[8] = {0, 1, 0, 0, 2, 0, 0, 0};
    std::memcpy(dib.bits, rows, sizeof rows);
    return dib;
}

TEST(DcTest, PackedDibsDrawBottomUpAndStretch) {
    SmallDib dib = MakeDib();
    const auto* info = reinterpret_cast<const BITMAPINFO*>(&dib);
    Canvas c(8, 8);
    EXPECT_EQ(::SetDIBitsToDevice(c.Dc, 1, 1, 2, 2, 0, 0, 0, 2, dib.bits, info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(c.At(1, 1), RGB(0, 0, 255)); // top-left: blue
    EXPECT_EQ(c.At(1, 2), kRed);           // bottom-left: red
    EXPECT_EQ(c.At(2, 2), RGB(0, 255, 0)); // bottom-right: green
    Canvas s(8, 8);
    ::SetStretchBltMode(s.Dc, COLORONCOLOR);
    // The return value counts source lines, so it is 2 although four rows are painted. Each source
    // pixel becomes a 2 x 2 block, and COLORONCOLOR repeats pixels without blending, which lets
    // the probes expect pure colours.
    EXPECT_EQ(::StretchDIBits(s.Dc, 0, 0, 4, 4, 0, 0, 2, 2, dib.bits, info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(s.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(s.At(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(s.At(3, 3), RGB(0, 255, 0));
    EXPECT_EQ(s.At(4, 4), kWhite);
    // Source y counts from the bottom row: row 1 of a bottom-up DIB is its top row.
    Canvas top(4, 4);
    ::StretchDIBits(top.Dc, 0, 0, 2, 1, 0, 1, 2, 1, dib.bits, info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(top.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(top.At(1, 0), kRed);
}

TEST(DcTest, PaletteColourTablesUseTheSelectedPalette) {
    SmallDib dib = MakeDib();
    // With DIB_PAL_COLORS the table holds palette indices.
    auto* indices = reinterpret_cast<WORD*>(dib.colors);
    indices[0] = 1;
    indices[1] = 0;
    indices[2] = 1;
    // LOGPALETTE declares room for a single entry, so the buffer is enlarged by one PALETTEENTRY
    // and the second entry is written just past the declared array.
    std::vector<BYTE> logBytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(logBytes.data());
    log->palVersion = 0x300;
    log->palNumEntries = 2;
    log->palPalEntry[0] = PALETTEENTRY{10, 20, 30, 0};
    reinterpret_cast<PALETTEENTRY*>(log->palPalEntry)[1] = PALETTEENTRY{200, 100, 50, 0};
    TPalette palette(log);
    EXPECT_EQ(palette.GetNumEntries(), 2);
    Canvas c(4, 4);
    // The palette must be selected before the DIB is drawn, because the indices are resolved
    // against the DC's current palette.
    c.Dc.SelectObject(palette);
    EXPECT_EQ(c.Dc.RealizePalette(), 0u); // true colour: nothing to realise
    ::SetDIBitsToDevice(c.Dc, 0, 0, 2, 2, 0, 0, 0, 2, dib.bits, reinterpret_cast<BITMAPINFO*>(&dib), DIB_PAL_COLORS);
    EXPECT_EQ(c.At(0, 1), RGB(200, 100, 50)); // index 0 -> palette entry 1
    EXPECT_EQ(c.At(1, 1), RGB(10, 20, 30));
    c.Dc.RestorePalette();
}

TEST(DcTest, GetDIBitsGivesTheRequestedDepth) {
    // A 16-bit device bitmap read back as a 24-bit DIB, bottom-up.
    const WORD pixels[2] = {0x7C00, 0x001F}; // red, blue in 5-5-5
    TBitmap bitmap(2, 1, 1, 16, pixels);
    EXPECT_EQ(bitmap.BitsPixel(), 16);
    // Leaves room for 256 colours after the header because the 8-bit read below writes a colour
    // table there. The 24-bit read needs none.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biBitCount = 24;
    info.header.biPlanes = 1;
    BYTE bits[8] = {};
    TScreenDC screen;
    EXPECT_EQ(::GetDIBits(screen, bitmap, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 1);
    EXPECT_EQ(info.header.biWidth, 2);
    // Two pixels of three bytes make six, padded to a four-byte boundary: eight. Bytes run blue,
    // green, red, so the first pixel's red is byte 2 and the second pixel's blue is byte 3. A full
    // 5-bit channel, 31, must widen to 255.
    EXPECT_EQ(info.header.biSizeImage, 8u);
    EXPECT_EQ(bits[2], 255); // red's red byte
    EXPECT_EQ(bits[3], 255); // blue's blue byte
    // Into an 8-bit DIB: a colour table and indices into it.
    info.header.biBitCount = 8;
    BYTE indexBits[4] = {};
    ::GetDIBits(screen, bitmap, 0, 1, indexBits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    // Looks the colour up through the stored index, so the test does not depend on the order in
    // which the table was filled.
    const RGBQUAD red = info.colors[indexBits[0]];
    EXPECT_EQ(red.rgbRed, 255);
    EXPECT_EQ(red.rgbBlue, 0);
}

// Pen, raster mode and mapping are all changed after SaveDC, and one RestoreDC must undo them
// together. The final line checks this by drawing: black XORed onto white would leave white, so a
// black pixel needs both the old pen and the old mode.
TEST(DcTest, SaveAndRestoreBringBackObjectsAndAttributes) {
    Canvas c(10, 10);
    TPen red(TColor(255, 0, 0), 0);
    const int saved = c.Dc.SaveDC();
    c.Dc.SelectObject(red);
    c.Dc.SetROP2(R2_XORPEN);
    c.Dc.SetMapMode(MM_ANISOTROPIC);
    EXPECT_TRUE(c.Dc.RestoreDC(saved));
    EXPECT_EQ(c.Dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(c.Dc.GetMapMode(), MM_TEXT);
    c.Dc.MoveTo(0, 0);
    c.Dc.LineTo(5, 0);
    EXPECT_EQ(c.At(2, 0), kBlack); // the default black pen again
}

// The fill asks for the whole canvas, yet only columns and rows 5 to 9 may change, as the clip
// rectangle excludes its right and bottom edges. GetClipBox returns the same exclusive form.
TEST(DcTest, ClippingLimitsDrawing) {
    Canvas c(20, 20);
    c.Dc.IntersectClipRect(TRect(5, 5, 10, 10));
    c.Dc.FillRect(TRect(0, 0, 20, 20), TBrush(TColor::Black));
    EXPECT_EQ(c.Ink(), QRect(QPoint(5, 5), QPoint(9, 9)));
    EXPECT_EQ(c.Dc.GetClipBox(), TRect(5, 5, 10, 10));
}

// Uses raw handles so that the lifetime is decided by the calls alone. Deleting a selected pen
// succeeds but the pen goes on drawing until another is selected; after that its handle is unknown
// and a second delete fails. Stock objects and a bitmap still selected into a DC are refused
// outright.
TEST(DcTest, DeletingObjectsIsSafe) {
    Canvas c(4, 4);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old = ::SelectObject(c.Dc, pen);
    EXPECT_TRUE(::DeleteObject(pen)); // still selected: freed when deselected
    c.Dc.MoveTo(0, 0);
    c.Dc.LineTo(3, 0);
    EXPECT_EQ(c.At(1, 0), RGB(1, 2, 3));
    ::SelectObject(c.Dc, old);
    EXPECT_FALSE(::DeleteObject(pen)); // gone now
    EXPECT_FALSE(::DeleteObject(::GetStockObject(BLACK_PEN)));
    EXPECT_FALSE(::DeleteObject(c.Bitmap)); // selected into the canvas
}

} // namespace
