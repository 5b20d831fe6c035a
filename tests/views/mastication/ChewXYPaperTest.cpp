// The chewing X-Y graph on paper: a white page, the paths in their paper
// colours, grey graticule dots and black legend text.

#include "tests/docview/core/PaperPage.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/PdfPages.h"
#include "tests/views/egn/EgnTestSupport.h"
#include "tests/views/mastication/MasticationTestSupport.h"
#include "tests/views/mastication/SineChewing.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "views/mastication/ChewXYGraph.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using OWL::TColor;
using OWL::TPoint;

constexpr int kWidth = 900;
constexpr int kHeight = 600;

// Whether a page pixel is near the colour (antialiasing of the renderer).
bool Near(QRgb p, const TColor& c) {
    return std::abs(qRed(p) - c.Red()) < 40 && std::abs(qGreen(p) - c.Green()) < 40 &&
           std::abs(qBlue(p) - c.Blue()) < 40;
}

int CountNear(const QImage& page, const TColor& c, const QRect& area) {
    int n = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            n += Near(page.pixel(x, y), c) ? 1 : 0;
        }
    }
    return n;
}

TEST(ChewXYPaperTest, PrintsOnWhiteWithPaperColours) {
    docviewtest::EnsureQtApp();
    docviewtest::AppStringsScope strings;
    SetColors(const_cast<TColor*>(DefaultGraphColors()));
    AnteriorToLeft(true);
    FacesOn(false);
    SetBackgroundColor(TColor::Black);
    auto recording = chewtest::SineChewing(2000, 1000);

    // Three dots a unit at 300 dots per inch: one pixel a unit at 100.
    const auto pdf = chewtest::OutputFolder() / "chew-xy-paper.pdf";
    TPoint frontal;
    TPoint horizontal;
    const QImage page =
        docviewtest::PrintedGraphPage(pdf, kWidth, kHeight, [&](OWL::TDC& dc) {
            double scales[16];
            for (int slot = 0; slot < 16; ++slot) {
                scales[slot] = recording->ChannelMagnification(slot);
            }
            TChew_XYGraph graph(0, 0, 0, 0, kWidth, kHeight, recording.get(), scales,
                                GlobalGraphColors(), 1.0, 2);
            graph.Grid(true);
            graph.Show(dc);
            graph.InitializeData(dc, true);
            graph.DrawData(dc, 0, 0);
            frontal = graph.FrontalChannel()->Origin();
            horizontal = graph.HorizontalChannel()->Origin();
        });
    ASSERT_FALSE(page.isNull());
    chewtest::SavePng(page, "chew_xy_paper.png");

    // The graph's logical y grows upward from the bottom of its area.
    auto row = [](int y) { return kHeight - y; };
    const QRect drawing(0, 0, std::min(kWidth, page.width()), kHeight);
    // No black background: the page stays white away from the drawing.
    EXPECT_EQ(calytest::InkIn(page, QRect(240, 320, 120, 230)), 0);
    EXPECT_EQ(calytest::InkIn(page, QRect(0, kHeight + 10, page.width(), 100)), 0);
    // The frontal path in red below its origin.
    EXPECT_GT(
        CountNear(page, TColor(255, 0, 0), QRect(frontal.x - 100, row(frontal.y) + 5, 200, 150)),
        50);
    // The horizontal path's yellow becomes orange on paper.
    EXPECT_GT(CountNear(page, TColor(255, 128, 64),
                        QRect(horizontal.x - 100, row(horizontal.y) - 60, 200, 55)),
              30);
    EXPECT_EQ(CountNear(page, TColor(255, 255, 0), drawing), 0);
    // Grey graticule dots (no magenta on paper).
    EXPECT_GT(CountNear(page, TColor(192, 192, 192), drawing), 500);
    EXPECT_EQ(CountNear(page, TColor(255, 0, 255), drawing), 0);
    // The legend's white text prints black.
    EXPECT_GT(CountNear(page, TColor(0, 0, 0), QRect(10, row(34), 490, 16)), 50);
}

// On paper the three faces print as pictures, a light face with dark lines
// on the white page, not as black blocks.
TEST(ChewXYPaperTest, FacesPrintAsPicturesOnWhitePaper) {
    docviewtest::EnsureQtApp();
    docviewtest::AppStringsScope strings;
    SetColors(const_cast<TColor*>(DefaultGraphColors()));
    AnteriorToLeft(true);
    FacesOn(true);
    auto recording = chewtest::SineChewing(2000, 1000);
    std::vector<QRect> faces;
    const QImage page = docviewtest::PrintedGraphPage(
        chewtest::OutputFolder() / "chew-xy-faces-paper.pdf", kWidth, kHeight, [&](OWL::TDC& dc) {
            double scales[16];
            for (int slot = 0; slot < 16; ++slot) {
                scales[slot] = recording->ChannelMagnification(slot);
            }
            TChew_XYGraph graph(0, 0, 0, 0, kWidth, kHeight, recording.get(), scales,
                                GlobalGraphColors(), 1.0, 2);
            graph.Grid(false);
            graph.Show(dc);
            // Each face hangs from a quarter of its size below the top, a
            // wide; the top view from half of it above the horizontal origin.
            const TPoint frontal = graph.FrontalChannel()->Origin();
            const TPoint sagittal = graph.SagittalChannel()->Origin();
            const TPoint horizontal = graph.HorizontalChannel()->Origin();
            const int a = kHeight - frontal.y;
            faces.push_back(QRect(sagittal.x + a / 2, a / 4, a, a));
            faces.push_back(QRect(frontal.x + a / 2, a / 4, a, a));
            faces.push_back(QRect(horizontal.x + a / 2, kHeight - (horizontal.y + a / 2), a, a));
        });
    FacesOn(false);
    ASSERT_FALSE(page.isNull());
    chewtest::SavePng(page, "chew_xy_faces_paper.png");
    ASSERT_EQ(faces.size(), 3u);
    // Inside each picture's middle half: mostly the light face, next to no black.
    EXPECT_EQ(calytest::UnprintedFaces(page, faces), "");
}

} // namespace
