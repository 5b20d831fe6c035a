// The activity indicators drawn on a canvas over a known background and
// frame: bars filling from the left and from the bottom, the oval with its
// 3-pixel minimum, and the ZQV discs by threshold band.

#include "views/emg/ActivityIndicators.h"

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/emg/EmgViewPictures.h"

#include "platform/owl/Gdi.h"

#include <gtest/gtest.h>

using clyemgvw::TZQVIndicator;
using OWL::TColor;

namespace {

const TColor kBack(40, 40, 160); // the picture under the indicator
const TColor kFrame(230, 30, 30); // the indicator's image

// A screen-compatible bitmap of one colour (the indicator takes it over).
HBITMAP Filled(int w, int h, const TColor& colour) {
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    HBRUSH brush = ::CreateSolidBrush(colour);
    RECT all{0, 0, w, h};
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return bitmap;
}

class ActivityIndicatorsTest : public testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    // Bounds as (x, y, width, height).
    RECT bounds_{20, 10, 100, 60};
};

TEST_F(ActivityIndicatorsTest, BarsFillFromTheLeftAndFromTheBottom) {
    docviewtest::Canvas canvas(200, 100, TColor::White);
    HBITMAP frames[] = {Filled(100, 60, kFrame)};
    clyemgvw::THIndicatorBar across(bounds_, 1, frames, Filled(100, 60, kBack), nullptr, 200.0f, "TA-R");
    across.Draw(canvas.DC(), 50.0f); // a quarter: 25 columns
    EXPECT_EQ(canvas.At(20, 30), kFrame);
    EXPECT_EQ(canvas.At(44, 30), kFrame);
    EXPECT_EQ(canvas.At(45, 30), kBack);
    EXPECT_EQ(canvas.At(119, 69), kBack);
    EXPECT_EQ(canvas.At(120, 30), TColor::White); // outside the indicator
    // Above full scale: the whole bar; below 0: none.
    across.Draw(canvas.DC(), 400.0f);
    EXPECT_EQ(canvas.At(119, 30), kFrame);
    across.Draw(canvas.DC(), -5.0f);
    EXPECT_EQ(canvas.At(20, 30), kBack);

    HBITMAP upFrames[] = {Filled(100, 60, kFrame)};
    clyemgvw::TVIndicatorBar up(bounds_, 1, upFrames, Filled(100, 60, kBack), nullptr, 200.0f, "TA-L");
    up.Draw(canvas.DC(), 100.0f); // half: rows 30 .. 59
    EXPECT_EQ(canvas.At(50, 10 + 29), kBack);
    EXPECT_EQ(canvas.At(50, 10 + 30), kFrame);
    EXPECT_EQ(canvas.At(50, 10 + 59), kFrame);
    emgtest::SaveEmgPng(canvas.Image(), "emg_indicator_bars.png");
}

TEST_F(ActivityIndicatorsTest, TheOvalShowsTheFrameInsideAndNeverShrinksBelowThreePixels) {
    docviewtest::Canvas canvas(200, 100, TColor::White);
    HBITMAP frames[] = {Filled(100, 60, kFrame)};
    clyemgvw::TOvalIndicator oval(bounds_, 1, frames, Filled(100, 60, kBack), nullptr, 10.0f, "MM-R");
    oval.Draw(canvas.DC(), 5.0f); // half size: 50 x 30, centred
    EXPECT_EQ(canvas.At(70, 40), kFrame);
    EXPECT_EQ(canvas.At(22, 12), kBack);
    EXPECT_EQ(canvas.At(70, 22), kBack); // above the oval
    oval.Draw(canvas.DC(), 0.0f);        // the 3 x 3 minimum at the centre
    EXPECT_EQ(canvas.At(69, 39), kFrame); // indicator pixels 48 .. 50, 28 .. 30
    EXPECT_EQ(canvas.At(73, 39), kBack);
    oval.Draw(canvas.DC(), 25.0f); // beyond full scale: full size
    EXPECT_EQ(canvas.At(70, 12), kFrame);
    emgtest::SaveEmgPng(canvas.Image(), "emg_indicator_oval.png");
}

TEST_F(ActivityIndicatorsTest, ZQVDiscsFollowTheThresholdBands) {
    const float thresholds[] = {5.0f, 100.0f, 500.0f};
    RECT square{0, 0, 56, 56};
    TZQVIndicator zqv(square, Filled(56, 56, kBack), nullptr, 0.0f, "DA-R", thresholds);
    const TColor green(0, 255, 0), yellow(255, 255, 0), red(255, 0, 0);
    struct Case {
        float level;
        std::vector<std::pair<TColor, double>> discs;
    } cases[] = {
        {2.5f, {{green, 0.1665}}},
        {5.0f, {{green, 0.333}}},
        {24.0f, {{green, 0.333}, {yellow, 0.666 * 19 / 95}}},
        {100.0f, {{yellow, 0.666}}},
        {300.0f, {{yellow, 0.666}, {red, 0.5}}},
        {500.0f, {{red, 1.0}}},
        {800.0f, {{red, 1.0}}},
        {0.0f, {{green, 0.0}}},
    };
    for (const Case& c : cases) {
        const auto discs = zqv.DiscsFor(c.level);
        ASSERT_EQ(discs.size(), c.discs.size()) << c.level;
        for (std::size_t i = 0; i < discs.size(); ++i) {
            EXPECT_EQ(discs[i].colour, c.discs[i].first) << c.level;
            EXPECT_NEAR(discs[i].size, c.discs[i].second, 1e-9) << c.level;
        }
    }
    int ix = 0, iy = 0;
    zqv.DiscInset(0.1665, ix, iy);
    EXPECT_EQ(ix, 23);
    EXPECT_EQ(iy, 23);

    // On screen: translucent discs (alpha 192) over the picture.
    docviewtest::Canvas canvas(56, 56, TColor::White);
    auto blend = [](const TColor& over) {
        auto mix = [](int a, int b) { return (a * 192 + b * 63) / 255; };
        return TColor(mix(over.Red(), kBack.Red()), mix(over.Green(), kBack.Green()),
                      mix(over.Blue(), kBack.Blue()));
    };
    auto near = [](const TColor& a, const TColor& b) {
        return std::abs(a.Red() - b.Red()) <= 3 && std::abs(a.Green() - b.Green()) <= 3 &&
               std::abs(a.Blue() - b.Blue()) <= 3;
    };
    zqv.Draw(canvas.DC(), 800.0f);
    EXPECT_TRUE(near(canvas.At(28, 28), blend(red)));
    EXPECT_EQ(canvas.At(1, 1), kBack); // outside the full disc
    emgtest::SaveEmgPng(canvas.Image(), "emg_indicator_zqv_800.png");
    zqv.Draw(canvas.DC(), 2.5f);
    EXPECT_TRUE(near(canvas.At(28, 28), blend(green)));
    EXPECT_EQ(canvas.At(28, 18), kBack); // outside the small disc
    emgtest::SaveEmgPng(canvas.Image(), "emg_indicator_zqv_2_5.png");
}

TEST_F(ActivityIndicatorsTest, MoveTakesANewPlaceAndBackground) {
    RECT square{0, 0, 30, 30};
    const float thresholds[] = {5.0f, 100.0f, 500.0f};
    TZQVIndicator zqv(square, Filled(30, 30, kBack), nullptr, 0.0f, "X", thresholds);
    HBITMAP fresh = Filled(40, 40, kFrame);
    RECT moved{10, 20, 40, 40};
    zqv.Move(moved, fresh);
    OWL::TRect bounds;
    zqv.GetBounds(bounds);
    EXPECT_EQ(bounds, OWL::TRect(10, 20, 40, 40));
    EXPECT_EQ(zqv.Background(), fresh);
    docviewtest::Canvas canvas(60, 70, TColor::White);
    zqv.DrawBackground(canvas.DC());
    EXPECT_EQ(canvas.At(12, 22), kFrame);
    EXPECT_EQ(canvas.At(5, 5), TColor::White);
}

} // namespace
