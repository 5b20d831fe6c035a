// The 3D average chewing pattern: the model built from an analysis's
// pattern, the scene drawn off screen and probed by pixel (the path's two
// halves, its shadows, the grid walls, the direction lines, paper), and the
// view's camera keys and animation timer.

#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/views/View3DTestSupport.h"
#include "tests/platform/ogl/OglTestSupport.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/MasticationTestSupport.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "model3d/ModelObject.h"
#include "platform/owl/GdiObjects.h"
#include "views/mastication/ACP3DDocument.h"
#include "views/mastication/ACP3DScene.h"
#include "views/mastication/ACP3DView.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using viewtest::ShowsNear;
using ogltest::Rgb;

constexpr std::uint32_t kOpening = Rgb(255, 0, 0);   // colour table entry 24
constexpr std::uint32_t kClosing = Rgb(0, 255, 255); // entry 25
constexpr std::uint32_t kMagenta = Rgb(255, 0, 255);
constexpr std::uint32_t kGrey = Rgb(128, 128, 128);
constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);

constexpr int kPerPhase = 20;
constexpr int kPoints = 2 * kPerPhase + 1;
// The terminal chewing position, mm: lateral, vertical, anteroposterior.
constexpr double kTcpLateral = 0.5;
constexpr double kTcpVertical = 0.4;
constexpr double kTcpAntPost = 0.3;

// A mastication analysis whose pattern the test sets: a teardrop 16 mm
// open, forward while open and swinging 4 mm to the side while closing.
class PatternAnalysis : public TMasticationDocument {
public:
    explicit PatternAnalysis(OWL::TDocument* parent) : TMasticationDocument(parent) {}

    static double Vertical(int i) { return 16.0 * std::sin(std::numbers::pi * i / (kPoints - 1)); }
    static double AntPost(int i) { return 4.0 * std::sin(std::numbers::pi * i / (kPoints - 1)); }
    static double Lateral(int i) {
        return i <= kPerPhase ? 1.0 * std::sin(std::numbers::pi * i / (2 * kPerPhase))
                              : 4.0 * std::sin(std::numbers::pi * (i - kPerPhase) / kPerPhase) +
                                    std::cos(std::numbers::pi * (i - kPerPhase) / (2 * kPerPhase));
    }

    void SetPattern() {
        auto pattern = std::make_unique<TACP>(1, kPerPhase);
        for (int i = 0; i < kPoints; ++i) {
            pattern->Vertical().Value(i, 0) = Vertical(i);
            pattern->AntPost().Value(i, 0) = AntPost(i);
            pattern->Lateral().Value(i, 0) = Lateral(i);
            pattern->Time().Value(i, 0) = 10.0 * i;
            pattern->Velocity().Value(i, 0) = 0.0;
        }
        pattern->ComputeStatistics();
        Pattern = std::move(pattern);
        auto series = [](double value) {
            auto s = std::make_unique<TNumericArray>(1);
            s->Add(0, value);
            s->ComputeMeanAndSD();
            return s;
        };
        TCPLateralSeries = series(kTcpLateral);
        TCPVerticalSeries = series(kTcpVertical);
        TCPAntPostSeries = series(kTcpAntPost);
        OpeningDir = Vec(0.6, 0.8, 0.0);
        ClosingDir = Vec(1.0, 0.0, 0.0);
    }
};

class ACP3DTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }
    void SetUp() override { SetBackgroundColor(OWL::TColor(0, 0, 0)); }
    void TearDown() override {
        View.reset();
        Model.reset();
        Analysis.reset();
    }

    void MakeAnalysis(bool withPattern) {
        chewing_ = chewrec::MakeChewingRecording();
        Trace.AttachData(chewing_.recording.release());
        Analysis = std::make_unique<PatternAnalysis>(&Trace);
        if (withPattern) {
            Analysis->SetPattern();
        }
        Model = std::make_unique<TACP_3D_Document>(Analysis.get());
    }

    void OpenView(bool withPattern = true) {
        MakeAnalysis(withPattern);
        ASSERT_NO_FATAL_FAILURE(viewtest::Create3DView(View, *Model, 600, 450));
    }

    TACPScene& Scene() { return View->GetACPScene(); }

    QImage Shown(const char* name = nullptr) {
        QImage image = ogltest::RepaintedImage(*View);
        if (name) {
            chewtest::SavePng(image, name);
        }
        return image;
    }

    // Where a scene point shows in the last frame (top row 0).
    QPoint WindowPoint(const Vec& p) {
        EXPECT_TRUE(Scene().MakeCurrent());
        return ogltest::ProjectedPoint(p.x, p.y, p.z);
    }
    // Pattern point i (of the path's vertices 1 .. P) in scene units.
    Vec PathPoint(int vertex) {
        return Model->GetObjectA(0)->GetVertexList()->Vertices[vertex].Position.XYZ() * 0.05;
    }
    double EyeDistance() { return (Scene().GetEyePoint() - Scene().GetLookAt()).Length(); }

    chewrec::ChewingRecording chewing_;
    TDataDocument Trace;
    std::unique_ptr<PatternAnalysis> Analysis;
    std::unique_ptr<TACP_3D_Document> Model;
    std::unique_ptr<TACP3DView> View;
};

TEST_F(ACP3DTest, ThePathRunsFromTheTerminalPositionThroughThePatternAndBack) {
    MakeAnalysis(true);
    ASSERT_TRUE(Model->HasPath());
    ASSERT_EQ(Model->GetObjectCount(), 1);
    const TModelObject& object = *Model->GetObjectA(0);
    const VertexList& vertices = *object.GetVertexList();
    ASSERT_EQ(vertices.Count, kPoints + 2);
    const Vec tcp(kTcpLateral, -kTcpVertical, -kTcpAntPost);
    EXPECT_EQ(vertices[0].Position.XYZ(), tcp);
    EXPECT_EQ(vertices[kPoints + 1].Position.XYZ(), tcp);
    for (int i : {0, 7, kPerPhase, 33, kPoints - 1}) {
        SCOPED_TRACE(i);
        const Vec p = vertices[i + 1].Position.XYZ();
        EXPECT_NEAR(p.x, PatternAnalysis::Lateral(i), 1e-12);
        EXPECT_NEAR(p.y, -PatternAnalysis::Vertical(i), 1e-12);
        EXPECT_NEAR(p.z, -PatternAnalysis::AntPost(i), 1e-12);
        EXPECT_EQ(vertices[i + 1].Colour, Vec(1.0, 1.0, 1.0));
    }
    // One open polygon over every vertex, in order.
    ASSERT_EQ(object.GetPolygonList()->size(), 1u);
    const TPolygon& path = *object.GetPolygonList()->front();
    ASSERT_EQ(path.VertexCount(), kPoints + 2);
    EXPECT_EQ(path.GetVertex(5), &vertices.Vertices[5]);
    EXPECT_EQ(path.EdgeWidth, 3);

    // The corners: smallest lateral and anteroposterior means with the
    // terminal vertical position, and the largest means.
    const TCycleAverage& lateral = *Analysis->ACPLateral();
    EXPECT_EQ(Model->GetMinCorner(), Vec(lateral.Minimum(), kTcpVertical, 0.0));
    EXPECT_NEAR(Model->GetMaxCorner().y, 16.0, 1e-9);
    EXPECT_NEAR(Model->GetMaxCorner().z, 4.0, 1e-9);
    EXPECT_DOUBLE_EQ(Model->GetMaxCorner().x, lateral.Maximum());
}

TEST_F(ACP3DTest, AnAnalysisWithoutAPatternShowsTheFrameAlone) {
    OpenView(false);
    EXPECT_FALSE(Model->HasPath());
    const QImage shown = Shown("acp3d_view_no_pattern.png");
    EXPECT_EQ(ogltest::Count(shown, kClosing, 0, 0, shown.width(), shown.height(), 8), 0);
    EXPECT_EQ(ogltest::Count(shown, kMagenta, 0, 0, shown.width(), shown.height(), 8), 0);
    EXPECT_GT(ogltest::Count(shown, kGrey, 0, 0, shown.width(), shown.height(), 8), 100);
    // A parent that is no analysis gives an empty model too.
    TACP_3D_Document orphan(&Trace);
    EXPECT_FALSE(orphan.HasPath());
}

TEST_F(ACP3DTest, TheSceneShowsBothHalvesTheirShadowsAndTheDirections) {
    OpenView();
    const QImage shown = Shown("acp3d_view.png");
    EXPECT_EQ(ogltest::At(shown, 3, 3), kBlack);
    // Opening half in the opening colour, closing half in the closing colour.
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(PathPoint(8)), kOpening));
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(PathPoint(34)), kClosing));
    EXPECT_FALSE(ShowsNear(shown, WindowPoint(PathPoint(8)), kClosing, 1));
    // The shadow on the floor under the widest opening.
    const TACPScene::Bounds& frame = Scene().GetBounds();
    Vec floor = PathPoint(kPerPhase + 6);
    floor.y = frame.ybot;
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(floor), kClosing));
    // The shadow on the back wall.
    Vec back = PathPoint(8);
    back.z = frame.zback;
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(back), kOpening));
    // The opening direction in magenta: from the first pattern point to
    // half a unit along the direction (lateral 0.6, vertical 0.8).
    const Vec first = PathPoint(1);
    const Vec middle = (first + Vec(0.3, -0.4, 0.0)) * 0.5;
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(middle), kMagenta, 2, 40));
    // A grid line of the back wall, away from the path: x = xmin + 2 mm.
    const double x = std::floor(frame.xmin / 0.05 + 1e-6) * 0.05 + 0.1;
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(Vec(x, frame.ybot * 0.25, frame.zback)), kGrey, 1, 8));

    // For paper: a white background, the picture on screen as before.
    std::unique_ptr<OWL::TBitmap> bitmap(Scene().DrawToBitmap(View.get()));
    ASSERT_TRUE(bitmap);
    const QImage printed = ogltest::ImageOf(*bitmap);
    chewtest::SavePng(printed, "acp3d_view_printed.png");
    EXPECT_EQ(ogltest::At(printed, 3, 3), kWhite);
    EXPECT_TRUE(ShowsNear(printed, WindowPoint(PathPoint(8)), kOpening));
    EXPECT_EQ(Shown(), shown);
}

TEST_F(ACP3DTest, AnAnalysedRecordingShowsItsPattern) {
    chewing_ = chewrec::MakeChewingRecording();
    Trace.AttachData(chewing_.recording.release());
    Analysis = std::make_unique<PatternAnalysis>(&Trace);
    Analysis->StartingCycle(1);
    Analysis->Analyze();
    Analysis->CalculateACP();
    ASSERT_TRUE(Analysis->HasACP());
    Model = std::make_unique<TACP_3D_Document>(Analysis.get());
    ASSERT_TRUE(Model->HasPath());
    const int points = Analysis->ACPVertical()->NumberOfPoints();
    EXPECT_EQ(Model->GetObjectA(0)->GetVertexList()->Count, points + 2);
    // The widest opening is the generator's 15 mm, below the terminal position.
    EXPECT_NEAR(Model->GetMaxCorner().y, 15.0, 1.5);
    View = std::make_unique<TACP3DView>(*Model, nullptr);
    View->Attr.W = 600;
    View->Attr.H = 450;
    ASSERT_TRUE(View->Create());
    const QImage shown = Shown("acp3d_view_analysed.png");
    const int half = (points - 1) / 2;
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(PathPoint(half / 2 + 1)), kOpening));
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(PathPoint(half + half / 2 + 1)), kClosing));
}

TEST_F(ACP3DTest, TheEyeMovesNearerAndFartherWithinItsLimits) {
    OpenView();
    // The camera starts at 72 degrees, at the scene's horizontal distance.
    EXPECT_NEAR(View->GetAngle(), 0.4 * std::numbers::pi, 1e-12);
    const Vec start = Scene().GetEyePoint();
    EXPECT_NEAR(std::hypot(start.x, start.z), std::sqrt(32.0), 1e-9);
    EXPECT_NEAR(start.x, std::sqrt(32.0) * std::sin(0.4 * std::numbers::pi), 1e-9);
    EXPECT_NEAR(start.y, 3.0, 1e-12);
    const double d0 = EyeDistance();
    View->EvKeyDown(38, 1, 0);
    EXPECT_NEAR(EyeDistance(), d0 - 0.1, 1e-9);
    View->EvKeyDown(79, 1, 0);
    EXPECT_NEAR(EyeDistance(), d0, 1e-9);
    for (int i = 0; i < 100; ++i) {
        View->EvKeyDown(73, 1, 0);
    }
    EXPECT_NEAR(EyeDistance(), 1.1, 1e-9);
    for (int i = 0; i < 100; ++i) {
        View->EvKeyDown(40, 1, 0);
    }
    EXPECT_NEAR(EyeDistance(), 8.0, 1e-9);
    EXPECT_EQ(View->GetEyePoint(), Scene().GetEyePoint());
    Shown("acp3d_view_far.png");
}

TEST_F(ACP3DTest, TheAnimationSweepsBetweenItsLimitsAndKeepsItsDirection) {
    OpenView();
    View->EvKeyDown(118, 1, 0); // F7
    ASSERT_TRUE(View->IsAnimating());
    const double step = 1.6 * std::numbers::pi / 250.0;
    EXPECT_NEAR(View->GetStep(), step, 1e-12);
    OWL::TCommandEnabler animate(clychwvw::CM_ACP3D_ANIMATE);
    OWL::TCommandEnabler stop(clychwvw::CM_ACP3D_STOP_ANIMATION);
    View->EvCommandEnable(animate);
    View->EvCommandEnable(stop);
    EXPECT_FALSE(animate.GetEnabled());
    EXPECT_TRUE(stop.GetEnabled());

    const double height = Scene().GetEyePoint().y;
    View->EvTimer(1);
    EXPECT_NEAR(View->GetAngle(), 0.4 * std::numbers::pi + step, 1e-12);
    EXPECT_NEAR(Scene().GetEyePoint().y, height, 1e-12);
    // Up to +144 degrees, then back.
    int ticks = 1;
    while (View->GetAngle() < View->GetMaxAngle() && ticks < 1000) {
        View->EvTimer(1);
        ++ticks;
    }
    const double top = View->GetAngle();
    EXPECT_GE(top, View->GetMaxAngle());
    View->EvTimer(1);
    EXPECT_LT(View->GetAngle(), top);
    EXPECT_LT(View->GetStep(), 0.0);
    // F7 again recomputes the step in the current direction.
    View->EvKeyDown(118, 1, 0);
    EXPECT_NEAR(View->GetStep(), -step, 1e-12);
    // Esc stops; ticks without a timer change nothing.
    View->EvKeyDown(27, 1, 0);
    EXPECT_FALSE(View->IsAnimating());
    const double still = View->GetAngle();
    View->EvTimer(1);
    EXPECT_EQ(View->GetAngle(), still);
    View->StartAnimation(25);
    EXPECT_LT(View->GetStep(), 0.0);
}

TEST_F(ACP3DTest, TheAnimationRunsOnTheWindowTimer) {
    OpenView();
    const double start = View->GetAngle();
    View->SendMessage(WM_COMMAND, clychwvw::CM_ACP3D_ANIMATE, 0);
    ASSERT_TRUE(View->IsAnimating());
    QDeadlineTimer deadline(10000);
    while (View->GetAngle() < start + 2.5 * View->GetStep() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    EXPECT_GE(View->GetAngle(), start + 2.5 * View->GetStep());
    View->SendMessage(WM_COMMAND, clychwvw::CM_ACP3D_STOP_ANIMATION, 0);
    EXPECT_FALSE(View->IsAnimating());
}

} // namespace
