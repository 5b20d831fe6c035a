// A DC sets on its painter only the clip, transform and hints that changed
// since its last drawing (a PDF writes each change into the page). These
// tests change the clip in every way between drawings, on a bitmap and on
// a printed page, and probe where the ink lands.

#include "TestSupport.h"

#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "tests/support/PdfPages.h"

#include <gtest/gtest.h>

#include <functional>

using owltest::Canvas;
using namespace OWL;

namespace {

// Draws in units of `k` device pixels: a fill under a clip, a fill after
// the clip is gone, a line of text clipped to its own box, a fill after
// that text, and a fill under a clip that is narrowed again.
void DrawClipSequence(TDC& dc, int k) {
    auto units = [k](int l, int t, int r, int b) { return TRect(l * k, t * k, r * k, b * k); };
    TBrush black(TColor::Black);
    dc.IntersectClipRect(units(10, 10, 100, 100));
    dc.FillRect(units(0, 0, 240, 120), black);
    ::SelectClipRgn(dc, nullptr);
    dc.FillRect(units(120, 10, 230, 100), black);

    TFont font("Arial", -8 * k);
    dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    const TRect box = units(10, 130, 40, 140);
    dc.ExtTextOut(box.left, box.top, ETO_CLIPPED, &box, "Clipped text", 12);
    dc.FillRect(units(10, 150, 100, 200), black);
    dc.RestoreFont();

    dc.IntersectClipRect(units(120, 130, 230, 230));
    dc.IntersectClipRect(units(120, 130, 170, 230));
    dc.FillRect(units(110, 120, 240, 240), black);
    ::SelectClipRgn(dc, nullptr);
}

// An area in units, and whether it should carry ink.
struct Probe {
    QRect area;
    bool ink;
    const char* where;
};

const Probe kProbes[] = {
    {QRect(48, 48, 5, 5), true, "inside the first clip"},
    {QRect(3, 3, 5, 5), false, "outside the first clip"},
    {QRect(103, 108, 5, 5), false, "between the fills"},
    {QRect(148, 48, 5, 5), true, "the fill after the clip was taken away"},
    {QRect(42, 130, 20, 10), false, "past the clipped text's box"},
    {QRect(48, 173, 5, 5), true, "the fill after the clipped text"},
    {QRect(148, 178, 5, 5), true, "inside the narrowed clip"},
    {QRect(198, 178, 5, 5), false, "outside the narrowed clip"},
    {QRect(148, 233, 5, 5), false, "below the narrowed clip"},
};

void ExpectProbes(const std::function<bool(const QRect&)>& inkIn) {
    for (const Probe& probe : kProbes) {
        EXPECT_EQ(inkIn(probe.area), probe.ink) << probe.where;
    }
}

TEST(PainterStateTest, ClipChangesBetweenDrawingsReachTheBitmap) {
    Canvas c(250, 250);
    DrawClipSequence(c.Dc, 1);
    ExpectProbes([&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (c.At(x, y) != RGB(255, 255, 255)) {
                    return true;
                }
            }
        }
        return false;
    });
}

TEST(PainterStateTest, ClipChangesBetweenDrawingsReachThePrintedPage) {
    const auto pdf = owltest::OutputDir() / "owl-painter-state.pdf";
    {
        TPrintDC dc(pdf.string(), 300);
        ASSERT_GT(dc.StartDoc("Painter state"), 0);
        // Page 1 leaves a clip behind; page 2 starts without one.
        ASSERT_GT(dc.StartPage(), 0);
        dc.IntersectClipRect(TRect(0, 0, 50, 50));
        TBrush black(TColor::Black);
        dc.FillRect(TRect(0, 0, 100, 100), black);
        ::SelectClipRgn(dc, nullptr);
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.StartPage(), 0);
        DrawClipSequence(dc, 10); // 300 dots per inch: ten device pixels a unit
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
    }
    const auto pages = calytest::RasterisePdf(pdf, 30, owltest::OutputDir() / "owl-painter-state");
    ASSERT_EQ(pages.size(), 2u);
    // At 30 dots per inch a unit is one pixel.
    ExpectProbes([&](const QRect& area) { return calytest::InkIn(pages[1], area) > 0; });
}

} // namespace
