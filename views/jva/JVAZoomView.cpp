/*
 * Shows a zoomed section of the sweep and turns keys, clicks and menu commands into cursor moves
 * and mask edits. Show builds the graph on demand through BuildZoomGraph, and Paint lays onsets
 * and masks over it when a summary is set. Entering or leaving mirror mode deletes the graph
 * because its type depends on the mode, so Graph can be null until the next drawing.
 * ScaleToVibration changes the graph that exists at the time, so it has to follow EnterMirrorMode,
 * not precede it.
 */
#include "views/jva/JVAZoomView.h"

#include "views/jva/JVAViewModule.h"
#include "views/jva/MirrorSweepGraph.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphDrawing.h"
#include "docview/SweepGraph.h"
#include "platform/owl/Menu.h"

#include <algorithm>
#include <cstdlib>

using namespace clyjvavw;

// Mask start and mask end share one handler, which tells them apart by MaskStartPending. Their
// enablers read the same flag in opposite senses, so just one of the two commands is enabled at a
// time.
const OWL::TResponseTable<TJVAZoomView> TJVAZoomView::ResponseTable{
    {&TZoomView::ResponseTable},
    {
        OWL::OnCommand(CM_MASK, &TJVAZoomView::CmMask),
        OWL::OnCommand(CM_MASKEND, &TJVAZoomView::CmMask),
        OWL::OnCommand(CM_MASKTOEDGE, &TJVAZoomView::CmMaskToEdge),
        OWL::OnCommand(CM_UNMASK, &TJVAZoomView::CmUnmask),
        OWL::OnCommandEnable(CM_MASK, &TJVAZoomView::CmMaskEnable),
        OWL::OnCommandEnable(CM_MASKEND, &TJVAZoomView::CmMaskEndEnable),
        OWL::OnCommandEnable(CM_MASKTOEDGE, &TJVAZoomView::CmAlwaysEnable),
        OWL::OnCommandEnable(CM_UNMASK, &TJVAZoomView::CmAlwaysEnable),
        OWL::OnCommandEnable(clydocvw::CM_ZOOM, &TJVAZoomView::CmZoomEnable),
    }};

TJVAZoomView::TJVAZoomView(TDataDocument& document, OWL::TWindow* parent)
    : TZoomView(document, parent) {
    // BuildZoomGraph passes this to the ordinary graph; the mirror graph is given its own constant
    // 4.0.
    Multiplier = 4.0;
    SetViewMenu(new OWL::TMenuDescr(kJVAZoomViewMenu, 0, 0, 1, 0, 0, 0, &clyjvavw::Module()));
    GetGridSetting();
}

TJVAZoomView::~TJVAZoomView() {
    SaveGridSetting();
}

const char* TJVAZoomView::StaticName() {
    return TZoomView::StaticName();
}

const char* TJVAZoomView::GetViewName() {
    return StaticName();
}

bool TJVAZoomView::CanClose() {
    return true;
}

void TJVAZoomView::SetupWindow() {
    TZoomView::SetupWindow();
    LoadAcceleratorTable(kJVAZoomViewAccelerators, clyjvavw::Module());
}

void TJVAZoomView::CmMaskEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(!MaskStartPending);
}

void TJVAZoomView::CmMaskEndEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(MaskStartPending);
}

void TJVAZoomView::CmAlwaysEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

void TJVAZoomView::CmZoomEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(false);
}

int TJVAZoomView::GraphLeft() const {
    return Origin.x;
}

int TJVAZoomView::GraphRight() const {
    // Keeps the right limit from falling below the left one when the client area is narrower than
    // Origin.x. MoveCursor depends on this, since std::clamp is undefined when its low bound
    // exceeds the high one.
    return std::max(Origin.x, static_cast<int>(ClientRect.right));
}

// ---------------------------------------------------------------------------
// Drawing

void TJVAZoomView::BuildZoomGraph() {
    RawDataFile* recording = Document->GetData();
    // An existing graph is kept, so whoever changes the mode must delete it first. Without a
    // recording Graph stays null, which callers have to test for.
    if (Graph || !recording) {
        return;
    }
    const OWL::TRect client = GetClientRect();
    double scales[16];
    for (int slot = 0; slot < 16; ++slot) {
        scales[slot] = Document->Scale(slot);
    }
    if (MirrorMode) {
        Graph =
            new TMirrorSweepGraph(0, 0, Origin.x, Origin.y, client.right, client.bottom, recording,
                                  scales, GlobalGraphColors(), ChannelMask, Originator, Other, 4.0);
    } else {
        Graph = new TSweepGraph(0, 0, Origin.x, Origin.y, client.right, client.bottom, recording,
                                scales, GlobalGraphColors(), ChannelMask, Multiplier);
    }
    SetDataLimits();
}

void TJVAZoomView::Show(OWL::TDC& dc) {
    BuildZoomGraph();
    if (!Graph) {
        return;
    }
    DrawWholeGraph(*Graph, dc, GridOn);
}

void TJVAZoomView::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
    TZoomView::Paint(dc, erase, rect);
    // The marks come after the base class has painted, so they lie on top of the traces. This test
    // is what lets DrawOnsets and DrawMasks use their pointers unchecked.
    if (!Summary || !Graph || (Parent && Parent->IsIconic())) {
        return;
    }
    DrawOnsets(dc);
    DrawMasks(dc);
}

void TJVAZoomView::Draw_Cursor(OWL::TDC& dc) {
    OWL::TPen pen(OWL::TColor::White, 0, PS_DOT);
    dc.SelectObject(pen);
    // XOR lines vanish when drawn a second time at the same place, so the cursor can be removed
    // without repainting the traces.
    const int oldRop = dc.SetROP2(R2_XORPEN);
    // In opaque mode the gaps of a dotted pen would be filled with the background colour.
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    const int top = ClientRect.bottom;
    const int bottom = Origin.y;
    const int centre = (GraphLeft() + GraphRight()) / 2;
    // With the cursor on the centre, two XOR lines at the same x would cancel each other and
    // nothing would show.
    if (CursorX != centre) {
        dc.MoveTo(centre, top);
        dc.LineTo(centre, bottom);
    }
    dc.MoveTo(CursorX, top);
    dc.LineTo(CursorX, bottom);
    dc.SetBkMode(oldBkMode);
    dc.SetROP2(oldRop);
    dc.RestorePen();
}

// ---------------------------------------------------------------------------
// The measuring cursor

void TJVAZoomView::MoveCursor(unsigned x) {
    // The value is capped at the largest int before the cast. A larger one could turn negative and
    // put the cursor at the left edge instead of the right.
    const int position =
        std::clamp(static_cast<int>(std::min<unsigned>(x, 0x7FFFFFFF)), GraphLeft(), GraphRight());
    PlaceCursor(position);
}

namespace {
unsigned MouseX(const OWL::TPoint& point) {
    // A point left of the window has a negative x; it becomes 0 here, and MoveCursor then raises
    // it to the graph's left edge.
    return static_cast<unsigned>(std::max(0, static_cast<int>(point.x)));
}
} // namespace

void TJVAZoomView::EvSize(UINT sizeType, const OWL::TSize& size) {
    // The pending mask start is a sample, so a new size leaves it alone.
    TZoomView::EvSize(sizeType, size);
}

void TJVAZoomView::EvRButtonUp(UINT, const OWL::TPoint& point) {
    // The cursor is moved within a drag, so one is started if none is running and ended again
    // below. CmMask has to come last because it reads the sample at the cursor's new place.
    if (!DragDC) {
        StartDrag();
    }
    MoveCursor(MouseX(point));
    Dragging = false;
    EndDrag();
    CmMask();
}

void TJVAZoomView::EvKeyDown(UINT key, UINT, UINT) {
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        NudgeCursor(key == VK_LEFT ? -1 : 1);
        return;
    case VK_APPS:
        ShowViewMenuPopup();
        return;
    case VK_F2:
        CmMask();
        return;
    case VK_F3:
        CmMaskToEdge();
        return;
    case VK_F4:
        CmUnmask();
        return;
    case VK_F5:
        EvChangeMultiplier();
        return;
    default:
        DefaultProcessing();
        return;
    }
}

// ---------------------------------------------------------------------------
// Mirror display

void TJVAZoomView::EnterMirrorMode(int originator, int other) {
    // The mode and both channels are set before BuildZoomGraph reads them, and the old graph is
    // deleted first because BuildZoomGraph returns at once while one exists.
    MirrorMode = true;
    Originator = originator;
    Other = other;
    delete Graph;
    Graph = nullptr;
    BuildZoomGraph();
    Invalidate(true);
}

void TJVAZoomView::LeaveMirrorMode() {
    MirrorMode = false;
    // Nothing is rebuilt here: Graph stays null until the next Show makes an ordinary one.
    delete Graph;
    Graph = nullptr;
    Invalidate(true);
}

// Looks for the largest distance from the average in channels 11 and 8 together and gives both the
// same factor, so their heights stay comparable.
void TJVAZoomView::ScaleToVibration() {
    RawDataFile* recording = Document->GetData();
    if (!Graph || !recording || ShownWidth == 0) {
        return;
    }
    double largest = 0.0;
    for (const int number : {11, 8}) {
        if (!recording->ChannelPresent(number)) {
            continue;
        }
        unsigned maxFrame = 0;
        unsigned minFrame = 0;
        recording->GetMaxMinOffsets(ShownFirstSample, ShownFirstSample + ShownWidth, number,
                                    maxFrame, minFrame);
        const double average = recording->GetAverage(number);
        const int slot = recording->GetChannelOrder(number);
        const unsigned channels = recording->NumberOfChannels();
        for (const unsigned frame : {maxFrame, minFrame}) {
            // Samples of all channels are interleaved: with 8 channels, frame 100 of slot 3 is at
            // index 803.
            const double value = (*recording)[frame * channels + static_cast<unsigned>(slot)];
            largest = std::max(largest, std::abs(value - average));
        }
    }
    TDataChannel* left = Graph->GetDataChannel(11);
    // With a MaximumValue of 2048, a vibration of 512 or less keeps its present scale. Small or
    // zero values end here, before the division below.
    if (largest <= recording->MaximumValue() / 4 || !left) {
        return;
    }
    // Example: a band 90 high and a largest distance of 600 give 30 / 600 = 0.05.
    const double factor = (1.0 / 3.0) * std::abs(left->Extent().y - left->Origin().y) / largest;
    for (const int number : {11, 8}) {
        if (TDataChannel* channel = Graph->GetDataChannel(number)) {
            channel->VerticalScale(factor);
        }
    }
    if (MirrorMode) {
        // The cast holds because every mode change deletes the graph, and BuildZoomGraph makes a
        // TMirrorSweepGraph whenever MirrorMode is set.
        static_cast<TMirrorSweepGraph*>(Graph)->SetMirrorScale(factor);
    }
    Invalidate(true);
}
