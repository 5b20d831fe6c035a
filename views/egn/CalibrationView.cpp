/*
 * Turns key presses, timer ticks and sensor positions into changes of a 3D scene, then asks for a
 * repaint. The positioner animation is a small state machine driven by one window timer; its state
 * is the phase number, the ticks spent in that phase and the phase's length. A nonzero timer
 * handle marks it as running, so a second start or a second stop does nothing. The scene gets its
 * document during window set-up, before the base class does its own.
 */
#include "views/egn/CalibrationView.h"

#include "model3d/ModelDocument.h"

#include <cstdio>

namespace {

constexpr UINT kAnimationTimer = 1;

// Virtual-key codes the view answers.
constexpr UINT kKeyZoomIn = 'I';
constexpr UINT kKeyNumpad9 = 105;
constexpr UINT kKeyZoomOut = 'O';
constexpr UINT kKeyNumpadDivide = 111;
constexpr UINT kKeyAnimate = 'P';
constexpr UINT kKeyF1 = 112;

// Zoom step of one key press (pane 0; pane 1 moves half as far).
constexpr double kZoomStep = 10.0;

// Ticks that move the positioner in each phase (phase 1 is set up by the
// start); every phase takes one more tick to pass to the next.
constexpr int kPhase1Ticks = 50;
// Serves phases 2 to 4 only, giving 20, 20 and 10 ticks. With the extra tick per phase the whole
// run takes 51 + 21 + 21 + 11 = 104 ticks, nominally 2.08 seconds.
int TicksOfPhase(int phase) {
    return phase == 4 ? 10 : 20;
}
constexpr int kLastPhase = 4;

} // namespace

const OWL::TResponseTable<T3D_Calibration_View> T3D_Calibration_View::ResponseTable{
    {&TGLView::ResponseTable},
    {
        OWL::OnViewNotify(OWL::vnViewClosed, &T3D_Calibration_View::VnViewClosed),
    }};

T3D_Calibration_View::T3D_Calibration_View(TModelDocument& doc, OWL::TWindow* parent)
    : TGLView(doc, parent), Document(&doc) {}

T3D_Calibration_View::~T3D_Calibration_View() {
    StopPositionerAnimation();
}

const char* T3D_Calibration_View::GetViewName() {
    static char name[40] = {};
    if (name[0] == '\0') {
        std::snprintf(name, sizeof name, "%s", StaticName());
    }
    return name;
}

void T3D_Calibration_View::SetupWindow() {
    Scene.Document = Document;
    TGLView::SetupWindow();
}

void T3D_Calibration_View::CleanupWindow() {
    StopPositionerAnimation();
    TGLView::CleanupWindow();
}

void T3D_Calibration_View::EvDestroy() {
    StopPositionerAnimation();
    TGLView::EvDestroy();
}

bool T3D_Calibration_View::VnViewClosed(LPARAM) {
    return true;
}

void T3D_Calibration_View::EvSize(UINT sizeType, const OWL::TSize& size) {
    TGLView::EvSize(sizeType, size);
}

void T3D_Calibration_View::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    if (IsIconic()) {
        return;
    }
    TGLView::Paint(dc, false, rect);
}

void T3D_Calibration_View::SetMagnetRegion(const Vec& low, const Vec& high) {
    Scene.SetMagnetRegion(low, high);
}

void T3D_Calibration_View::UpdateAnimation(double a, double b, double c) {
    // UpdateAnimation(1, 2, 3) hands the scene (3, 1, 2). The scene is updated even when there is
    // no window to repaint.
    Scene.Animate(Vec(c, a, b), Vec(0.0, 0.0, 0.0));
    if (IsWindow()) {
        Invalidate(false);
    }
}

void T3D_Calibration_View::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    case kKeyZoomIn:
    case kKeyNumpad9:
        Scene.ZoomCameras(-kZoomStep);
        Invalidate(false);
        break;
    case kKeyZoomOut:
    case kKeyNumpadDivide:
        Scene.ZoomCameras(kZoomStep);
        Invalidate(false);
        break;
    case kKeyAnimate:
    case kKeyF1:
        StartPositionerAnimation();
        break;
    default:
        TGLView::EvKeyDown(key, repeatCount, flags);
        break;
    }
}

void T3D_Calibration_View::StartPositionerAnimation() {
    if (AnimationTimer != 0 || !IsWindow()) {
        return;
    }
    AnimationTimer = SetTimer(kAnimationTimer, AnimationPeriod);
    // Without a timer no tick would come, so the start gives up before it touches the scene or the
    // counters.
    if (AnimationTimer == 0) {
        return;
    }
    StepTicks = kPhase1Ticks;
    AnimationStep = 0;
    TickCount = 0;
    Scene.SetShownPositioner(TCalibrationScene::MovingPositionerShown);
    Scene.SetAnimationPhase(0);
    AnimationStep = 1;
    Scene.SetAnimationPhase(AnimationStep);
    Invalidate(false);
}

void T3D_Calibration_View::StopPositionerAnimation() {
    if (AnimationTimer == 0) {
        return;
    }
    // The destructor also comes here, possibly after the window has gone, so the timer is killed
    // only while there is a window to own it.
    if (IsWindow()) {
        KillTimer(kAnimationTimer);
    }
    AnimationTimer = 0;
}

void T3D_Calibration_View::EvTimer(UINT timerId) {
    if (timerId == kAnimationTimer) {
        AnimationTick();
        return;
    }
    TGLView::EvTimer(timerId);
}

void T3D_Calibration_View::AnimationTick() {
    // A timer message already queued when the timer was killed can still arrive; it must not move
    // a stopped animation.
    if (AnimationTimer == 0) {
        return;
    }
    ++TickCount;
    if (TickCount <= StepTicks) {
        // The fraction runs from 0.02 at tick 1 to 1.0 at tick 50 in phase 1; tick 51 moves on to
        // phase 2. The cast prevents an integer division, which would give 0 until the last tick.
        Scene.AnimatePhase(static_cast<double>(TickCount) / StepTicks);
    } else {
        ++AnimationStep;
        if (AnimationStep > kLastPhase) {
            StopPositionerAnimation();
            Scene.SetShownPositioner(TCalibrationScene::TargetPositionerShown);
        } else {
            TickCount = 0;
            StepTicks = TicksOfPhase(AnimationStep);
        }
        // After the last phase this passes 5, with the timer already stopped; the step then stays
        // at 5 until the next start.
        Scene.SetAnimationPhase(AnimationStep);
    }
    if (IsWindow()) {
        Invalidate(true);
    }
}
