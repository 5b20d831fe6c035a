// The jaw-tracker set-up view: its keys, the sensor position it passes
// on, camera drags, painting while minimised, and the positioner
// animation on its window timer, tick by tick and in a real event loop,
// including closing the view while it runs.

#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/platform/ogl/OglTestSupport.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "model3d/ModelDocument.h"
#include "views/egn/CalibrationView.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The ticks of the whole animation: 51 + 21 + 21 + 11.
constexpr int kAnimationTicks = 104;

// Compares each component on its own. The default tolerance of 1e-9 leaves room only for double
// rounding, so callers expect values that are equal in effect.
void ExpectVecNear(const Vec& actual, const Vec& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A view that counts the timer messages reaching it.
class CountingView : public T3D_Calibration_View {
public:
    // The size is put in Attr before Create() is called, so the window opens at 800 x 600. The
    // drag points and the pixel probed at (790, 10) rely on that width: each pane is 400 wide and
    // the second starts at 360.
    CountingView(TModelDocument& doc, int& ticks) : T3D_Calibration_View(doc), Ticks(ticks) {
        Attr.W = 800;
        Attr.H = 600;
    }
    // Counts before handing the message on, so the tick that ends the animation is included.
    // Tick() in the fixture calls AnimationTick() directly and does not pass through here.
    void EvTimer(UINT timerId) override {
        ++Ticks;
        T3D_Calibration_View::EvTimer(timerId);
    }
    // Refers to a counter held by the test, not by the view, so the count can still be read after
    // the view is deleted.
    int& Ticks;
};

class CalibrationViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }

    // A failed assertion here keeps the test body from running, so the tests may use the scene and
    // its positioners without checking for a window or a rendering context first.
    void SetUp() override {
        View = std::make_unique<CountingView>(Document, Ticks);
        ASSERT_TRUE(View->Create());
        ASSERT_TRUE(View->HasRenderingContext());
    }

    TCalibrationScene& Scene() { return View->Scene; }
    // Dereferences without a check: a scene has no moving positioner until it is set up with a
    // context, which SetUp() has required by then.
    const MagnetPositioner& Moving() { return *Scene().GetMovingPositioner(); }
    double Distance(int pane) {
        return (Scene().GetCameraEye(pane) - Scene().GetCameraTarget(pane)).Length();
    }
    // Steps the animation by hand, so the tests that use it depend on the number of ticks and not
    // on the clock.
    void Tick(int n) {
        for (int i = 0; i < n; ++i) {
            View->AnimationTick();
        }
    }
    // Forces a paint at once and returns the back buffer in a fixed pixel format, so two results
    // can be compared with ==. If the paint draws nothing, the earlier picture comes back.
    QImage Shown(const char* name = nullptr) {
        View->Invalidate(false);
        View->UpdateWindow();
        QImage image = View->GetBackBuffer()->convertToFormat(QImage::Format_RGB32);
        if (name) {
            egntest::SavePng(image, name);
        }
        return image;
    }

    // Members are destroyed in reverse order, so the view goes first, while the document and the
    // counter it refers to still exist.
    TModelDocument Document;
    int Ticks = 0;
    std::unique_ptr<CountingView> View;
};

TEST_F(CalibrationViewTest, NamesItselfAndGivesTheSceneItsDocument) {
    EXPECT_STREQ(View->GetViewName(), "Jaw Tracker Setup");
    EXPECT_EQ(View->GetCalibrationDocument(), &Document);
    EXPECT_EQ(Scene().Document, &Document);
    EXPECT_EQ(View->GetScene(), &View->Scene);
    EXPECT_FALSE(View->IsAnimating());
    // Before the first start no positioner shows.
    EXPECT_EQ(Scene().GetShownPositioner(), TCalibrationScene::NoPositioner);
}

TEST_F(CalibrationViewTest, PassesTheSensorPositionAndTheRegionToTheScene) {
    // The scene's x is the third value, y the first and z the second.
    View->UpdateAnimation(1.0, 2.0, 3.0);
    ExpectVecNear(Scene().GetSensorPosition(), Vec(3.0, 1.0, 2.0));
    View->SetMagnetRegion(Vec(-5.0, -6.0, -7.0), Vec(5.0, 6.0, 7.0));
    ExpectVecNear(Scene().GetRegionLow(), Vec(-5.0, -6.0, -7.0));
    ExpectVecNear(Scene().GetRegionHigh(), Vec(5.0, 6.0, 7.0));
    // List number 0 is never a valid display list, so a nonzero value shows that the region was
    // built for drawing as well as stored.
    EXPECT_NE(Scene().GetRegionInsideList(), 0u);
    EXPECT_TRUE(Scene().IsSensorInRegion());
    // The first value becomes the scene's y: 6.5 is above the high y of 6, so the sensor is
    // outside. Taken as z, it would still be inside the limit of 7.
    View->UpdateAnimation(6.5, 0.0, 0.0);
    EXPECT_FALSE(Scene().IsSensorInRegion());
}

TEST_F(CalibrationViewTest, KeysZoomAndStartTheAnimation) {
    // Each key comes as a capital and as its lower-case character code, for example 'I' and 105. Q
    // stands for a key without an effect. The two steps in and two steps out cancel, so the
    // distance ends where it began.
    const struct {
        UINT key;
        double zoom;   // change of pane 0's distance
        bool animates; // starts the positioner animation
    } cases[] = {
        {'I', -10.0, false}, {105, -10.0, false}, {'O', 10.0, false}, {111, 10.0, false},
        {'P', 0.0, true},    {112, 0.0, true},    {'Q', 0.0, false},  {113, 0.0, false},
    };
    for (const auto& c : cases) {
        // Ends the run left by a P row; otherwise the next row would find the view still
        // animating.
        View->StopPositionerAnimation();
        const double before = Distance(0);
        const double before1 = Distance(1);
        View->EvKeyDown(c.key, 1, 0);
        EXPECT_NEAR(Distance(0) - before, c.zoom, 1e-3) << c.key;
        // The second camera moves half as far, 5 for a step of 10. Both differences hold only
        // while neither camera reaches the 50 or 500 limit.
        EXPECT_NEAR(Distance(1) - before1, c.zoom / 2.0, 1e-3) << c.key;
        EXPECT_EQ(View->IsAnimating(), c.animates) << c.key;
    }
}

// A phase of n moving ticks takes n + 1, as the extra tick switches to the next phase or ends the
// run: 50 + 1, 20 + 1, 20 + 1 and 10 + 1 make 104.
TEST_F(CalibrationViewTest, AnimationFollowsItsScheduleTickByTick) {
    const auto& k = TCalibrationScene::KeyPositions;
    View->StartPositionerAnimation();
    ASSERT_TRUE(View->IsAnimating());
    EXPECT_EQ(Scene().GetShownPositioner(), TCalibrationScene::MovingPositionerShown);
    EXPECT_EQ(Scene().GetAnimationPhase(), 1);
    ExpectVecNear(Moving().GetPosition(), k[0]);
    EXPECT_DOUBLE_EQ(Moving().GetAngle(), -30.0);
    // 25 of the 50 ticks is a fraction of 0.5, hence the midpoint of K0 and K1.
    Tick(25);
    ExpectVecNear(Moving().GetPosition(), (k[0] + k[1]) * 0.5);
    Tick(25); // 50: phase 1 has moved all the way
    ExpectVecNear(Moving().GetPosition(), k[1]);
    EXPECT_EQ(View->GetAnimationStep(), 1);
    Tick(1); // 51: on to phase 2
    EXPECT_EQ(View->GetAnimationStep(), 2);
    EXPECT_EQ(Scene().GetAnimationPhase(), 2);
    EXPECT_EQ(View->GetStepTicks(), 20);
    Tick(20); // 71: turned to 0 degrees
    EXPECT_DOUBLE_EQ(Moving().GetAngle(), 0.0);
    Tick(1 + 20); // 92: phase 3 ends on K2
    ExpectVecNear(Moving().GetPosition(), k[2]);
    Tick(1); // 93: phase 4, the target stands at K3
    EXPECT_EQ(View->GetAnimationStep(), 4);
    EXPECT_EQ(View->GetStepTicks(), 10);
    ExpectVecNear(Scene().GetTargetPositioner()->GetPosition(), k[3]);
    Tick(10);
    EXPECT_TRUE(View->IsAnimating()); // 103 ticks
    ExpectVecNear(Moving().GetPosition(), k[3]);
    EXPECT_EQ(Scene().GetShownPositioner(), TCalibrationScene::MovingPositionerShown);
    Tick(1); // 104 ticks: the end
    EXPECT_FALSE(View->IsAnimating());
    EXPECT_EQ(Scene().GetShownPositioner(), TCalibrationScene::TargetPositionerShown);
    ExpectVecNear(Moving().GetPosition(), k[3]);
    // Ticks after the end change nothing.
    Tick(5);
    EXPECT_EQ(Scene().GetShownPositioner(), TCalibrationScene::TargetPositionerShown);
    // Step 5 is one past the last phase and marks a finished run.
    EXPECT_EQ(View->GetAnimationStep(), 5);
}

TEST_F(CalibrationViewTest, PressingPTwiceStartsOneAnimation) {
    View->EvKeyDown('P', 1, 0);
    Tick(10);
    const Vec position = Moving().GetPosition();
    View->EvKeyDown('P', 1, 0);
    View->EvKeyDown(112, 1, 0);
    // A start during a run is ignored: the count stays at 10 and is not set back to 0.
    EXPECT_EQ(View->GetTickCount(), 10);
    EXPECT_EQ(View->GetAnimationStep(), 1);
    ExpectVecNear(Moving().GetPosition(), position);
    // It still ends after its 104 ticks in all.
    Tick(kAnimationTicks - 10 - 1);
    // 10 + 93 = 103 ticks so far, one short of the end.
    EXPECT_TRUE(View->IsAnimating());
    Tick(1);
    EXPECT_FALSE(View->IsAnimating());
}

TEST_F(CalibrationViewTest, AStartAfterTheEndReplaysFromK0) {
    View->StartPositionerAnimation();
    Tick(kAnimationTicks);
    ASSERT_FALSE(View->IsAnimating());
    View->EvKeyDown('P', 1, 0);
    EXPECT_TRUE(View->IsAnimating());
    EXPECT_EQ(Scene().GetShownPositioner(), TCalibrationScene::MovingPositionerShown);
    ExpectVecNear(Moving().GetPosition(), TCalibrationScene::KeyPositions[0]);
    EXPECT_DOUBLE_EQ(Moving().GetAngle(), -30.0);
    EXPECT_EQ(View->GetAnimationStep(), 1);
    // Unlike a start during a run, one after the end resets the tick count, the step and the
    // positioner's place and angle.
    EXPECT_EQ(View->GetTickCount(), 0);
}

TEST_F(CalibrationViewTest, TheTimerPlaysTheAnimationInTheEventLoop) {
    Scene().Animate(Vec(0.0, 0.0, 0.0), Vec());
    QElapsedTimer clock;
    clock.start();
    View->StartPositionerAnimation();
    ASSERT_TRUE(viewtest::WaitFor([&] { return View->GetAnimationStep() >= 3; }));
    Shown("calibration-view-moving.png");
    ASSERT_TRUE(viewtest::WaitFor([&] { return !View->IsAnimating(); }));
    std::printf("positioner animation: %d timer ticks in %lld ms\n", Ticks,
                static_cast<long long>(clock.elapsed()));
    // An exact count shows that the timer neither skipped a step nor went on firing after the last
    // one.
    EXPECT_EQ(Ticks, kAnimationTicks);
    EXPECT_EQ(Scene().GetShownPositioner(), TCalibrationScene::TargetPositionerShown);
    ExpectVecNear(Moving().GetPosition(), TCalibrationScene::KeyPositions[3]);
    const QImage end = Shown("calibration-view-end.png");
    // The second pane ends at 360 + 400 = 760, so x = 790 shows only the clear colour.
    EXPECT_TRUE(ogltest::Near(ogltest::At(end, 790, 10), ogltest::Rgb(230, 230, 230), 2));
}

TEST_F(CalibrationViewTest, DestroyingTheWindowStopsTheTimer) {
    View->StartPositionerAnimation();
    ASSERT_TRUE(viewtest::WaitFor([&] { return Ticks >= 3; }));
    // Closes the window but keeps the view object, so its state can still be queried below.
    View->Destroy();
    EXPECT_FALSE(View->IsAnimating());
    // A second view plays its animation to the end meanwhile; the first
    // gets no tick in all that time.
    const int ticksAtClose = Ticks;
    int otherTicks = 0;
    CountingView other(Document, otherTicks);
    ASSERT_TRUE(other.Create());
    other.StartPositionerAnimation();
    // The wait keeps messages flowing for a whole animation, long enough for a timer left over
    // from the first view to show up in its count.
    ASSERT_TRUE(viewtest::WaitFor([&] { return !other.IsAnimating(); }));
    EXPECT_EQ(otherTicks, kAnimationTicks);
    EXPECT_EQ(Ticks, ticksAtClose);
    // Without a window there is nothing to start.
    View->StartPositionerAnimation();
    EXPECT_FALSE(View->IsAnimating());
}

TEST_F(CalibrationViewTest, DeletingTheViewWhileItAnimatesStopsTheTimer) {
    View->StartPositionerAnimation();
    ASSERT_TRUE(viewtest::WaitFor([&] { return Ticks >= 3; }));
    // Here the view is deleted with no Destroy() call before it, so the deletion itself has to end
    // the timer.
    View.reset();
    const int ticksAtClose = Ticks;
    int otherTicks = 0;
    CountingView other(Document, otherTicks);
    ASSERT_TRUE(other.Create());
    other.StartPositionerAnimation();
    ASSERT_TRUE(viewtest::WaitFor([&] { return !other.IsAnimating(); }));
    EXPECT_EQ(Ticks, ticksAtClose);
}

TEST_F(CalibrationViewTest, ADragTurnsThePaneItStartsIn) {
    const Vec eye0 = Scene().GetCameraEye(0);
    const Vec eye1 = Scene().GetCameraEye(1);
    // The press at x = 100 picks pane 0, and the move ends at 380, inside the strip from 360 to
    // 400 that both panes cover. The drag is long because the trackball turns the camera only a
    // little.
    View->EvLButtonDown(0, OWL::TPoint(100, 300));
    View->EvMouseMove(MK_LBUTTON, OWL::TPoint(380, 400));
    View->EvLButtonUp(0, OWL::TPoint(380, 400));
    EXPECT_GT((Scene().GetCameraEye(0) - eye0).Length(), 0.1);
    ExpectVecNear(Scene().GetCameraEye(1), eye1);
    const Vec turned0 = Scene().GetCameraEye(0);
    // x = 600 lies beyond pane 0, so this drag turns the second camera and must leave the first
    // where the earlier drag put it.
    View->EvLButtonDown(0, OWL::TPoint(600, 300));
    View->EvMouseMove(MK_LBUTTON, OWL::TPoint(780, 100));
    View->EvLButtonUp(0, OWL::TPoint(780, 100));
    EXPECT_GT((Scene().GetCameraEye(1) - eye1).Length(), 0.1);
    ExpectVecNear(Scene().GetCameraEye(0), turned0);
}

TEST_F(CalibrationViewTest, AMinimisedViewDrawsNothing) {
    const QImage before = Shown();
    View->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(View->IsIconic());
    // The region needs corners before it can show, and the sensor moves too, so any drawing now
    // would give a different picture.
    View->SetMagnetRegion(Vec(-30.0, -20.0, -20.0), Vec(30.0, 20.0, 20.0));
    Scene().ShowMagnetRegion = true;
    Scene().Animate(Vec(0.0, 0.0, 0.0), Vec());
    EXPECT_TRUE(Shown() == before);
    View->ShowWindow(SW_RESTORE);
    // The difference after restoring proves that the changes were visible ones, so the equality
    // above came from not drawing.
    EXPECT_FALSE(Shown() == before);
}

} // namespace
