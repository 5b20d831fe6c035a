/*
 * Connects a jaw-tracking recording, a slider and the four-pane scene in one window. Every slider
 * movement reaches SliderMoved, which turns the position into a sample, reads that sample's
 * channels, hands the pose to the scene and asks for a repaint. EvSize gives the slider one
 * position per pixel of client width, and FrameAt relies on that same width to map positions to
 * samples. The scene can also be saved or copied as a picture.
 */
#include "views/egn/OrthoView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DocViewModule.h"
#include "docview/PictureExport.h"
#include "platform/owl/GdiObjects.h"
#include "views/egn/OrthoModelDocument.h"

#include <cmath>
#include <memory>

namespace {

// Page Up, Page Down, End, Home and the four arrows.

// Jaw-tracking channel numbers.
constexpr int kAnteriorPosterior = 0;
constexpr int kVertical = 1;
constexpr int kLateral = 3;
constexpr int kHorizontalRotation = 2;
constexpr int kFrontalRotation = 12;
constexpr int kSagittalRotation = 13;

} // namespace

// ---- View --------------------------------------------------------------------------------

const OWL::TResponseTable<TEGNOrthoView> TEGNOrthoView::ResponseTable{
    {&TGLView::ResponseTable},
    {
        OWL::OnViewNotify(OWL::vnViewClosed, &TEGNOrthoView::VnViewClosed),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TEGNOrthoView::EvCopyView),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TEGNOrthoView::CmSaveAsImage),
    }};

// Without a recording the sample count is 0 and the view stays at frame 0 in the rest pose. The
// count is read once, here. The slider's 10 by 10 size is provisional until EvSize lays it out.
TEGNOrthoView::TEGNOrthoView(TDataDocument& doc, OWL::TWindow* parent) : TGLView(doc, parent) {
    ModelDocument = new TEGNOrthoModelDocument(&doc);
    Recording = doc.GetData();
    SampleCount = Recording ? Recording->SampleCount() : 0;
    Slider = new TEGNOrthoSlider(this, kSliderId, 0, 0, 10, 10);
}

TEGNOrthoView::~TEGNOrthoView() {
    // The model document belongs to the recording's document.
    Scene.Document = nullptr;
}

// The name is loaded on first use and kept, so the returned pointer stays good as long as the view
// lives.
const char* TEGNOrthoView::GetViewName() {
    if (ViewName.empty()) {
        ViewName = clydocvw::LoadAppString(kViewNameString);
        if (ViewName.empty()) {
            ViewName = StaticName();
        }
    }
    return ViewName.c_str();
}

void TEGNOrthoView::SetupWindow() {
    // Set before the base class runs, so that any Generate it sets off finds the model.
    Scene.Document = ModelDocument;
    TGLView::SetupWindow();
}

void TEGNOrthoView::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    if (IsIconic()) {
        return;
    }
    // Passes false whatever the caller asked, as Render clears the whole window itself and erasing
    // first would only flicker.
    TGLView::Paint(dc, false, rect);
}

void TEGNOrthoView::EvSize(UINT sizeType, const OWL::TSize& size) {
    TGLView::EvSize(sizeType, size);
    if (!Slider || size.cx < 1) {
        return;
    }
    Ruler.assign(kRulerMarks, 0);
    // A 2000th of the width, one gap per ruler mark. At 1600 pixels the gap is 0.8 and the rounded
    // marks begin 0, 1, 2, 2, 3; summing the exact gap keeps rounding errors from piling up.
    const double gap = size.cx * 0.0005;
    double at = 0.0;
    for (int& mark : Ruler) {
        mark = static_cast<int>(at + 0.5);
        at += gap;
    }
    const int height = size.cy / 16;
    // An existing control is moved; otherwise the same place, a strip a sixteenth of the client
    // height at the bottom, is stored for its creation.
    if (Slider->IsWindow()) {
        Slider->MoveWindow(0, size.cy - height, size.cx, height, false);
    } else {
        Slider->Attr.X = 0;
        Slider->Attr.Y = size.cy - height;
        Slider->Attr.W = size.cx;
        Slider->Attr.H = height;
    }
    Slider->SetRange(0, size.cx - 1, true);
    // The control takes one mark gap for its ruler.
    Slider->SetRuler(std::max(1, static_cast<int>(std::lround(gap))));
}

unsigned TEGNOrthoView::FrameAt(unsigned sampleCount, int position, int width) {
    if (width < 1 || position < 0 || sampleCount == 0) {
        return 0;
    }
    // With 5000 samples and a width of 1000, position 250 gives frame 1250. Multiplying as double
    // avoids integer overflow, and a position at or past the width is held to the last sample.
    const double frame = std::trunc(static_cast<double>(sampleCount) * position / width);
    return frame >= sampleCount ? sampleCount - 1 : static_cast<unsigned>(frame);
}

void TEGNOrthoView::EvHScroll(UINT scrollCode, UINT thumbPos, HWND control) {
    // Scroll messages from a control carry its handle; those of the slider are handled here and
    // the rest go to the base class.
    if (Slider && control && control == Slider->GetHandle()) {
        SliderMoved();
        return;
    }
    TGLView::EvHScroll(scrollCode, thumbPos, control);
}

void TEGNOrthoView::SliderMoved() {
    if (!Slider) {
        return;
    }
    // Before the window exists the width is 0, for which FrameAt gives frame 0.
    const int width = IsWindow() ? GetClientRect().Width() : 0;
    const unsigned sample = FrameAt(SampleCount, Slider->GetPosition(), width);
    Vec angles;
    Vec position;
    if (Recording && SampleCount > 0) {
        auto value = [this, sample](int channel) {
            const double v = Recording->GetEGNChannelValue(channel, sample);
            // A NaN or infinite sample would spoil the scene's matrices, so it counts as zero.
            return std::isfinite(v) ? v : 0.0;
        };
        // Recordings without rotation keep zero angles, so the jaw is only moved.
        if (Recording->RotationData()) {
            angles =
                Vec(value(kFrontalRotation), value(kHorizontalRotation), value(kSagittalRotation));
        }
        // Channels become scene axes: lateral is x, vertical is y and anterior-posterior is z, the
        // last two with their sign reversed.
        position = Vec(value(kLateral), -value(kVertical), -value(kAnteriorPosterior));
    }
    Scene.SetFrame(static_cast<int>(sample), position, angles);
    Invalidate(false);
}

void TEGNOrthoView::CmSaveAsImage() {
    // The view owns the bitmap and frees it once saving has returned.
    std::unique_ptr<OWL::TBitmap> picture(Scene.DrawToBitmap(this));
    SaveOGLAsImage(picture.get(), this, GetViewName());
}

LRESULT TEGNOrthoView::EvCopyView(WPARAM width, LPARAM height) {
    OWL::TWindow* frame = GetParentO();
    HWND owner = frame ? frame->GetParent() : nullptr;
    return CopyOGLViewToClipboard(owner, this, &Scene, static_cast<int>(width),
                                  static_cast<int>(height))
               ? 1
               : 0;
}

bool TEGNOrthoView::VnViewClosed(LPARAM) {
    return true;
}
