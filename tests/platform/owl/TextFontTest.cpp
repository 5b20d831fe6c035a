// A DC keeps the Qt font of its selected font between text calls. These
// tests change the font, the mapping and the surface under one DC and
// check every measure and pixel against a DC that meets the font for the
// first time.

#include "TestSupport.h"

#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using owltest::Canvas;
using namespace OWL;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 60;

struct FontCase {
    const char* face;
    int height;
    int weight;
    int scale; // logical units per device pixel are 1 / scale
};

void Map(TDC& dc, int scale) {
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(TSize(100, 100));
    dc.SetViewportExt(TSize(100 * scale, 100 * scale));
}

struct Measures {
    TSize extent;
    TEXTMETRIC metrics{};
    SIZE calc{};
};

// Measures and draws a line of text with the DC's font and mapping.
Measures MeasureAndDraw(TDC& dc) {
    Measures m;
    const std::string text = "Opening 42.5 mm";
    m.extent = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()));
    ::GetTextMetrics(dc, &m.metrics);
    RECT box{2, 2, 2, 2};
    ::DrawText(dc, "two\nlines", -1, &box, DT_CALCRECT);
    m.calc = {box.right - box.left, box.bottom - box.top};
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(2, 2, text.c_str(), static_cast<int>(text.size()));
    return m;
}

void ExpectSame(const Measures& got, const Measures& want, const FontCase& k) {
    const std::string what = std::string(k.face) + " " + std::to_string(k.height) + " x" +
                             std::to_string(k.scale);
    EXPECT_EQ(got.extent, want.extent) << what;
    EXPECT_EQ(got.metrics.tmHeight, want.metrics.tmHeight) << what;
    EXPECT_EQ(got.metrics.tmAscent, want.metrics.tmAscent) << what;
    EXPECT_EQ(got.metrics.tmAveCharWidth, want.metrics.tmAveCharWidth) << what;
    EXPECT_EQ(got.metrics.tmWeight, want.metrics.tmWeight) << what;
    EXPECT_EQ(got.calc.cx, want.calc.cx) << what;
    EXPECT_EQ(got.calc.cy, want.calc.cy) << what;
}

void ExpectSamePixels(const Canvas& got, const Canvas& want, const FontCase& k) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(got.At(x, y), want.At(x, y))
                << k.face << " " << k.height << " x" << k.scale << " at " << x << "," << y;
        }
    }
}

// Face, size, weight and mapping change one after another on one DC; each
// font is deleted before the next is made, so a new font may well get the
// handle of the one before.
TEST(TextFontTest, OneDcFollowsEveryChangeOfFontAndMapping) {
    const FontCase cases[] = {
        {"Arial", -20, FW_NORMAL, 1},
        {"Arial", -20, FW_NORMAL, 1},     // the same again
        {"Arial", -28, FW_NORMAL, 1},     // size
        {"Arial", -28, FW_BOLD, 1},       // weight
        {"Times New Roman", -28, FW_BOLD, 1},
        {"Times New Roman", 30, FW_BOLD, 1}, // cell height instead of em height
        {"Times New Roman", 30, FW_BOLD, 2}, // the mapping's scale
        {"Courier New", -14, FW_NORMAL, 2},
        {"Courier New", -14, FW_NORMAL, 1},
    };
    Canvas shared(kWidth, kHeight);
    for (const FontCase& k : cases) {
        Canvas fresh(kWidth, kHeight);
        shared.Dc.FillRect(TRect(0, 0, kWidth, kHeight), TBrush(TColor::White));
        shared.Dc.SetMapMode(MM_TEXT);
        Map(shared.Dc, k.scale);
        Map(fresh.Dc, k.scale);
        auto font = std::make_unique<TFont>(k.face, k.height, 0, 0, 0, k.weight);
        shared.Dc.SelectObject(*font);
        fresh.Dc.SelectObject(*font);
        const Measures got = MeasureAndDraw(shared.Dc);
        const Measures want = MeasureAndDraw(fresh.Dc);
        ExpectSame(got, want, k);
        ExpectSamePixels(shared, fresh, k);
        shared.Dc.RestoreFont();
        fresh.Dc.RestoreFont();
    }
}

// SaveDC and RestoreDC bring the old font back, and the text with it.
TEST(TextFontTest, RestoringTheDcBringsBackTheOldFontsMeasures) {
    Canvas c(kWidth, kHeight);
    TFont small("Arial", -12);
    TFont large("Arial", -36);
    c.Dc.SelectObject(small);
    const TSize before = c.Dc.GetTextExtent("Closing");
    const int saved = c.Dc.SaveDC();
    c.Dc.SelectObject(large);
    const TSize inside = c.Dc.GetTextExtent("Closing");
    c.Dc.RestoreDC(saved);
    EXPECT_GT(inside.cy, before.cy * 2);
    EXPECT_EQ(c.Dc.GetTextExtent("Closing"), before);
}

// A bitmap of another size selected into the same memory DC keeps the
// text measures, and the text lands on the new bitmap.
TEST(TextFontTest, AnotherBitmapInTheSameDcKeepsTheMeasures) {
    Canvas c(kWidth, kHeight);
    TFont font("Arial", -20);
    c.Dc.SelectObject(font);
    const TSize first = c.Dc.GetTextExtent("Lateral");
    TBitmap other(TScreenDC(), 2 * kWidth, 2 * kHeight);
    c.Dc.SelectObject(other);
    c.Dc.FillRect(TRect(0, 0, 2 * kWidth, 2 * kHeight), TBrush(TColor::White));
    EXPECT_EQ(c.Dc.GetTextExtent("Lateral"), first);
    c.Dc.SetBkMode(TRANSPARENT);
    c.Dc.TextOut(kWidth, kHeight, "Lateral");
    bool inked = false;
    for (int y = kHeight; y < kHeight + first.cy && !inked; ++y) {
        for (int x = kWidth; x < kWidth + first.cx && !inked; ++x) {
            inked = c.At(x, y) != RGB(255, 255, 255);
        }
    }
    EXPECT_TRUE(inked);
    c.Dc.RestoreBitmap();
}

} // namespace
