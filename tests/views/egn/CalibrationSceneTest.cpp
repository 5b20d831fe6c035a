// The jaw-tracker set-up scene: the region test, zooming, the camera
// drags, the panes, the positioner animation's steps, and the picture
// drawn off screen and probed by pixel (two panes, frame, sensor with its
// gold top, the region green or red, the positioners).

#include "tests/docview/core/TestRecordings.h"
#include "tests/platform/ogl/OglTestSupport.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "platform/ogl/RenderContext.h"
#include "views/egn/CalibrationScene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

using ogltest::At;
using ogltest::Near;
using ogltest::Rgb;

namespace {

constexpr std::uint32_t kClearGrey = Rgb(230, 230, 230);
constexpr int kWidth = 800;
constexpr int kHeight = 600;

double DistanceOf(const TCalibrationScene& scene, int pane) {
    return (scene.GetCameraEye(pane) - scene.GetCameraTarget(pane)).Length();
}

void ExpectVecNear(const Vec& actual, const Vec& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

int Red(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
int Green(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}

// The smallest red value within `radius` pixels of a point: thin black
// parts carry a highlight along their middle.
int DarkestRed(const QImage& image, QPoint at, int radius = 3) {
    int darkest = 255;
    for (int y = at.y() - radius; y <= at.y() + radius; ++y) {
        for (int x = at.x() - radius; x <= at.x() + radius; ++x) {
            if (image.rect().contains(x, y)) {
                darkest = std::min(darkest, Red(At(image, x, y)));
            }
        }
    }
    return darkest;
}

// A scene with its own off-screen context at 800 x 600.
class CalibrationSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }

    void SetUp() override {
        ASSERT_TRUE(Scene.Create(nullptr));
        ASSERT_TRUE(Scene.ResizeScene(kWidth, kHeight));
        ASSERT_TRUE(Scene.InitScene());
    }

    QImage Draw(const std::string& name = {}) {
        EXPECT_TRUE(Scene.RenderScene());
        QImage image = ogltest::ImageOf(*Scene.GetContext());
        if (!name.empty()) {
            egntest::SavePng(image, name);
        }
        return image;
    }

    // Where a world point shows in a pane (top row 0).
    QPoint WindowPoint(int pane, const Vec& p) {
        EXPECT_TRUE(Scene.MakeCurrent());
        const OWL::TRect& r = Scene.GetPane(pane);
        const Vec eye = Scene.GetCameraEye(pane);
        const Vec target = Scene.GetCameraTarget(pane);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, static_cast<double>(r.right) / r.bottom, 5.0, 1000.0);
        gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0.0, 1.0, 0.0);
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const GLint viewport[4] = {r.left, r.top, r.right, r.bottom};
        GLdouble x = 0;
        GLdouble y = 0;
        GLdouble z = 0;
        gluProject(p.x, p.y, p.z, identity, projection, viewport, &x, &y, &z);
        return QPoint(static_cast<int>(std::lround(x)),
                      kHeight - 1 - static_cast<int>(std::lround(y)));
    }

    TCalibrationScene Scene;
};

// ---- Without a context ---------------------------------------------------------------------

TEST(CalibrationSceneState, StartsAsBuilt) {
    TCalibrationScene scene;
    ExpectVecNear(scene.GetSensorPosition(), Vec(0.0, 0.0, 500.0));
    ExpectVecNear(scene.GetCameraEye(0), Vec(0.0, 200.0, 350.0));
    ExpectVecNear(scene.GetCameraEye(1), Vec(400.0, 150.0, -58.0));
    ExpectVecNear(scene.GetCameraTarget(0), TCalibrationScene::FieldCentre);
    ExpectVecNear(scene.GetCameraTarget(1), TCalibrationScene::FieldCentre);
    ExpectVecNear(scene.GetUpDirection(), Vec(0.0, 1.0, 0.0));
    EXPECT_EQ(scene.GetShownPositioner(), TCalibrationScene::NoPositioner);
    EXPECT_FALSE(scene.ShowMagnetRegion);
    EXPECT_EQ(scene.GetMovingPositioner(), nullptr);
    // The far-away start position lies outside the (empty) region.
    EXPECT_FALSE(scene.IsSensorInRegion());
}

TEST(CalibrationSceneState, AnimateMovesTheSensorOnly) {
    TCalibrationScene scene;
    scene.Animate(Vec(1.0, -2.0, 3.0), Vec(40.0, 50.0, 60.0));
    ExpectVecNear(scene.GetSensorPosition(), Vec(1.0, -2.0, 3.0));
}

struct RegionCase {
    const char* name;
    Vec sensor;
    Vec low;
    Vec high;
    bool inside;
};

TEST(CalibrationSceneState, RegionIsAClosedBoxBetweenLowAndHigh) {
    const Vec low(-30.0, -20.0, -10.0);
    const Vec high(30.0, 20.0, 10.0);
    const RegionCase cases[] = {
        {"centre", Vec(0.0, 0.0, 0.0), low, high, true},
        {"on the low x face", Vec(-30.0, 0.0, 0.0), low, high, true},
        {"on the high y face", Vec(0.0, 20.0, 0.0), low, high, true},
        {"on the high corner", high, low, high, true},
        {"on the low corner", low, low, high, true},
        {"just below x", Vec(-30.001, 0.0, 0.0), low, high, false},
        {"just above y", Vec(0.0, 20.001, 0.0), low, high, false},
        {"just beyond z", Vec(0.0, 0.0, 10.001), low, high, false},
        // Corners given the wrong way round on one axis: nothing is inside.
        {"reversed x, sensor between", Vec(0.0, 0.0, 0.0), Vec(30.0, -20.0, -10.0),
         Vec(-30.0, 20.0, 10.0), false},
        {"reversed z, sensor on a face", Vec(0.0, 0.0, 10.0), Vec(-30.0, -20.0, 10.0),
         Vec(30.0, 20.0, -10.0), false},
        {"a point region, sensor on it", Vec(1.0, 2.0, 3.0), Vec(1.0, 2.0, 3.0), Vec(1.0, 2.0, 3.0),
         true},
    };
    for (const RegionCase& c : cases) {
        TCalibrationScene scene;
        // Without a context the corners are stored all the same.
        scene.SetMagnetRegion(c.low, c.high);
        scene.Animate(c.sensor, Vec());
        EXPECT_EQ(scene.IsSensorInRegion(), c.inside) << c.name;
        ExpectVecNear(scene.GetRegionLow(), c.low);
        ExpectVecNear(scene.GetRegionHigh(), c.high);
    }
}

TEST(CalibrationSceneState, ZoomKeepsEachCameraBetween50And500) {
    TCalibrationScene scene;
    const Vec target = scene.GetCameraTarget(0);
    const Vec along0 = (scene.GetCameraEye(0) - target).Normalize();
    const Vec along1 = (scene.GetCameraEye(1) - target).Normalize();
    scene.SetCameraEye(0, target + along0 * 55.0);
    scene.SetCameraEye(1, target + along1 * 55.0);
    scene.ZoomCameras(-10.0);
    EXPECT_NEAR(DistanceOf(scene, 0), 50.0, 1e-3); // 45 stops at 50
    EXPECT_NEAR(DistanceOf(scene, 1), 50.0, 1e-3); // half the step
    ExpectVecNear((scene.GetCameraEye(0) - target).Normalize(), along0, 1e-5);
    scene.ZoomCameras(-10.0);
    EXPECT_NEAR(DistanceOf(scene, 0), 50.0, 1e-3);
    scene.ZoomCameras(10.0);
    EXPECT_NEAR(DistanceOf(scene, 0), 60.0, 1e-3);
    EXPECT_NEAR(DistanceOf(scene, 1), 55.0, 1e-3);
    for (int i = 0; i < 100; ++i) {
        scene.ZoomCameras(10.0);
        ASSERT_LE(DistanceOf(scene, 0), 500.0 + 1e-3);
        ASSERT_LE(DistanceOf(scene, 1), 500.0 + 1e-3);
    }
    EXPECT_NEAR(DistanceOf(scene, 0), 500.0, 1e-3);
    EXPECT_NEAR(DistanceOf(scene, 1), 500.0, 1e-3);
    ExpectVecNear((scene.GetCameraEye(1) - target).Normalize(), along1, 1e-5);
}

TEST(CalibrationSceneState, ZoomOfACameraOnItsTargetStaysFinite) {
    TCalibrationScene scene;
    scene.SetCameraEye(0, scene.GetCameraTarget(0));
    scene.ZoomCameras(10.0);
    const Vec eye = scene.GetCameraEye(0);
    EXPECT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z));
}

TEST(CalibrationSceneState, ResizeLaysOutTwoOverlappingPanes) {
    struct Case {
        int width;
        int height;
        int half;
        int secondStart;
    };
    const Case cases[] = {
        {800, 600, 400, 360}, {801, 300, 400, 360}, {101, 50, 50, 45}, {1, 10, 0, 0}};
    for (const Case& c : cases) {
        TCalibrationScene scene;
        EXPECT_TRUE(scene.Resize(c.width, c.height));
        const OWL::TRect& first = scene.GetPane(0);
        const OWL::TRect& second = scene.GetPane(1);
        EXPECT_EQ(first.left, 0) << c.width;
        EXPECT_EQ(first.top, 0) << c.width;
        EXPECT_EQ(first.right, c.half) << c.width; // width
        EXPECT_EQ(first.bottom, c.height) << c.width;
        EXPECT_EQ(second.left, c.secondStart) << c.width;
        EXPECT_EQ(second.top, 0) << c.width;
        EXPECT_EQ(second.right, c.half) << c.width;
        EXPECT_EQ(second.bottom, c.height) << c.width;
    }
}

// ---- Camera turns ---------------------------------------------------------------------------

TEST(CalibrationSceneTurn, HitsOnOneRadiusLeaveTheEye) {
    const Vec centre(0.0, 90.0, 0.0);
    const Vec target(0.0, 87.0, -58.0);
    const Vec up(0.0, 1.0, 0.0);
    const struct {
        const char* name;
        Vec hit1;
        Vec hit2;
    } cases[] = {
        {"one point", centre + Vec(0.0, 0.0, 300.0), centre + Vec(0.0, 0.0, 300.0)},
        {"one radius, two distances", centre + Vec(10.0, 0.0, 100.0),
         centre + Vec(20.0, 0.0, 200.0)},
        {"a hit on the centre", centre, centre + Vec(0.0, 0.0, 300.0)},
    };
    for (const auto& c : cases) {
        Vec eye(0.0, 200.0, 350.0);
        EXPECT_FALSE(TCalibrationScene::TurnEye(c.hit1, c.hit2, centre, target, up, eye)) << c.name;
        ExpectVecNear(eye, Vec(0.0, 200.0, 350.0));
    }
}

TEST(CalibrationSceneTurn, TurnsAboutTheTargetButNeverOntoTheUpAxis) {
    const Vec centre(0.0, 90.0, 0.0);
    const Vec target(0.0, 87.0, -58.0);
    const Vec up(0.0, 1.0, 0.0);
    const Vec level = target + Vec(0.0, 0.0, 100.0);
    // 45 degrees about x: the eye rises or sinks by 45 degrees.
    Vec eye = level;
    ASSERT_TRUE(TCalibrationScene::TurnEye(centre + Vec(0.0, 0.0, 1.0), centre + Vec(0.0, 1.0, 1.0),
                                           centre, target, up, eye));
    EXPECT_NEAR((eye - target).Length(), 100.0, 1e-9);
    EXPECT_NEAR(std::fabs((eye - target).Normalize().Dot(up)), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(eye.x, 0.0, 1e-9);
    // 90 degrees about x would look straight along the up axis.
    eye = level;
    EXPECT_FALSE(TCalibrationScene::TurnEye(centre + Vec(0.0, 0.0, 1.0),
                                            centre + Vec(0.0, 1.0, 0.0), centre, target, up, eye));
    ExpectVecNear(eye, level);
    // Near the pole (cosine 0.99) a small turn goes one way and not the
    // other.
    const double nearPole = std::acos(0.99);
    const Vec start = target + Vec(0.0, std::cos(nearPole), std::sin(nearPole)) * 100.0;
    int refused = 0;
    for (double sign : {1.0, -1.0}) {
        const double step = sign * 0.05;
        eye = start;
        const bool turned = TCalibrationScene::TurnEye(
            centre + Vec(0.0, 0.0, 1.0), centre + Vec(0.0, std::sin(step), std::cos(step)), centre,
            target, up, eye);
        if (turned) {
            EXPECT_LT(std::fabs((eye - target).Normalize().Dot(up)), 0.99);
        } else {
            ++refused;
            ExpectVecNear(eye, start);
        }
    }
    EXPECT_EQ(refused, 1);
}

TEST_F(CalibrationSceneTest, ADragTurnsThePaneItStartsIn) {
    // Pane 0 covers x < 400 (also where pane 1 overlaps it from 360);
    // everything else belongs to pane 1.
    const struct {
        int x;
        int y;
        int pane;
    } cases[] = {{200, 300, 0}, {10, 20, 0},   {370, 300, 0}, {399, 590, 0},
                 {400, 300, 1}, {600, 300, 1}, {790, 10, 1}};
    for (const auto& c : cases) {
        const Vec eyes[2] = {Scene.GetCameraEye(0), Scene.GetCameraEye(1)};
        const double distance = DistanceOf(Scene, c.pane);
        OWL::TPoint from(c.x, c.y);
        // The trackball's rays run parallel from the near plane, so a drag
        // turns the camera by little: a long one shows it.
        OWL::TPoint to(c.x - 200, c.y + 100);
        Scene.UpdateTrackball(from, to);
        // The pane's camera turned about its target; the other stayed.
        EXPECT_GT((Scene.GetCameraEye(c.pane) - eyes[c.pane]).Length(), 0.1) << c.x;
        EXPECT_NEAR(DistanceOf(Scene, c.pane), distance, 1e-3) << c.x;
        ExpectVecNear(Scene.GetCameraEye(1 - c.pane), eyes[1 - c.pane]);
    }
    // No movement, no turn.
    const Vec eye0 = Scene.GetCameraEye(0);
    OWL::TPoint same(100, 100);
    Scene.UpdateTrackball(same, same);
    ExpectVecNear(Scene.GetCameraEye(0), eye0);
}

TEST_F(CalibrationSceneTest, ADragAfterAFrameTurnsAsOnAFreshScene) {
    // A frame leaves the model-view matrix at its last placement (here the
    // moving positioner's); the drag must not take points back through it.
    TCalibrationScene fresh;
    ASSERT_TRUE(fresh.Create(nullptr));
    ASSERT_TRUE(fresh.ResizeScene(kWidth, kHeight));
    ASSERT_TRUE(fresh.InitScene());
    Scene.SetShownPositioner(TCalibrationScene::MovingPositionerShown);
    Scene.SetAnimationPhase(0);
    Draw();
    OWL::TPoint from(200, 300);
    OWL::TPoint to(20, 380);
    Scene.UpdateTrackball(from, to);
    fresh.UpdateTrackball(from, to);
    ASSERT_GT((fresh.GetCameraEye(0) - Vec(0.0, 200.0, 350.0)).Length(), 0.1);
    ExpectVecNear(Scene.GetCameraEye(0), fresh.GetCameraEye(0), 1e-3);
}

// ---- Positioner animation steps ------------------------------------------------------------

TEST_F(CalibrationSceneTest, AnimationPhasesEndOnTheirKeyPositions) {
    const MagnetPositioner* moving = Scene.GetMovingPositioner();
    const MagnetPositioner* target = Scene.GetTargetPositioner();
    ASSERT_NE(moving, nullptr);
    ASSERT_NE(target, nullptr);
    const auto& k = TCalibrationScene::KeyPositions;
    Scene.SetAnimationPhase(0);
    ExpectVecNear(moving->GetPosition(), k[0]);
    EXPECT_DOUBLE_EQ(moving->GetAngle(), -30.0);
    Scene.SetAnimationPhase(1);
    Scene.AnimatePhase(0.5);
    ExpectVecNear(moving->GetPosition(), (k[0] + k[1]) * 0.5);
    EXPECT_DOUBLE_EQ(moving->GetAngle(), -30.0);
    Scene.AnimatePhase(1.0);
    ExpectVecNear(moving->GetPosition(), k[1]);
    Scene.SetAnimationPhase(2);
    Scene.AnimatePhase(0.5);
    EXPECT_DOUBLE_EQ(moving->GetAngle(), -15.0);
    Scene.AnimatePhase(1.0);
    EXPECT_DOUBLE_EQ(moving->GetAngle(), 0.0);
    ExpectVecNear(moving->GetPosition(), k[1]);
    Scene.SetAnimationPhase(3);
    Scene.AnimatePhase(1.0);
    ExpectVecNear(moving->GetPosition(), k[2]);
    Scene.SetAnimationPhase(4);
    ExpectVecNear(target->GetPosition(), k[3]);
    Scene.AnimatePhase(1.0);
    ExpectVecNear(moving->GetPosition(), k[3]);
    // Other phases change nothing.
    Scene.SetAnimationPhase(5);
    Scene.AnimatePhase(0.5);
    ExpectVecNear(moving->GetPosition(), k[3]);
    EXPECT_EQ(Scene.GetAnimationPhase(), 5);
}

// ---- The picture ---------------------------------------------------------------------------

TEST_F(CalibrationSceneTest, DrawsTheFrameInTwoPanesOnTheClearGrey) {
    const QImage image = Draw("calibration-scene.png");
    // Right of 1.9 half widths only the clear colour shows.
    EXPECT_TRUE(Near(At(image, 790, 10), kClearGrey, 2));
    EXPECT_TRUE(Near(At(image, 770, 590), kClearGrey, 2));
    // The black tube across the top of the frame, seen from the front
    // (pane 0) and from the side (pane 1).
    const Vec tubeFront(0.0, 200.0, 0.0);
    const QPoint front = WindowPoint(0, tubeFront);
    EXPECT_LT(DarkestRed(image, front), 40) << front.x() << "," << front.y();
    // The left rod in pane 0, halfway up.
    const QPoint rod = WindowPoint(0, Vec(-95.0, 100.0, -87.0));
    EXPECT_LT(DarkestRed(image, rod), 40);
    // The right base bar in the side view (pane 1), at its middle.
    const QPoint base = WindowPoint(1, Vec(115.0, 9.0, -62.5));
    EXPECT_LT(DarkestRed(image, base), 40);
    // Between the rods above the sensor, nothing stands in pane 0.
    const QPoint open = WindowPoint(0, Vec(50.0, 160.0, -58.0));
    EXPECT_TRUE(Near(At(image, open.x(), open.y()), kClearGrey, 2));
}

TEST_F(CalibrationSceneTest, SensorShowsItsGoldTop) {
    Scene.Animate(Vec(0.0, 0.0, 0.0), Vec());
    // Close up on the sensor in pane 0.
    Scene.ZoomCameras(-1000.0);
    const QImage image = Draw("calibration-sensor.png");
    const QPoint top = WindowPoint(0, TCalibrationScene::FieldCentre + Vec(0.0, 3.0, 0.0));
    const std::uint32_t gold = At(image, top.x(), top.y());
    EXPECT_GT(Red(gold) - Blue(gold), 100) << std::hex << gold;
    EXPECT_GT(Green(gold) - Blue(gold), 70) << std::hex << gold;
    EXPECT_GT(Red(gold), Green(gold));
    // The front face below it is grey.
    const QPoint side = WindowPoint(0, TCalibrationScene::FieldCentre + Vec(0.0, 0.0, 3.0));
    const std::uint32_t grey = At(image, side.x(), side.y());
    EXPECT_LT(std::abs(Red(grey) - Blue(grey)), 12) << std::hex << grey;
    EXPECT_GT(Red(grey), 60);
}

TEST_F(CalibrationSceneTest, RegionIsGreenAroundTheSensorAndRedWithoutIt) {
    Scene.SetMagnetRegion(Vec(-30.0, -20.0, -20.0), Vec(30.0, 20.0, 20.0));
    ASSERT_NE(Scene.GetRegionInsideList(), 0u);
    ASSERT_NE(Scene.GetRegionOutsideList(), 0u);
    const QImage hidden = Draw();
    Scene.ShowMagnetRegion = true;
    Scene.Animate(Vec(0.0, 0.0, 0.0), Vec());
    const QImage inside = Draw("calibration-region-inside.png");
    Scene.Animate(Vec(0.0, 60.0, 0.0), Vec());
    const QImage outside = Draw("calibration-region-outside.png");
    const Vec probes[2] = {TCalibrationScene::FieldCentre + Vec(20.0, -10.0, 20.0),
                           TCalibrationScene::FieldCentre + Vec(30.0, -10.0, 10.0)};
    for (int pane = 0; pane < 2; ++pane) {
        const QPoint at = WindowPoint(pane, probes[pane]);
        const std::uint32_t green = At(inside, at.x(), at.y());
        const std::uint32_t red = At(outside, at.x(), at.y());
        EXPECT_GT(Green(green) - Red(green), 30) << pane << std::hex << " " << green;
        EXPECT_GT(Red(red) - Green(red), 30) << pane << std::hex << " " << red;
        // Not shown, the region leaves the picture as it was.
        EXPECT_TRUE(Near(At(hidden, at.x(), at.y()), kClearGrey, 2)) << pane;
    }
}

TEST_F(CalibrationSceneTest, RegionShownBeforeItIsGivenDrawsNothing) {
    Draw(); // the first frame after Init sets up the lighting state
    const QImage before = Draw();
    Scene.ShowMagnetRegion = true;
    EXPECT_TRUE(Draw() == before);
}

TEST_F(CalibrationSceneTest, PositionersShowWhereTheAnimationPutsThem) {
    const QImage none = Draw();
    Scene.SetShownPositioner(TCalibrationScene::MovingPositionerShown);
    Scene.SetAnimationPhase(0);
    Scene.SetAnimationPhase(1);
    Scene.AnimatePhase(0.5);
    const QImage middle = Draw("calibration-positioner-moving.png");
    const Vec halfway =
        (TCalibrationScene::KeyPositions[0] + TCalibrationScene::KeyPositions[1]) * 0.5;
    // The bar's middle (the turn about y leaves it in place), in pane 0.
    const QPoint bar = WindowPoint(0, halfway + Vec(0.0, 75.0, 0.0));
    const std::uint32_t opaque = At(middle, bar.x(), bar.y());
    EXPECT_FALSE(Near(opaque, At(none, bar.x(), bar.y()), 20)) << std::hex << opaque;
    EXPECT_LT(std::abs(Red(opaque) - Blue(opaque)), 12) << std::hex << opaque;

    // At the end: the translucent target positioner at K3 instead.
    for (int phase = 2; phase <= 4; ++phase) {
        Scene.SetAnimationPhase(phase);
        Scene.AnimatePhase(1.0);
    }
    const QImage movingAtEnd = Draw();
    Scene.SetShownPositioner(TCalibrationScene::TargetPositionerShown);
    const QImage target = Draw("calibration-positioner-target.png");
    // On the bar, clear of the arm, in pane 0.
    const QPoint post = WindowPoint(0, TCalibrationScene::KeyPositions[3] + Vec(50.0, 75.0, 0.0));
    const int background = Red(At(none, post.x(), post.y()));
    const int solid = Red(At(movingAtEnd, post.x(), post.y()));
    const int translucent = Red(At(target, post.x(), post.y()));
    EXPECT_GT(std::abs(solid - background), 20);
    // Between the background and the solid positioner.
    EXPECT_GT(std::abs(translucent - background), 5);
    EXPECT_LT(std::abs(translucent - background), std::abs(solid - background));
    // The moving positioner has left the picture at its old place.
    EXPECT_TRUE(Near(At(target, bar.x(), bar.y()), At(none, bar.x(), bar.y()), 2));
}

} // namespace
