// The 3D jaw-motion view drawn off screen and probed by pixel: the path in
// its opening and closing colours, the crosses at the stored jaw positions
// and their redrawing after a scale change, the grid box, the cylinder,
// marker spheres, print mode; and the view's keys and animation.

#include "tests/docview/views/JawMotionRecording.h"
#include "tests/docview/views/View3DTestSupport.h"
#include "tests/platform/ogl/OglTestSupport.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EGN3DDocument.h"
#include "docview/EGN3DView.h"
#include "platform/ogl/RenderContext.h"
#include "platform/owl/GdiObjects.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace clydocvw;
using ogltest::Rgb;

namespace {

using viewtest::ShowsNear;
constexpr std::uint32_t kOpening = Rgb(255, 0, 0);   // colour table entry 19
constexpr std::uint32_t kClosing = Rgb(0, 255, 255); // entry 15
constexpr std::uint32_t kForwardMarker = Rgb(255, 0, 255);
constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);
constexpr std::uint32_t kGridGrey = Rgb(128, 128, 128);

// Opening units per frame: the widest opening (30 frames) reaches 3.6
// scene units down.
constexpr int kUnitsPerFrame = 300;

class EGN3DViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }

    void Open(std::unique_ptr<RawDataFile> data) {
        Trace.AttachData(data.release());
        ASSERT_NO_FATAL_FAILURE(viewtest::Create3DView(View, Trace, 600, 450));
    }
    void OpenDefault() {
        auto data = jawtest::MakeJawRecording(kUnitsPerFrame);
        // A forward point off the path (stored relative to the rest
        // position): 5000 units down, 5000 forward.
        data->MarkUserForwardPoint(-5000, 5000, 0);
        Open(std::move(data));
    }
    TEGN3DScene& Scene() { return View->GetEGNScene(); }

    // The view's picture as a person sees it.
    QImage Shown(const char* name = nullptr) {
        QImage image = ogltest::RepaintedImage(*View);
        if (name) {
            ogltest::Keep(image, name);
        }
        return image;
    }

    // Where a scene point shows in the last frame (top row 0).
    QPoint WindowPoint(const Vec& p) {
        EXPECT_TRUE(Scene().MakeCurrent());
        return ogltest::ProjectedPoint(p.x, p.y, p.z);
    }
    // The path's vertex k in scene units.
    Vec PathPoint(int k) {
        TEGN_3D_Document& doc = *View->GetModelDocument();
        return doc.GetObjectA(0)->GetVertexList()->Vertices[k].Position.XYZ() * doc.GetAxisScale();
    }

    TDataDocument Trace;
    std::unique_ptr<TEGN3DView> View;
};

TEST_F(EGN3DViewTest, PathShowsInItsOpeningAndClosingColours) {
    OpenDefault();
    const QImage shown = Shown("egn3d-view.png");
    EXPECT_EQ(ogltest::At(shown, 3, 3), kBlack); // the graph background
    // Opening on the chin's left half of the path, closing on its right.
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(PathPoint(15)), kOpening));
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(PathPoint(45)), kClosing));
    EXPECT_FALSE(ShowsNear(shown, WindowPoint(PathPoint(15)), kClosing));
    // The stored forward point carries its magenta cross.
    const Vec forward = View->GetModelDocument()->GetPoint(TEGN_3D_Document::ForwardPoint) *
                        View->GetModelDocument()->GetAxisScale();
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(forward), kForwardMarker));
    EXPECT_EQ(Scene().Crosses.size(), 1u);
}

TEST_F(EGN3DViewTest, CrossesFollowAScaleChange) {
    OpenDefault();
    TEGN_3D_Document& doc = *View->GetModelDocument();
    const Vec forward = doc.GetPoint(TEGN_3D_Document::ForwardPoint);
    Shown();
    const QPoint before = WindowPoint(forward * doc.GetAxisScale());
    Trace.ChangeScale(2.0); // tells the views (102)
    const QImage shown = Shown("egn3d-view-scale2.png");
    const QPoint after = WindowPoint(forward * doc.GetAxisScale());
    ASSERT_GT((after - before).manhattanLength(), 10);
    EXPECT_TRUE(ShowsNear(shown, after, kForwardMarker));
    EXPECT_FALSE(ShowsNear(shown, before, kForwardMarker));
    EXPECT_EQ(Scene().Crosses.size(), 1u);
}

TEST_F(EGN3DViewTest, GridBoxTogglesWithItsCommand) {
    OpenDefault();
    // A line of the back wall: x = -2 from the floor up.
    const Vec onBackWall(-2.0, -0.5, -4.0);
    QImage shown = Shown();
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(onBackWall), kGridGrey, 1, 8));
    View->CmGrid();
    shown = Shown("egn3d-view-no-grid.png");
    EXPECT_FALSE(ShowsNear(shown, WindowPoint(onBackWall), kGridGrey, 1, 8));
    EXPECT_FALSE(Scene().Grid);
    OWL::TCommandEnabler enabler(CM_EGN3DGRID);
    View->CeGrid(enabler);
    EXPECT_EQ(enabler.GetCheck(), OWL::TCommandEnabler::Unchecked);
}

TEST_F(EGN3DViewTest, CylinderJoinsOpenAndClosePositions) {
    auto data = jawtest::MakeJawRecording(kUnitsPerFrame);
    // The open and close positions right of the path.
    data->MarkUserOpenPoint(-7500, 0, 5000);
    data->MarkUserClosePoint(-500, 0, 5000);
    Open(std::move(data));
    TEGN_3D_Document& doc = *View->GetModelDocument();
    const Vec scale = doc.GetAxisScale();
    const Vec middle = (doc.GetPoint(0) + doc.GetPoint(1)) * 0.5 * scale;
    // White at 0.3 over the black background, front and back walls on
    // the axis: 0.3 + 0.7 x 0.3 of white.
    const QImage shown = Shown("egn3d-view-cylinder.png");
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(middle), Rgb(130, 130, 130), 1, 8));
    // Open (red) and close (green) crosses at its ends.
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(doc.GetPoint(0) * scale), Rgb(255, 0, 0)));
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(doc.GetPoint(1) * scale), Rgb(0, 255, 0)));

    // For paper: black at 0.3 over white (0.7 x 0.7 of white through both
    // walls), and the background white.
    std::unique_ptr<OWL::TBitmap> bitmap(Scene().DrawToBitmap(View.get()));
    ASSERT_TRUE(bitmap);
    const QImage printed = ogltest::ImageOf(*bitmap);
    ogltest::Keep(printed, "egn3d-view-printed.png");
    EXPECT_EQ(ogltest::At(printed, 3, 3), kWhite);
    EXPECT_TRUE(ShowsNear(printed, WindowPoint(middle), Rgb(125, 125, 125), 1, 8));
    // The screen picture is as before.
    EXPECT_EQ(Shown(), shown);
}

TEST_F(EGN3DViewTest, PrintedShadowsAreDarkGrey) {
    OpenDefault();
    std::unique_ptr<OWL::TBitmap> bitmap(Scene().DrawToBitmap(View.get()));
    ASSERT_TRUE(bitmap);
    const QImage printed = ogltest::ImageOf(*bitmap);
    // The path's shadow on the floor, under its widest opening.
    Vec shadow = PathPoint(30);
    shadow.y = -6.0;
    EXPECT_TRUE(ShowsNear(printed, WindowPoint(shadow), Rgb(64, 64, 64), 1, 6));
    const QImage shown = Shown();
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(shadow), Rgb(191, 191, 191), 1, 6));
}

TEST_F(EGN3DViewTest, MarkSphereAndRemoveObjectLeaveTheSceneAsBefore) {
    OpenDefault();
    const QImage before = Shown();
    const unsigned id = View->MarkSphere(0.0, 0.0, 0.0, OWL::TColor(0, 0, 255));
    ASSERT_NE(id, 0u);
    // (a, b, c) shows at scene point (c, -a, -b) x axis scale: the origin.
    const QImage marked = Shown("egn3d-view-sphere.png");
    EXPECT_TRUE(ShowsNear(marked, WindowPoint(Vec()), Rgb(0, 0, 255), 2, 8));
    View->RemoveObject(id);
    EXPECT_TRUE(Scene().Spheres.empty());
    EXPECT_EQ(Shown(), before);
}

TEST_F(EGN3DViewTest, KeysPlaceTheEye) {
    OpenDefault();
    // The view starts a third of the way to the side view.
    EXPECT_NEAR(View->GetRotationAngle(), std::numbers::pi / 6, 1e-12);
    const Vec start = Scene().GetEyePoint();
    const double d = std::hypot(10.0, 15.0);
    EXPECT_NEAR(start.x, d * std::sin(std::numbers::pi / 6), 1e-9);
    EXPECT_NEAR(start.z, d * std::cos(std::numbers::pi / 6), 1e-9);

    View->EvKeyDown('F', 1, 0);
    EXPECT_EQ(Scene().GetEyePoint(), Vec(0.0, -3.0, 16.0));
    EXPECT_EQ(View->GetRotationAngle(), 0.0);
    View->EvKeyDown(38, 1, 0); // up arrow: 2 closer
    EXPECT_NEAR((Scene().GetEyePoint() - Scene().GetLookAt()).Length(), 15.0, 1e-9);
    View->EvKeyDown(40, 1, 0); // down arrow: 2 further
    EXPECT_NEAR((Scene().GetEyePoint() - Scene().GetLookAt()).Length(), 17.0, 1e-9);
    View->EvKeyDown(104, 1, 0); // top view
    EXPECT_EQ(Scene().GetEyePoint(), Vec(0.0, 16.0, 0.0));
    EXPECT_EQ(Scene().GetUpDirection(), Vec(0.0, -100.0, 0.0));
    View->EvKeyDown('S', 1, 0); // side view
    EXPECT_EQ(Scene().GetEyePoint(), Vec(16.0, -3.0, 0.0));
    EXPECT_NEAR(View->GetRotationAngle(), std::numbers::pi / 2, 1e-12);
    Shown("egn3d-view-side.png");
}

TEST_F(EGN3DViewTest, AnimationSweepsBetweenFrontAndSide) {
    OpenDefault();
    View->EvKeyDown(118, 1, 0); // F7
    ASSERT_TRUE(View->IsAnimating());
    EXPECT_NEAR(View->GetRotationStep(), std::numbers::pi / 100, 1e-12);
    const Vec before = Scene().GetEyePoint();
    View->EvTimer(1);
    const double angle = std::numbers::pi / 6 + std::numbers::pi / 100;
    EXPECT_NEAR(View->GetRotationAngle(), angle, 1e-12);
    const Vec after = Scene().GetEyePoint();
    EXPECT_NEAR(after.x, std::hypot(before.x, before.z) * std::sin(angle), 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-12);

    // Up to the side view, then back.
    int ticks = 1;
    while (View->GetRotationAngle() < std::numbers::pi / 2 - 1e-9 && ticks < 100) {
        View->EvTimer(1);
        ++ticks;
    }
    const double top = View->GetRotationAngle();
    View->EvTimer(1);
    EXPECT_LT(View->GetRotationAngle(), top);
    EXPECT_LT(View->GetRotationStep(), 0.0);
    // A new start keeps the direction.
    View->EvKeyDown(27, 1, 0); // Esc
    EXPECT_FALSE(View->IsAnimating());
    View->StartAnimation(5);
    EXPECT_LT(View->GetRotationStep(), 0.0);
    View->StopAnimation();
    // Ticks without a timer change nothing.
    const double still = View->GetRotationAngle();
    View->EvTimer(1);
    EXPECT_EQ(View->GetRotationAngle(), still);
}

TEST_F(EGN3DViewTest, ScaleCommandsCheckTheCurrentScale) {
    OpenDefault();
    View->CmScale5();
    OWL::TCommandEnabler five(CM_VERTICALSCALE5);
    OWL::TCommandEnabler two(CM_VERTICALSCALE2);
    View->CeScale5(five);
    View->CeScale2(two);
    EXPECT_EQ(five.GetCheck(), OWL::TCommandEnabler::Checked);
    EXPECT_EQ(two.GetCheck(), OWL::TCommandEnabler::Unchecked);
    EXPECT_DOUBLE_EQ(Trace.Scale(Trace.GetData()->GetChannelOrder(1)), 5.0);
}

TEST_F(EGN3DViewTest, AShortRecordingShowsAnEmptyPath) {
    Open(jawtest::MakeJawRecording(kUnitsPerFrame, 9, 1000));
    EXPECT_EQ(View->GetModelDocument()->GetObjectA(0)->GetVertexList()->Count, 0);
    const QImage shown = Shown("egn3d-view-empty.png");
    // No closing colour anywhere (the opening red is also the a/p axis's).
    EXPECT_EQ(ogltest::Count(shown, kClosing, 0, 0, shown.width(), shown.height(), 0), 0);
}

} // namespace
