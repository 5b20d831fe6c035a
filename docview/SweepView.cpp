/*
 * Shows a whole recording as one sweep and lets the user slide a zoom cursor over it whose samples
 * appear in a linked zoom view. Painting builds the graph on demand from the client size, scales,
 * channel mask and multiplier, draws it at once or in paced steps, and then lays pause marks and
 * the cursor on top. Keys, mouse and synchronisation from other views all end in MoveCursor, which
 * redraws the cursor by XOR and posts the new range to the zoom view. Pixel and sample conversions
 * depend on the current graph and give 0 without one.
 */
#include "docview/SweepView.h"

#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/LabelBar.h"
#include "docview/SubViews.h"
#include "docview/SweepGraph.h"
#include "docview/ZoomView.h"
#include "image/BitmapButton.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Keyboard.h"
#include "platform/owl/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace clydocvw;

namespace {

// A response table entry that calls CmVerticalScale with the command's id.
OWL::TResponseTableEntry VerticalScaleCommand(UINT id) {
    return OWL::OnCommandWith(id, &TSweepView::CmVerticalScale, id);
}

// The view name `id` loaded once into a buffer that lives as long as the
// library (40 characters, as the view name buffers always were).
const char* ViewNameBuffer(char (&buffer)[40], UINT id) {
    const std::string text = LoadAppString(id);
    std::strncpy(buffer, text.c_str(), sizeof(buffer) - 1);
    // strncpy adds no terminator when the text fills all 39 copied characters, so the last byte is
    // set by hand.
    buffer[sizeof(buffer) - 1] = '\0';
    return buffer;
}

} // namespace

// ---------------------------------------------------------------------------
// TZoomCursor

TZoomCursor::TZoomCursor(const OWL::TRect& rect, unsigned minX, unsigned maxX)
    : Rect(rect), MinX(minX), MaxX(maxX), Width(rect.right - rect.left) {}

// The cursor holds only its rectangle and limits; it does not erase itself from the screen when
// deleted, so whoever deletes it has to repaint or erase it first.
TZoomCursor::~TZoomCursor() = default;

// Drawing in XOR mode means a second call at the same position restores the pixels below. Callers
// therefore draw once to erase, move the rectangle, and draw again; an unpaired call leaves a
// stray outline or removes a wanted one.
void TZoomCursor::Draw(OWL::TDC& dc) {
    const int oldRop = dc.SetROP2(R2_XORPEN);
    // With a transparent background the gaps of the dotted centre line leave the trace untouched.
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    OWL::TPen outline(OWL::TColor::White, 1, PS_SOLID);
    dc.SelectObject(outline);
    dc.MoveTo(Rect.left, Rect.top);
    dc.LineTo(Rect.right, Rect.top);
    dc.LineTo(Rect.right, Rect.bottom);
    dc.LineTo(Rect.left, Rect.bottom);
    dc.LineTo(Rect.left, Rect.top);
    OWL::TPen centre(OWL::TColor::White, 1, PS_DOT);
    dc.SelectObject(centre);
    const int x = Rect.left + Width / 2;
    dc.MoveTo(x, Rect.top);
    dc.LineTo(x, Rect.bottom);
    // Both pens are destroyed at the end of this function, so the old pen must be back in the
    // device context before that.
    dc.RestorePen();
    dc.SetBkMode(oldBkMode);
    dc.SetROP2(oldRop);
}

// Decides whether a move to x makes sense and may change x, pulling it to the nearest limit. With
// limits 50 to 800 and a width of 100, an x of 750 becomes 700 and the result is true; asked again
// while standing at 700 it is false, which saves a useless redraw.
bool TZoomCursor::CanMove(unsigned& x) {
    // The largest left edge keeps the right edge within MaxX. The comparison comes first because
    // the unsigned subtraction would wrap to a huge value for a cursor wider than MaxX.
    const unsigned maxLeft = MaxX >= static_cast<unsigned>(Width) ? MaxX - Width : 0;
    if (x >= MinX && x <= maxLeft) {
        return true;
    }
    const unsigned limit = x < MinX ? MinX : maxLeft;
    if (static_cast<unsigned>(Rect.left) == limit) {
        return false;
    }
    x = limit;
    return true;
}

// Changes the rectangle only. The old outline must be erased before this call, because its
// position is lost afterwards.
void TZoomCursor::Move(unsigned x) {
    Rect.left = static_cast<int>(x);
    Rect.right = static_cast<int>(x) + Width;
}

// The left and top edges belong to the cursor, the right and bottom edges do not, as is usual for
// Windows rectangles.
bool TZoomCursor::HitTest(const OWL::TPoint& point) const {
    return point.x >= Rect.left && point.x < Rect.right && point.y >= Rect.top &&
           point.y < Rect.bottom;
}

// ---------------------------------------------------------------------------
// TSweepView: construction, OWL overrides

const OWL::TResponseTable<TSweepView> TSweepView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnViewNotify(vnDataChanged, &TSweepView::VnUpdate),
        OWL::OnViewNotify(vnScaleChanged, &TSweepView::VnScaleChanged),
        OWL::OnViewNotify(OWL::vnCommit, &TSweepView::VnCommit),
        OWL::OnViewNotify(OWL::vnRevert, &TSweepView::VnRevert),
        OWL::OnViewNotify(OWL::vnViewClosed, &TSweepView::VnViewClosed),
        OWL::OnViewNotify(vnSwitchViewGroup, &TSweepView::VnViewGroup),
        OWL::OnViewNotify(vnSyncSample, &TSweepView::VnSyncSample),
        OWL::OnMessage(WM_COPYVIEW, &TSweepView::EvCopyView),
        OWL::OnMessage(WM_LABELBARDONE, &TSweepView::EvLabelBarDone),
        OWL::OnCommand(CM_ZOOM, &TSweepView::EvZoom),
        OWL::OnCommand(CM_ZOOMWIDTH, &TSweepView::CmZoomWidth),
        OWL::OnCommand(CM_MARKWINDOW, &TSweepView::EvMark),
        OWL::OnCommand(CM_UNMARKWINDOW, &TSweepView::EvUnMark),
        OWL::OnCommand(CM_UNMARKALL, &TSweepView::EvUnMarkAll),
        OWL::OnCommand(CM_ENDZOOM, &TSweepView::EvEndZoom),
        OWL::OnCommand(CM_GRID, &TSweepView::CmGrid),
        VerticalScaleCommand(CM_VERTICALSCALE1),
        VerticalScaleCommand(CM_VERTICALSCALE2),
        VerticalScaleCommand(CM_VERTICALSCALE5),
        VerticalScaleCommand(CM_VERTICALSCALE10),
        VerticalScaleCommand(CM_VERTICALSCALEPOINT5),
        VerticalScaleCommand(CM_VERTICALSCALE20),
        OWL::OnCommand(CM_EDITCOPY, &TSweepView::CmCopy),
        OWL::OnCommand(CM_SLOW1, &TSweepView::EvSlow1),
        OWL::OnCommand(CM_SLOW2, &TSweepView::EvSlow2),
        OWL::OnCommand(CM_SLOW4, &TSweepView::EvSlow3),
        OWL::OnCommand(CM_SLOW8, &TSweepView::EvSlow4),
        OWL::OnCommand(CM_SAVEASIMAGE, &TSweepView::CmSaveAsImage),
        OWL::OnCommand(CM_REDUCEAMPLITUDE, &TSweepView::EvChangeMultiplier),
        OWL::OnCommand(CM_LABELBUTTON, &TSweepView::ShowLabelDialog),
        OWL::OnCommandEnable(CM_REDUCEAMPLITUDE, &TSweepView::EvChangeMultiplierEnable),
        OWL::OnCommandEnable(CM_ZOOMWIDTH, &TSweepView::CmZoomWidthEnable),
        OWL::OnCommandEnable(CM_EDITCOPY, &TSweepView::CmCopyEnable),
        OWL::OnCommandEnable(CM_VERTICALSCALEPOINT5, &TSweepView::CmVerticalScalePoint5Enable),
        OWL::OnCommandEnable(CM_VERTICALSCALE1, &TSweepView::CmVerticalScale1Enable),
        OWL::OnCommandEnable(CM_VERTICALSCALE2, &TSweepView::CmVerticalScale2Enable),
        OWL::OnCommandEnable(CM_VERTICALSCALE5, &TSweepView::CmVerticalScale5Enable),
        OWL::OnCommandEnable(CM_VERTICALSCALE10, &TSweepView::CmVerticalScale10Enable),
        OWL::OnCommandEnable(CM_VERTICALSCALE20, &TSweepView::CmVerticalScale20Enable),
        OWL::OnCommandEnable(CM_VERTICALSCALEMENU, &TSweepView::CmScalePopupEnable),
        OWL::OnCommandEnable(CM_ZOOM, &TSweepView::EvZoomEnable),
        OWL::OnCommandEnable(CM_MARKWINDOW, &TSweepView::EvMarkEnable),
        OWL::OnCommandEnable(CM_UNMARKWINDOW, &TSweepView::EvUnMarkEnable),
        OWL::OnCommandEnable(CM_UNMARKALL, &TSweepView::EvUnMarkEnable),
        OWL::OnCommandEnable(CM_ENDZOOM, &TSweepView::EvEndZoomEnable),
        OWL::OnCommandEnable(CM_GRID, &TSweepView::CmGridEnable),
    }};

TSweepView::TSweepView(TDataDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Document(&doc) {
    RawDataFile* recording = Document->GetData();
    // The label button exists only if the recording already has pauses when the view is
    // constructed.
    if (recording && recording->NumberOfPauses() > 0) {
        OWL::TModule& module = clydocvw::Module();
        auto* normal = new OWL::TBitmap(module, kLabelButtonNormal);
        auto* pressed = new OWL::TBitmap(module, kLabelButtonPressed);
        auto* focused = new OWL::TBitmap(module, kLabelButtonNormal);
        LabelButton = new TBitmapButton(this, static_cast<int>(CM_LABELBUTTON), normal, pressed,
                                        focused, nullptr, nullptr, nullptr, 0, 0, normal->Width(),
                                        normal->Height(), &module);
    }
    SetViewMenu(new OWL::TMenuDescr(kSweepViewMenu, 0, 0, 1, 0, 0, 0, &clydocvw::Module()));
}

// The paced drawing is stopped first because its callbacks hold this view and its graph. The
// graph, cursor, zoom view and drag context are deleted only after that.
TSweepView::~TSweepView() {
    SlowDrawing.Stop();
    HideLabelDialog();
    delete Graph;
    Graph = nullptr;
    delete ZoomCursor;
    ZoomCursor = nullptr;
    DeleteZoomView();
    delete DragDC;
    DragDC = nullptr;
}

void TSweepView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    // The keys of the view menu (F5 to F9) come from the library's table.
    if (LoadsViewAccelerators) {
        LoadAcceleratorTable(kSweepViewAccelerators, clydocvw::Module());
    }
    GetGridSetting();
}

LRESULT TSweepView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The label bar gets a look at each message first, but its answer is not used: the view
    // handles the message as well.
    if (LabelBar) {
        LabelBar->DialogFunction(msg, wParam, lParam);
    }
    return OWL::TWindowView::WindowProc(msg, wParam, lParam);
}

const char* TSweepView::StaticName() {
    static char name[40];
    return ViewNameBuffer(name, IDS_COMBINED_SWEEP);
}

const char* TSweepView::GetViewName() { return StaticName(); }

bool TSweepView::CanClose() {
    // The grid setting is saved before the document is asked, so it is stored even when the
    // document then refuses to close.
    SaveGridSetting();
    return Document->CanClose();
}

bool TSweepView::IsPrinter(const OWL::TDC& dc) {
    return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

void TSweepView::PrepareDC(OWL::TDC& dc) {
    OWL::TRect client = GetClientRect();
    SetupDC(dc, client);
}

// ---------------------------------------------------------------------------
// Drawing

void TSweepView::BuildGraph() {
    // An existing graph is kept as it is. Code that changes the size, the scales or the multiplier
    // must therefore delete Graph and set it to null, so that the next call builds one with the
    // new values.
    if (Graph) {
        return;
    }
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return;
    }
    const OWL::TRect client = GetClientRect();
    double scales[16];
    for (int slot = 0; slot < 16; ++slot) {
        scales[slot] = Document->Scale(slot);
    }
    Graph = new TSweepGraph(0, 0, Origin.x, Origin.y, client.right, client.bottom, recording,
                            scales, GlobalGraphColors(), ChannelMask, Multiplier);
}

void TSweepView::Show(OWL::TDC& dc) {
    BuildGraph();
    ShowGraph(dc);
}

// Runs the drawing in its fixed order: grid switch, frame and axes, data set preparation, then the
// samples. Returns false without drawing when there is no graph, for instance because the document
// has no recording.
bool TSweepView::ShowGraph(OWL::TDC& dc) {
    if (!Graph) {
        return false;
    }
    // A new drawing of the window replaces a slowed one still running (a
    // copy or a printout starts the graph afresh, which ends that one).
    if (dc.GetWindow()) {
        SlowDrawing.Stop();
    }
    Graph->Grid(GridOn);
    Graph->Show(dc);
    Graph->InitializeData(dc, true);
    // The divisor counts only while a slowed redraw is wanted; clearing it makes DrawGraphData
    // draw the whole trace at once.
    if (!SlowRedraw) {
        SlowDivisor = 0;
    }
    DrawGraphData(dc);
    return true;
}

void TSweepView::DrawGraphData(OWL::TDC& dc) {
    // Only a window's drawing is slowed: a copy or a printout is drawn at once.
    const int divisor = dc.GetWindow() ? SlowDivisor : 0;
    // With a divisor above 0 this call may leave columns pending, which the timer callbacks below
    // then finish.
    Graph->DrawData(dc, 0, divisor);
    if (divisor <= 0) {
        return;
    }
    if (!Graph->DataPending()) {
        // Drawn at once after all: this paint draws the overlays.
        if (SlowRepeat) {
            Invalidate(true);
        } else {
            SlowRedraw = false;
        }
        return;
    }
    // The callback remembers which graph it was started for, and compares the pointers before
    // using it, since a resize or a scale change can delete the graph between two steps.
    TSweepGraph* graph = Graph;
    SlowDrawing.Start(
        GetHandle(),
        [this, graph](OWL::TDC& client, double elapsedMs) {
            if (Graph != graph) {
                return false; // the graph was replaced; its paint starts afresh
            }
            // Each step needs the same coordinate setup as the paint that began the drawing, or
            // the later columns would not line up with the first ones.
            PrepareDC(client);
            return graph->ContinueData(client, elapsedMs);
        },
        [this] { SlowPassDrawn(); });
}

void TSweepView::SlowPassDrawn() {
    // When repeating, SlowRedraw stays set, so the next ShowGraph keeps the divisor and starts
    // another paced pass. Otherwise clearing it makes the coming paint draw everything at full
    // speed.
    if (!SlowRepeat) {
        SlowRedraw = false;
    }
    // Repeating: the next slowed drawing; else one normal paint, which puts
    // the view's overlays back over the trace.
    Invalidate(SlowRepeat);
}

// Returns false for a minimized frame, where only the icon background is drawn; the caller must
// then draw no overlays. On success `client` receives the client rectangle that was used.
bool TSweepView::PaintGraph(OWL::TDC& dc, OWL::TRect& client) {
    if (Parent && Parent->IsIconic()) {
        DefWindowProc(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetHDC()), 0);
        return false;
    }
    client = GetClientRect();
    SetupDC(dc, client);
    Show(dc);
    return true;
}

void TSweepView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    OWL::TRect client;
    if (!PaintGraph(dc, client)) {
        return;
    }

    RawDataFile* recording = Document->GetData();
    const int pauses = recording ? recording->NumberOfPauses() : 0;
    // Pause lines and section headers are drawn for 1 to 10 pauses; with more than 10 both are
    // left out.
    if (pauses >= 1 && pauses <= 10) {
        OWL::TColor color = GetGridColor();
        // White grid lines would vanish on white paper, so a printout uses black instead.
        if (IsPrinter(dc) && color == OWL::TColor::White) {
            color = OWL::TColor::Black;
        }
        const OWL::TColor oldText = dc.SetTextColor(color);
        OWL::TPen pen(color, 2, PS_SOLID);
        dc.SelectObject(pen);
        OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_BOLD);
        dc.SelectObject(font);
        const int oldBkMode = dc.SetBkMode(TRANSPARENT);
        for (int p = 0; p < pauses; ++p) {
            const int x = static_cast<int>(CursorPositionFromSample(static_cast<unsigned>(recording->GetPause(p))));
            dc.MoveTo(x, client.top + Origin.y);
            dc.LineTo(x, client.bottom + Origin.y);
        }
        // A recording with n pauses has n + 1 sections, so this loop runs once more than the one
        // before. With 2 pauses, header 0 stands at the left edge of the graph, header 1 at pause
        // 0 and header 2 at pause 1.
        for (int i = 0; i <= pauses; ++i) {
            const int x = i == 0 ? (Graph ? Graph->XOrigin() : Origin.x)
                                 : static_cast<int>(CursorPositionFromSample(
                                       static_cast<unsigned>(recording->GetPause(i - 1))));
            dc.TextOut(x + 2, client.bottom - 1, recording->GetSectionHeader(i));
        }
        dc.SetTextColor(oldText);
        dc.RestorePen();
        dc.RestoreFont();
        dc.SetBkMode(oldBkMode);
    }
    // The cursor comes last because XOR works on the pixels already there: it has to be applied
    // once to the finished picture, so that the next move can erase it. Printouts leave it out.
    if (!IsPrinter(dc)) {
        Draw_Cursor(dc);
    }
}

// Reporting the background as erased keeps Windows from filling the window before Paint, which
// would flicker.
bool TSweepView::EvEraseBkgnd(HDC) { return true; }

void TSweepView::Draw_Cursor(OWL::TDC& dc) {
    if (ZoomCursor) {
        ZoomCursor->Draw(dc);
    }
}

// The item is a view pointer carried in an LPARAM. The qualified call runs this class's own
// handler even if a derived class has another.
OWL::TView* TSweepView::NoteViewClosed(LPARAM item) {
    TSweepView::VnViewClosed(item);
    return reinterpret_cast<OWL::TView*>(item);
}

// Wraps a change to the cursor in an erase and a redraw. It borrows the device context of a
// running drag, or opens one for the duration of the call and closes only what it opened.
void TSweepView::ChangeZoomCursor(const std::function<void()>& change) {
    const bool began = DragDC == nullptr;
    if (began) {
        StartDrag();
    }
    if (ZoomCursor && DragDC) {
        ZoomCursor->Draw(*DragDC);
    }
    change();
    // Tested again because `change` may have deleted or replaced the cursor.
    if (ZoomCursor && DragDC) {
        ZoomCursor->Draw(*DragDC);
    }
    if (began) {
        EndDrag();
    }
}

// Returns false for an unchanged size, which keeps the current graph. Otherwise it stores the
// size, asks for a repaint and drops the graph, since the width and height are fixed when a graph
// is built.
bool TSweepView::TakeClientSize(const OWL::TSize& size) {
    if (size.cx == ClientRect.right && size.cy == ClientRect.bottom) {
        return false;
    }
    ClientRect = OWL::TRect(0, 0, size.cx, size.cy);
    InvalidateRect(ClientRect, false);
    delete Graph;
    Graph = nullptr;
    return true;
}

void TSweepView::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindowView::EvSize(sizeType, size);
    // A minimized or zero-height window keeps its old size and graph, so restoring it to the same
    // size needs no rebuilding.
    if (sizeType == SIZE_MINIMIZED || (size.cx == 0 && size.cy == 0) || size.cy == 0) {
        return;
    }
    if (TakeClientSize(size)) {
        // The graph is rebuilt now and not at the next paint, because the cursor conversions below
        // need its samples per pixel and would give 0 without it.
        BuildGraph();
        if (Graph) {
            Graph->Grid(GridOn);
        }
        if (ZoomCursor) {
            // The cursor is placed from the sample last sent to the zoom view, not from its old
            // pixel position, so it stays over the same part of the recording at the new scale.
            ReplaceZoomCursor(static_cast<int>(CursorPositionFromSample(ZoomRequest.FirstSample)),
                              static_cast<int>(CursorWidthFromSample(ZoomWidth)), ClientRect.bottom);
        }
        if (LabelBar) {
            // Closing and reopening the label bar makes it anew for the changed window size.
            HideLabelDialog();
            ShowLabelDialog();
        }
    }
    MoveLabelButton();
}

// ---------------------------------------------------------------------------
// Conversions between window x and samples

unsigned TSweepView::SampleNumberFromCursor(unsigned x) {
    // Positions on or left of the graph's origin count as sample 0; the signed comparison keeps
    // the subtraction below from going negative.
    if (!Graph || static_cast<int>(x) <= Origin.x) {
        return 0;
    }
    // With 4 samples per pixel and an origin of 50, x = 150 gives 4 * 100 = sample 400. Fractions
    // are cut off.
    return static_cast<unsigned>(Graph->DataFactor() * (static_cast<int>(x) - Origin.x));
}

unsigned TSweepView::SampleNumberFromCursorWidth(unsigned w) {
    if (!Graph) {
        return 0;
    }
    return static_cast<unsigned>(Graph->DataFactor() * w);
}

// The reverse of SampleNumberFromCursor, rounded to the nearest pixel: sample 400 at 4 samples per
// pixel and origin 50 gives 150. Because of the rounding, converting there and back can shift a
// sample number slightly when the factor is not whole.
unsigned TSweepView::CursorPositionFromSample(unsigned s) {
    const double f = Graph ? Graph->DataFactor() : 0.0;
    // Covers both a missing graph and a factor of 0, which would otherwise be a division by zero.
    if (f <= 0.0) {
        return 0;
    }
    return static_cast<unsigned>(std::floor(s / f + 0.5) + Origin.x);
}

unsigned TSweepView::CursorWidthFromSample(unsigned n) {
    const double f = Graph ? Graph->DataFactor() : 0.0;
    if (f <= 0.0) {
        return 0;
    }
    return static_cast<unsigned>(std::floor(n / f + 0.5));
}

// Only the low 16 bits are kept. BuildGraph reads the mask when it creates a graph, and
// OpenZoomView hands it on to the zoom view.
void TSweepView::SetChannelMask(unsigned mask) { ChannelMask = static_cast<unsigned short>(mask & 0xFFFF); }

// ---------------------------------------------------------------------------
// Zoom

void TSweepView::ReplaceZoomCursor(int left, int width, int bottom) {
    // Only swaps the object; nothing is drawn or erased, so the caller has to repaint. The cursor
    // may later move between the graph's origin and the right edge of the client area.
    delete ZoomCursor;
    ZoomCursor = new TZoomCursor(OWL::TRect(left, Origin.y, left + width, bottom),
                                 static_cast<unsigned>(Origin.x),
                                 static_cast<unsigned>(std::max(0, static_cast<int>(GetClientRect().right))));
}

// Opens the zoom view and puts the cursor at the start of the recording. Returns false for an
// empty recording or when no zoom view can be created; in the second case the window may already
// have been resized.
bool TSweepView::BeginZoom(bool minimizeOthers) {
    RawDataFile* recording = Document->GetData();
    if (!recording || recording->SampleCount() == 0) {
        return false;
    }
    unsigned width = ZoomWidth;
    // Halves the width until it fits: a width of 512 on 200 samples becomes 256, then 128. A
    // recording of at least one sample, checked above, keeps the result above 0.
    while (width > recording->SampleCount()) {
        width /= 2;
    }
    if (width != ZoomWidth) {
        ChangeZoomWidth(width);
    }

    OWL::TWindow* frame = Parent;
    // The side-by-side layout applies only when the view's frame sits in an MDI client; elsewhere
    // the windows stay where they are.
    auto* client = frame ? dynamic_cast<OWL::TMDIClient*>(frame->GetParentO()) : nullptr;
    OWL::TRect area;
    if (client) {
        if (minimizeOthers) {
            client->ForEach(DoMinimizeChildren, frame);
        }
        frame->ShowWindow(SW_RESTORE);
        area = client->GetClientRect();
        // The sweep takes the upper left quarter and the zoom view the lower left one. In a client
        // area of 1000 by 600 both are 500 by 300, at (0, 0) and (0, 300). This resize must come
        // before the cursor is made, because it changes the samples per pixel.
        frame->SetWindowPos(nullptr, 0, 0, area.right / 2, area.bottom / 2, SWP_NOZORDER);
    }

    if (!OpenZoomView("ZOOM")) {
        return false;
    }

    OWL::TWindow* zoomFrame = ZoomView->GetParentO();
    if (client && zoomFrame) {
        zoomFrame->SetWindowPos(frame->GetHandle(), 0, area.bottom / 2, area.right / 2,
                                area.bottom / 2, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }

    const int bottom = frame ? frame->GetClientRect().bottom : GetClientRect().bottom;
    ReplaceZoomCursor(Origin.x, static_cast<int>(CursorWidthFromSample(ZoomWidth)), bottom);

    if (client) {
        // Creating the zoom view may have activated its frame, so the sweep is made active again
        // and receives the keys that move the cursor.
        client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame->GetHandle()), 0);
    }
    UpdateZoomWindow(ZoomCursor->GetPosition(), ZoomWidth);
    return true;
}

// Creates the view for the template matching `key` and links the two views to each other. Returns
// null without a document manager, without a template, or when the template yields another kind of
// view. An already open zoom view is deleted only once a template has been found.
TZoomView* TSweepView::OpenZoomView(const char* key) {
    if (!GetDocument().HasDocManager()) {
        return nullptr;
    }
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    OWL::TDocTemplate* tpl = manager.MatchTemplate(key);
    if (!tpl) {
        return nullptr;
    }
    DeleteZoomView();
    OWL::TView* view = manager.CreateView(*Document, tpl);
    auto* zoom = dynamic_cast<TZoomView*>(view);
    if (!zoom) {
        delete view;
        return nullptr;
    }
    ZoomView = zoom;
    zoom->SweepOwner = this;
    ZoomView->SetChannelMask(ChannelMask);
    return zoom;
}

// ZoomView is cleared before the deletion, so a close notification arriving meanwhile finds no
// zoom view and does nothing. The back link is cut too, so the dying view no longer refers to this
// one.
void TSweepView::DeleteZoomView() {
    TZoomView* zoom = ZoomView;
    ZoomView = nullptr;
    if (zoom) {
        zoom->SweepOwner = nullptr;
        delete zoom;
    }
}

// For a zoom view that is closing by itself: links and cursor are dropped, but the view is not
// deleted here. Null or a view other than the current one is ignored.
void TSweepView::ForgetZoomView(TZoomView* zoom) {
    if (!zoom || zoom != ZoomView) {
        return;
    }
    zoom->SweepOwner = nullptr;
    ZoomView = nullptr;
    delete ZoomCursor;
    ZoomCursor = nullptr;
    if (IsWindow()) {
        Invalidate(false);
    }
}

// Unlike ForgetZoomView, this deletes the zoom view itself, then removes the cursor and repaints
// to wipe it off the trace.
void TSweepView::EndZoom() {
    DeleteZoomView();
    delete ZoomCursor;
    ZoomCursor = nullptr;
    if (IsWindow()) {
        Invalidate(false);
    }
}

// Without a cursor only the number is stored, and BeginZoom uses it later. With one, the cursor
// keeps its first sample and gets the new width.
void TSweepView::ChangeZoomWidth(unsigned width) {
    ZoomWidth = width;
    if (!ZoomCursor) {
        return;
    }
    const unsigned sample = SampleNumberFromCursor(ZoomCursor->GetPosition());
    InvalidateRect(ClientRect, false);
    int left = static_cast<int>(CursorPositionFromSample(sample));
    const int cursorWidth = static_cast<int>(CursorWidthFromSample(width));
    // A wider cursor may reach past the right edge and is then shifted left: with a client width
    // of 800, a left of 750 and a width of 100 it starts at 700.
    if (left + cursorWidth > ClientRect.right) {
        left = ClientRect.right - cursorWidth;
    }
    ReplaceZoomCursor(left, cursorWidth, ClientRect.bottom);
    UpdateZoomWindow(static_cast<unsigned>(std::max(0, left)), width);
}

void TSweepView::CmZoomWidth() {
    RawDataFile* recording = Document->GetData();
    if (!ZoomView || !recording) {
        return;
    }
    UnMarkAll();
    unsigned next = ZoomWidth * 2;
    // The width runs 128, 256, 512, 1024, 2048 and back to 128. It starts over early when the
    // recording is shorter: on 1000 samples, 512 is followed by 128.
    if (next > 2048 || next > recording->SampleCount()) {
        next = 128;
    }
    ChangeZoomWidth(next);
}

void TSweepView::UpdateZoomWindow(unsigned x, unsigned width) {
    if (!ZoomView) {
        return;
    }
    ZoomRequest.FirstSample = SampleNumberFromCursor(x);
    ZoomRequest.Width = width;
    // The message carries the address of the member, not a copy. Requests still waiting in the
    // queue therefore all read the newest position, and the request must stay in place until they
    // are handled.
    ZoomView->PostMessage(WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&ZoomRequest));
}

// ---------------------------------------------------------------------------
// Moving the zoom cursor

void TSweepView::StartDrag() {
    // Capturing the mouse brings the button release to this view even when it happens outside the
    // window.
    SetCapture();
    delete DragDC;
    DragDC = new OWL::TClientDC(GetHandle());
    // The drag context must have the same mapping as in Paint, or the XOR drawing would miss the
    // outline it should erase.
    PrepareDC(*DragDC);
}

void TSweepView::EndDrag() {
    delete DragDC;
    DragDC = nullptr;
    ReleaseCapture();
}

// Does the actual move for mouse, keys and synchronisation. It needs an open DragDC, and CanMove
// may change x to the nearest limit first, so the zoom view is told the cursor's real position
// afterwards.
void TSweepView::MoveCursor(unsigned x) {
    if (!DragDC || !ZoomCursor || !ZoomCursor->CanMove(x)) {
        return;
    }
    ZoomCursor->Draw(*DragDC);
    ZoomCursor->Move(x);
    ZoomCursor->Draw(*DragDC);
    UpdateZoomWindow(ZoomCursor->GetPosition(), ZoomWidth);
}

void TSweepView::MoveZoom(unsigned x) {
    // During a mouse drag this would close the drag's device context and release the capture, so
    // the call is ignored.
    if (Dragging) {
        return;
    }
    StartDrag();
    MoveCursor(x);
    EndDrag();
}

// Gives the left edge that centres the cursor on x. With a zoom width of 256 and 4 samples per
// pixel, half the cursor is 32 pixels, so x = 200 gives 168; near the window's left edge the
// result stops at 0.
unsigned TSweepView::CentredCursorLeft(int x) {
    return static_cast<unsigned>(std::max(0, x - static_cast<int>(CursorWidthFromSample(ZoomWidth / 2))));
}

void TSweepView::EvLButtonDown(UINT, const OWL::TPoint& point) {
    // Clicks level with the label bar are meant for the bar and do not move the cursor.
    if (LabelBar && LabelBar->IsWindow() && point.y < LabelBar->GetWindowRect().Height()) {
        return;
    }
    if (!ZoomCursor || Dragging) {
        return;
    }
    Dragging = true;
    StartDrag();
    MoveCursor(CentredCursorLeft(point.x));
    if (!Synchronising) {
        GetDocument().NotifyViews(vnSyncSample, SampleNumberFromCursor(static_cast<unsigned>(std::max(0, point.x))));
    }
}

void TSweepView::EvMouseMove(UINT, const OWL::TPoint& point) {
    // Windows can send mouse moves without any movement, so an unchanged x is skipped. With the
    // mouse captured, x can also be zero or negative left of the window.
    if (!Dragging || !ZoomCursor || point.x == LastMouseX || point.x <= 0) {
        return;
    }
    LastMouseX = point.x;
    MoveCursor(CentredCursorLeft(point.x));
    if (!Synchronising) {
        GetDocument().NotifyViews(vnSyncSample, SampleNumberFromCursor(static_cast<unsigned>(point.x)));
    }
}

void TSweepView::EvLButtonUp(UINT, const OWL::TPoint&) {
    if (Dragging) {
        Dragging = false;
        EndDrag();
    }
}

// With a zoom view open the right button marks the current window and tells the other views;
// otherwise it asks the frame to add a view.
void TSweepView::EvRButtonUp(UINT, const OWL::TPoint&) {
    if (ZoomView) {
        MarkWindow();
        GetDocument().NotifyViews(vnWindowMarked, 0, this);
    } else if (Parent) {
        Parent->SendMessage(WM_COMMAND, CM_ADDVIEW, 0);
    }
}

bool TSweepView::VnSyncSample(LPARAM sample) {
    if (!Graph || !ZoomCursor) {
        return true;
    }
    // The sample is to lie in the middle of the cursor. At 4 samples per pixel, origin 50 and zoom
    // width 256, sample 1200 is at x = 350 and the left edge becomes 318.
    const int x = std::max(0, static_cast<int>(CursorPositionFromSample(static_cast<unsigned>(sample))) -
                                  static_cast<int>(CursorWidthFromSample(ZoomWidth / 2)));
    // While this is set, the mouse handlers and NotifyCursorCentre send no vnSyncSample, so
    // synchronised views do not notify each other in circles.
    Synchronising = true;
    // A context already open belongs to a running drag and must survive this call; only one opened
    // here is closed again.
    if (DragDC) {
        MoveCursor(static_cast<unsigned>(x));
    } else {
        StartDrag();
        MoveCursor(static_cast<unsigned>(x));
        EndDrag();
    }
    Synchronising = false;
    return true;
}

// Sends the sample in the middle of the cursor, the same meaning VnSyncSample gives to the value
// it receives.
void TSweepView::NotifyCursorCentre() {
    if (!Synchronising && ZoomCursor) {
        GetDocument().NotifyViews(vnSyncSample,
                                  SampleNumberFromCursor(ZoomCursor->GetPosition()) + ZoomWidth / 2);
    }
}

// ---------------------------------------------------------------------------
// Keyboard

void TSweepView::ShowViewMenuPopup() {
    OWL::TMenuDescr* menu = GetViewMenu();
    if (!menu || !menu->GetHandle()) {
        return;
    }
    OWL::TPopupMenu popup(::GetSubMenu(menu->GetHandle(), 0), false);
    // The menu opens at the top left corner of the client area, since a key and not a mouse
    // position asked for it.
    OWL::TPoint point(0, 0);
    ClientToScreen(point);
    popup.TrackPopupMenu(TPM_RIGHTBUTTON, point, 0, GetHandle());
}

void TSweepView::EvKeyDown(UINT key, UINT, UINT) {
    const bool zooming = ZoomCursor != nullptr;
    switch (key) {
    case VK_F6:
        if (!ZoomView) {
            EvZoom();
        } else {
            DefaultProcessing();
        }
        return;
    case VK_F5: CmZoomWidth(); return;
    case VK_F7: EvMark(); return;
    case VK_F8: UnMarkWindow(); return;
    case VK_F9: EndZoom(); return;
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT: {
        if (!zooming) {
            return;
        }
        const int left = static_cast<int>(ZoomCursor->GetPosition());
        // The arrow keys step by one cursor width, or by 1 with Shift, as a negative key state
        // means the key is down. One more pixel is added below: from 100 with a width of 64, Left
        // leads to 35 and Right to 165.
        const int step = GetKeyState(VK_SHIFT) < 0 ? 1 : static_cast<int>(CursorWidthFromSample(ZoomWidth));
        int x = 0;
        switch (key) {
        case VK_HOME: x = Origin.x; break;
        // This lies beyond the last allowed position; CanMove pulls it back so that the cursor
        // ends at the right edge.
        case VK_END: x = ClientRect.right; break;
        case VK_LEFT: x = left - step - 1; break;
        default: x = left + step + 1; break;
        }
        // A step past the left edge stops at the edge instead of wrapping
        // round to the far right.
        MoveZoom(static_cast<unsigned>(std::max(0, x)));
        // MoveZoom informs only the zoom view, so the other views are told separately.
        NotifyCursorCentre();
        return;
    }
    case VK_ESCAPE:
        // Ends a paced or repeating drawing. With SlowRedraw off, the repaint requested below
        // draws the full trace at once.
        SlowDrawing.Stop();
        SlowRedraw = false;
        SlowRepeat = false;
        Invalidate(true);
        return;
    case VK_RETURN: return;
    case VK_APPS: ShowViewMenuPopup(); return;
    default: DefaultProcessing(); return;
    }
}

// ---------------------------------------------------------------------------
// Marking: nothing here; derived views mark windows in their summaries.

void TSweepView::MarkWindow() {}
void TSweepView::UnMarkWindow() {}
void TSweepView::UnMarkAll() {}
int TSweepView::NumberOfMarkers() { return 0; }

// ---------------------------------------------------------------------------
// Commands and notifications

void TSweepView::EvZoom() { BeginZoom(true); }

void TSweepView::EvMark() {
    if (ZoomView) {
        MarkWindow();
        GetDocument().NotifyViews(vnWindowMarked, 0, this);
    }
}

void TSweepView::EvUnMark() {
    if (ZoomView) {
        UnMarkWindow();
    }
}

void TSweepView::EvUnMarkAll() {
    if (ZoomView) {
        UnMarkAll();
    }
}

void TSweepView::EvEndZoom() {
    if (ZoomView) {
        EndZoom();
    }
}

void TSweepView::CmGrid() {
    GridOn = !GridOn;
    if (Graph) {
        Graph->Grid(GridOn);
    }
    Invalidate(true);
}

void TSweepView::EvChangeMultiplier() {
    // Switches between 1 and 4. The multiplier is passed to the graph when it is built, so the old
    // graph is dropped and the next paint makes a new one.
    Multiplier = Multiplier >= 4.0 ? 1.0 : 4.0;
    delete Graph;
    Graph = nullptr;
    Invalidate(true);
}

LRESULT TSweepView::EvLabelBarDone(WPARAM, LPARAM) {
    HideLabelDialog();
    return 0;
}

bool TSweepView::VnUpdate(LPARAM) {
    // The graph is kept, because ShowGraph prepares its data afresh at each paint.
    Invalidate(true);
    return true;
}

bool TSweepView::VnScaleChanged(LPARAM) {
    // The scale factors are read in BuildGraph, so a repaint alone would still use the old ones.
    delete Graph;
    Graph = nullptr;
    Invalidate(true);
    return true;
}

bool TSweepView::VnCommit(LPARAM) { return true; }

bool TSweepView::VnRevert(LPARAM) {
    Invalidate(true);
    return true;
}

bool TSweepView::VnViewClosed(LPARAM view) {
    // A closing zoom view normally tells this view itself (ForgetZoomView)
    // before the document announces it.
    if (!ZoomView || reinterpret_cast<const OWL::TView*>(view) != static_cast<const OWL::TView*>(ZoomView)) {
        return true;
    }
    ForgetZoomView(ZoomView);
    return false;
}

bool TSweepView::VnViewGroup(LPARAM group) {
    if (group != kCombinedSweepGroup) {
        return true;
    }
    // The sweep's frame comes forward first and the zoom frame after it, so the zoom view is not
    // left hidden behind it.
    clydocvw::BringAloneToFront(Parent);
    if (ZoomView && ZoomView->GetParentO()) {
        BringToFront(ZoomView->GetParentO());
    }
    return false;
}

// ---------------------------------------------------------------------------
// Command enablers

void TSweepView::EvChangeMultiplierEnable(OWL::TCommandEnabler& ce) {
    // The check mark stands for the reduced amplitude: on at a multiplier of 1, off at 4.
    ce.SetCheck(Multiplier < 4.0 ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}

void TSweepView::CmZoomWidthEnable(OWL::TCommandEnabler& ce) { ce.Enable(false); }

void TSweepView::CmCopyEnable(OWL::TCommandEnabler& ce) { ce.Enable(Graph != nullptr); }

void TSweepView::SetScaleCheck(OWL::TCommandEnabler& ce, double scale) {
    ce.SetCheck(IsCurrentScale(scale) ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}

void TSweepView::CmVerticalScalePoint5Enable(OWL::TCommandEnabler& ce) { SetScaleCheck(ce, 0.5); }
void TSweepView::CmVerticalScale1Enable(OWL::TCommandEnabler& ce) { SetScaleCheck(ce, 1.0); }
void TSweepView::CmVerticalScale2Enable(OWL::TCommandEnabler& ce) { SetScaleCheck(ce, 2.0); }
void TSweepView::CmVerticalScale5Enable(OWL::TCommandEnabler& ce) { SetScaleCheck(ce, 5.0); }
void TSweepView::CmVerticalScale10Enable(OWL::TCommandEnabler& ce) { SetScaleCheck(ce, 10.0); }
void TSweepView::CmVerticalScale20Enable(OWL::TCommandEnabler& ce) { SetScaleCheck(ce, 20.0); }

void TSweepView::CmScalePopupEnable(OWL::TCommandEnabler& ce) { ce.Enable(true); }

// Only one zoom view can be open at a time.
void TSweepView::EvZoomEnable(OWL::TCommandEnabler& ce) { ce.Enable(ZoomView == nullptr); }

void TSweepView::EvMarkEnable(OWL::TCommandEnabler& ce) { ce.Enable(false); }

void TSweepView::EvUnMarkEnable(OWL::TCommandEnabler& ce) {
    // Serves both unmark commands. With the marker count of 0 that this class returns, they stay
    // disabled even while a zoom view is open.
    ce.Enable(ZoomView != nullptr && NumberOfMarkers() > 0);
}

void TSweepView::EvEndZoomEnable(OWL::TCommandEnabler& ce) { ce.Enable(ZoomView != nullptr); }

void TSweepView::CmGridEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(GridOn ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}
