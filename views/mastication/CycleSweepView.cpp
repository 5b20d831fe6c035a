/*
 * Pages a sweep over a trace by chewing cycles and arranges the windows around it. A page change
 * made through ShowCyclePage passes TakePage, which turns the two end cycles into a sample range
 * for the graph, and ends in ShowPaging, which sets the scroll flags and repaints. Derived views
 * supply the analysis through virtual methods; ViewAlive checks sub-view pointers against the
 * document tree before they are reused. Frames are placed inside the MDI client, either by
 * computed tiles or from Layout. When saving, SaveSweepFrame has to run before SaveViewFrame,
 * because it first wipes what was stored.
 */
#include "views/mastication/CycleSweepView.h"

#include "views/mastication/SubViews.h"
#include "views/mastication/analysis/DocumentTree.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/ScreenLayout.h"
#include "docview/SweepGraph.h"
#include "platform/win/Registry.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"

#include <utility>

using namespace clychwvw;

TCycleSweepView::TCycleSweepView(TDataDocument& doc, OWL::TWindow* parent, const char* layoutName,
                                 std::string layoutsSubKey, int firstCycle)
    : TSweepView(doc, parent), LayoutsSubKey(std::move(layoutsSubKey)), FirstCycle(firstCycle) {
    // Built from the member, not from the parameter: layoutsSubKey has already been moved into
    // LayoutsSubKey and no longer holds the text.
    Layout = new TScreenLayout(layoutName, LayoutsSubKey);
}

TCycleSweepView::~TCycleSweepView() {
    delete Layout;
    Layout = nullptr;
}

// ---------------------------------------------------------------------------
// Sub-views

bool TCycleSweepView::ViewAlive(OWL::TView* view) const {
    // The user can close a sub-view at any time, so a stored pointer has to pass this test before
    // it is reused. Null counts as not alive.
    return view && HoldsView(*Document, view);
}

OWL::TWindow* TCycleSweepView::FrameOf(OWL::TView* view) {
    return FrameOfView(view);
}

bool TCycleSweepView::HasTemplate(const char* key) const {
    return HasDocTemplate(GetDocument(), key);
}

OWL::TView* TCycleSweepView::OpenView(const char* key, OWL::TDocument& doc) {
    return OpenKeyedView(GetDocument(), key, doc);
}

void TCycleSweepView::CloseSubView(OWL::TView*& view) {
    CloseOwnedView(*Document, view);
}

OWL::TWindow* TCycleSweepView::MDIClient() const {
    // Parent is the MDI child frame around this view, and the frame's own parent is the MDI
    // client. Callers must cope with null when there is no frame.
    return Parent ? Parent->GetParentO() : nullptr;
}

OWL::TRect TCycleSweepView::ClientArea() const {
    OWL::TWindow* client = MDIClient();
    return client ? client->GetClientRect() : OWL::TRect(0, 0, 0, 0);
}

void TCycleSweepView::ActivateFrame() {
    OWL::TWindow* client = MDIClient();
    if (client && Parent && Parent->GetHandle()) {
        // SendMessage returns only after the client has handled the activation, so code after this
        // call finds the frame active; ActivateFrameLater posts the same message instead.
        client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(Parent->GetHandle()), 0);
    }
}

void TCycleSweepView::ActivateFrameLater() {
    if (OWL::TWindow* client = MDIClient(); client && Parent) {
        client->PostMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(Parent->GetHandle()), 0);
    }
}

void TCycleSweepView::PlaceFrameAtTop(int w, int h) {
    if (Parent) {
        // Restore comes before sizing: a minimised frame would otherwise keep its old normal
        // rectangle and return to it on the next restore.
        Parent->ShowWindow(SW_RESTORE);
        Parent->SetWindowPos(nullptr, 0, 0, w, h, SWP_NOZORDER);
    }
}

TCycleSweepView::TSubViewArea TCycleSweepView::PlaceFrameOverTop(double share) {
    const OWL::TRect area = ClientArea();
    const int h = area.Height();
    // With a client 800 pixels high and a share of 0.25, Top is 200: the frame takes y 0 to 200
    // and the sub-views start at 200. The fraction is cut off, not rounded.
    const TSubViewArea below{area.Width(), h, static_cast<int>(h * share)};
    PlaceFrameAtTop(below.Width, below.Top);
    return below;
}

void TCycleSweepView::MinimiseOthers() {
    if (OWL::TWindow* client = MDIClient()) {
        client->ForEach(DoMinimizeChildren, Parent);
    }
}

void TCycleSweepView::PlaceBehind(OWL::TView* view, int x, int y, int w, int h) {
    if (OWL::TWindow* frame = FrameOf(view)) {
        // SetWindowPos puts the frame directly below the given window in the Z order, so
        // SWP_NOZORDER must stay out of the flags. Without a Parent the null handle means
        // HWND_TOP.
        frame->SetWindowPos(Parent ? Parent->GetHandle() : nullptr, x, y, w, h,
                            SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
}

bool TCycleSweepView::PlaceFromLayout(OWL::TView* view, const char* name, OWL::TRect* placed) {
    OWL::TRect r;
    // True tells that a rectangle was saved, not that a window moved: MoveFrame skips a null
    // frame. A caller reading `placed` gets width and height in right and bottom, as MoveFrame
    // does.
    if (!Layout || !Layout->GetViewPosition(name, r)) {
        return false;
    }
    MoveFrame(FrameOf(view), Parent ? Parent->GetHandle() : nullptr, r,
              SWP_SHOWWINDOW | SWP_NOACTIVATE);
    if (placed) {
        *placed = r;
    }
    return true;
}

void TCycleSweepView::MinimiseIfOpen(OWL::TView* view) {
    if (ViewAlive(view)) {
        if (OWL::TWindow* frame = FrameOf(view)) {
            frame->ShowWindow(SW_MINIMIZE);
        }
    }
}

void TCycleSweepView::MoveFrame(OWL::TWindow* frame, HWND after, const OWL::TRect& r, UINT flags) {
    if (frame) {
        frame->SetWindowPos(after, r.left, r.top, r.right, r.bottom, flags);
    }
}

void TCycleSweepView::RestoreViewsOf(OWL::TDocument* doc) {
    if (!doc) {
        return;
    }
    // Each frame is raised above the one before it, so the last view in the document's list ends
    // on top.
    for (OWL::TView* view = doc->GetViewList(); view; view = doc->NextView(view)) {
        if (OWL::TWindow* frame = FrameOf(view)) {
            if (frame->IsIconic()) {
                frame->ShowWindow(SW_RESTORE);
            }
            frame->ShowWindow(SW_SHOW);
            frame->BringWindowToTop();
        }
    }
}

void TCycleSweepView::TileView(OWL::TView*& view, const char* key, OWL::TDocument& doc, int x,
                               int y, int w, int h) {
    // The pointer is passed by reference so that a newly opened view is remembered for the next
    // tiling. When OpenView finds no template, its null replaces the stale pointer.
    if (!ViewAlive(view)) {
        view = OpenView(key, doc);
    }
    if (OWL::TWindow* frame = FrameOf(view)) {
        frame->ShowWindow(SW_RESTORE);
        frame->SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER);
    }
}

// ---------------------------------------------------------------------------
// Tiling the analysis views

void TCycleSweepView::AskOthersToTile(UINT message, OWL::TDocument* analysis) {
    OWL::TWindow* client = MDIClient();
    if (client && analysis) {
        AskToTile(*client, message, GetHandle(), RootDocumentOf(analysis));
    }
}

bool TCycleSweepView::TilesFor(WPARAM sender, LPARAM root, OWL::TDocument* analysis) const {
    // The request goes to the windows of the client, the sender's included, so the sender has to
    // recognise its own handle and ignore it. A zero sender is never taken for this window.
    if (sender != 0 && reinterpret_cast<HWND>(sender) == GetHandle()) {
        return false;
    }
    // The root is compared as an address only. Zero matches whatever examination this view shows,
    // provided that it has an analysis.
    return analysis &&
           (root == 0 || reinterpret_cast<OWL::TDocument*>(root) == RootDocumentOf(analysis));
}

// ---------------------------------------------------------------------------
// The screen layout

bool TCycleSweepView::HasSavedLayout() const {
    return Layout && Layout->LayoutExists();
}

void TCycleSweepView::CmDeleteLayout() {
    // LayoutsSubKey has to end in a backslash, since one character is cut from the joined path;
    // without it the name would lose its last letter and address another key.
    const std::string key = RegistryRootKey + LayoutsSubKey;
    // The layout's key without its closing backslash, with every view's key.
    RegDeleteTree(HKEY_CURRENT_USER, key.substr(0, key.size() - 1).c_str());
}

void TCycleSweepView::CeDeleteLayout(OWL::TCommandEnabler& ce) {
    ce.Enable(HasSavedLayout());
}

bool TCycleSweepView::SaveSweepFrame() {
    // The whole key goes first, so no place of a view that is no longer saved survives. This
    // happens even when the method then returns false.
    CmDeleteLayout();
    OWL::TWindow* client = MDIClient();
    if (!Layout || !client || !Parent) {
        return false;
    }
    OWL::TRect r = Parent->GetWindowRect();
    // GetWindowRect gives screen coordinates, while an MDI child is placed relative to its client,
    // so the rectangle is converted before it is stored.
    Layout->ScreenToClient(client, r);
    Layout->SaveViewPosition("Sweep", r);
    return true;
}

void TCycleSweepView::SaveViewFrame(OWL::TView* view, const char* name) {
    if (Layout) {
        // The condition covers both tests before the `?`: a live sub-view or this view itself
        // gives its frame, and a closed one gives null.
        Layout->SaveFramePosition(name, MDIClient(),
                                  ViewAlive(view) || view == this ? FrameOf(view) : nullptr);
    }
}

int TCycleSweepView::XOfFrame(unsigned frame) {
    // Samples are unsigned, so a frame before the page needs its own branch: with FirstSample 100
    // and frame 90, the subtraction frame - FirstSample would wrap to a huge number. The second
    // branch goes 10 samples' width left of the origin.
    if (frame >= FirstSample) {
        return static_cast<int>(CursorPositionFromSample(frame - FirstSample));
    }
    return Origin.x - static_cast<int>(CursorWidthFromSample(FirstSample - frame));
}

void TCycleSweepView::MaskIfRejected(OWL::TDC& dc, const TCycle& cycle, int left, int top) {
    if (!cycle.Valid()) {
        OWL::TRect mask(left, Origin.y - 1, XOfFrame(cycle.End()), top);
        Draw_Mask(dc, mask);
    }
}

// ---------------------------------------------------------------------------
// Paging

bool TCycleSweepView::TakePage(int first, int last, const TCycle& firstCycle,
                               const TCycle& lastCycle, const RawDataFile* trace) {
    // All checks come before the first assignment, so a refused page leaves the one on display,
    // with its cycle numbers and sample range, as it was.
    if (firstCycle.IsEmpty() || lastCycle.IsEmpty() || !trace) {
        return false;
    }
    FirstCycle = first;
    LastCycle = last;
    const TCyclePage page = CyclePage(firstCycle, lastCycle, trace->SampleCount());
    FirstSample = page.FirstSample;
    SampleSpan = page.SampleSpan;
    if (Graph) {
        Graph->DataLimits(FirstSample, SampleSpan, false);
    }
    return true;
}

void TCycleSweepView::ShowPaging(int count) {
    // With 25 cycles, page 1 to 11 can scroll only right and page 15 to 25 only left. Both flags
    // are set before ShowScrollButtons, so that an override can read them.
    CanScrollLeft = FirstCycle >= 2;
    CanScrollRight = LastCycle < count;
    ShowScrollButtons();
    Invalidate(false);
}

// A page is shown once the analysis has given its cycles (the first page
// starts at cycle 1 or later).
void TCycleSweepView::CmPageLeft() {
    if (!HasCycleAnalysis() || FirstCycle < 1) {
        return;
    }
    // The order matters: ShowCyclePage makes the page's first cycle current, and the cursor is
    // then built over that cycle. It also clamps the start, so 3 - 10 = -7 becomes cycle 1.
    ShowCycles(FirstCycle - CyclesAPage());
    MakeCycleCursor(AnalysisCurrentCycle());
    SetFocus();
}

void TCycleSweepView::CmPageRight() {
    if (!HasCycleAnalysis() || FirstCycle < 1) {
        return;
    }
    // LastCycle + 1 can lie past the end; ShowCyclePage brings it back to the last cycle.
    ShowCycles(LastCycle + 1);
    MakeCycleCursor(AnalysisCurrentCycle());
    SetFocus();
}

void TCycleSweepView::CmCycleLeft() {
    if (!HasCycleAnalysis() || FirstCycle < 1) {
        return;
    }
    ShowCycles(FirstCycle - 1);
    MakeCycleCursor(AnalysisCurrentCycle());
    SetFocus();
}

void TCycleSweepView::CmCycleRight() {
    if (!HasCycleAnalysis() || FirstCycle < 1) {
        return;
    }
    ShowCycles(FirstCycle + 1);
    MakeCycleCursor(AnalysisCurrentCycle());
    SetFocus();
}
