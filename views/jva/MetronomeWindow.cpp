/*
 * Shows the metronome's beat as a moving arrow or as a series of face pictures. The metronome's
 * thread calls UpdateDisplay, which stores the newest step in the atomic Step and posts a message;
 * the window's thread answers it in EvMetronomeStep and draws through DrawStep. StartDisplay must
 * run first, on a window that has a handle, because it computes the geometry that the drawing uses
 * and opens the way for posting; EndDisplay closes it again. Paint rebuilds the whole picture from
 * the same stored step.
 */
#include "views/jva/MetronomeWindow.h"

#include "views/jva/JVAViewModule.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

using namespace clyjvavw;

namespace {

// DrawArrow's point offsets are laid out for 32 pixels, and DrawStep erases a square of this size;
// a new size needs new offsets too.
constexpr int kArrowSize = 32;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 32;
const OWL::TColor kArrowFill(0, 64, 160);
const OWL::TColor kArrowOutline(255, 255, 255);

// Direction and position share one 64-bit value so that a single atomic store publishes both, and
// a reader cannot pair an old direction with a new position. The direction is bit 32 and the
// float's bits fill the low half: up at 0.5 gives 0x13F000000.
unsigned long long PackStep(ArrowDirection direction, float position) {
    return (static_cast<unsigned long long>(direction == ArrowUp ? 1 : 0) << 32) |
           std::bit_cast<std::uint32_t>(position);
}

ArrowDirection StepDirection(unsigned long long step) {
    return (step >> 32) != 0 ? ArrowUp : ArrowDown;
}

float StepPosition(unsigned long long step) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(step & 0xFFFFFFFFULL));
}

} // namespace

// Both mode buttons send the same command, so whichever is visible toggles the mode.
TMetronomeButton::TMetronomeButton(OWL::TWindow* parent, const char* text)
    : OWL::TButton(parent, CM_TOGGLEFACE, text, 0, 0, kButtonWidth, kButtonHeight) {}

TMetronomeButton::~TMetronomeButton() = default;

const OWL::TResponseTable<TMetronomeWindow> TMetronomeWindow::ResponseTable{
    {&OWL::TWindow::ResponseTable},
    {
        OWL::OnCommand(CM_TOGGLEFACE, &TMetronomeWindow::CmToggleFace),
        OWL::OnCommandEnable(CM_TOGGLEFACE, &TMetronomeWindow::CmToggleFaceEnable),
        OWL::OnMessage(WM_METRONOMESTEP, &TMetronomeWindow::EvMetronomeStep),
    }};

// The face series is chosen once, from the patient setting at construction, and its frames are
// loaded from consecutive resource numbers.
TMetronomeWindow::TMetronomeWindow(OWL::TWindow* parent) : OWL::TWindow(parent, nullptr, nullptr) {
    FaceOn = MetronomeFace();
    const int first = FemalePatient() ? kFemaleFaceFirst : kMaleFaceFirst;
    for (int i = 0; i < kFaceFrameCount; ++i) {
        Faces[static_cast<std::size_t>(i)] =
            std::make_unique<OWL::TBitmap>(clyjvavw::Module(), static_cast<UINT>(first + i));
    }
    ClosedText = clyjvavw::Module().LoadString(IDS_METRONOME_CLOSED).substr(0, 79);
    OpenedText = clyjvavw::Module().LoadString(IDS_METRONOME_OPENED).substr(0, 79);
    ArrowBtn = new TMetronomeButton(this, "Arrow");
    FaceBtn = new TMetronomeButton(this, "Face");
}

// Repeats what CleanupWindow does, for a window destroyed without passing through it; a second
// EndDisplay changes nothing.
TMetronomeWindow::~TMetronomeWindow() {
    EndDisplay();
}

void TMetronomeWindow::SetupWindow() {
    // The base comes first: ShowModeButtons skips a button that has no handle yet.
    OWL::TWindow::SetupWindow();
    ShowModeButtons();
}

void TMetronomeWindow::CleanupWindow() {
    EndDisplay();
    // The handler is taken out before it is called, so it runs at most once, even if it leads back
    // here.
    if (auto handler = std::exchange(ClosedHandler, nullptr)) {
        handler();
    }
    OWL::TWindow::CleanupWindow();
}

void TMetronomeWindow::ShowModeButtons() {
    // The visible button switches to the other mode.
    if (FaceBtn->GetHandle()) {
        FaceBtn->ShowWindow(FaceOn ? SW_HIDE : SW_SHOW);
    }
    if (ArrowBtn->GetHandle()) {
        ArrowBtn->ShowWindow(FaceOn ? SW_SHOW : SW_HIDE);
    }
}

ArrowDirection TMetronomeWindow::GetDirection() const {
    return StepDirection(Step.load());
}

float TMetronomeWindow::GetPosition() const {
    return StepPosition(Step.load());
}

int TMetronomeWindow::FaceFrame(float position) {
    return std::clamp(static_cast<int>(std::clamp(position, 0.0f, 1.0f) * 7.0f + 0.5f), 0,
                      kFaceFrameCount - 1);
}

// ---------------------------------------------------------------------------
// The display

void TMetronomeWindow::StartDisplay() {
    if (!GetHandle()) {
        return;
    }
    const OWL::TRect client = GetClientRect();
    const int width = client.Width();
    const int height = client.Height();
    OWL::TClientDC dc(GetHandle());
    const OWL::TSize closed = dc.GetTextExtent(ClosedText);
    const OWL::TSize opened = dc.GetTextExtent(OpenedText);
    ArrowLeft = width / 2 - kArrowSize / 2;
    ArrowTopY = closed.cy + 2;
    // Leaves room for both captions, the arrow and a gap of 2 pixels at each end. With a height of
    // 300 and captions of 16, the arrow starts at 18 and travels 232, so its lowest square ends at
    // 282, just above the caption at 284. A window too low for this gets no travel rather than a
    // negative one.
    TravelHeight = std::max(0, height - ArrowTopY - opened.cy - (kArrowSize + 2));
    ArrowAt = OWL::TPoint(ArrowLeft, ArrowTopY);
    const OWL::TBitmap* face = Faces[0].get();
    // Frame 0 sets the rectangles for the whole series, so the frames need one common size. The
    // face fills the width and is centred vertically: a 200 x 100 frame in a 400 x 300 window
    // becomes 400 x 200 with its top at 50.
    if (face && face->IsValid() && face->Width() > 0) {
        FaceSource = OWL::TRect(0, 0, face->Width(), face->Height());
        const double scale = static_cast<double>(width) / face->Width();
        const int faceHeight = static_cast<int>(face->Height() * scale);
        const int top = (height - faceHeight) / 2;
        FaceDest = OWL::TRect(0, top, width, top + faceHeight);
    }
    // The target is stored before the flag, so a thread that sees the display on also finds the
    // window to post to.
    Target.store(GetHandle());
    DisplayOn.store(true);
    Invalidate(true);
}

void TMetronomeWindow::UpdateDisplay(ArrowDirection direction, float position) {
    // Runs on the metronome's thread: store the step, and have the window's
    // thread draw it. One posted step at a time; later steps overwrite the
    // stored one, so the window always shows the newest.
    Step.store(PackStep(direction, position));
    // The step is already stored at this point, so the getters and the next paint see it even when
    // nothing is posted.
    if (!DisplayOn.load() || StepPosted.exchange(true)) {
        return;
    }
    HWND target = Target.load();
    // If the post fails, the mark has to be taken back; otherwise each later step would believe a
    // message is under way and none would be posted again.
    if (!target || !::PostMessage(target, WM_METRONOMESTEP, 0, 0)) {
        StepPosted.store(false);
    }
}

LRESULT TMetronomeWindow::EvMetronomeStep(WPARAM, LPARAM) {
    // Cleared before DrawStep reads the step. Cleared afterwards, a step stored between the read
    // and the clearing would post nothing and stay undrawn until the next one.
    StepPosted.store(false);
    if (DisplayOn.load() && GetHandle()) {
        OWL::TClientDC dc(GetHandle());
        DrawStep(dc);
    }
    return 0;
}

// A message still in the queue does no harm: EvMetronomeStep finds the flag off and draws nothing.
void TMetronomeWindow::EndDisplay() {
    DisplayOn.store(false);
    Target.store(nullptr);
}

void TMetronomeWindow::EvSize(UINT sizeType, const OWL::TSize& size) {
    // An empty client area, as when the window is minimised, keeps the last usable geometry.
    if (size.cx == 0 || size.cy == 0) {
        return;
    }
    OWL::TWindow::EvSize(sizeType, size);
    if (DisplayOn.load()) {
        StartDisplay();
    }
}

// Passes the choice on to MetronomeFace, from which the constructor takes its initial mode. The
// full repaint is needed because DrawStep clears only the arrow's own square and would leave the
// other mode's picture standing.
void TMetronomeWindow::CmToggleFace() {
    FaceOn = !FaceOn;
    MetronomeFace(FaceOn);
    ShowModeButtons();
    Invalidate(true);
}

void TMetronomeWindow::CmToggleFaceEnable(OWL::TCommandEnabler& ce) {
    ce.SetCheck(FaceOn ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}

// ---------------------------------------------------------------------------
// Drawing (the window's own thread only)

void TMetronomeWindow::DrawCaptions(OWL::TDC& dc) {
    const OWL::TRect client = GetClientRect();
    const int width = client.Width();
    const int height = client.Height();
    const OWL::TColor oldBackground = dc.SetBkColor(GetBackgroundColor());
    const OWL::TColor oldText = dc.SetTextColor(GetGridColor());
    const OWL::TSize closed = dc.GetTextExtent(ClosedText);
    dc.TextOut(width / 2 - closed.cx / 2, 0, ClosedText);
    const OWL::TSize opened = dc.GetTextExtent(OpenedText);
    dc.TextOut(width / 2 - opened.cx / 2, height - opened.cy, OpenedText);
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBackground);
}

void TMetronomeWindow::DrawArrow(OWL::TDC& dc, ArrowDirection direction, int x, int y) {
    // A 32 x 32 arrow: a shaft and a head pointing the way the jaw moves.
    const bool up = direction == ArrowUp;
    // The two directions mirror each other: up has its tip at y + 1, head base at y + 14 and tail
    // at y + 30; down has them at y + 30, y + 17 and y + 1. The points stay inside the square, so
    // erasing that square removes the whole arrow.
    const int tip = up ? y + 1 : y + kArrowSize - 2;
    const int headBase = up ? y + 14 : y + kArrowSize - 15;
    const int tail = up ? y + kArrowSize - 2 : y + 1;
    const OWL::TPoint points[7] = {OWL::TPoint(x + 16, tip),      OWL::TPoint(x + 30, headBase),
                                   OWL::TPoint(x + 21, headBase), OWL::TPoint(x + 21, tail),
                                   OWL::TPoint(x + 11, tail),     OWL::TPoint(x + 11, headBase),
                                   OWL::TPoint(x + 2, headBase)};
    OWL::TBrush brush(kArrowFill);
    OWL::TPen pen(kArrowOutline, 1, PS_SOLID);
    dc.SelectObject(brush);
    dc.SelectObject(pen);
    dc.Polygon(points, 7);
    dc.RestoreBrush();
    dc.RestorePen();
}

void TMetronomeWindow::DrawStep(OWL::TDC& dc) {
    // Loaded once, so that direction and position come from the same step even if the metronome
    // stores a new one meanwhile.
    const unsigned long long step = Step.load();
    const float position = StepPosition(step);
    if (FaceOn) {
        const OWL::TBitmap* face = Faces[static_cast<std::size_t>(FaceFrame(position))].get();
        if (!face || !face->IsValid()) {
            return;
        }
        OWL::TMemoryDC memory(dc);
        memory.SelectObject(*face);
        dc.StretchBlt(FaceDest, memory, FaceSource, SRCCOPY);
        // Takes the frame out of the memory context before that context goes, leaving it free to
        // be selected for a later step.
        memory.RestoreBitmap();
        return;
    }
    // ArrowAt still holds the previous place here: the old square is cleared first, then the arrow
    // moves. At position 0.25 with a top of 18 and a travel of 232, the new y is 18 + 58 = 76.
    dc.FillRect(OWL::TRect(ArrowAt.x, ArrowAt.y, ArrowAt.x + kArrowSize, ArrowAt.y + kArrowSize),
                OWL::TBrush(GetBackgroundColor()));
    const float clamped = std::clamp(position, 0.0f, 1.0f);
    ArrowAt = OWL::TPoint(ArrowLeft, ArrowTopY + static_cast<int>(clamped * TravelHeight));
    DrawArrow(dc, StepDirection(step), ArrowAt.x, ArrowAt.y);
}

void TMetronomeWindow::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    dc.FillRect(rect, OWL::TBrush(GetBackgroundColor()));
    if (!DisplayOn.load()) {
        return;
    }
    DrawCaptions(dc);
    // The picture was filled over: the present step is drawn again at once.
    DrawStep(dc);
}
