/*
 * Shows a stretch of a recording, chosen by a WM_MOVEZOOM message, with a measuring cursor and a
 * time readout. EvMoveZoom stores the stretch, SetDataLimits passes it to the graph, narrowed to a
 * quarter when 4X is on, and Show creates that graph when it is first drawn. Mouse and keys move
 * the cursor through MoveCursor and PlaceCursor, which draw on DragDC, a device context that lives
 * from StartDrag to EndDrag. The readout measures from ReferenceSample, set by CmStartTime, to
 * CursorX.
 */
#include "docview/ZoomView.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphDrawing.h"
#include "docview/GraphSymbol.h"
#include "docview/SweepGraph.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace clydocvw;

const OWL::TResponseTable<TZoomView> TZoomView::ResponseTable{
    {&TSweepView::ResponseTable},
    {
        OWL::OnMessage(WM_MOVEZOOM, &TZoomView::EvMoveZoom),
        OWL::OnCommand(CM_HORIZONTALSCALE, &TZoomView::CmHorizontalScale),
        OWL::OnCommand(CM_STARTTIME, &TZoomView::CmStartTime),
        OWL::OnViewNotify(vnSwitchViewGroup, &TZoomView::VnViewGroup),
        OWL::OnCommandEnable(CM_HORIZONTALSCALE, &TZoomView::CmHorizontalScaleEnable),
        OWL::OnCommandEnable(CM_ZOOM, &TZoomView::EvZoomEnable),
    }};

TZoomView::TZoomView(TDataDocument& doc, OWL::TWindow* parent) : TSweepView(doc, parent) {
    SetViewMenu(new OWL::TMenuDescr(kZoomViewMenu, 0, 0, 1, 0, 0, 0, &clydocvw::Module()));
    LoadsViewAccelerators = false;
}

TZoomView::~TZoomView() {
    // The owner is told while this view still exists, so that it need not hold a pointer to a dead
    // object.
    if (SweepOwner) {
        SweepOwner->ForgetZoomView(this);
    }
}

const char* TZoomView::StaticName() {
    static char name[40];
    const std::string text = LoadAppString(IDS_ZOOMED_VIEW);
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    return name;
}

const char* TZoomView::GetViewName() { return StaticName(); }

bool TZoomView::CanClose() {
    SaveGridSetting();
    return true;
}

bool TZoomView::EvEraseBkgnd(HDC) { return true; }

bool TZoomView::VnViewGroup(LPARAM) { return true; }

// The middle of the area right of Origin.x: with Origin.x = 40 and a right edge of 640 it is 340.
int TZoomView::CentreX() const { return Origin.x + (ClientRect.right - Origin.x) / 2; }

// ---------------------------------------------------------------------------
// The shown window

LRESULT TZoomView::EvMoveZoom(WPARAM, LPARAM lParam) {
    // lParam carries a pointer that is read only during this call, so the sender must keep the
    // request alive until it returns.
    const auto* request = reinterpret_cast<const TZoomRequest*>(lParam);
    if (!request) {
        return 0;
    }
    // The readout stays while the window shown now comes again.
    if (request->FirstSample != ShownFirstSample || request->Width != ShownWidth) {
        ReadoutOn = false;
    }
    ShownFirstSample = RequestedFirstSample = request->FirstSample;
    ShownWidth = RequestedWidth = request->Width;
    SetDataLimits();
    CursorX = CentreX();
    Invalidate(false);
    return 0;
}

void TZoomView::SetDataLimits() {
    if (!Graph) {
        return;
    }
    // The middle quarter is worked out from the requested pair, so repeated calls do not shrink it
    // further. A request of 400 samples from 1000 gives a quarter of 100 and a start of 1150; the
    // range 1150 to 1250 has the same middle, 1200, as the full one.
    if (Horizontal4X) {
        const unsigned quarter = RequestedWidth / 4;
        ShownWidth = quarter;
        ShownFirstSample = static_cast<unsigned>(quarter * 1.5 + RequestedFirstSample);
    }
    Graph->DataLimits(ShownFirstSample, ShownWidth, true);
}

void TZoomView::CmHorizontalScale() {
    Horizontal4X = !Horizontal4X;
    // Switching on saves the full window as the request before SetDataLimits overwrites the shown
    // pair with the quarter; switching off brings the full window back.
    if (Horizontal4X) {
        RequestedFirstSample = ShownFirstSample;
        RequestedWidth = ShownWidth;
    } else {
        ShownFirstSample = RequestedFirstSample;
        ShownWidth = RequestedWidth;
    }
    SetDataLimits();
    Invalidate(false);
}

void TZoomView::CmHorizontalScaleEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(Horizontal4X ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}

void TZoomView::EvZoomEnable(OWL::TCommandEnabler& ce) { ce.Enable(false); }

// ---------------------------------------------------------------------------
// Drawing

void TZoomView::Show(OWL::TDC& dc) {
    RawDataFile* recording = Document->GetData();
    // The graph is built here because it needs the client size and the document's data. A window
    // asked for earlier was only stored, so SetDataLimits is called again to apply it.
    if (!Graph && recording) {
        const OWL::TRect client = GetClientRect();
        double scales[16];
        for (int slot = 0; slot < 16; ++slot) {
            scales[slot] = Document->Scale(slot);
        }
        Graph = new TSweepGraph(0, 0, Origin.x, Origin.y, client.right, client.bottom, recording,
                                scales, GlobalGraphColors(), ChannelMask, 4.0);
        SetDataLimits();
    }
    if (!Graph) {
        return;
    }
    DrawWholeGraph(*Graph, dc, GridOn);
}

void TZoomView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    OWL::TRect client;
    if (!PaintGraph(dc, client)) {
        return;
    }
    // The new picture has wiped out the XOR cursor line. With the flag left set, PlaceCursor would
    // draw the old line again instead of erasing it.
    CursorDrawn = false;

    const bool printer = IsPrinter(dc);
    const OWL::TColor color = printer ? OWL::TColor::Black : GetGridColor();
    // Transparent mode lets the graph show through the gaps of the dotted pen. On a printer the
    // mode is only read, so restoring it changes nothing.
    const int oldBkMode = printer ? dc.GetBkMode() : dc.SetBkMode(TRANSPARENT);
    OWL::TPen pen(color, 1, PS_DOT);
    dc.SelectObject(pen);
    const int x = Origin.x + (client.right - Origin.x) / 2;
    dc.MoveTo(x, client.top + Origin.y);
    dc.LineTo(x, client.bottom + Origin.y);
    dc.RestorePen();
    dc.SetBkMode(oldBkMode);

    if (ReadoutOn) {
        DrawReadout(dc);
    }
}

void TZoomView::Draw_Cursor(OWL::TDC& dc) {
    const bool printer = IsPrinter(dc);
    OWL::TPen pen(printer ? OWL::TColor::Black : OWL::TColor::White, printer ? 0 : 1, PS_DOT);
    // XOR drawing undoes itself: a second call at the same CursorX brings back the pixels
    // underneath. A printer keeps its drawing mode and gets a black line.
    const int oldRop = printer ? dc.GetROP2() : dc.SetROP2(R2_XORPEN);
    const int oldBkMode = printer ? dc.GetBkMode() : dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(pen);
    dc.MoveTo(CursorX, ClientRect.top + Origin.y);
    dc.LineTo(CursorX, ClientRect.bottom + Origin.y);
    dc.SetROP2(oldRop);
    dc.SetBkMode(oldBkMode);
    dc.RestorePen();
}

std::string TZoomView::ReadoutText() {
    const int reference = static_cast<int>(CursorPositionFromSample(ReferenceSample));
    RawDataFile* recording = Document->GetData();
    const unsigned rate = recording ? recording->SampleRate() : 0;
    // The span counts samples in either direction: 250 samples at a rate of 500 give 250 * 1000 /
    // 500 = 500, shown as 500 mS.
    const double span = SampleNumberFromCursorWidth(static_cast<unsigned>(std::abs(CursorX - reference)));
    // A recording without a sample rate shows no time rather than infinity.
    const double milliseconds = rate ? span * 1000.0 / rate : 0.0;
    char text[64];
    std::snprintf(text, sizeof(text), "%4.0f mS", milliseconds);
    return text;
}

void TZoomView::DrawReadout(OWL::TDC& dc) {
    const OWL::TColor oldText = dc.GetTextColor();
    const OWL::TColor oldBackground = dc.GetBkColor();
    OWL::TColor background = Graph ? Graph->BackgroundColor() : GetBackgroundColor();
    const bool printer = IsPrinter(dc);
    if (printer) {
        background = OWL::TColor::White;
        dc.SetTextColor(OWL::TColor::Black);
    } else {
        dc.SetTextColor(GetGridColor());
        // Erase the previous readout.
        const OWL::TRect previous = ReadoutRegion.GetRgnBox();
        if (!previous.IsEmpty()) {
            OWL::TBrush brush(background);
            OWL::TPen pen(background, 1, PS_SOLID);
            dc.SelectObject(brush);
            dc.SelectObject(pen);
            dc.Rectangle(previous);
            dc.RestoreBrush();
            dc.RestorePen();
        }
    }
    dc.SetBkColor(background);
    ReadoutRegion &= OWL::TRegion();

    // The height is three units smaller than the display font's, whatever the sign of its size: 16
    // and -16 both give -13.
    OWL::TFont font(FontName(), 3 - std::abs(FontSize()), 0, 0, 0, FW_BOLD);
    dc.SelectObject(font);

    const int reference = static_cast<int>(CursorPositionFromSample(ReferenceSample));
    const std::string text = ReadoutText();
    const OWL::TSize size = dc.GetTextExtent(text);
    const int y = Origin.y - size.cy / 2;
    // The text stands on the same side of the reference line as the cursor.
    const int x = CursorX < reference ? reference - size.cx : reference;
    dc.TextOut(x, y, text);
    ReadoutRegion += OWL::TRegion(OWL::TRect(x, y - size.cy, x + size.cx, y));

    OWL::TPen red(OWL::TColor(255, 0, 0), 0, PS_DOT);
    dc.SelectObject(red);
    dc.MoveTo(reference, ClientRect.top + Origin.y);
    dc.LineTo(reference, ClientRect.bottom + Origin.y);
    dc.RestorePen();

    if (printer) {
        TGraphArrow arrow(reference, Origin.y + 6, CursorX, Origin.y + 6, background, true, true);
        arrow.Display(dc);
    }

    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBackground);
    dc.RestoreFont();
}

// ---------------------------------------------------------------------------
// The measuring cursor

void TZoomView::StartDrag() {
    // The DC and the mouse capture belong together, and EndDrag gives up both. Capture keeps mouse
    // messages coming when the pointer leaves the window. SetupDC gets a copy, so ClientRect
    // itself stays unchanged.
    delete DragDC;
    DragDC = new OWL::TClientDC(GetHandle());
    SetCapture();
    OWL::TRect client = ClientRect;
    SetupDC(*DragDC, client);
}

void TZoomView::EndDrag() {
    delete DragDC;
    DragDC = nullptr;
    ReleaseCapture();
}

void TZoomView::MoveCursor(unsigned x) {
    // The inner min keeps a huge unsigned x from turning negative in the cast, and the max keeps
    // the upper bound from falling below the lower one, which clamp requires. With Origin.x = 40
    // and a right edge of 640, 10 becomes 40 and 700 becomes 640.
    const int position = std::clamp(static_cast<int>(std::min<unsigned>(x, 0x7FFFFFFF)), Origin.x,
                                    std::max(Origin.x, static_cast<int>(ClientRect.right)));
    PlaceCursor(position);
    if (DragDC && ReadoutOn) {
        DrawReadout(*DragDC);
    }
}

void TZoomView::NudgeCursor(int step) {
    // A key step borrows the drag DC just long enough to redraw the cursor.
    StartDrag();
    MoveCursor(static_cast<unsigned>(std::max(0, CursorX + step)));
    EndDrag();
}

void TZoomView::PlaceCursor(int position) {
    if (!DragDC) {
        CursorX = position;
        return;
    }
    // The old line must be erased before CursorX changes, since Draw_Cursor can only undo a line
    // at the current CursorX.
    if (CursorDrawn) {
        Draw_Cursor(*DragDC);
    }
    CursorX = position;
    Draw_Cursor(*DragDC);
    CursorDrawn = true;
}

namespace {
// A mouse x as a window position: left of the window counts as 0.
unsigned MouseX(const OWL::TPoint& point) { return static_cast<unsigned>(std::max(0, static_cast<int>(point.x))); }
} // namespace

void TZoomView::EvLButtonDown(UINT, const OWL::TPoint& point) {
    if (Dragging) {
        return;
    }
    Dragging = true;
    StartDrag();
    MoveCursor(MouseX(point));
}

void TZoomView::EvMouseMove(UINT, const OWL::TPoint& point) {
    if (Dragging) {
        MoveCursor(MouseX(point));
    }
}

void TZoomView::EvLButtonUp(UINT, const OWL::TPoint&) {
    if (Dragging) {
        Dragging = false;
        EndDrag();
    }
}

void TZoomView::EvRButtonUp(UINT, const OWL::TPoint& point) {
    // A left-button drag may already have a DC, which is then used. Clearing Dragging below makes
    // the later left-button release do nothing, as the DC and the capture are given up here.
    if (!DragDC) {
        StartDrag();
    }
    MoveCursor(MouseX(point));
    Dragging = false;
    CmStartTime();
    EndDrag();
}

void TZoomView::CmStartTime() {
    ReadoutOn = true;
    // The reference is kept as a sample, not a pixel, so it stays on the same point of the
    // recording when the view is resized.
    ReferenceSample = SampleNumberFromCursor(static_cast<unsigned>(std::max(0, CursorX)));
    Invalidate(false);
}

void TZoomView::EvKeyDown(UINT key, UINT, UINT) {
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        NudgeCursor(key == VK_LEFT ? -1 : 1);
        return;
    case VK_F2: CmStartTime(); return;
    case VK_APPS: ShowViewMenuPopup(); return;
    default: DefaultProcessing(); return;
    }
}

void TZoomView::EvSize(UINT sizeType, const OWL::TSize& size) {
    if (size.cx == 0 && size.cy == 0) {
        return;
    }
    // Taken before the base class handles the size, because the scaling below needs the width from
    // before the change.
    const int oldWidth = ClientRect.right - Origin.x;
    TSweepView::EvSize(sizeType, size);
    SetDataLimits();
    if (sizeType != SIZE_MINIMIZED && oldWidth != 0) {
        // Keeps the cursor at the same fraction of the width: with Origin.x = 40, a cursor at 140
        // and a width that grows from 400 to 800, it moves to 100 * 800 / 400 + 40 = 240. The test
        // above keeps an old width of 0 out of the division.
        CursorX = static_cast<int>(static_cast<double>(CursorX - Origin.x) *
                                       (ClientRect.right - Origin.x) / oldWidth +
                                   Origin.x);
    }
}
