// The bite-registration EMG bar on the X-Y graph's y-up DC: ticks, the
// filled level and its limits, the reading, and the marker line and text.

#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DisplaySettings.h"
#include "tests/support/PdfPages.h"
#include "views/egn/BiteEMGIndicator.h"

#include <gtest/gtest.h>

using namespace egntest;
using clyegnvw::TEMGIndicator;
using OWL::TColor;
using OWL::TRect;

namespace {

const TColor kChannel(0, 200, 0);
const TColor kWhite(255, 255, 255);

class BiteEMGIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        SetupYUp(canvas_);
    }
    // A 20 x 60 bar (bottom 100, top 160) at full scale 60 µV, 5 ticks.
    TEMGIndicator MakeBar() { return TEMGIndicator(TRect(100, 160, 120, 100), "LTA", kChannel, 60.0, 5, 1); }
    // Whitish pixels (marker text) in a logical band right above the bar
    // (the full-scale text starts beyond its right edge).
    int WhiteAbove() const {
        int count = 0;
        for (int y = 161; y < 200; ++y) {
            for (int x = 95; x < 122; ++x) {
                const TColor c = canvas_.AtLogical(x, y);
                count += c.Red() > 200 && c.Green() > 200 && c.Blue() > 200 ? 1 : 0;
            }
        }
        return count;
    }

    docviewtest::Canvas canvas_{300, 260, GetBackgroundColor()};
};

TEST_F(BiteEMGIndicatorTest, TicksSitOnFiveIntervalsAndStopAtTheTop) {
    TEMGIndicator bar = MakeBar();
    const int expected[] = {101, 113, 125, 137, 149, 160};
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(bar.TickY(i), expected[i]) << i;
    }
    bar.Draw(canvas_.DC());
    SavePng(canvas_, "bite-emg-bar.png");
    // Ticks run a quarter of the bar's width out from its right edge.
    for (int y : {101, 113, 137, 149}) {
        EXPECT_EQ(canvas_.AtLogical(122, y), kChannel) << y;
        EXPECT_NE(canvas_.AtLogical(122, y + 5), kChannel) << y;
    }
    EXPECT_EQ(TEMGIndicator(TRect(0, 60, 10, 0), "x", kChannel, 1.0, 0, 1).TickIntervals(), 1);
}

TEST_F(BiteEMGIndicatorTest, TheLevelFillsInProportionWithinTheBar) {
    TEMGIndicator bar = MakeBar();
    bar.Draw(canvas_.DC());
    struct Case {
        float level;
        int top;
        int filledY;
        int emptyY;
    } cases[] = {{30.0f, 130, 115, 145}, {120.0f, 160, 155, -1}, {-5.0f, 100, -1, 105}, {0.0f, 100, -1, 150}};
    for (const Case& c : cases) {
        bar.DrawLevel(canvas_.DC(), c.level);
        EXPECT_EQ(bar.LevelRect().top, c.top) << c.level;
        if (c.filledY >= 0) {
            EXPECT_EQ(canvas_.AtLogical(110, c.filledY), kChannel) << c.level;
        }
        if (c.emptyY >= 0) {
            EXPECT_EQ(canvas_.AtLogical(110, c.emptyY), GetBackgroundColor()) << c.level;
        }
        // The reading starts at the reading position, right of the bar.
        EXPECT_EQ(bar.ReadingArea().left, bar.ReadingPosition().x);
        EXPECT_GT(bar.ReadingArea().right, bar.ReadingArea().left);
    }
    bar.DrawLevel(canvas_.DC(), 45.0f);
    SavePng(canvas_, "bite-emg-bar-level.png");
}

TEST_F(BiteEMGIndicatorTest, AMarkerLevelShowsAsALineAndItsValueAboveTheBar) {
    TEMGIndicator bar = MakeBar();
    bar.Draw(canvas_.DC());
    bar.DrawLevel(canvas_.DC(), 0.0f);
    EXPECT_EQ(WhiteAbove(), 0); // no marker: no text above the bar

    bar.MarkerLevel = 30.0f;
    bar.DrawLevel(canvas_.DC(), 0.0f);
    SavePng(canvas_, "bite-emg-bar-marker.png");
    EXPECT_GT(WhiteAbove(), 5);
    // The line crosses the empty bar at 30 µV (y 130), XOR white on the background.
    const TColor line = canvas_.AtLogical(110, 130);
    EXPECT_NE(line, GetBackgroundColor());
    EXPECT_EQ(canvas_.AtLogical(110, 140), GetBackgroundColor());

    bar.MarkerLevel = 0.0f;
    bar.DrawLevel(canvas_.DC(), 0.0f);
    EXPECT_GT(WhiteAbove(), 5);
}

TEST_F(BiteEMGIndicatorTest, OnPaperTheEmptyPartIsWhite) {
    const std::filesystem::path pdf = OutputFolder() / "bite-emg-bar.pdf";
    {
        OWL::TPrintDC dc(pdf.string(), 96);
        ASSERT_GT(dc.StartDoc("EMG bar"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        // A page of one unit per pixel (A4 at 96 dpi), flipped y-up as the
        // graph flips it.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(OWL::TSize(794, 1123));
        dc.SetViewportExt(OWL::TSize(794, 1123));
        OWL::TRect page(0, 0, 794, 1123);
        SetupDC(dc, page);
        TEMGIndicator bar = MakeBar();
        bar.Draw(dc);
        bar.DrawLevel(dc, 30.0f);
        dc.EndPage();
        dc.EndDoc();
    }
    const auto pages = calytest::RasterisePdf(pdf, 96, OutputFolder() / "bite-emg-bar-page");
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    // The printer's y-up mapping puts logical y at page height - y.
    auto at = [&page](int x, int y) { return page.pixelColor(x, 1123 - y); };
    EXPECT_EQ(at(110, 145), QColor(255, 255, 255));
    const QColor filled = at(110, 115);
    EXPECT_LT(filled.red(), 60);
    EXPECT_GT(filled.green(), 150);
}

} // namespace
