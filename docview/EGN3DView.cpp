/*
 * Turns keys, timer ticks, menu commands and document notices into changes of a 3D scene's eye,
 * marks and display lists, and then asks for a repaint. RotationAngle is the view's own record of
 * where the eye stands on its circle; the front and side keys and the timer set it together with
 * the scene's eye point. Work on display lists first makes the scene's OpenGL context current and
 * is skipped when that fails. A scale command only changes the trace document; the lists are
 * recorded again when the scale notice arrives.
 */
#include "docview/EGN3DView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DocViewModule.h"
#include "docview/EGN3DDocument.h"
#include "docview/PictureExport.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"

#include <cmath>
#include <memory>
#include <numbers>

using namespace clydocvw;

namespace {

constexpr UINT kAnimationTimer = 1;
// Ten ticks a second. StartAnimation counts ten steps per second, so the two must change together.
constexpr UINT kAnimationPeriod = 100; // ms
constexpr int kChannelVertical = 1;

// Virtual-key codes the view answers.
constexpr UINT kKeyEscape = 27;
constexpr UINT kKeyUp = 38;
constexpr UINT kKeyDown = 40;
constexpr UINT kKeyF7 = 118;
constexpr double kEyeStep = 2.0;

// Scales bytes to the 0..1 range the scene's colours use: 51 becomes 0.2 and 255 becomes 1.
Vec ColourOf(const OWL::TColor& colour) {
    return Vec(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
}

HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

} // namespace

const OWL::TResponseTable<TEGN3DView> TEGN3DView::ResponseTable{
    {&TGLView::ResponseTable},
    {
        OWL::OnCommand(CM_VERTICALSCALE1, &TEGN3DView::CmScale1),
        OWL::OnCommand(CM_VERTICALSCALE2, &TEGN3DView::CmScale2),
        OWL::OnCommand(CM_VERTICALSCALE5, &TEGN3DView::CmScale5),
        OWL::OnCommand(CM_VERTICALSCALE10, &TEGN3DView::CmScale10),
        OWL::OnCommand(CM_VERTICALSCALEPOINT5, &TEGN3DView::CmScalePoint5),
        OWL::OnCommandEnable(CM_VERTICALSCALE1, &TEGN3DView::CeScale1),
        OWL::OnCommandEnable(CM_VERTICALSCALE2, &TEGN3DView::CeScale2),
        OWL::OnCommandEnable(CM_VERTICALSCALE5, &TEGN3DView::CeScale5),
        OWL::OnCommandEnable(CM_VERTICALSCALE10, &TEGN3DView::CeScale10),
        OWL::OnCommandEnable(CM_VERTICALSCALEPOINT5, &TEGN3DView::CeScalePoint5),
        OWL::OnCommand(CM_EGN3DGRID, &TEGN3DView::CmGrid),
        OWL::OnCommandEnable(CM_EGN3DGRID, &TEGN3DView::CeGrid),
        OWL::OnCommand(CM_ANIMATE, &TEGN3DView::CmAnimate),
        OWL::OnCommandEnable(CM_ANIMATE, &TEGN3DView::CeAnimate),
        OWL::OnCommand(CM_STOPANIMATION, &TEGN3DView::CmStopAnimation),
        OWL::OnCommandEnable(CM_STOPANIMATION, &TEGN3DView::CeStopAnimation),
        OWL::OnCommandEnable(CM_VERTICALSCALEMENU, &TEGN3DView::CeScaleMenu),
        OWL::OnCommand(CM_SAVEASIMAGE, &TEGN3DView::CmSaveAsImage),
        OWL::OnMessage(WM_COPYVIEW, &TEGN3DView::EvCopyView),
        OWL::OnViewNotify(vnScaleChanged, &TEGN3DView::VnScaleChanged),
        OWL::OnViewNotify(OWL::vnViewClosed, &TEGN3DView::VnViewClosed),
    }};

// The eye starts at 30 degrees, inside the sweep from 0 to 90. The scene does not know the model
// document yet; SetupWindow hands it over.
TEGN3DView::TEGN3DView(TDataDocument& trace, OWL::TWindow* parent)
    : TGLView(trace, parent), Trace(trace), MaxRotation(std::numbers::pi / 2.0),
      RotationAngle(std::numbers::pi / 6.0) {
    ModelDocument = new TEGN_3D_Document(&trace);
    SetViewMenu(new OWL::TMenuDescr(kEGN3DViewMenu, 0, 0, 1, 0, 0, 0, &clydocvw::Module()));
}

// The members still exist while this body runs, so the scene must forget the model document before
// it is deleted; otherwise its own destruction would start with a dangling pointer.
TEGN3DView::~TEGN3DView() {
    StopAnimation();
    // The scene's lists go first (the scene member), then the window; the
    // model document is this view's own.
    Scene.Document = nullptr;
    delete ModelDocument;
    ModelDocument = nullptr;
}

// Loads the name once and keeps it in a member, because the caller gets a pointer into the string.
// The built-in name stands in when the resource gives no text.
const char* TEGN3DView::GetViewName() {
    if (ViewName.empty()) {
        ViewName = LoadAppString(IDS_3D_JAW_TRACKER_VIEW);
        if (ViewName.empty()) {
            ViewName = StaticName();
        }
    }
    return ViewName.c_str();
}

void TEGN3DView::SetupWindow() {
    // The document goes in before the base class sets up the window, so the scene already has its
    // model if it is used there. The eye is turned last, from the position the scene has by then.
    Scene.Document = ModelDocument;
    TGLView::SetupWindow();
    RotateTo(RotationAngle);
}

// Maps recording axes to scene axes before scaling: (1, 2, 3) becomes (3, -1, -2). Marks must pass
// through here to lie on the path, which is drawn with the same scale.
Vec TEGN3DView::ScenePoint(double a, double b, double c) const {
    const Vec scale = ModelDocument ? ModelDocument->GetAxisScale() : Vec();
    return Vec(c, -a, -b) * scale;
}

// The invalidation only queues a repaint, so it may come before the sphere exists. A return of 0
// means no context and no sphere; OpenGL does not use 0 as the name of a list.
unsigned TEGN3DView::MarkSphere(double a, double b, double c, OWL::TColor colour) {
    Invalidate(false);
    if (!Scene.MakeCurrent()) {
        return 0;
    }
    return Scene.AddSphere(ScenePoint(a, b, c), ColourOf(colour));
}

unsigned TEGN3DView::MarkX(double a, double b, double c, OWL::TColor colour) {
    Invalidate(false);
    if (!Scene.MakeCurrent()) {
        return 0;
    }
    return Scene.AddCross(ScenePoint(a, b, c), ColourOf(colour));
}

// An id that is not a sphere changes nothing in the scene, but the repaint is still asked for.
void TEGN3DView::RemoveObject(unsigned id) {
    if (Scene.MakeCurrent()) {
        Scene.RemoveSphere(id);
    }
    Invalidate(false);
}

// Takes an absolute angle, not an increment, and neither stores it nor repaints; that is left to
// the caller.
void TEGN3DView::RotateTo(double angle) {
    Scene.SetEyePoint(TEGN3DScene::RotateEye(Scene.GetEyePoint(), angle));
}

// Moves along the line through the look-at point, which itself stays put; a negative distance goes
// nearer. From the front view, eye z = 16 and look-at z = -1, the up arrow's -2 puts the eye at z
// = 14.
void TEGN3DView::MoveEye(double distance) {
    const Vec eye = Scene.GetEyePoint();
    const Vec away = (eye - Scene.GetLookAt()).Normalize();
    Scene.SetEyePoint(eye + away * distance);
    Invalidate();
}

void TEGN3DView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    case kKeyEscape:
        StopAnimation();
        break;
    case kKeyUp:
        MoveEye(-kEyeStep);
        break;
    case kKeyDown:
        MoveEye(kEyeStep);
        break;
    case 'F':
    case 102:
        // Angle 0 is the +z side for RotateEye, so the record is set to match the new eye point
        // and a later sweep goes on from here.
        Scene.SetEyePoint(Vec(0.0, -3.0, 16.0));
        Scene.SetLookAt(Vec(0.0, -3.0, -1.0));
        Scene.SetUpDirection(Vec(0.0, 100.0, 0.0));
        RotationAngle = 0.0;
        Invalidate();
        break;
    case 'H':
    case 104:
        // The look-at point lies 1 off the vertical through the eye, so the line of sight is not
        // parallel to the up vector. The part of that vector across the line of sight points
        // towards +z. RotationAngle keeps its value, as this eye is not on the sweep's circle.
        Scene.SetEyePoint(Vec(0.0, 16.0, 0.0));
        Scene.SetLookAt(Vec(0.0, 0.0, -1.0));
        Scene.SetUpDirection(Vec(0.0, -100.0, 0.0));
        Invalidate();
        break;
    case 'S':
    case 115:
        Scene.SetEyePoint(Vec(16.0, -3.0, 0.0));
        Scene.SetUpDirection(Vec(0.0, 100.0, 0.0));
        Scene.SetLookAt(Vec(0.0, -3.0, -1.0));
        RotationAngle = std::numbers::pi / 2.0;
        Invalidate();
        break;
    case kKeyF7:
        StartAnimation(5);
        break;
    default:
        TGLView::EvKeyDown(key, repeatCount, flags);
        break;
    }
}

void TEGN3DView::StartAnimation(int n) {
    const bool wasNegative = RotationStep < 0.0;
    RotationStep = (MaxRotation - MinRotation) / (n * 10.0);
    if (wasNegative) {
        RotationStep = -RotationStep;
    }
    // A running timer is left alone, so only the step changes. Without one the user may retry; on
    // cancel AnimationTimer stays 0 and the view counts as not animating.
    while (AnimationTimer == 0) {
        AnimationTimer = SetTimer(kAnimationTimer, kAnimationPeriod);
        if (AnimationTimer != 0) {
            break;
        }
        if (MessageBox(GetHandle(), "Timer Not Available.", "Animation Error",
                       MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
            break;
        }
    }
}

// Angle and step are kept, so the next start goes on from the same place. The destructor calls
// this too, perhaps with no window left, hence the test before KillTimer.
void TEGN3DView::StopAnimation() {
    if (AnimationTimer != 0) {
        if (IsWindow()) {
            KillTimer(kAnimationTimer);
        }
        AnimationTimer = 0;
    }
}

void TEGN3DView::EvTimer(UINT) {
    // KillTimer does not remove ticks already in the message queue; the zero timer id drops those.
    // A minimized window keeps its angle until it is restored.
    if (AnimationTimer == 0 || (IsWindow() && IsIconic())) {
        return;
    }
    if (RotationAngle >= MaxRotation || RotationAngle <= MinRotation) {
        RotationStep = -RotationStep;
    }
    RotationAngle += RotationStep;
    RotateTo(RotationAngle);
    Invalidate(false);
}

void TEGN3DView::EvRButtonUp(UINT, const OWL::TPoint&) {
    if (Parent) {
        Parent->SendMessage(WM_COMMAND, CM_ADDVIEW, 0);
    }
}

void TEGN3DView::SetScale(double factor) {
    Trace.ChangeScale(factor);
}

void TEGN3DView::CheckScale(OWL::TCommandEnabler& ce, double factor) {
    ce.Enable(true);
    RawDataFile* data = Trace.GetData();
    // 255 stands for "no recording". An order of 16 or more is not looked up in the document and
    // leaves the item unchecked.
    const int order = data ? data->GetChannelOrder(kChannelVertical) : 255;
    const bool current = order < 16 && std::fabs(Trace.Scale(order) - factor) < 0.001;
    ce.SetCheck(current ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}

void TEGN3DView::CmGrid() {
    Scene.Grid = !Scene.Grid;
    Invalidate(false);
}

void TEGN3DView::CeGrid(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(Scene.Grid ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}

void TEGN3DView::CmSaveAsImage() {
    // The bitmap is owned here and is deleted once SaveOGLAsImage has returned.
    std::unique_ptr<OWL::TBitmap> picture(Scene.DrawToBitmap(this));
    SaveOGLAsImage(picture.get(), this, GetViewName());
}

LRESULT TEGN3DView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyOGLViewToClipboard(MdiClientOf(Parent), this, &Scene, static_cast<int>(width),
                                  static_cast<int>(height))
               ? 1
               : 0;
}

bool TEGN3DView::VnScaleChanged(LPARAM) {
    // Crosses hold positions already multiplied by the old scale, so they are deleted before the
    // lists are recorded at the new one.
    if (Scene.MakeCurrent()) {
        Scene.DeleteCrosses();
        Scene.Generate();
    }
    Invalidate();
    return true;
}

bool TEGN3DView::VnViewClosed(LPARAM) {
    return true;
}
