/*
 * Connects the skull scene to its window, menu, keys and time slider. Slider input from mouse or
 * keyboard ends in SliderMoved, which converts the position to a sample and notifies the other
 * views; a notification from them arrives in VnTimeChanged, which moves the slider without sending
 * one back. SliderPosition is shared by both directions and stops repeats. Menu commands change
 * the document or the camera angles, refresh the scene where its GL state or lists are affected,
 * and then invalidate the window.
 */
#include "views/egn/SkullView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DocViewModule.h"
#include "docview/PictureExport.h"
#include "platform/owl/ContextMenu.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Validators.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/SkullDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace clyegnvw;

namespace {

// Virtual-key codes the view answers.
constexpr UINT kKeyEscape = 27;
constexpr UINT kKeyUp = 38;
constexpr UINT kKeyDown = 40;
constexpr UINT kKeyI = 73;
constexpr UINT kKeyO = 79;
constexpr UINT kKeyNumpad9 = 105;
constexpr UINT kKeyNumpadDivide = 111;

// Keys the slider handles itself: Page Up, Page Down, End, Home, Left and Right.
constexpr WPARAM kKeyPageUp = 33;
constexpr WPARAM kKeyLeft = 37;
constexpr WPARAM kKeyRight = 39;

constexpr double kFullTurn = 360.0;
constexpr double kHalfTurn = 180.0;

// The cast yields null for a null document as well as for one of another type, so callers need to
// test only the result.
RawDataFile* RecordingOf(OWL::TDocument* document) {
    auto* trace = dynamic_cast<TDataDocument*>(document);
    return trace ? trace->GetData() : nullptr;
}

} // namespace

// ---- TTimeSlider ------------------------------------------------------------------------

const OWL::TResponseTable<TTimeSlider> TTimeSlider::ResponseTable{
    {&OWL::THSlider::ResponseTable}, {OWL::OnMessage(WM_KEYDOWN, &TTimeSlider::EvSliderKeyDown)}};

TTimeSlider::TTimeSlider(T3D_Skull_View* view, int id, int x, int y, int w, int h,
                         OWL::TModule* module)
    : OWL::THSlider(view, id, x, y, w, h, module), View(view) {}

LRESULT TTimeSlider::EvSliderKeyDown(WPARAM key, LPARAM flags) {
    // Codes 33 to 37 are contiguous and end with Left. Up, 38, lies between Left and Right and is
    // left out on purpose of this test, so that it reaches the view and zooms.
    if ((key >= kKeyPageUp && key <= kKeyLeft) || key == kKeyRight) {
        // The slider has to process the key first; EvSliderNotify then reads the position it has
        // moved to.
        const LRESULT result = DefaultProcessing();
        if (View) {
            View->EvSliderNotify();
        }
        return result;
    }
    if (!View || !View->IsWindow()) {
        return DefaultProcessing();
    }
    // Passing other keys on keeps zooming and Escape working while the slider has the focus.
    return View->SendMessage(WM_KEYDOWN, key, flags);
}

void TTimeSlider::SBThumbTrack(int position) {
    if (View) {
        View->SliderMoved(position);
    }
}

// ---- TDegreeDialog ------------------------------------------------------------------------

TDegreeDialog::TDegreeDialog(OWL::TWindow* parent, char* buffer, int minimum, int maximum,
                             OWL::TModule* module)
    : OWL::TDialog(parent, kDegreeDialog, module ? module : &clyegnvw::Module()), Buffer(buffer),
      Minimum(minimum), Maximum(maximum) {
    Edit = new OWL::TEdit(this, kDegreeEditId, kValueSize);
    // The dialog moves the text itself in TransferData, so the edit control must not take part in
    // the transfer.
    Edit->DisableTransfer();
    Edit->SetValidator(new OWL::TRangeValidator(minimum, maximum));
}

void TDegreeDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    if (Buffer) {
        const std::string prompt(Buffer + kPromptOffset,
                                 strnlen(Buffer + kPromptOffset, kPromptSize));
        SetCaption(prompt.c_str());
        SetDlgItemText(kDegreePromptId, prompt.c_str());
    }
}

// The buffer holds the value in its first kValueSize bytes and the prompt at kPromptOffset. OWL
// asks for tdSetData when the dialog opens and tdGetData when it is accepted, so a cancelled
// dialog leaves the caller's value as it was.
UINT TDegreeDialog::TransferData(OWL::TTransferDirection direction) {
    if (!Buffer) {
        return 0;
    }
    if (direction == OWL::tdSetData) {
        SetDlgItemText(kDegreeEditId, std::string(Buffer, strnlen(Buffer, kValueSize)).c_str());
    } else if (direction == OWL::tdGetData) {
        // The size includes the terminating zero, so the text cannot run on into the prompt.
        GetDlgItemText(kDegreeEditId, Buffer, kValueSize);
    }
    return 0;
}

// ---- T3D_Skull_View ---------------------------------------------------------------------

const OWL::TResponseTable<T3D_Skull_View> T3D_Skull_View::ResponseTable{
    {&TGLView::ResponseTable},
    {
        OWL::OnViewNotify(OWL::vnViewClosed, &T3D_Skull_View::VnViewClosed),
        OWL::OnViewNotify(vnSyncSample, &T3D_Skull_View::VnTimeChanged),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &T3D_Skull_View::EvCopyView),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &T3D_Skull_View::CmSaveImage),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TGLView::CmCopy),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TGLView::CeCopy),
        OWL::OnCommand(CM_SKULL_VECTOR, &T3D_Skull_View::CmVector),
        OWL::OnCommand(CM_SKULL_SHADED, &T3D_Skull_View::CmShaded),
        OWL::OnCommand(CM_SKULL_SIMPLE, &T3D_Skull_View::CmSimple),
        OWL::OnCommand(CM_SKULL_COMPLEX, &T3D_Skull_View::CmComplex),
        OWL::OnCommand(CM_SKULL_PAN, &T3D_Skull_View::CmPan),
        OWL::OnCommand(CM_SKULL_TILT, &T3D_Skull_View::CmTilt),
        OWL::OnCommand(CM_SKULL_TILTDOWN, &T3D_Skull_View::CmTiltDown),
        OWL::OnCommand(CM_SKULL_TILTUP, &T3D_Skull_View::CmTiltUp),
        OWL::OnCommand(CM_SKULL_PANLEFT, &T3D_Skull_View::CmPanLeft),
        OWL::OnCommand(CM_SKULL_PANRIGHT, &T3D_Skull_View::CmPanRight),
    }};

T3D_Skull_View::T3D_Skull_View(T3D_Skull_Document& doc, OWL::TWindow* parent)
    : TGLView(doc, parent), Document(doc) {
    Slider = new TTimeSlider(this, kSkullSliderId, 0, 0, 10, 10);
    SetViewMenu(new OWL::TMenuDescr(kSkullViewMenu, 0, 0, 1, 0, 0, 0, &clyegnvw::Module()));
    SetDistance(kInitialDistance);
}

T3D_Skull_View::~T3D_Skull_View() {
    // The scene member goes next, with its lists; it must not read the
    // document after this.
    Scene.Document = nullptr;
}

const char* T3D_Skull_View::GetViewName() {
    // Static because the caller gets a pointer to it. The next call overwrites the text, and a
    // name longer than 39 characters is cut.
    static char name[40];
    const std::string text = clydocvw::LoadAppString(1195);
    std::snprintf(name, sizeof(name), "%s", text.empty() ? StaticName() : text.c_str());
    return name;
}

void T3D_Skull_View::SetupWindow() {
    // Set before the base call, so that the scene already has its document if it is initialised
    // during set-up; Generate compiles no model without one.
    Scene.Document = &Document;
    TGLView::SetupWindow();
    ApplyCamera();
    SliderRange = kSliderRange;
    if (Slider) {
        Slider->SetRange(0, SliderRange, true);
        Slider->SetRuler(10);
    }
}

void T3D_Skull_View::ApplyCamera() {
    SetCameraPosition(Pan, Tilt);
}

void T3D_Skull_View::EvSize(UINT sizeType, const OWL::TSize& size) {
    TGLView::EvSize(sizeType, size);
    // A size message can come before the slider has a window. The slider takes the bottom
    // twentieth: a client height of 400 puts it at y = 380, 20 high.
    if (Slider && Slider->IsWindow()) {
        const int height = size.cy / 20;
        Slider->MoveWindow(0, size.cy - height, size.cx, height, false);
    }
}

void T3D_Skull_View::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    if (IsIconic()) {
        return;
    }
    TGLView::Paint(dc, false, rect);
}

bool T3D_Skull_View::VnViewClosed(LPARAM) {
    return true;
}

// ---- Keys -------------------------------------------------------------------------------

double T3D_Skull_View::GetEyeDistance() const {
    return (Scene.GetEyePoint() - Scene.GetLookAt()).Length();
}

void T3D_Skull_View::Zoom(bool in) {
    const Vec lookAt = Scene.GetLookAt();
    const Vec d = Scene.GetEyePoint() - lookAt;
    double distance = d.Length();
    if (in) {
        distance -= kZoomStep;
        // Negated comparison, so that a NaN distance also ends at the nearest one. The eye
        // therefore never reaches the look-at point, where the viewing direction would be lost.
        if (!(distance >= kNearestDistance)) {
            distance = kNearestDistance;
        }
    } else {
        distance += kZoomStep;
        if (distance > kFarthestDistance) {
            distance = kFarthestDistance;
        }
    }
    Vec direction = d.Normalize();
    // With the eye on the look-at point there is no direction to keep, so the view starts again
    // from the front, along +z.
    if (direction == Vec()) {
        direction = Vec(0.0, 0.0, 1.0);
    }
    Scene.SetEyePoint(lookAt + direction * distance);
    Invalidate(false);
}

void T3D_Skull_View::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    case kKeyEscape:
        Document.StopRequested = true;
        return;
    case kKeyUp:
    case kKeyI:
    case kKeyNumpad9:
        Zoom(true);
        return;
    case kKeyDown:
    case kKeyO:
    case kKeyNumpadDivide:
        Zoom(false);
        return;
    default:
        TGLView::EvKeyDown(key, repeatCount, flags);
    }
}

void T3D_Skull_View::EvRButtonDown(UINT, const OWL::TPoint& point) {
    OWL::TrackContextMenu(*this, clyegnvw::Module(), kSkullViewMenu, point);
}

// ---- Slider and time --------------------------------------------------------------------

void T3D_Skull_View::EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl) {
    if (!Slider || hWndCtl != Slider->GetHandle()) {
        TGLView::EvHScroll(scrollCode, thumbPos, hWndCtl);
        return;
    }
    // While the thumb is dragged the position comes with the message; for the other codes it is
    // read back from the slider.
    if (scrollCode == SB_THUMBTRACK) {
        Slider->SBThumbTrack(static_cast<int>(thumbPos));
    } else {
        EvSliderNotify();
    }
}

void T3D_Skull_View::EvSliderNotify() {
    if (Slider) {
        SliderMoved(Slider->GetPosition());
    }
}

void T3D_Skull_View::SliderMoved(int position) {
    // One action can report the same position more than once, for example a key press that arrives
    // both as a scroll message and from EvSliderKeyDown. Only a real change goes out to the other
    // views.
    if (position == SliderPosition) {
        return;
    }
    SliderPosition = position;
    if (RawDataFile* data = RecordingOf(Document.ParentDocument); data && SliderRange > 0) {
        // With a range of 1000, position 250 in a recording of 8000 samples gives sample 2000. The
        // product is formed in double because it could overflow an unsigned int in a long
        // recording.
        const auto sample = static_cast<unsigned int>(static_cast<double>(data->SampleCount()) *
                                                      position / SliderRange);
        // ParentDocument cannot be null here, since RecordingOf found data in it. The last
        // argument excludes this view from the notification.
        Document.ParentDocument->NotifyViews(vnSyncSample, static_cast<LPARAM>(sample), this);
    }
    Invalidate(false);
}

bool T3D_Skull_View::VnTimeChanged(LPARAM sample) {
    RawDataFile* data = RecordingOf(Document.ParentDocument);
    const unsigned int count = data ? data->SampleCount() : 0;
    if (count == 0) {
        return true;
    }
    // The reverse of SliderMoved: sample 2000 of 8000 with a range of 1000 gives 250. The product
    // is 64 bits wide so that long recordings do not overflow it.
    const long long product = static_cast<long long>(SliderRange) * static_cast<long long>(sample);
    const int position = static_cast<int>(std::trunc(static_cast<double>(product) / count));
    if (Slider) {
        Slider->SetPosition(position, true);
    }
    // Remembering the position makes SliderMoved ignore a later report of the same one, so the
    // views do not keep notifying each other.
    SliderPosition = position;
    return true;
}

// ---- Copy and save ----------------------------------------------------------------------

LRESULT T3D_Skull_View::EvCopyView(WPARAM width, LPARAM height) {
    HWND owner = Parent ? Parent->GetParent() : nullptr;
    return CopyOGLViewToClipboard(owner, this, &Scene, static_cast<int>(width),
                                  static_cast<int>(height))
               ? 1
               : 0;
}

void T3D_Skull_View::CmSaveImage() {
    // The picture belongs to this function; SaveOGLAsImage only gets a pointer to it, which ends
    // with the call.
    std::unique_ptr<OWL::TBitmap> picture(Scene.DrawToBitmap(this));
    SaveOGLAsImage(picture.get(), this, GetViewName());
}

// ---- Model and drawing ------------------------------------------------------------------

void T3D_Skull_View::CmVector() {
    Document.Shaded = false;
    // The polygon mode is set in Init, so Generate alone would not show the change. Without a
    // context no GL call may be made; the flag in the document then takes effect when Init next
    // runs.
    if (Scene.HasContext() && Scene.MakeCurrent()) {
        Scene.Init();
    }
    Invalidate(false);
}

void T3D_Skull_View::CmShaded() {
    Document.Shaded = true;
    if (Scene.HasContext() && Scene.MakeCurrent()) {
        Scene.Init();
    }
    Invalidate(false);
}

void T3D_Skull_View::CmSimple() {
    Document.LoadModel(false);
    // The lists still hold the triangles of the previous model, so they have to be compiled again.
    // Generate also works out the scale for the new extent.
    if (Scene.HasContext() && Scene.MakeCurrent()) {
        Scene.Generate();
    }
    Invalidate(false);
}

void T3D_Skull_View::CmComplex() {
    Document.LoadModel(true);
    if (Scene.HasContext() && Scene.MakeCurrent()) {
        Scene.Generate();
    }
    Invalidate(false);
}

// ---- Camera -------------------------------------------------------------------------------

float T3D_Skull_View::StepAngle(float angle, float step) {
    // Keeps an angle within -180 to 180 as long as it starts there and the step is no more than a
    // full turn: 175 + 10 = 185 becomes -175. Exactly 180 and -180 stay as they are.
    float result = angle + step;
    if (result < -kHalfTurn) {
        result += static_cast<float>(kFullTurn);
    } else if (result > kHalfTurn) {
        result -= static_cast<float>(kFullTurn);
    }
    return result;
}

void T3D_Skull_View::CmTiltDown() {
    Tilt = StepAngle(Tilt, -kAngleStep);
    ApplyCamera();
    Invalidate(false);
}

void T3D_Skull_View::CmTiltUp() {
    Tilt = StepAngle(Tilt, kAngleStep);
    ApplyCamera();
    Invalidate(false);
}

void T3D_Skull_View::CmPanLeft() {
    Pan = StepAngle(Pan, -kAngleStep);
    ApplyCamera();
    Invalidate(false);
}

void T3D_Skull_View::CmPanRight() {
    Pan = StepAngle(Pan, kAngleStep);
    ApplyCamera();
    Invalidate(false);
}

bool T3D_Skull_View::AskAngle(float& angle, UINT promptId) {
    char buffer[TDegreeDialog::kBufferSize] = {};
    const std::string prompt = clyegnvw::Module().LoadString(promptId);
    std::snprintf(buffer + TDegreeDialog::kPromptOffset, TDegreeDialog::kPromptSize + 0u, "%s",
                  prompt.c_str());
    char value[16];
    // The dialog shows whole degrees, so a fraction is dropped: 12.7 is offered as 12.
    std::snprintf(value, sizeof(value), "%d", static_cast<int>(angle));
    // At most four characters of the value, so "-180" fits and a fifth
    // byte stays 0.
    std::memcpy(buffer, value,
                std::min<std::size_t>(std::strlen(value), TDegreeDialog::kValueSize - 1));
    TDegreeDialog dialog(this, buffer);
    if (dialog.Execute() != IDOK) {
        return false;
    }
    // On OK the dialog has written the edited text over the start of the buffer. An empty field
    // reads as 0.
    angle = static_cast<float>(std::atoi(buffer));
    return true;
}

void T3D_Skull_View::CmPan() {
    if (AskAngle(Pan, IDS_SKULL_PAN_PROMPT)) {
        ApplyCamera();
        Invalidate(false);
    }
}

void T3D_Skull_View::CmTilt() {
    if (AskAngle(Tilt, IDS_SKULL_TILT_PROMPT)) {
        ApplyCamera();
        Invalidate(false);
    }
}
