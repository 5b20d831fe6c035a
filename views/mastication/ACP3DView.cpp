/*
 * Shows the 3D chewing pattern in an OpenGL window, turns the eye around it on a timer and moves
 * it nearer or farther by key. Each tick advances the angle and swings the eye about the vertical
 * axis, while the keys shift it along its line of sight. Both work from the eye point held by the
 * scene, so a distance chosen by key survives the animation.
 */
#include "views/mastication/ACP3DView.h"

#include "docview/DocViewModule.h"
#include "docview/PictureExport.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "views/mastication/ACP3DDocument.h"
#include "views/mastication/MasticationViewModule.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace clychwvw;

namespace {

constexpr UINT kAnimationTimer = 1;
constexpr UINT kAnimationPeriod = 100; // ms
// Seconds of one sweep from limit to limit for Animate and F7.
constexpr int kSweepSeconds = 25;

// The eye's distance from the point it looks at: steps and limits.
constexpr double kEyeStep = 0.1;
constexpr double kNearest = 1.1;
constexpr double kFarthest = 8.0;

// Virtual-key codes the view answers.
constexpr UINT kKeyEscape = 27;
constexpr UINT kKeyUp = 38;
constexpr UINT kKeyDown = 40;
constexpr UINT kKeyI = 73;
constexpr UINT kKeyO = 79;
constexpr UINT kKeyNearer = 105;
constexpr UINT kKeyFarther = 111;
constexpr UINT kKeyF7 = 118;

HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

} // namespace

const OWL::TResponseTable<TACP3DView> TACP3DView::ResponseTable{
    {&TGLView::ResponseTable},
    {
        OWL::OnViewNotify(OWL::vnViewClosed, &TACP3DView::VnViewClosed),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TACP3DView::EvCopyView),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TACP3DView::CmSaveAsImage),
        OWL::OnCommand(CM_ACP3D_ANIMATE, &TACP3DView::CmAnimate),
        OWL::OnCommandEnable(CM_ACP3D_ANIMATE, &TACP3DView::CeAnimate),
        OWL::OnCommand(CM_ACP3D_STOP_ANIMATION, &TACP3DView::CmStopAnimation),
        OWL::OnCommandEnable(CM_ACP3D_STOP_ANIMATION, &TACP3DView::CeStopAnimation),
    }};

TACP3DView::TACP3DView(TACP_3D_Document& doc, OWL::TWindow* parent)
    : TGLView(doc, parent), Doc(&doc) {
    SetViewMenu(new OWL::TMenuDescr(kACP3DViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
}

// The document pointer is cleared because the scene, a member, is destroyed only after this body
// has run.
TACP3DView::~TACP3DView() {
    StopAnimation();
    Scene.Document = nullptr;
}

const char* TACP3DView::StaticName() {
    // Built once and kept for the life of the program, so the returned pointer stays valid.
    static const std::string name = [] {
        std::string text = clydocvw::LoadAppString(IDS_ACP3D_VIEW_NAME);
        return text.empty() ? std::string("3D Average Chewing Pattern") : text;
    }();
    return name.c_str();
}

const char* TACP3DView::GetViewName() {
    return StaticName();
}

// The scene gets its document before the base class sets up the window, so nothing drawn from then
// on lacks it. Placing the eye at the current angle last lets the first tick continue from there
// without a jump.
void TACP3DView::SetupWindow() {
    Scene.Document = Doc;
    TGLView::SetupWindow();
    LoadAcceleratorTable(kACP3DViewAccelerators, clychwvw::Module());
    UpdateEyePoint(Angle);
}

// Keeps the eye's height and its distance from the y axis. Angle 0 lies on +z: from (4, 3, 4) the
// radius is about 5.66, giving (0, 3, 5.66).
void TACP3DView::UpdateEyePoint(double angle) {
    const Vec eye = Scene.GetEyePoint();
    const double r = std::hypot(eye.x, eye.z);
    EyePoint = Vec(r * std::sin(angle), eye.y, r * std::cos(angle));
    Scene.SetEyePoint(EyePoint);
}

void TACP3DView::PlaceEye(double distance) {
    const Vec lookAt = Scene.GetLookAt();
    const Vec away = (Scene.GetEyePoint() - lookAt).Normalize();
    EyePoint = lookAt + away * distance;
    Scene.SetEyePoint(EyePoint);
    Invalidate(false);
}

void TACP3DView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    const double distance = (Scene.GetEyePoint() - Scene.GetLookAt()).Length();
    switch (key) {
    case kKeyEscape:
        StopAnimation();
        break;
    case kKeyUp:
    case kKeyI:
    case kKeyNearer:
        PlaceEye(std::max(distance - kEyeStep, kNearest));
        break;
    case kKeyDown:
    case kKeyO:
    case kKeyFarther:
        PlaceEye(std::min(distance + kEyeStep, kFarthest));
        break;
    case kKeyF7:
        StartAnimation(kSweepSeconds);
        break;
    default:
        TGLView::EvKeyDown(key, repeatCount, flags);
        break;
    }
}

// Ten ticks a second make 25 seconds 250 steps from limit to limit. The sign of the old step is
// kept, so a restart goes on in the same direction; with a timer already running, only the speed
// changes.
void TACP3DView::StartAnimation(int seconds) {
    const bool backwards = Step < 0.0;
    Step = (MaxAngle - MinAngle) / (std::max(seconds, 1) * 10.0);
    if (backwards) {
        Step = -Step;
    }
    while (Timer == 0) {
        Timer = SetTimer(kAnimationTimer, kAnimationPeriod);
        if (Timer != 0) {
            break;
        }
        if (MessageBox(GetHandle(), "Timer Not Available.", "Animation Error",
                       MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
            break;
        }
    }
}

// Clearing the timer id also makes EvTimer ignore a tick still waiting in the queue.
void TACP3DView::StopAnimation() {
    if (Timer != 0) {
        if (IsWindow()) {
            KillTimer(kAnimationTimer);
        }
        Timer = 0;
    }
}

void TACP3DView::EvTimer(UINT) {
    if (Timer == 0 || (IsWindow() && IsIconic())) {
        return;
    }
    // The turn comes on the tick after a limit is reached, so the angle may overshoot it by part
    // of a step.
    if (Angle >= MaxAngle || Angle <= MinAngle) {
        Step = -Step;
    }
    Angle += Step;
    UpdateEyePoint(Angle);
    Invalidate(false);
}

void TACP3DView::CmSaveAsImage() {
    std::unique_ptr<OWL::TBitmap> picture(Scene.DrawToBitmap(this));
    SaveOGLAsImage(picture.get(), this, GetViewName());
}

LRESULT TACP3DView::EvCopyView(WPARAM width, LPARAM height) {
    // The requested size arrives in the two message parameters; the sender gets 1 on success and 0
    // on failure.
    return CopyOGLViewToClipboard(MdiClientOf(Parent), this, &Scene, static_cast<int>(width),
                                  static_cast<int>(height))
               ? 1
               : 0;
}

bool TACP3DView::VnViewClosed(LPARAM) {
    return true;
}
