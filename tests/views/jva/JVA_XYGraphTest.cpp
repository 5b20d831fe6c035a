// The JVA X-Y graph on a canvas: the two panels of a known jaw opening
// (the path at known millimetre positions, closing in its own colour), the
// dimension arrows, the grid, quick scans, the slant, the cursors and a
// paced drawing driven step by step. Pictures go to test-output/jva/.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/PaperPage.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/PdfPages.h"
#include "tests/views/jva/XYTestSupport.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/owl/DC.h"
#include "views/jva/JVA_XYDataSet.h"
#include "views/jva/JVA_XYGraph.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace {

using docviewtest::Canvas;
using jvaxytest::OpeningSpec;
using OWL::TColor;
using OWL::TPoint;

constexpr int kWidth = 1000;
constexpr int kHeight = 500;

TColor Colour(int entry) {
    return GlobalGraphColors()[entry];
}

// Colours compared by their red, green and blue parts.
bool SameColour(TColor a, TColor b) {
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue();
}

class JVAXYGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        FacesOn(false);
        SpecialLicense(true); // the vertical opening, not the slant
    }
    void TearDown() override {
        FacesOn(false);
        SpecialLicense(false);
    }

    std::unique_ptr<TJVA_XYGraph> Graph(RawDataFile& recording, bool grid = false) {
        auto graph = std::make_unique<TJVA_XYGraph>(0, 0, 0, 0, kWidth, kHeight, &recording,
                                                    nullptr, GlobalGraphColors());
        graph->Grid(grid);
        return graph;
    }
    // As the view draws: SetupDC, Show, InitializeData, DrawData.
    static void Draw(TJVA_XYGraph& graph, Canvas& canvas, int slowdown = 0) {
        OWL::TRect rect = canvas.Rect();
        SetupDC(canvas.DC(), rect);
        canvas.DC().SetBkMode(TRANSPARENT);
        graph.Show(canvas.DC());
        graph.InitializeData(canvas.DC(), true);
        graph.DrawData(canvas.DC(), 0, slowdown);
    }
    // Pixels of the colour within r of a logical point (y up).
    static int Near(const Canvas& canvas, TColor colour, int x, int y, int r = 2) {
        const int h = canvas.Height();
        return canvas.Count(colour, QRect(QPoint(x - r, h - y - r), QPoint(x + r, h - y + r)));
    }
    static int InBox(const Canvas& canvas, TColor colour, int left, int bottom, int right,
                     int top) {
        const int h = canvas.Height();
        return canvas.Count(colour, QRect(QPoint(left, h - top), QPoint(right, h - bottom)));
    }

    // The layout the graph must have on the 1000 x 500 canvas: two panels of
    // 500 x 500, origins 1/8 below the top, the vertical scale holding the
    // full converter range plus 10 % in the panel's side.
    struct Layout {
        TPoint velocityOrigin{250, kHeight - kHeight / 8};
        TPoint frontalOrigin{750, kHeight - kHeight / 8};
        double vertical = 0.0;               // pixels per mm
        double lateral = 0.0;                // pixels per mm
        double velocity = 500.0 / (8 * 250); // pixels per mm/s
    };
    static Layout ExpectedLayout(RawDataFile& recording) {
        Layout l;
        const double mm1 = recording.gain_as_float(recording.GetChannelOrder(1)) * 80.0;
        const double mm3 = recording.gain_as_float(recording.GetChannelOrder(3)) * 80.0;
        l.vertical = 500 * 1.1 / (65536.0 * mm1);
        l.lateral = 500 / (65536.0 * mm3);
        return l;
    }
    // The lateral position drawn for a frame: from the channel's average.
    static double DrawnLateral(RawDataFile& recording, const OpeningSpec& spec, unsigned frame) {
        const double mm3 = recording.gain_as_float(recording.GetChannelOrder(3)) * 80.0;
        const double average = recording.GetAverage(3);
        return jvaxytest::LateralAt(spec, frame) + (jvaxytest::kRestCounts - average) * mm3;
    }

    docviewtest::AppStringsScope strings_;
};

TEST_F(JVAXYGraphTest, OpeningDrawsBothPanelsAtTheirMillimetrePositions) {
    const OpeningSpec spec;
    auto recording = jvaxytest::MakeOpeningRecording(spec);
    auto graph = Graph(*recording, true);
    Canvas canvas(kWidth, kHeight, TColor::Black);
    Draw(*graph, canvas);
    docviewtest::SavePngIn("jva", canvas.Image(), "xy_graph_opening.png");

    const Layout l = ExpectedLayout(*recording);
    TDataChannel* velocity = graph->GetDataChannel(TJVA_XYDataSet::kVelocityChannel);
    TDataChannel* frontal = graph->GetDataChannel(TJVA_XYDataSet::kFrontalChannel);
    ASSERT_NE(velocity, nullptr);
    ASSERT_NE(frontal, nullptr);
    EXPECT_EQ(velocity->Origin(), l.velocityOrigin);
    EXPECT_EQ(frontal->Origin(), l.frontalOrigin);
    EXPECT_NEAR(velocity->VerticalScale(), l.vertical, 1e-9);
    EXPECT_NEAR(frontal->HorizontalScale(), l.lateral, 1e-9);
    EXPECT_NEAR(velocity->HorizontalScale(), l.velocity, 1e-12);

    // Frontal panel: half-way through the opening and at the widest opening
    // the path passes the jaw's position in the opening colour...
    const TColor opening = Colour(kColorXYFrontalOpening);
    const TColor closing = Colour(kColorXYFrontalClosing);
    const TPoint fo = l.frontalOrigin;
    const unsigned halfOpen = static_cast<unsigned>(0.35 * spec.frames);
    for (unsigned frame : {halfOpen, jvaxytest::WidestFrame(spec) - 20}) {
        const int x = static_cast<int>(fo.x + DrawnLateral(*recording, spec, frame) * l.lateral);
        const int y = static_cast<int>(fo.y - jvaxytest::OpeningAt(spec, frame) * l.vertical);
        EXPECT_GT(Near(canvas, opening, x, y), 0) << "opening frame " << frame;
        EXPECT_EQ(Near(canvas, closing, x, y, 1), 0) << "opening frame " << frame;
    }
    // ... and closing comes back straight, in the closing colour.
    const unsigned halfClosed = static_cast<unsigned>(0.65 * spec.frames);
    const int cx = static_cast<int>(fo.x + DrawnLateral(*recording, spec, halfClosed) * l.lateral);
    const int cy = static_cast<int>(fo.y - jvaxytest::OpeningAt(spec, halfClosed) * l.vertical);
    EXPECT_GT(Near(canvas, closing, cx, cy), 0);
    EXPECT_EQ(Near(canvas, opening, cx, cy, 1), 0);

    // Velocity panel: about 35 mm/s to the right while opening (the distance
    // from rest grows by 31.6 mm in 0.9 s), as much to the left while closing.
    const double speed = std::sqrt(30.0 * 30.0 + 8.0 * 8.0 + 6.0 * 6.0) / 0.9;
    const TColor velocityColour = Colour(kColorXYVelocity);
    const TPoint vo = l.velocityOrigin;
    const int vy = static_cast<int>(vo.y - 15.0 * l.vertical);
    EXPECT_GT(Near(canvas, velocityColour, static_cast<int>(vo.x + speed * l.velocity), vy), 0);
    EXPECT_GT(Near(canvas, velocityColour, static_cast<int>(vo.x - speed * l.velocity), vy), 0);
    // Nothing of the path lies above the closed position.
    EXPECT_EQ(InBox(canvas, velocityColour, vo.x - 200, vo.y + 12, vo.x + 200, vo.y + 40), 0);
    EXPECT_EQ(InBox(canvas, opening, fo.x - 200, fo.y + 12, fo.x + 200, fo.y + 40), 0);
}

TEST_F(JVAXYGraphTest, ArrowsMeasureTheWidestOpeningAndItsDeflection) {
    const OpeningSpec spec;
    auto recording = jvaxytest::MakeOpeningRecording(spec);
    auto graph = Graph(*recording);
    Canvas canvas(kWidth, kHeight, TColor::Black);
    Draw(*graph, canvas);

    const Layout l = ExpectedLayout(*recording);
    const TColor arrow = GetGridColor();
    const TPoint fo = l.frontalOrigin;
    const unsigned widest = jvaxytest::WidestFrame(spec);
    const double opening =
        recording->GetEGNChannelValue(1, recording->GetOffset(1, recording->GetMaximum(1)));
    EXPECT_NEAR(opening, spec.maxOpening, 0.01);
    const int ym = static_cast<int>(fo.y - l.vertical * opening - 4);
    // The deflection arrow: from the origin's column to the lateral position at the widest opening.
    const double lateral = DrawnLateral(*recording, spec, widest);
    const int xEnd = fo.x + static_cast<int>(lateral * l.lateral);
    ASSERT_GT(xEnd - fo.x, 20);
    EXPECT_GT(InBox(canvas, arrow, fo.x + 8, ym, xEnd - 8, ym), (xEnd - fo.x - 16) * 8 / 10);
    // The opening arrow: 5 mm beyond the widest lateral excursion, from the
    // origin's row down to the widest opening.
    const double widestLateral =
        std::fabs(recording->GetMaximum(3) - static_cast<double>(recording->GetAverage(3))) *
        recording->gain_as_float(recording->GetChannelOrder(3)) * 80.0;
    const int xa = static_cast<int>(l.lateral * (widestLateral + 5.0) + fo.x);
    EXPECT_GT(InBox(canvas, arrow, xa, ym + 10, xa, fo.y - 10), (fo.y - ym - 20) * 8 / 10);
    // Their texts, in the frontal colour: " 30.0" beside the opening arrow.
    EXPECT_GT(InBox(canvas, Colour(kColorXYFrontalOpening), xa + 1, ym, xa + 60, fo.y), 20);
}

// Three divisions to each side of the origin and up to seven below it, as
// far as they stay above the scale lines: at 10 mm per division this window
// holds five below each origin, the sixth would lie among the scale lines
// and the seventh below the window.
TEST_F(JVAXYGraphTest, GridSpansThreeDivisionsEachSideAndUpToSevenBelow) {
    auto recording = jvaxytest::MakeOpeningRecording();
    auto graph = Graph(*recording, true);
    Canvas canvas(kWidth, kHeight, TColor::Black);
    Draw(*graph, canvas);

    const Layout l = ExpectedLayout(*recording);
    const TColor dot = GetGridColor();
    // Frontal panel: 10 mm per division both ways at unit gain.
    const double dx = l.lateral * 10.0;
    const double dy = l.vertical * 10.0;
    const TPoint fo = l.frontalOrigin;
    const int x0 = static_cast<int>(fo.x - 3 * dx);
    EXPECT_TRUE(SameColour(canvas.AtLogical(x0, static_cast<int>(fo.y - 2 * dy)), dot));
    EXPECT_TRUE(SameColour(
        canvas.AtLogical(static_cast<int>(x0 + 6 * dx), static_cast<int>(fo.y - 5 * dy)), dot));
    ASSERT_GT(fo.y - 6 * dy, 0.0);
    EXPECT_FALSE(SameColour(
        canvas.AtLogical(static_cast<int>(x0 + 6 * dx), static_cast<int>(fo.y - 6 * dy)), dot));
    EXPECT_TRUE(SameColour(
        canvas.AtLogical(static_cast<int>(x0 + 3 * dx / 5), static_cast<int>(fo.y - 4 * dy)), dot));
    EXPECT_FALSE(
        SameColour(canvas.AtLogical(static_cast<int>(x0 - dx), static_cast<int>(fo.y - dy)), dot));
    // Velocity panel: 250 mm/s per division.
    const double vx = l.velocity * 250.0;
    const TPoint vo = l.velocityOrigin;
    const int v0 = static_cast<int>(vo.x - 3 * vx);
    EXPECT_TRUE(SameColour(canvas.AtLogical(v0, static_cast<int>(vo.y - 5 * dy)), dot));
    EXPECT_FALSE(SameColour(canvas.AtLogical(v0, static_cast<int>(vo.y - 6 * dy)), dot));
    EXPECT_TRUE(SameColour(canvas.AtLogical(static_cast<int>(v0 + 6 * vx), vo.y), dot));

    // The scale texts sit at the bottom left, two lines of them above the
    // recording's description.
    const int textInk = InBox(canvas, dot, 10, 22, 400, 60);
    EXPECT_GT(textInk, 100);
    auto gridless = Graph(*recording, false);
    Canvas plain(kWidth, kHeight, TColor::Black);
    Draw(*gridless, plain);
    EXPECT_EQ(InBox(plain, dot, 10, 22, 400, 60), 0);
    EXPECT_FALSE(SameColour(plain.AtLogical(x0, static_cast<int>(fo.y - 2 * dy)), dot));
}

// At the sizes a window gets beside others, the panels' dots end above the
// two scale lines and the description beneath them: the rows up to the top
// of the scale lines hold just the ink they hold in a tall window of the
// same width, where the grid is far above them.
TEST_F(JVAXYGraphTest, GridsStayAboveTheScaleLines) {
    auto recording = jvaxytest::MakeOpeningRecording();
    const TColor grid(0, 128, 255); // used by nothing else drawn
    auto draw = [&](int width, int height) {
        auto canvas = std::make_unique<Canvas>(width, height, TColor::Black);
        TJVA_XYGraph graph(0, 0, 0, 0, width, height, recording.get(), nullptr,
                           GlobalGraphColors());
        graph.Grid(true);
        graph.GridColor(grid);
        Draw(graph, *canvas);
        return canvas;
    };
    // The top of the scale lines (y up): the highest row of the first
    // letter's ink.
    auto scaleTop = [&](const Canvas& canvas) {
        const QImage image = canvas.Image();
        const QRgb wanted = qRgb(grid.Red(), grid.Green(), grid.Blue()) & 0xFFFFFF;
        int top = -1;
        for (int y = 1; y < 100; ++y) {
            for (int x = 10; x <= 14; ++x) {
                if ((image.pixel(x, canvas.Height() - y) & 0xFFFFFF) == wanted) {
                    top = y;
                }
            }
        }
        return top;
    };
    for (const auto& [width, height] : {std::pair{500, 300}, std::pair{640, 360},
                                        std::pair{720, 380}, std::pair{1000, 500}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        const auto tile = draw(width, height);
        const auto tall = draw(width, 1200);
        docviewtest::SavePngIn("jva", tile->Image(), "xy_grid_floor_" + size + ".png");
        const int top = scaleTop(*tile);
        ASSERT_GT(top, 30);
        ASSERT_EQ(top, scaleTop(*tall));
        EXPECT_EQ(InBox(*tile, grid, 0, 0, width - 1, top + 1),
                  InBox(*tall, grid, 0, 0, width - 1, top + 1));
        // The grids are still drawn above.
        EXPECT_GT(InBox(*tile, grid, 0, top + 2, width - 1, height - 1), 200);
    }
}

TEST_F(JVAXYGraphTest, QuickScanHasOnlyTheEstimatedVelocityPanel) {
    OpeningSpec spec;
    spec.quickScan = true;
    spec.rate = 150;
    spec.frames = 600;
    auto recording = jvaxytest::MakeOpeningRecording(spec);
    auto graph = Graph(*recording, true);
    Canvas canvas(kWidth, kHeight, TColor::Black);
    Draw(*graph, canvas);
    docviewtest::SavePngIn("jva", canvas.Image(), "xy_graph_quickscan.png");

    EXPECT_EQ(graph->GetDataChannel(TJVA_XYDataSet::kFrontalChannel), nullptr);
    TDataChannel* velocity = graph->GetDataChannel(TJVA_XYDataSet::kVelocityChannel);
    ASSERT_NE(velocity, nullptr);
    // One panel over the whole width: side min(1000, 500).
    EXPECT_EQ(velocity->Origin(), TPoint(500, kHeight - kHeight / 8));
    EXPECT_NE(velocity->FindLabel("C - Estimated VELOCITY - O"), nullptr);
    const double mm1 = recording->gain_as_float(0) * 80.0;
    EXPECT_NEAR(velocity->VerticalScale(), 500.0 / (65536.0 * mm1), 1e-9);
    // No frontal path, no closing colour, no arrows: only the velocity colour
    // inside the panel.
    EXPECT_EQ(canvas.Count(Colour(kColorXYFrontalOpening), QRect(0, 0, kWidth, kHeight)), 0);
    // At 150 frames per second each step takes 6 frames (0.04 s): the path
    // reaches the widest opening (30 mm) at about 36 mm/s.
    const TPoint vo = velocity->Origin();
    const int y = static_cast<int>(vo.y - 15.0 * velocity->VerticalScale());
    const int x = static_cast<int>(vo.x + 33.3 * velocity->HorizontalScale());
    EXPECT_GT(Near(canvas, Colour(kColorXYVelocity), x, y, 3), 0);
}

TEST_F(JVAXYGraphTest, TooShortARecordingDrawsFramesButNoPath) {
    OpeningSpec spec;
    spec.frames = 99;
    spec.rate = 50;
    auto recording = jvaxytest::MakeOpeningRecording(spec);
    auto graph = Graph(*recording, true);
    Canvas canvas(kWidth, kHeight, TColor::Black);
    Draw(*graph, canvas);
    const TPoint vo = graph->GetDataChannel(TJVA_XYDataSet::kVelocityChannel)->Origin();
    EXPECT_EQ(InBox(canvas, Colour(kColorXYVelocity), 0, 80, kWidth, vo.y - 12), 0);
    EXPECT_EQ(InBox(canvas, Colour(kColorXYFrontalOpening), 0, 80, kWidth, vo.y - 12), 0);
    // The grid is still there.
    EXPECT_GT(InBox(canvas, GetGridColor(), 0, 80, kWidth, vo.y), 100);

    // A hundred frames at 50 per second: each frame is a step and a path appears.
    spec.frames = 100;
    auto longer = jvaxytest::MakeOpeningRecording(spec);
    auto drawn = Graph(*longer, false);
    Canvas second(kWidth, kHeight, TColor::Black);
    Draw(*drawn, second);
    EXPECT_GT(InBox(second, Colour(kColorXYFrontalOpening), 500, 80, kWidth, vo.y - 12), 20);
}

TEST_F(JVAXYGraphTest, ARecordingWithoutTheJawTrackerDrawsNoPathAndNoNumbers) {
    OpeningSpec spec;
    spec.jaw = false;
    auto recording = jvaxytest::MakeOpeningRecording(spec);
    auto graph = Graph(*recording, true);
    Canvas canvas(kWidth, kHeight, TColor::Black);
    Draw(*graph, canvas);
    graph->UpdateDisplay(100, &canvas.DC());
    const TPoint vo = graph->GetDataChannel(TJVA_XYDataSet::kVelocityChannel)->Origin();
    EXPECT_EQ(InBox(canvas, Colour(kColorXYVelocity), 0, 80, kWidth, vo.y - 12), 0);
    EXPECT_EQ(InBox(canvas, Colour(kColorXYFrontalOpening), 0, 80, kWidth, vo.y - 12), 0);
    for (int i = 0; i < 2; ++i) {
        TDataChannel* channel = graph->GetDataSet()->GetDataChannel(i);
        ASSERT_NE(channel, nullptr);
        EXPECT_TRUE(std::isfinite(channel->VerticalScale()));
        EXPECT_TRUE(std::isfinite(channel->HorizontalScale()));
    }
}

TEST_F(JVAXYGraphTest, SlantReplacesTheVerticalWhileTheOptionIsOff) {
    SpecialLicense(false);
    const OpeningSpec spec;
    auto recording = jvaxytest::MakeOpeningRecording(spec);
    auto graph = Graph(*recording, true);
    EXPECT_TRUE(graph->GetDataSet()->ShowsSlant());
    Canvas canvas(kWidth, kHeight, TColor::Black);
    Draw(*graph, canvas);
    docviewtest::SavePngIn("jva", canvas.Image(), "xy_graph_slant.png");

    // The widest opening is drawn at its slant, 31.0 mm (30 down, 8 forward),
    // not at its 30 mm of vertical.
    const Layout l = ExpectedLayout(*recording);
    const double slant = std::sqrt(30.0 * 30.0 + 8.0 * 8.0);
    const TPoint fo = l.frontalOrigin;
    const QImage image = canvas.Image();
    const TColor red = Colour(kColorXYFrontalOpening);
    int lowest = fo.y;
    for (int y = fo.y; y > 0; --y) {
        for (int x = fo.x + 1; x <= fo.x + 45; ++x) {
            const QRgb p = image.pixel(x, kHeight - y);
            if (qRed(p) == red.Red() && qGreen(p) == red.Green() && qBlue(p) == red.Blue()) {
                lowest = y;
            }
        }
    }
    EXPECT_NEAR(lowest, fo.y - slant * l.vertical, 1.5);
    EXPECT_LT(lowest, fo.y - 30.0 * l.vertical - 4);

    // A quick scan never shows the slant.
    OpeningSpec quick;
    quick.quickScan = true;
    auto scan = jvaxytest::MakeOpeningRecording(quick);
    EXPECT_FALSE(Graph(*scan)->GetDataSet()->ShowsSlant());
}

TEST_F(JVAXYGraphTest, TheOrientationFaceStandsBesideTheFrontalPanel) {
    auto recording = jvaxytest::MakeOpeningRecording();
    const TPoint fo(750, kHeight - kHeight / 8);
    const int s = (kWidth - fo.x) / 3;
    // The face fills s pixels across from s right of the origin, downward
    // from s above it.
    const QRect face(fo.x + s, kHeight - (fo.y + s), s, s);
    auto ink = [&](bool facesOn, bool female) {
        FacesOn(facesOn);
        FemalePatient(female);
        auto graph = Graph(*recording);
        Canvas canvas(kWidth, kHeight, TColor::Black);
        Draw(*graph, canvas);
        if (facesOn && !female) {
            docviewtest::SavePngIn("jva", canvas.Image(), "xy_graph_face.png");
        }
        FemalePatient(false);
        return std::make_pair(canvas.CountOther(GetBackgroundColor(), face),
                              canvas.Image().copy(face));
    };
    EXPECT_EQ(ink(false, false).first, 0);
    const auto male = ink(true, false);
    const auto female = ink(true, true);
    EXPECT_GT(male.first, 200);
    EXPECT_GT(female.first, 200);
    EXPECT_NE(male.second, female.second);
}

// On paper the face prints as a picture, a light face with dark lines on
// the white page, not as a black block. The graph is narrower than the
// page (827 pixels at 100 dots per inch).
TEST_F(JVAXYGraphTest, TheFacePrintsAsAPictureOnWhitePaper) {
    constexpr int kPaperWidth = 780;
    constexpr int kPaperHeight = 400;
    auto recording = jvaxytest::MakeOpeningRecording();
    FacesOn(true);
    QRect face;
    const QImage page = docviewtest::PrintedGraphPage(
        docviewtest::OutputFolder("jva") / "xy-face-paper.pdf", kPaperWidth, kPaperHeight,
        [&](OWL::TDC& dc) {
            TJVA_XYGraph graph(0, 0, 0, 0, kPaperWidth, kPaperHeight, recording.get(), nullptr,
                               GlobalGraphColors());
            graph.Grid(false);
            dc.SetBkMode(TRANSPARENT);
            graph.Show(dc);
            // A third of the room right of the frontal origin wide, from
            // that far right of it and above it downward.
            const TPoint fo = graph.GetDataSet()->FrontalChannel()->Origin();
            const int s = (kPaperWidth - fo.x) / 3;
            face = QRect(fo.x + s, kPaperHeight - (fo.y + s), s, s);
        });
    ASSERT_FALSE(page.isNull());
    docviewtest::SavePngIn("jva", page, "xy_face_paper.png");
    // The picture's top may lie above the graph (its place is s above the
    // origin, an eighth of the height below the top): the part on the page
    // is probed.
    face = face.intersected(page.rect());
    ASSERT_GT(face.width(), 20);
    ASSERT_GT(face.height(), 20);
    EXPECT_EQ(calytest::UnprintedFaces(page, {face}), "");
}

TEST_F(JVAXYGraphTest, CursorsFollowTheSampleAndEraseThemselves) {
    const OpeningSpec spec;
    auto recording = jvaxytest::MakeOpeningRecording(spec);
    auto graph = Graph(*recording);
    Canvas canvas(kWidth, kHeight, TColor::Black);
    Draw(*graph, canvas);
    const QImage before = canvas.Image();

    const unsigned widest = jvaxytest::WidestFrame(spec);
    graph->UpdateDisplay(widest, &canvas.DC());
    TJVA_XYDataSet* data = graph->GetDataSet();
    const Layout l = ExpectedLayout(*recording);
    const TPoint fo = l.frontalOrigin;
    const TPoint expected(
        static_cast<int>(fo.x + DrawnLateral(*recording, spec, widest) * l.lateral),
        static_cast<int>(fo.y - spec.maxOpening * l.vertical));
    EXPECT_LE(std::abs(data->FrontalCursor().x - expected.x), 1);
    EXPECT_LE(std::abs(data->FrontalCursor().y - expected.y), 1);
    EXPECT_EQ(data->VelocityCursor().y, data->FrontalCursor().y);
    docviewtest::SavePngIn("jva", canvas.Image(), "xy_graph_cursors.png");
    // The cursor inverts the pixels around its point.
    const QImage with = canvas.Image();
    const int h = canvas.Height();
    int changed = 0;
    for (int dx = -12; dx <= 12; ++dx) {
        for (int dy = -12; dy <= 12; ++dy) {
            const QPoint p(expected.x + dx, h - expected.y + dy);
            changed += before.pixel(p) != with.pixel(p) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 40);

    // Moving on puts the picture back where the cursors were.
    graph->UpdateDisplay(100, &canvas.DC());
    const QImage after = canvas.Image();
    for (int dx = -12; dx <= 12; ++dx) {
        for (int dy = -12; dy <= 12; ++dy) {
            const QPoint p(expected.x + dx, h - expected.y + dy);
            ASSERT_EQ(before.pixel(p), after.pixel(p)) << dx << "," << dy;
        }
    }
}

TEST_F(JVAXYGraphTest, PacedDrawingDrawsWhatIsDueAndFinishesWithTheArrows) {
    const OpeningSpec spec; // 3 s
    auto recording = jvaxytest::MakeOpeningRecording(spec);
    auto graph = Graph(*recording);
    Canvas canvas(kWidth, kHeight, TColor::Black);
    Draw(*graph, canvas, 2); // half speed: 6 s of drawing
    EXPECT_TRUE(graph->DataPending());
    const TColor opening = Colour(kColorXYFrontalOpening);
    const TPoint fo = ExpectedLayout(*recording).frontalOrigin;
    auto pathInk = [&] { return InBox(canvas, opening, fo.x - 240, 60, fo.x + 240, fo.y - 12); };
    EXPECT_EQ(pathInk(), 0);

    // After 1 s of drawing, 0.5 s of recording is drawn: the jaw is still closed.
    EXPECT_TRUE(graph->ContinueData(canvas.DC(), 1000.0));
    EXPECT_EQ(pathInk(), 0);
    // After 3 s, 1.5 s (the widest opening) is reached: the opening is drawn.
    EXPECT_TRUE(graph->ContinueData(canvas.DC(), 3000.0));
    const int opened = pathInk();
    EXPECT_GT(opened, 50);
    // Ended early (Escape): the arrows come at once, the rest of the path never.
    graph->EndPacedData(canvas.DC());
    EXPECT_FALSE(graph->DataPending());
    EXPECT_FALSE(graph->ContinueData(canvas.DC(), 1e9));
    const TColor closing = Colour(kColorXYFrontalClosing);
    EXPECT_EQ(InBox(canvas, closing, fo.x - 240, 60, fo.x + 240, fo.y - 12), 0);
    EXPECT_GT(InBox(canvas, GetGridColor(), fo.x + 5, 60, fo.x + 240, fo.y - 12), 100);
}

} // namespace
