/*
 * Shows a jaw-tracking recording as X-Y plots in a window and handles its mouse, keys, commands
 * and notifications. Show builds the TXYGraph when there is none, from the client size, the
 * document's scales and the display settings; a change to these drops the graph and invalidates
 * the window, and the next paint builds a new one. A slowed drawing starts in Show and goes on in
 * callbacks of SlowDrawing that hold the graph's pointer, so it must be stopped before the graph
 * is deleted. The time cursor is shared with the document's other views as a sample number sent
 * with vnSyncSample.
 */
#include "views/egn/XYView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/PictureExport.h"
#include "docview/ViewCommandTables.h"
#include "docview/ViewGridSetting.h"
#include "docview/ViewResources.h"
#include "image/TagWindow.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/ContextMenu.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/Keyboard.h"
#include "platform/owl/Menu.h"
#include "platform/win/WinMessages.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/TimeLine.h"
#include "views/egn/XYGraph.h"
#include "views/egn/XYSummaryDocument.h"
#include "views/egn/ZQVMarkerDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace clyegnvw;
using OWL::TPoint;

namespace {

constexpr UINT kAppStringXY = 1085;
// The bit of DataPresent() that Cm3DJawTracker requires before it opens the 3D view.
constexpr unsigned short kTranslationPresent = 0x10;

// Gives the parent of the view's frame window, or null without a frame. The picture export
// functions take it as their first argument.
HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

} // namespace

// Some of these commands also have keys, which EvKeyDown handles by calling the same methods: G
// for the golden triangle, M for marking a position, P for the protractor. A new entry that
// changes what the graph was built from has to lead to DropGraph and Invalidate.
const OWL::TResponseTable<TXYView> TXYView::ResponseTable{
    {&clydocvw::XYScaleCommands<TXYView>(), &clydocvw::SlowRedrawCommands<TXYView>(),
     &OWL::TWindowView::ResponseTable},
    {
        OWL::OnViewNotify(vnDataChanged, &TXYView::VnDataChanged),
        OWL::OnViewNotify(OWL::vnCommit, &TXYView::VnCommit),
        OWL::OnViewNotify(OWL::vnRevert, &TXYView::VnRevert),
        OWL::OnViewNotify(OWL::vnViewClosed, &TXYView::VnViewClosed),
        OWL::OnViewNotify(vnScaleChanged, &TXYView::VnScaleChanged),
        OWL::OnViewNotify(vnSyncSample, &TXYView::VnSyncSample),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TXYView::EvCopyView),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TXYView::CmSaveAsImage),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TXYView::CmCopy),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TXYView::CmEnableCopy),
        OWL::OnCommand(CM_XY_SHOWGRID, &TXYView::CmShowGrid),
        OWL::OnCommandEnable(CM_XY_SHOWGRID, &TXYView::CmEnableShowGrid),
        OWL::OnCommand(CM_XY_INVERTAP, &TXYView::CmInvertAP),
        OWL::OnCommandEnable(CM_XY_INVERTAP, &TXYView::CmEnableInvertAP),
        OWL::OnCommand(CM_XY_FACES, &TXYView::CmFaces),
        OWL::OnCommandEnable(CM_XY_FACES, &TXYView::CmEnableFaces),
        OWL::OnCommand(CM_XY_HORIZONTAL, &TXYView::CmHorizontal),
        OWL::OnCommandEnable(CM_XY_HORIZONTAL, &TXYView::CmEnableHorizontal),
        OWL::OnCommand(CM_XY_ROTATIONS, &TXYView::CmRotations),
        OWL::OnCommandEnable(CM_XY_ROTATIONS, &TXYView::CmEnableRotations),
        OWL::OnCommand(CM_XY_VELOCITY, &TXYView::CmVelocity),
        OWL::OnCommandEnable(CM_XY_VELOCITY, &TXYView::CmEnableVelocity),
        OWL::OnCommand(CM_XY_NUMBERS, &TXYView::CmNumbers),
        OWL::OnCommandEnable(CM_XY_NUMBERS, &TXYView::CmEnableNumbers),
        OWL::OnCommand(CM_XY_CHANGECURSOR, &TXYView::CmChangeCursor),
        OWL::OnCommandEnable(clydocvw::CM_VERTICALSCALEMENU, &TXYView::CmEnableVerticalScale),
        OWL::OnCommand(CM_XY_3DJAWTRACKER, &TXYView::Cm3DJawTracker),
        OWL::OnCommandEnable(CM_XY_3DJAWTRACKER, &TXYView::CmEnable3DJawTracker),
        OWL::OnCommand(CM_XY_SETCOPOINT, &TXYView::CmSetCOPoint),
        OWL::OnCommand(CM_XY_MARKPOSITION, &TXYView::CmMarkCurrentPosition),
        OWL::OnCommand(CM_XY_ZQVMARKERS, &TXYView::CmZQVMarkers),
        OWL::OnCommand(CM_XY_PROTRACTOR, &TXYView::CmProtractor),
        OWL::OnCommandEnable(CM_XY_PROTRACTOR, &TXYView::CmEnableProtractor),
        OWL::OnCommand(CM_XY_GOLDENTRIANGLE, &TXYView::CmGoldenTriangle),
        OWL::OnCommandEnable(CM_XY_GOLDENTRIANGLE, &TXYView::CmEnableGoldenTriangle),
        OWL::OnCommand(CM_XY_XYSUMMARY, &TXYView::CmXYSummary),
        OWL::OnCommandEnable(CM_XY_XYSUMMARY, &TXYView::CmEnableXYSummary),
        OWL::OnCommand(CM_XY_SELECTTYPE, &TXYView::CmSelectType),
        OWL::OnCommand(CM_XY_EXPORTFRAMES, &TXYView::CmExportFrames),
        OWL::OnMessage(WM_OPENANALYSIS, &TXYView::EvOpenAnalysis),
        OWL::OnViewNotify(vnSwitchViewGroup, &TXYView::VnBringToFront),
    }};

// The plots start from the shared display settings, and the recording's function type then
// overrides them for this view only. Type 1 shows the horizontal plot without velocity, types 2
// and 3 show neither, and type 5 shows velocity without the horizontal plot. Other types keep the
// settings.
TXYView::TXYView(TDataDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Document(&doc), AnteriorLeft(AnteriorToLeft()),
      Faces(FacesOn()), Horizontal(DisplayXYHorizontal()), Velocity(DisplayXYVelocity()),
      Rotations(DisplayXYRotations()) {
    if (RawDataFile* data = Document->GetData()) {
        const EGNFunctionType f = data->EGNFunction();
        if (f == 1 || f == 2 || f == 3) {
            Velocity = false;
        } else if (f == 5) {
            Velocity = true;
        }
        // Tested after the type so that it wins: a quick scan of type 1 still gets the velocity
        // plot.
        if (data->QuickScan() != 0) {
            Velocity = true;
        }
        if (f == 1) {
            Horizontal = true;
        } else if (f == 2 || f == 3 || f == 5) {
            Horizontal = false;
        }
    }
    SetViewMenu(new OWL::TMenuDescr(kXYViewMenu, 0, 0, 1, 0, 0, 0, &clyegnvw::Module()));
}

// The slowed drawing is stopped first because its callback uses both this view and the graph.
TXYView::~TXYView() {
    SlowDrawing.Stop();
    CloseTag();
    delete Graph;
    Graph = nullptr;
}

// The name is kept in a static buffer so that the pointer outlives the loaded string. It holds at
// most 40 characters, and strncpy writes no terminator when the text fills them, hence the
// explicit one.
const char* TXYView::StaticName() {
    static char name[41];
    const std::string text = clydocvw::LoadAppString(kAppStringXY);
    std::strncpy(name, text.c_str(), 40);
    name[40] = '\0';
    return name;
}

const char* TXYView::GetViewName() {
    return StaticName();
}

void TXYView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    GetGridSetting();
}

// The grid setting is saved on each request to close, even when the document then refuses.
bool TXYView::CanClose() {
    SaveGridSetting();
    return Document->CanClose();
}

// Stops the slowed drawing before the delete, since its callback holds the raw pointer. Callers
// invalidate the window themselves; Show then builds the new graph.
void TXYView::DropGraph() {
    SlowDrawing.Stop();
    delete Graph;
    Graph = nullptr;
}

void TXYView::DocumentScales(TDataDocument& document, double (&scales)[16]) {
    for (int i = 0; i < 16; ++i) {
        scales[i] = document.Scale(i);
    }
}

// Besides building the graph, this records the client size that TakeNewClientSize compares with
// and the mouse code measures by. The caller owns the result, which is null when the document has
// no data.
TXYGraph* TXYView::NewGraph(TDataDocument* document, OWL::TColor* colours, bool velocity,
                            bool horizontal) {
    const OWL::TRect client = GetClientRect();
    ClientWidth = client.Width();
    ClientHeight = client.Height();
    RawDataFile* data = document ? document->GetData() : nullptr;
    if (!data) {
        return nullptr;
    }
    double scales[16];
    DocumentScales(*document, scales);
    return new TXYGraph(0, 0, GraphOrigin.x, GraphOrigin.y, ClientWidth, ClientHeight, data, scales,
                        colours, velocity, horizontal);
}

// The caller takes ownership. SetupDC runs here as it does in Paint, so that cursor drawing
// between paints uses the same coordinates as the plots.
OWL::TDC* TXYView::NewClientDC() {
    auto* dc = new OWL::TClientDC(GetHandle());
    OWL::TRect client = GetClientRect();
    SetupDC(*dc, client);
    return dc;
}

void TXYView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (IsIconic()) {
        return;
    }
    OWL::TRect client = GetClientRect();
    SetupDC(dc, client);
    Show(dc);
}

// Draws the view on a window, a copy or a printout. If a shared setting no longer matches the one
// this graph was built with, nothing is drawn: the graph is dropped, the new settings are taken
// over and another paint is requested.
void TXYView::Show(OWL::TDC& dc) {
    if (Graph && (DisplayXYRotations() != Rotations || AnteriorToLeft() != AnteriorLeft ||
                  FacesOn() != Faces)) {
        DropGraph();
        AnteriorLeft = AnteriorToLeft();
        Faces = FacesOn();
        Horizontal = DisplayXYHorizontal();
        Rotations = DisplayXYRotations();
        // This can turn the velocity plot off but not on, so a view that hides it, for instance
        // because of its recording type, goes on hiding it.
        Velocity = Velocity && DisplayXYVelocity();
        Invalidate(false);
        return;
    }
    if (!Graph) {
        Graph = NewGraph(Document, GlobalGraphColors(), Velocity, Horizontal);
    }
    if (!Graph) {
        return;
    }
    PlaceGoldenTriangle();
    // A new drawing of the window replaces a slowed one still running (a
    // copy or a printout starts the graph afresh, which ends that one).
    if (dc.GetWindow()) {
        SlowDrawing.Stop();
    }
    bool paced = false;
    {
        // The slowed drawing's callback takes the same lock, so the two do not use the graph at
        // the same time.
        std::lock_guard<std::recursive_mutex> lock(DrawLock);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        Graph->Grid(GridShown);
        Graph->SetProtractor(Protractor);
        Graph->ShowGoldenTriangle(TriangleShown, TriangleCorner, TriangleWidth);
        Graph->Show(dc);
        Graph->InitializeData(dc, true);
        // A divisor left from an earlier slowed drawing is cleared once no slowed drawing is
        // armed.
        if (!SlowArmed) {
            SlowDivisor = 0;
        }
        paced = DrawGraphData(Graph, dc, SlowArmed ? SlowDivisor : 0, [this] { SlowPassDrawn(); });
        dc.SetBkMode(oldMode);
    }
    // The pass is still running. SlowPassDrawn decides about repeating and disarming when it ends,
    // so both flags stay untouched here.
    if (paced) {
        return;
    }
    if (SlowRepeat) {
        Invalidate(true);
    } else {
        SlowArmed = false;
    }
}

// Draws the data and returns true if SlowDrawing has taken over the rest; only then is `done`
// handed on. A DC without a window, as for a copy, forces the pace to 0, so the drawing is
// complete when this returns.
bool TXYView::DrawGraphData(TXYGraph* graph, OWL::TDC& dc, int pace, std::function<void()> done) {
    const int slowed = dc.GetWindow() ? pace : 0;
    graph->DrawData(dc, 0, slowed);
    if (slowed <= 0 || !graph->DataPending()) {
        return false;
    }
    // The callback captures the graph as a raw pointer. Whoever deletes that graph must call
    // SlowDrawing.Stop first, as DropGraph and the destructor do.
    SlowDrawing.Start(
        GetHandle(),
        [this, graph](OWL::TDC& client, double elapsedMs) {
            // The callback's DC is set up afresh on each call, as Paint and Show do for theirs.
            OWL::TRect rect = GetClientRect();
            SetupDC(client, rect);
            std::lock_guard<std::recursive_mutex> lock(DrawLock);
            client.SetBkMode(TRANSPARENT);
            return graph->ContinueData(client, elapsedMs);
        },
        std::move(done));
    return true;
}

// Runs when a slowed pass has drawn its last step. Disarming before the invalidate makes the
// following paint a normal one; while repeating, the view stays armed and that paint starts the
// next slowed pass.
void TXYView::SlowPassDrawn() {
    if (!SlowRepeat) {
        SlowArmed = false;
    }
    // Repeating: the next slowed drawing; else one normal paint, which also
    // completes a drawing that a copy or a printout of the view cut short.
    Invalidate(SlowRepeat);
}

void TXYView::MoveCursors(unsigned sample) {
    if (!Graph) {
        return;
    }
    std::unique_ptr<OWL::TDC> dc(NewClientDC());
    Graph->UpdateCursors(sample, dc.get());
}

// Channel 1 stands for the view's scale. A channel without a slot (255) fails the range test and
// matches no scale. The tolerance of 0.001 absorbs rounding in the stored factor.
bool TXYView::IsCurrentScale(double scale) {
    RawDataFile* data = Document->GetData();
    const int slot = data ? data->GetChannelOrder(1) : 255;
    if (slot < 0 || slot >= 16) {
        return false;
    }
    return std::fabs(scale - Document->Scale(slot)) < 0.001;
}

// Turns the cursor time in milliseconds into a sample number, cut to a whole one: 2500 ms at 500
// Hz is sample 1250. Without a graph or data it is 0.
unsigned TXYView::CursorSample() const {
    RawDataFile* data = Document->GetData();
    if (!Graph || !data) {
        return 0;
    }
    return static_cast<unsigned>(Graph->CursorTime() * static_cast<double>(data->SampleRate()) *
                                 0.001);
}

// Converts a point to millimetres in the sagittal plot, with y turned so that up is positive. For
// an origin of (300, 200) and 10 pixels per mm, (350, 260) gives AP 5 and vertical -6. Without a
// sagittal plot the two outputs keep their old values, so callers should have set them.
void TXYView::PointToMM(const TPoint& p, double& ap, double& vertical) const {
    TDataChannel* sagittal = Graph ? Graph->SagittalChannel() : nullptr;
    if (!sagittal) {
        return;
    }
    const TPoint o = sagittal->Origin();
    ap = (p.x - o.x) / sagittal->HorizontalScale();
    vertical = -(p.y - o.y) / sagittal->VerticalScale();
}

// The inverse of PointToMM: AP 5 and vertical -6 lead back to (350, 260). Fractions of a pixel are
// cut off, so a round trip can shift a point slightly.
TPoint TXYView::MMToPoint(double ap, double vertical) const {
    TDataChannel* sagittal = Graph ? Graph->SagittalChannel() : nullptr;
    if (!sagittal) {
        return TPoint();
    }
    const TPoint o = sagittal->Origin();
    return TPoint(static_cast<int>(sagittal->HorizontalScale() * ap + o.x),
                  static_cast<int>(-sagittal->VerticalScale() * vertical + o.y));
}

// ---- Mouse ----------------------------------------------------------------------------

void TXYView::EvLButtonDown(UINT, const TPoint& p) {
    if (!Graph) {
        return;
    }
    // A drag still marked as running is ended first, which keeps BeginCursorDrag and EndCursorDrag
    // in pairs.
    if (Dragging) {
        Dragging = false;
        DraggingTriangle = false;
        Graph->EndCursorDrag();
    }
    // The order of the tests decides what a click means: the time line strip at the bottom, then
    // the golden triangle, then a ZQV marker, and last the measurements under the pointer.
    if (p.y > Graph->YRange() - TXYGraph::kTimeLineHeight) {
        Dragging = true;
        Graph->BeginCursorDrag(GetHandle(), NewClientDC());
        Graph->MoveCursor(static_cast<short>(p.x));
        // This view shows the sample already; the others follow.
        GetDocument().NotifyViews(vnSyncSample, static_cast<LPARAM>(CursorSample()), this);
        return;
    }
    if (Graph->HitGoldenTriangle(p)) {
        Dragging = true;
        // Moving the triangle uses the cursor drag's DC as well. Dragging is therefore set for
        // both kinds, and DraggingTriangle tells EvMouseMove which one to move.
        Graph->BeginCursorDrag(GetHandle(), NewClientDC());
        DraggingTriangle = true;
        return;
    }
    const ZQVMarker marker = Graph->FindZQVMarker(p);
    // A negative number means that no marker lies under the pointer.
    if (marker.Number >= 0) {
        ShowZQVLevels(p, marker.Number);
    } else {
        ShowMouseMeasurements(p);
    }
}

void TXYView::EvMouseMove(UINT, const TPoint& p) {
    // The tag survives small movements: it closes once the pointer is more than 5 pixels from its
    // anchor in either direction.
    if (Tag && (std::abs(p.x - TagAnchor.x) > 5 || std::abs(p.y - TagAnchor.y) > 5)) {
        CloseTag();
    }
    // The triangle follows the pointer only inside the client area. Its corner is kept both in
    // pixels and, through PointToMM, in millimetres.
    if (DraggingTriangle && Graph && p.x > 0 && p.x < ClientWidth && p.y > 0 && p.y < ClientHeight) {
        Graph->DragGoldenTriangle(p);
        TriangleCorner = Graph->GoldenTrianglePosition();
        PointToMM(TriangleCorner, TriangleAP, TriangleVertical);
    } else if (Dragging && !DraggingTriangle && Graph && p != LastMouse) {
        // A pointer dragged out of the window holds the cursor at the edge: with a width of 800,
        // an x of 950 becomes 799 and -20 becomes 0.
        int x = p.x;
        if (x < 0) {
            x = 0;
        } else if (x > ClientWidth) {
            x = ClientWidth - 1;
        }
        Graph->MoveCursor(static_cast<short>(x));
        GetDocument().NotifyViews(vnSyncSample, static_cast<LPARAM>(CursorSample()), this);
    }
    LastMouse = p;
}

void TXYView::EvLButtonUp(UINT, const TPoint&) {
    if (Dragging) {
        Dragging = false;
        DraggingTriangle = false;
        if (Graph) {
            Graph->EndCursorDrag();
        }
    }
}

void TXYView::EvRButtonUp(UINT, const TPoint&) {
    if (Parent) {
        Parent->SendMessage(WM_COMMAND, clydocvw::CM_ADDVIEW, 0);
    }
}

// At most one tag is open, so the previous one is closed first. TagAnchor is the point from which
// EvMouseMove measures when to close it.
void TXYView::OpenTag(const TPoint& p, const std::string& text, bool capture) {
    CloseTag();
    TagAnchor = p;
    if (capture) {
        SetCapture();
    }
    TPoint at = p;
    Tag = new TTagWindow(this, text.c_str(), at);
    Tag->Create();
}

void TXYView::ShowMouseMeasurements(const TPoint& p) {
    if (!Graph) {
        return;
    }
    // Mouse y runs down from the top while the plots' origins are counted up from the bottom, so y
    // is flipped: in a client height of 600, a click at 150 becomes 450.
    const TPoint logical(p.x + 1, ClientHeight - p.y);
    struct Candidate {
        TDataChannel* plot;
        const char* format;
        bool swap; // the text names the y value first
        bool horizontal;
    };
    // The first plot that contains the point supplies the text. Each format takes exactly two
    // doubles, and `swap` must match the order in which its text names them.
    const Candidate candidates[] = {
        {Graph->VelocityChannel(), "  Velocity %4.1f mm/sec, Vert %4.1f mm", false, false},
        {Graph->HorizontalChannel(), "  Lateral %4.1f mm, AP %4.1f mm", true, true},
        {Graph->SagittalChannel(), "  Vert %4.1f mm, AP %4.1f mm", true, false},
        {Graph->FrontalChannel(), "  Vert %4.1f mm, Lat %4.1f mm", true, false},
    };
    for (const Candidate& c : candidates) {
        if (!c.plot) {
            continue;
        }
        const TPoint o = c.plot->Origin();
        const TPoint e = c.plot->Extent();
        const int w = e.x - o.x;
        const int h = e.y - o.y;
        // The origin lies at the middle of the plot's width: an origin of 400 and an extent of 500
        // give w = 100 and the range 350 to 450. The horizontal plot has its origin at mid-height
        // too, so its top is moved up by half the height.
        const int left = o.x - w / 2;
        const int right = left + w;
        const int top = c.horizontal ? ClientHeight - o.y - h / 2 : ClientHeight - o.y;
        const int bottom = top + h;
        if (p.x < left || p.x >= right || p.y < top || p.y >= bottom) {
            continue;
        }
        const double xValue = (logical.x - o.x) / c.plot->HorizontalScale();
        const double yValue = -(logical.y - o.y) / c.plot->VerticalScale();
        char text[128];
        if (c.swap) {
            std::snprintf(text, sizeof text, c.format, yValue, xValue);
        } else {
            std::snprintf(text, sizeof text, c.format, xValue, yValue);
        }
        OpenTag(p, text, true);
        return;
    }
}

void TXYView::ShowZQVLevels(const TPoint& p, int marker) {
    if (!Graph) {
        return;
    }
    OpenTag(p, Graph->ZQVLevelsText(marker), false);
}

void TXYView::CloseTag() {
    CloseTagWindow(Tag);
}

// ---- Keys ------------------------------------------------------------------------------

void TXYView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    // Escape ends both a running slowed drawing and its repetition. With both flags cleared, the
    // repaint draws the whole recording at once.
    case VK_ESCAPE:
        SlowDrawing.Stop();
        SlowRepeat = false;
        SlowArmed = false;
        Invalidate(true);
        return;
    case 'G':
        CmGoldenTriangle();
        return;
    case 'M':
        CmMarkCurrentPosition();
        return;
    case 'P':
        CmProtractor();
        return;
    case 'K':
        if (GetKeyState(VK_CONTROL) < 0) {
            CmZQVMarkers();
        }
        return;
    case 'S':
        PostMessage(WM_COMMAND, CM_XY_SHIMBASHI, 0);
        return;
    case VK_F3:
        CmSetCOPoint();
        return;
    case VK_APPS: {
        OWL::TrackContextMenu(*this, clyegnvw::Module(), kXYViewMenu);
        return;
    }
    default:
        OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
    }
}

// Answering true tells Windows that the background is dealt with, so it is not cleared before each
// paint, which would flicker.
bool TXYView::EvEraseBkgnd(HDC) {
    return true;
}

// Records the new client size and reports whether it really changed. Minimising keeps the old
// size, so restoring the window to that size does not cost a new graph.
bool TXYView::TakeNewClientSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindowView::EvSize(sizeType, size);
    if (sizeType == SIZE_MINIMIZED || (size.cx == ClientWidth && size.cy == ClientHeight)) {
        return false;
    }
    ClientWidth = size.cx;
    ClientHeight = size.cy;
    return true;
}

void TXYView::EvSize(UINT sizeType, const OWL::TSize& size) {
    if (TakeNewClientSize(sizeType, size) && Graph) {
        DropGraph();
        Invalidate(false);
    }
}

// ---- Notifications ---------------------------------------------------------------------

bool TXYView::VnDataChanged(LPARAM) {
    // Scale changes and reverts end here as well, because the graph was given its data and scales
    // when it was built.
    DropGraph();
    Invalidate(true);
    return true;
}

bool TXYView::VnScaleChanged(LPARAM item) {
    return VnDataChanged(item);
}

bool TXYView::VnRevert(LPARAM item) {
    return VnDataChanged(item);
}

bool TXYView::VnCommit(LPARAM) {
    return true;
}

// The closed view arrives as a pointer that is only compared. Clearing the member keeps this view
// from using a view that is gone and lets Cm3DJawTracker open a new one.
bool TXYView::VnViewClosed(LPARAM item) {
    const auto* closed = reinterpret_cast<OWL::TView*>(item);
    if (View3D && closed == View3D) {
        View3D = nullptr;
        return false;
    }
    if (XYSummaryView && closed == XYSummaryView) {
        XYSummaryView = nullptr;
        return false;
    }
    return true;
}

// Follows a cursor moved in another view. It sends no notification of its own, otherwise views
// would keep answering each other.
bool TXYView::VnSyncSample(LPARAM item) {
    if (Graph) {
        MoveCursors(static_cast<unsigned>(item));
    }
    return true;
}

// ---- Commands --------------------------------------------------------------------------

void TXYView::CmSaveAsImage() {
    SaveAsImage(MdiClientOf(Parent), this, GetViewName());
}

LRESULT TXYView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyViewToClipboard(MdiClientOf(Parent), this, static_cast<int>(width),
                               static_cast<int>(height));
}

void TXYView::CmCopy() {
    Hourglass(true);
    CopyClientToClipboard(*this);
    Hourglass(false);
}

void TXYView::CmEnableCopy(OWL::TCommandEnabler& ce) {
    ce.Enable(Graph != nullptr);
}

void TXYView::CmSlowRedraw(int divisor) {
    SlowDivisor = divisor;
    StartSlowRedraw();
}

// Arms the slowed drawing that the next Show starts, so SlowDivisor must be set before. With Ctrl
// held down the drawing repeats until Escape; a later command without Ctrl does not end the
// repetition.
void TXYView::StartSlowRedraw() {
    SlowArmed = true;
    if (GetKeyState(VK_CONTROL) < 0) {
        SlowRepeat = true;
    }
    Invalidate(true);
}

void TXYView::CmShowGrid() {
    GridShown = !GridShown;
    if (Graph) {
        Graph->Grid(GridShown);
    }
    Invalidate(false);
}

void TXYView::CmEnableShowGrid(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, GridShown);
}

void TXYView::CmGrid() {
    GridShown = !GridShown;
    if (Graph) {
        Graph->Grid(GridShown);
    }
    Invalidate(true);
}

void TXYView::GetGridSetting() { GridShown = clydocvw::ReadViewGridSetting(GetViewName(), true); }

void TXYView::SaveGridSetting() { clydocvw::SaveViewGridSetting(GetViewName(), GridShown); }

// Changing the shared setting is enough here: Show finds that it differs from AnteriorLeft and
// rebuilds the graph. CmFaces works in the same way.
void TXYView::CmInvertAP() {
    AnteriorToLeft(!AnteriorToLeft());
    Invalidate(false);
}

void TXYView::CmEnableInvertAP(OWL::TCommandEnabler& ce) {
    if (!Graph) {
        return;
    }
    if (Graph->SagittalChannel()) {
        OWL::SetChecked(ce, !AnteriorToLeft());
    } else {
        ce.Enable(false);
    }
}

void TXYView::CmFaces() {
    FacesOn(!FacesOn());
    Invalidate(false);
}

void TXYView::CmEnableFaces(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, FacesOn());
}

// Show does not compare this setting, so the graph has to be dropped here.
void TXYView::CmHorizontal() {
    Horizontal = !Horizontal;
    DisplayXYHorizontal(Horizontal);
    DropGraph();
    Invalidate(false);
}

void TXYView::CmEnableHorizontal(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, Horizontal);
}

// The member is updated together with the shared setting, so Show would see no difference in this
// view; hence the explicit DropGraph.
void TXYView::CmRotations() {
    Rotations = !Rotations;
    DisplayXYRotations(Rotations);
    DropGraph();
    Invalidate(false);
}

// The command is available only for recordings with rotation data, while the check mark shows the
// setting in either case.
void TXYView::CmEnableRotations(OWL::TCommandEnabler& ce) {
    RawDataFile* data = Document->GetData();
    ce.Enable(data && data->RotationData());
    OWL::SetChecked(ce, Rotations);
}

// Unlike the horizontal plot, this choice stays in the view and is not written to the shared
// setting. An attached summary is told, so that its velocity sentence follows the plot.
void TXYView::CmVelocity() {
    Velocity = !Velocity;
    if (XYSummary) {
        XYSummary->VelocitySentence = Velocity;
    }
    DropGraph();
    Invalidate(false);
}

void TXYView::CmEnableVelocity(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, Velocity);
}

void TXYView::CmNumbers() {
    DisplayXYMeasurements(!DisplayXYMeasurements());
    Invalidate(false);
}

void TXYView::CmEnableNumbers(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, DisplayXYMeasurements());
}

void TXYView::CmChangeCursor() {
    VorqBiteRegCursor(!VorqBiteRegCursor());
}

void TXYView::CmScale(unsigned id) {
    // The X-Y views offer the scales up to 10X.
    const double scale =
        id == clydocvw::CM_VERTICALSCALE20 ? 0.0 : clydocvw::VerticalScaleOfCommand(id);
    // The 20X command was turned into 0 above and ends here without changing the scale.
    if (scale <= 0.0) {
        return;
    }
    Document->ChangeScale(scale);
    // The graph received the scales when it was built and needs rebuilding to show the new one.
    // Without a graph, the next one built picks it up from the document.
    if (Graph) {
        DropGraph();
        Invalidate(true);
    }
}

void TXYView::CmEnableScale(OWL::TCommandEnabler& ce, double scale) {
    OWL::SetChecked(ce, IsCurrentScale(scale));
}

void TXYView::CmEnableVerticalScale(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

// Each X-Y view keeps at most one 3D view. While that is open the command just shows its frame
// again; otherwise a new one is created, provided that the recording has translation data and the
// EGN3D template is found.
void TXYView::Cm3DJawTracker() {
    if (View3D) {
        if (OWL::TWindow* window = View3D->GetWindow(); window && window->IsWindow()) {
            if (OWL::TWindow* frame = window->GetParentO()) {
                frame->ShowWindow(SW_SHOWNORMAL);
            }
        }
        return;
    }
    if (!(Document->DataPresent() & kTranslationPresent)) {
        return;
    }
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    if (OWL::TDocTemplate* tpl = manager.MatchTemplate("EGN3D")) {
        View3D = manager.CreateView(*Document, tpl);
    }
}

void TXYView::CmEnable3DJawTracker(OWL::TCommandEnabler& ce) {
    ce.Enable(View3D == nullptr);
}

void TXYView::CmSetCOPoint() {
    RawDataFile* data = Document->GetData();
    if (!Graph || !data) {
        return;
    }
    // The cursor sample must be read before the notification below. No view is excluded from that,
    // so this view rebuilds as well and its Graph is gone afterwards.
    data->SetCOPoint(CursorSample());
    Document->SetDirty(true);
    Document->NotifyViews(vnDataChanged, 0);
}

void TXYView::CmMarkCurrentPosition() {
    if (!Graph) {
        return;
    }
    // Read first, while the graph still holds its cursor. The notification at the end also reaches
    // VnDataChanged of this view, which deletes Graph, so nothing may use it after that call.
    const unsigned sample = CursorSample();
    Graph->ReleaseCursorDC();
    Graph->MarkPosition(sample);
    Document->SetDirty(true);
    Document->NotifyViews(vnDataChanged, 0);
}

void TXYView::CmZQVMarkers() {
    RawDataFile* data = Document->GetData();
    if (!Graph || !data) {
        return;
    }
    // Both counts are limited to 8; for the channels this matches the size of `labels`.
    const int channels = std::clamp<int>(data->GetNumberOfZQVEMGChannels(), 0, 8);
    const int markers = std::clamp<int>(data->GetNumZQVPositions(), 0, 8);
    std::string labels[8];
    for (int i = 0; i < channels; ++i) {
        labels[i] = Graph->GetDataSet()->GetEMGLabel(i);
    }
    OWL::TListBoxData list;
    for (const std::string& line : ZQVMarkerLines(*data)) {
        list.AddString(line.c_str());
    }
    TZQVMarkerTransfer transfer;
    transfer.List = &list;
    const std::string heading = ZQVHeading(labels, channels);
    std::strncpy(transfer.Heading, heading.c_str(), sizeof transfer.Heading - 1);
    TZQVMarkerDialog dialog(this, &transfer, markers, !Graph->IsRealtime());
    MoveDialog(this, &dialog, SWP_SHOWWINDOW);
    // The dialog edits the list, and fewer lines than markers mean that some were deleted: 3 lines
    // left of 5 go on to the removal, while 5 of 5 return with the recording unchanged, as does
    // any answer but OK.
    if (dialog.Execute() != IDOK || static_cast<int>(list.GetStrings().size()) >= markers) {
        return;
    }
    RemoveDeletedZQVMarkers(*data, markers, list.GetStrings());
    Document->SetDirty(true);
    // Realtime mode is ended on the old graph, so this has to come before DropGraph deletes it.
    Graph->End_Realtime_Mode();
    DropGraph();
    Invalidate(true);
}
