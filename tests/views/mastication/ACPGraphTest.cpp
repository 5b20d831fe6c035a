// The average chewing pattern graph on a canvas: its layout, the band
// crossings that make the pattern thick, an analysis whose pattern went
// away, the SD bands, the opening-range bar, the chewing side and the
// paced normal pattern.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/PaperPage.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/PdfPages.h"
#include "tests/views/mastication/MasticationTestSupport.h"
#include "tests/views/mastication/PatternTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "views/mastication/ACPGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using docviewtest::Canvas;
using OWL::TColor;
using OWL::TPoint;
using patterntest::PatternShape;

class ACPGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        AnteriorToLeft(true);
        FacesOn(false);
        SetBackgroundColor(TColor::Black);
        analysis_ = patterntest::MakeAnalysis(true);
    }
    void TearDown() override {
        AnteriorToLeft(true);
        FacesOn(false);
        delete analysis_.Recording; // the analysis is its child
    }

    patterntest::PatternDocument& Doc() { return *analysis_.Document; }

    std::unique_ptr<TACPGraph> MakeGraph(const Canvas& canvas) {
        double scales[16];
        std::fill(std::begin(scales), std::end(scales), 1.0);
        return std::make_unique<TACPGraph>(&Doc(), 0, 0, 0, 0, canvas.Width(), canvas.Height(),
                                           scales, GlobalGraphColors(), 2.0, 5);
    }

    static void Draw(TACPGraph& graph, Canvas& canvas, bool grid = false, int sdMode = 0) {
        OWL::TRect rect = canvas.Rect();
        SetupDC(canvas.DC(), rect);
        canvas.DC().SetBkMode(TRANSPARENT);
        graph.Grid(grid);
        graph.SetSDMode(sdMode);
        graph.Show(canvas.DC());
        graph.InitializeData(canvas.DC(), true);
        graph.DrawData(canvas.DC(), 0, 0);
    }

    // The median width of the runs of colour `c` on the rows of a device
    // rectangle that hold any (rows of one steep line: its width).
    static int MedianRun(const Canvas& canvas, TColor c, const QRect& area) {
        std::vector<int> runs;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int longest = 0;
            int run = 0;
            for (int x = area.left(); x <= area.right(); ++x) {
                run = canvas.At(x, y) == c ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            if (longest > 0) {
                runs.push_back(longest);
            }
        }
        if (runs.empty()) {
            return 0;
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }

    patterntest::Analysis analysis_;
};

TEST_F(ACPGraphTest, ThePlotsAreLaidOutByTheCellSizeAndTheSagittalOrientation) {
    struct Case {
        int width, height;
        bool anteriorToLeft;
        int cell;
        TPoint velocity, frontal, sagittal, horizontal;
        const char* sagittalLabel;
    } cases[] = {
        {900, 600, true, 300, {150, 525}, {450, 525}, {675, 525}, {450, 75}, "A-SAG.-P"},
        {900, 600, false, 300, {150, 525}, {450, 525}, {825, 525}, {450, 75}, "P-SAG.-A"},
        {600, 600, true, 200, {100, 550}, {300, 550}, {450, 550}, {300, 150}, "A-SAG.-P"},
        {1200, 500, true, 250, {125, 438}, {375, 438}, {562, 438}, {375, 62}, "A-SAG.-P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.anteriorToLeft);
        AnteriorToLeft(c.anteriorToLeft);
        Canvas canvas(c.width, c.height);
        auto graph = MakeGraph(canvas);
        EXPECT_EQ(graph->CellSize(), c.cell);
        EXPECT_EQ(graph->XOrigin(), 0);
        EXPECT_EQ(graph->GetVelocityChannel()->Origin(), c.velocity);
        EXPECT_EQ(graph->GetFrontalChannel()->Origin(), c.frontal);
        EXPECT_EQ(graph->GetSagittalChannel()->Origin(), c.sagittal);
        EXPECT_EQ(graph->GetHorizontalChannel()->Origin(), c.horizontal);
        EXPECT_NE(graph->GetSagittalChannel()->FindLabel(c.sagittalLabel), nullptr);
        EXPECT_NE(graph->GetFrontalChannel()->FindLabel("R-FRON.-L"), nullptr);
        EXPECT_NE(graph->GetVelocityChannel()->FindLabel("C-VEL.-O"), nullptr);
        EXPECT_NE(graph->GetHorizontalChannel()->FindLabel("R-HOR.-L"), nullptr);
        // Anterior to the right mirrors the sagittal plot.
        EXPECT_EQ(graph->GetSagittalChannel()->HorizontalScale() > 0, c.anteriorToLeft);
    }
}

TEST_F(ACPGraphTest, TheBandCrossingIsTheFirstPixelThatChangesSides) {
    const OWL::TRegion band(OWL::TRect(10, 10, 20, 20));
    struct Case {
        TPoint a, b, crossing;
    } cases[] = {
        {{0, 15}, {30, 15}, {10, 15}},  // outside to inside: the first pixel in
        {{15, 15}, {15, 40}, {15, 20}}, // inside to outside: the first pixel out
        {{0, 0}, {30, 30}, {10, 10}},   // diagonal
        {{0, 0}, {5, 5}, {5, 5}},       // no change: the end
        {{12, 12}, {12, 12}, {12, 12}}, // no length: the end
        {{0, 15}, {8, 15}, {8, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y);
        EXPECT_EQ(TACPGraph::FindBandCrossing(c.a, c.b, band), c.crossing);
    }
}

TEST_F(ACPGraphTest, APatternInsideTheNormalBandIsThinAndOneOutsideItIsThick) {
    Canvas probe(900, 600);
    const double pixelsPerMm = MakeGraph(probe)->GetFrontalChannel()->HorizontalScale();
    ASSERT_GT(pixelsPerMm, 0.5);
    const TColor opening = GlobalGraphColors()[24];
    // The opening half of the frontal plot, below the origin and the labels.
    const QRect frontalOpening(300, 100, 300, 120);

    struct Case {
        double shiftPixels;
        int width;
        const char* png;
    } cases[] = {
        {4, 1, "acp_graph_inside.png"},    // 4 pixels beside the normal pattern: inside
        {120, 3, "acp_graph_outside.png"}, // far beside it: outside the band all along
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        Doc().SetPattern(PatternShape{1.0, c.shiftPixels / pixelsPerMm, 0.0});
        Canvas canvas(900, 600);
        auto graph = MakeGraph(canvas);
        Draw(*graph, canvas);
        canvas.SavePng(chewtest::OutputFolder() / c.png);
        EXPECT_EQ(MedianRun(canvas, opening, frontalOpening), c.width);
    }
}

TEST_F(ACPGraphTest, AGraphWhoseAnalysisLostItsPatternDrawsNoPatternAndRecovers) {
    Canvas canvas(900, 600);
    auto graph = MakeGraph(canvas);
    const OWL::TRect before = graph->FrontalBand(true)->GetRgnBox();
    const TColor opening = GlobalGraphColors()[24];
    const TColor closing = GlobalGraphColors()[25];

    // A reject in another view deleted the pattern.
    Doc().DropPattern();
    EXPECT_FALSE(graph->CanDrawPattern());
    Draw(*graph, canvas, true, 3);
    // Nothing in the pattern's colours between the channel labels (the
    // legend is at the lower left).
    const QRect plots(100, 25, 800, 500);
    EXPECT_EQ(canvas.Count(opening, plots), 0);
    EXPECT_EQ(canvas.Count(closing, plots), 0);
    // The labels are still there.
    EXPECT_GT(canvas.CountOther(TColor::Black, QRect(0, 0, 900, 40)), 20);

    // A new, larger pattern: the normal pattern and its bands follow it.
    Doc().SetPattern(PatternShape{1.5, 0.0, 0.0});
    Draw(*graph, canvas, true, 0);
    EXPECT_TRUE(graph->CanDrawPattern());
    EXPECT_GT(canvas.Count(opening, QRect(0, 0, 900, 600)), 100);
    const OWL::TRect after = graph->FrontalBand(true)->GetRgnBox();
    EXPECT_GT(after.Height(), before.Height() * 1.3);
}

TEST_F(ACPGraphTest, TheSDModeChoosesTheBandsAndASecondFillTakesThemAway) {
    // The velocity plot: opening speeds right of its axis, closing left.
    Canvas probe(900, 600);
    const int axis = MakeGraph(probe)->GetVelocityChannel()->Origin().x;
    const QRect right(axis + 6, 90, 140, 200);
    const QRect left(axis - 146, 90, 140, 200);
    const TColor band(76, 76, 76); // 30% of the way from black toward white
    struct Case {
        int mode;
        bool opening, closing;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Canvas canvas(900, 600);
        auto graph = MakeGraph(canvas);
        graph->SetSDMode(c.mode);
        OWL::TRect rect = canvas.Rect();
        SetupDC(canvas.DC(), rect);
        canvas.DC().SetBkMode(TRANSPARENT);
        graph->Show(canvas.DC());
        EXPECT_EQ(canvas.Count(band, right) > 50, c.opening) << canvas.Count(band, right);
        EXPECT_EQ(canvas.Count(band, left) > 50, c.closing) << canvas.Count(band, left);
        if (c.mode == 3) {
            canvas.SavePng(chewtest::OutputFolder() / "acp_graph_bands.png");
            // XOR: filling the same bands again removes them.
            graph->DrawNormalACPSDs(canvas.DC());
            EXPECT_EQ(canvas.Count(band, right), 0);
            EXPECT_EQ(canvas.Count(band, left), 0);
        }
    }
}

TEST_F(ACPGraphTest, TheOpeningRangeBarIsGreenForANormalOpeningAndRedForAShortOne) {
    struct Case {
        double scale;
        TColor colour;
    } cases[] = {{1.0, TColor(0, 255, 0)}, {0.5, TColor(255, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Doc().SetPattern(PatternShape{c.scale, 0.0, 0.0});
        Canvas canvas(900, 600);
        auto graph = MakeGraph(canvas);
        Draw(*graph, canvas);
        const TDataChannel& sagittal = *graph->GetSagittalChannel();
        // The bar stands on the sagittal axis at the normal turning point.
        const TPoint at = const_cast<TDataChannel&>(sagittal).CalcDisplayPoint(
            0, Doc().NormalVertical()->Mean(20));
        int hits = 0;
        for (int dx = -2; dx <= 2; ++dx) {
            hits += canvas.AtLogical(at.x + dx, at.y + 3) == c.colour ? 1 : 0;
        }
        EXPECT_GE(hits, 3);
    }
}

TEST_F(ACPGraphTest, TheChewingSideMirrorsTheNormalPatternAndMovesTheAxisLabels) {
    for (bool left : {true, false}) {
        SCOPED_TRACE(left);
        delete analysis_.Recording;
        analysis_ = patterntest::MakeAnalysis(left);
        Canvas canvas(900, 600);
        auto graph = MakeGraph(canvas);
        // The normal closing path swings toward the chewing side: to the
        // plot's right (the patient's left) for a left-side chewer.
        const OWL::TRect box = graph->FrontalBand(true)->GetRgnBox();
        const int origin = graph->GetFrontalChannel()->Origin().x;
        const int centre = (box.left + box.right) / 2;
        EXPECT_EQ(centre > origin, left) << centre << " " << origin;
        Draw(*graph, canvas, true);
        canvas.SavePng(chewtest::OutputFolder() /
                       (left ? "acp_graph_left_side.png" : "acp_graph_right_side.png"));
        // The y-axis labels of the frontal plot stand left of the axis for
        // a left-side chewer, right of it otherwise.
        // (Columns 8 to 22 pixels off the axis, between the normal opening
        // path close to it and the closing path further out.)
        const QRect leftOfAxis(origin - 22, 100, 14, 150);
        const QRect rightOfAxis(origin + 8, 100, 14, 150);
        const int leftInk = canvas.CountOther(TColor::Black, leftOfAxis);
        const int rightInk = canvas.CountOther(TColor::Black, rightOfAxis);
        EXPECT_EQ(leftInk > rightInk, left) << leftInk << " " << rightInk;
    }
}

TEST_F(ACPGraphTest, ASlowNormalPatternIsDrawnPointByPointAndEndsWithTheSamePicture) {
    Canvas whole(900, 600);
    auto graph = MakeGraph(whole);
    Draw(*graph, whole, true);

    Canvas paced(900, 600);
    auto slow = MakeGraph(paced);
    OWL::TRect rect = paced.Rect();
    SetupDC(paced.DC(), rect);
    paced.DC().SetBkMode(TRANSPARENT);
    slow->Grid(true);
    slow->Show(paced.DC());
    slow->InitializeData(paced.DC(), true);
    // Drawing slowly leaves the normal pattern's points to come.
    slow->DrawData(paced.DC(), 0, 1);
    EXPECT_TRUE(slow->DataPending());
    EXPECT_TRUE(slow->ContinueData(paced.DC(), 0.0));
    EXPECT_TRUE(slow->ContinueData(paced.DC(), 10 * TACPGraph::SlowPointMilliseconds));
    EXPECT_TRUE(slow->DataPending());
    EXPECT_FALSE(slow->ContinueData(paced.DC(), 1.0e6));
    EXPECT_FALSE(slow->DataPending());
    EXPECT_EQ(paced.Image(), whole.Image());
}

TEST_F(ACPGraphTest, TheFullGraphWithGridFacesAndBands) {
    FacesOn(true);
    Doc().SetPattern(PatternShape{1.1, 0.8, 0.0});
    Canvas canvas(1000, 650);
    auto graph = MakeGraph(canvas);
    Draw(*graph, canvas, true, 3);
    canvas.SavePng(chewtest::OutputFolder() / "acp_graph.png");
    // The legend's opening line at (15..25, s/2).
    const int s = graph->CellSize();
    EXPECT_EQ(canvas.AtLogical(20, s / 2), GlobalGraphColors()[24]);
    EXPECT_EQ(canvas.AtLogical(20, s / 2 - canvas.DC().GetTextExtent("Open").cy),
              GlobalGraphColors()[25]);
    // Magenta direction lines leave the pattern's ends.
    EXPECT_GT(canvas.Count(TColor(255, 0, 255), QRect(0, 0, 1000, 650)), 10);
}

TEST_F(ACPGraphTest, OnPaperTheGraphIsWhiteWithABlackNormalPatternAndTheScreenKeepsItsColours) {
    Doc().SetPattern(PatternShape{1.0, 1.5, 0.0});
    constexpr int kWidth = 900;
    constexpr int kHeight = 600;
    const auto pdf = chewtest::OutputFolder() / "acp-graph-paper.pdf";
    Canvas screen(kWidth, kHeight);
    auto graph = MakeGraph(screen);
    TPoint frontal = graph->GetFrontalChannel()->Origin();
    const QImage page =
        docviewtest::PrintedGraphPage(pdf, kWidth, kHeight, [&](OWL::TDC& dc) {
            dc.SetBkMode(TRANSPARENT);
            graph->Grid(true);
            graph->Show(dc);
            graph->InitializeData(dc, true);
            graph->DrawData(dc, 0, 0);
        });
    ASSERT_FALSE(page.isNull());
    chewtest::SavePng(page, "acp_graph_paper.png");
    // White where nothing is drawn (between the plots).
    EXPECT_EQ(calytest::InkIn(page, QRect(150, 300, 150, 150)), 0);
    // The normal pattern and the axes print black, the patient's opening red.
    const QRect frontalPlot(frontal.x - 60, kHeight - frontal.y + 5, 120, 130);
    int black = 0;
    int red = 0;
    for (int x = frontalPlot.left(); x <= frontalPlot.right(); ++x) {
        for (int y = frontalPlot.top(); y <= frontalPlot.bottom(); ++y) {
            const QRgb p = page.pixel(x, y);
            black += qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60 ? 1 : 0;
            red += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(black, 100);
    EXPECT_GT(red, 20);

    // Printing changed none of the graph's screen colours.
    Draw(*graph, screen, true);
    EXPECT_EQ(graph->GridColor(), GetGridColor());
    EXPECT_GT(
        screen.Count(GetGridColor(), QRect(frontal.x - 60, kHeight - frontal.y + 5, 120, 130)),
        100);
}

// On paper the three faces print as pictures, a light face with dark lines
// on the white page, not as black blocks.
TEST_F(ACPGraphTest, FacesPrintAsPicturesOnWhitePaper) {
    // Narrower than the page (827 pixels at 100 dots per inch).
    constexpr int kWidth = 780;
    constexpr int kHeight = 600;
    FacesOn(true);
    Canvas screen(kWidth, kHeight);
    auto graph = MakeGraph(screen);
    const QImage page = docviewtest::PrintedGraphPage(
        chewtest::OutputFolder() / "acp-faces-paper.pdf", kWidth, kHeight, [&](OWL::TDC& dc) {
            dc.SetBkMode(TRANSPARENT);
            graph->Grid(false);
            graph->Show(dc);
        });
    ASSERT_FALSE(page.isNull());
    chewtest::SavePng(page, "acp_faces_paper.png");
    // Pictures a quarter plot wide: the profile and the front view hang
    // from a quarter of that below the top, the view from above from three
    // quarters of it above the horizontal origin.
    const TPoint fo = graph->GetFrontalChannel()->Origin();
    const TPoint fe = graph->GetFrontalChannel()->Extent();
    const TPoint so = graph->GetSagittalChannel()->Origin();
    const TPoint ho = graph->GetHorizontalChannel()->Origin();
    const int f = std::min(fe.x - fo.x, fe.y - fo.y) / 4;
    ASSERT_GT(f, 20);
    const std::vector<QRect> faces = {QRect(so.x + 3 * f / 2 + 10, f / 4, f, f),
                                      QRect(fo.x + f, f / 4, f, f),
                                      QRect(ho.x + 3 * f / 2, kHeight - (ho.y + 3 * f / 4), f, f)};
    // Inside each picture's middle half: mostly the light face, next to no black.
    EXPECT_EQ(calytest::UnprintedFaces(page, faces), "");
}

} // namespace
