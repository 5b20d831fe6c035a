/*
 * Shows a wavelet document as a 3D scene and turns menu commands, keys, timer ticks and slider
 * moves into changes of the document or the scene. A command for the wavelet type, the number of
 * scales or the vertical scale writes to the document first and then goes through Recompute, which
 * transforms, rebuilds the scene and repaints. The slider and the animation leave the document
 * alone: they move the cut or the angle in the scene and invalidate the window. AnimationTimer is
 * the one record of a running animation, read by the timer handler and by the menu enablers alike.
 */
#include "views/wavelet/Wavelet3DView.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/PictureExport.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "views/wavelet/Wavelet3DDocument.h"
#include "views/wavelet/WaveletModule.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

using namespace clywave;

namespace {

// Page Up, Page Down, End, Home and the four arrows: the slider's own keys.

// The wavelet names of the commands 401 to 441, in order.
constexpr std::array<const char*, CM_WAVELETTYPE_LAST - CM_WAVELETTYPE_FIRST + 1> kTypeNames = {
    "haar",    "meyr",    "morl",    "mexh",    "db1",     "db2",     "db3",
    "db4",     "db5",     "db6",     "db7",     "db8",     "db9",     "db10",
    "coif1",   "coif2",   "coif3",   "coif4",   "coif5",   "sym2",    "sym3",
    "sym4",    "sym5",    "sym6",    "sym7",    "sym8",    "bior1.1", "bior1.3",
    "bior1.5", "bior2.2", "bior2.4", "bior2.6", "bior2.8", "bior3.1", "bior3.3",
    "bior3.5", "bior3.7", "bior3.9", "bior4.4", "bior5.5", "bior6.8"};

// The dialogs' vertical-scale range.
constexpr float kMinimumVerticalScale = 0.1f;
constexpr float kMaximumVerticalScale = 10.0f;

// The edits' texts with their terminating zero: up to three digits of
// scales, up to four characters of a vertical scale.
struct ScalesTransfer {
    // Three digits and the zero, so 999 is the largest number of scales the edit can carry.
    char text[4] = {};
};
struct VerticalScaleTransfer {
    char text[5] = {};
};

// A decimal number in a range typed from "0123456789-." (the minus sign
// only when the range goes below 0).
class TVerticalScaleValidator : public TFloatRangeValidator {
public:
    // The validator decides which characters can be typed as well as the range; with the range
    // used here, 0.1 to 10, the minus sign is left out.
    TVerticalScaleValidator(float minimum, float maximum) : TFloatRangeValidator(minimum, maximum) {
        // Built character by character: in the set's text form "9-." would
        // be a range and take the 9, the minus and the point away.
        ValidChars = OWL::TCharSet("0-9");
        ValidChars += '.';
        if (minimum < 0.0f) {
            ValidChars += '-';
        }
    }
};

// Dialog 6108: the number of scales in edit 24401.
class TWaveletScalesDialog : public OWL::TDialog {
public:
    // The dialog exchanges its text through the caller's buffer, which must outlive it; the caller
    // reads the typed number from there after Execute.
    TWaveletScalesDialog(OWL::TWindow* parent, const char* caption, int maximum,
                         ScalesTransfer* buffer)
        : OWL::TDialog(parent, kWaveletScalesDialog, &clywave::Module()) {
        SetCaption(caption);
        SetTransferBuffer(buffer);
        auto* edit = new OWL::TEdit(this, IDC_WAVELET_SCALES, sizeof buffer->text);
        // The lower limit here is 1, but the document raises small values: a typed 5 is accepted
        // and becomes 10 scales.
        edit->SetValidator(new TIntegerRangeValidator(1, maximum));
    }
};

// Dialog 6117: the vertical scale in edit 6118.
class TVerticalScaleDialog : public OWL::TDialog {
public:
    TVerticalScaleDialog(OWL::TWindow* parent, const char* caption, VerticalScaleTransfer* buffer)
        : OWL::TDialog(parent, kVerticalScaleDialog, &clywave::Module()) {
        SetCaption(caption);
        SetTransferBuffer(buffer);
        auto* edit = new OWL::TEdit(this, IDC_VERTICAL_SCALE, sizeof buffer->text);
        edit->SetValidator(
            new TVerticalScaleValidator(kMinimumVerticalScale, kMaximumVerticalScale));
    }
};

// The result can be empty; StaticName and ShowType then use a built-in English text.
std::string ModuleString(UINT id) {
    return Module().LoadString(id);
}

// The response table entries of the wavelet type commands 401 to 441 and
// their enablers, each calling the view with the command's number.
OWL::TResponseTableEntry TypeCommand(UINT id) {
    return OWL::OnCommandWith(id, &TWavelet3DView::CmWaveletType, id);
}

template <std::size_t... I>
OWL::TResponseTable<TWavelet3DView> MakeResponseTable(std::index_sequence<I...>) {
    return OWL::TResponseTable<TWavelet3DView>{
        {&TGLView::ResponseTable},
        {
            OWL::OnViewNotify(OWL::vnViewClosed, &TWavelet3DView::VnViewClosed),
            OWL::OnViewNotify(vnDataChanged, &TWavelet3DView::VnDataChanged),
            OWL::OnMessage(clydocvw::WM_COPYVIEW, &TWavelet3DView::EvCopyToClipboard),
            OWL::OnChildNotifyAllCodes(TWavelet3DView::kSliderId, &TWavelet3DView::EvSliderNotify),
            OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TWavelet3DView::CmSaveImage),
            OWL::OnCommand(CM_WAVELETSCALES, &TWavelet3DView::CmWaveletScales),
            OWL::OnCommand(CM_WAVELETVERTICALSCALE, &TWavelet3DView::CmVerticalScale),
            OWL::OnCommand(CM_WAVELETANIMATE, &TWavelet3DView::CmAnimate),
            OWL::OnCommandEnable(CM_WAVELETANIMATE, &TWavelet3DView::CeAnimate),
            OWL::OnCommand(CM_WAVELETSTOPANIMATION, &TWavelet3DView::CmStopAnimation),
            OWL::OnCommandEnable(CM_WAVELETSTOPANIMATION, &TWavelet3DView::CeStopAnimation),
            TypeCommand(CM_WAVELETTYPE_FIRST + I)...,
            OWL::OnCommandEnable(CM_WAVELETTYPE_FIRST + I, &TWavelet3DView::CeWaveletType)...,
        }};
}

// The parent window of the view's frame, or null when the view has no frame.
HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

} // namespace

// ---- View --------------------------------------------------------------------------------

const OWL::TResponseTable<TWavelet3DView> TWavelet3DView::ResponseTable =
    MakeResponseTable(std::make_index_sequence<kTypeNames.size()>{});

// The type is taken from the document, so the caption and the checked menu item match it from the
// start. A name without a command gives TypeCommand 0, and then no type is checked.
TWavelet3DView::TWavelet3DView(TWavelet_3D_Document& document, OWL::TWindow* parent)
    : TGLView(document, parent), Document(document) {
    TypeName = Document.GetWaveletType();
    TypeCommand = CommandOfType(TypeName.c_str());
    ShowType(TypeName);
    // The position and size are placeholders; EvSize lays the slider out along the bottom.
    Slider = new TWaveletSlider(this, kSliderId, 0, 0, 10, 10);
    SetViewMenu(new OWL::TMenuDescr(kWaveletViewMenu, 0, 0, 1, 0, 0, 0, &clywave::Module()));
}

TWavelet3DView::~TWavelet3DView() {
    StopAnimation();
}

const char* TWavelet3DView::StaticName() {
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid.
    static const std::string name = [] {
        std::string text = ModuleString(IDS_WAVELET_VIEW_NAME);
        return text.empty() ? std::string("Wavelet Transform View") : text;
    }();
    return name.c_str();
}

// The inverse of TypeOfCommand. The comparison is exact and case-sensitive: "mexh" has index 3 and
// gives 404, while "Mexh" gives 0.
UINT TWavelet3DView::CommandOfType(const char* name) {
    if (!name) {
        return 0;
    }
    for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
        if (std::strcmp(kTypeNames[i], name) == 0) {
            return CM_WAVELETTYPE_FIRST + static_cast<UINT>(i);
        }
    }
    return 0;
}

const char* TWavelet3DView::TypeOfCommand(UINT command) {
    if (command < CM_WAVELETTYPE_FIRST || command > CM_WAVELETTYPE_LAST) {
        return "";
    }
    // The range check above must come first, because the difference is unsigned and indexes the
    // array directly. Command 405 gives index 4, "db1".
    return kTypeNames[command - CM_WAVELETTYPE_FIRST];
}

void TWavelet3DView::ShowType(const std::string& name) {
    std::string caption = ModuleString(IDS_WAVELET_TYPE);
    if (caption.empty()) {
        caption = "Wavelet Type: ";
    }
    caption += name;
    // Keeps 49 characters, leaving room for the zero in kCaptionSize. The built-in prefix has 14,
    // so a name of the full 39 makes 53 and loses its last 4.
    if (caption.size() > kCaptionSize - 1) {
        caption.resize(kCaptionSize - 1);
    }
    Caption = caption;
    Scene.SetCaption(Caption);
}

// The scene receives its document and starting angle before the base class sets up the window.
void TWavelet3DView::SetupWindow() {
    Scene.SetDocument(&Document);
    Scene.Rotate(RotationAngle, RotationAxis);
    TGLView::SetupWindow();
    LoadAcceleratorTable(kWaveletViewAccelerators, clywave::Module());
    const int samples = Document.GetSamples();
    // One slider position per sample, which lets EvSliderNotify turn a position into a fraction by
    // dividing by the number of samples.
    Slider->SetRange(0, samples, true);
    Slider->SetRuler(samples / 64);
    Slider->SetPosition(0);
}

// True when either the frame or the view's own window is minimised; painting and the animation
// both pause on it.
bool TWavelet3DView::FrameIsIconic() const {
    const OWL::TWindow* frame = GetParentO();
    return (frame && frame->IsWindow() && frame->IsIconic()) || (IsWindow() && IsIconic());
}

void TWavelet3DView::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
    if (FrameIsIconic()) {
        return;
    }
    TGLView::Paint(dc, erase, rect);
}

void TWavelet3DView::EvSize(UINT sizeType, const OWL::TSize& size) {
    TGLView::EvSize(sizeType, size);
    if (!Slider) {
        return;
    }
    // The slider takes the lowest sixteenth of the client area: at a height of 480 it is 30 high
    // and starts at 450.
    const int height = size.cy / 16;
    if (Slider->IsWindow()) {
        Slider->MoveWindow(0, size.cy - height, size.cx, height, false);
    } else {
        // Without a window there is nothing to move, so the place goes into the creation
        // attributes and the slider is created there.
        Slider->Attr.X = 0;
        Slider->Attr.Y = size.cy - height;
        Slider->Attr.W = size.cx;
        Slider->Attr.H = height;
    }
}

void TWavelet3DView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    case VK_ESCAPE:
        StopAnimation();
        break;
    case VK_APPS: {
        OWL::TMenuDescr* menu = GetViewMenu();
        if (menu && menu->GetHandle()) {
            // The popup only borrows the first submenu; false keeps it from destroying a menu that
            // belongs to the view's menu descriptor.
            OWL::TPopupMenu popup(::GetSubMenu(menu->GetHandle(), 0), false);
            OWL::TPoint origin(0, 0);
            // TrackPopupMenu expects screen coordinates; the menu opens at the top left corner of
            // the client area.
            ClientToScreen(origin);
            popup.TrackPopupMenu(TPM_RIGHTBUTTON, origin, 0, GetHandle());
        }
        break;
    }
    case VK_F7:
        StartAnimation(kAnimationRate);
        break;
    default:
        TGLView::EvKeyDown(key, repeatCount, flags);
        break;
    }
}

// Deliberately empty: a right click does nothing here and does not reach the base class.
void TWavelet3DView::EvRButtonDown(UINT, const OWL::TPoint&) {}

void TWavelet3DView::StartAnimation(int framesPerSecond) {
    // Whole milliseconds: 10 frames per second give 100. A rate of zero or less, or one above
    // 1000, gives 0 and starts nothing.
    const UINT interval = framesPerSecond > 0 ? static_cast<UINT>(1000 / framesPerSecond) : 0;
    if (AnimationTimer != 0 || interval == 0) {
        return;
    }
    while (AnimationTimer == 0) {
        AnimationTimer = SetTimer(kAnimationTimer, interval);
        if (AnimationTimer != 0) {
            break;
        }
        // Cancel leaves AnimationTimer at 0, so the view counts as not animating and "Animate"
        // stays enabled.
        if (MessageBox(GetHandle(), "Timer Not Available.", "Animation Error",
                       MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
            break;
        }
    }
}

void TWavelet3DView::StopAnimation() {
    if (AnimationTimer != 0) {
        if (IsWindow()) {
            KillTimer(kAnimationTimer);
        }
        // Cleared even when the window is already gone. A timer message still queued after
        // KillTimer is then ignored by EvTimer. The angle is kept, so a new start continues from
        // the same position.
        AnimationTimer = 0;
    }
}

// While minimised the angle does not advance, so the picture resumes where it stood. At one degree
// per tick and ten ticks per second, a full turn takes about 36 seconds.
void TWavelet3DView::EvTimer(UINT) {
    if (AnimationTimer == 0 || FrameIsIconic()) {
        return;
    }
    RotationAngle += RotationStep;
    Scene.Rotate(RotationAngle, RotationAxis);
    Invalidate(false);
}

void TWavelet3DView::EvHScroll(UINT scrollCode, UINT thumbPos, HWND control) {
    // The test for a null control matters: a slider without a window also has a null handle, and
    // the two would compare equal. A notification nobody handles falls through to the base class.
    if (Slider && control && control == Slider->GetHandle() &&
        DispatchChildNotify(kSliderId, scrollCode)) {
        return;
    }
    TGLView::EvHScroll(scrollCode, thumbPos, control);
}

void TWavelet3DView::EvSliderNotify(UINT) {
    const int samples = Document.GetSamples();
    if (!Slider || samples <= 0) {
        return;
    }
    // The cut position is a fraction of the signal: position 250 of 1000 samples gives 0.25. The
    // cast avoids integer division, and the check above keeps a document without samples from
    // dividing by zero.
    Scene.SetCutPosition(static_cast<double>(Slider->GetPosition()) / samples);
    Invalidate(false);
}

bool TWavelet3DView::VnViewClosed(LPARAM) {
    return true;
}

bool TWavelet3DView::VnDataChanged(LPARAM) {
    // Generate needs the scene's rendering context to be current. This only rebuilds the picture
    // from what the document already holds; it does not transform.
    if (Scene.MakeCurrent()) {
        Scene.Generate();
    }
    Invalidate(true);
    return true;
}

LRESULT TWavelet3DView::EvCopyToClipboard(WPARAM width, LPARAM height) {
    return CopyOGLViewToClipboard(MdiClientOf(GetParentO()), this, &Scene, static_cast<int>(width),
                                  static_cast<int>(height))
               ? 1
               : 0;
}

void TWavelet3DView::CmSaveImage() {
    // The bitmap belongs to this method and is released after the save.
    std::unique_ptr<OWL::TBitmap> picture(Scene.DrawToBitmap(this));
    SaveOGLAsImage(picture.get(), this, GetViewName());
}

// The transform waits in an event loop that still handles paints and timers, so this view can be
// repainted or ticked before the call returns. The scene is regenerated whatever the outcome,
// because even a failed transform has already discarded the old surfaces.
void TWavelet3DView::Recompute() {
    SetCapture();
    Hourglass(true);
    Document.WaveletTransform();
    if (Scene.MakeCurrent()) {
        Scene.Generate();
    }
    Hourglass(false);
    ReleaseCapture();
    Invalidate(false);
}

void TWavelet3DView::CmWaveletScales() {
    const std::string caption = ModuleString(IDS_WAVELET_SCALES);
    ScalesTransfer buffer;
    std::snprintf(buffer.text, sizeof buffer.text, "%d", Document.GetScales());
    TWaveletScalesDialog dialog(this, caption.c_str(), Document.GetMaximumScales(), &buffer);
    if (dialog.Execute() != IDOK) {
        return;
    }
    // SetScales frees the coefficients without computing new ones, so Recompute has to follow.
    Document.SetScales(std::atoi(buffer.text));
    Recompute();
}

void TWavelet3DView::CmVerticalScale() {
    const std::string caption = ModuleString(IDS_CHANGE_VERTICAL_SCALE);
    VerticalScaleTransfer buffer;
    // "%g" of the current scale, cut to what the edit holds.
    char current[32] = {};
    // Six significant digits hide the rounding of the float: 0.1f is shown as "0.1". A longer text
    // is cut to four characters, so 0.125 appears as "0.12".
    std::snprintf(current, sizeof current, "%g", static_cast<double>(Document.GetVerticalScale()));
    // Copying four bytes is within bounds even for a text as short as "1", since the source is 32
    // bytes and zero-filled.
    std::memcpy(buffer.text, current, sizeof buffer.text - 1);
    buffer.text[sizeof buffer.text - 1] = '\0';
    TVerticalScaleDialog dialog(this, caption.c_str(), &buffer);
    if (dialog.Execute() != IDOK) {
        return;
    }
    Document.SetVerticalScale(static_cast<float>(std::atof(buffer.text)));
    Recompute();
}

void TWavelet3DView::CmWaveletType(UINT command) {
    TypeName = TypeOfCommand(command);
    TypeCommand = command;
    if (TypeName.empty()) {
        return;
    }
    // The name must reach the document before Recompute, which transforms with the type stored
    // there.
    Document.WaveletName(TypeName.c_str());
    ShowType(TypeName);
    Recompute();
}

void TWavelet3DView::CeWaveletType(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    // Compares with the command last chosen, so at most one type carries the check mark.
    ce.SetCheck(ce.GetId() == TypeCommand ? OWL::TCommandEnabler::Checked
                                          : OWL::TCommandEnabler::Unchecked);
}
