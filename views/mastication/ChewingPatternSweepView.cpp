/*
 * Draws the chewing pattern graph of a mastication document, with a line cursor whose time and
 * values are read out. The first paint builds the graph and records which pattern it shows; a size
 * change, a notice of changed analysis or a different pattern found while painting discards it,
 * and the next paint builds another. ForgetGraph also renews the cycle time, so that it stays in
 * step with the pattern. The copy commands act only while the document has a pattern.
 */
#include "views/mastication/ChewingPatternSweepView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphSymbol.h"
#include "docview/PictureExport.h"
#include "docview/ViewSizing.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/win/WinMessages.h"
#include "views/mastication/ACPSweepGraph.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/ValueText.h"
#include "views/mastication/analysis/DocumentTree.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace clychwvw;

namespace {

constexpr UINT kViewNameString = 3006; // "Average Chewing Pattern Sweep"

} // namespace

// The base table named here is TWindowView's, so a handler of the sweep classes in between has to
// be listed to take part, as TSweepView::CmSaveAsImage is.
const OWL::TResponseTable<TChewingPatternSweepView> TChewingPatternSweepView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnViewNotify(OWL::vnViewClosed, &TChewingPatternSweepView::VnViewClosedHere),
        OWL::OnViewNotify(vnChewCursorTime, &TChewingPatternSweepView::VnCursorTime),
        OWL::OnViewNotify(TMasticationDocument::kAnalysisChanged,
                          &TChewingPatternSweepView::VnDataChanged),
        OWL::OnViewNotify(TMasticationDocument::kCycleToggled,
                          &TChewingPatternSweepView::VnCycleToggled),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TChewingPatternSweepView::EvCopyPattern),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TSweepView::CmSaveAsImage),
        OWL::OnCommand(clydocvw::CM_GRID, &TChewingPatternSweepView::CmGridToggle),
        OWL::OnCommandEnable(clydocvw::CM_GRID, &TChewingPatternSweepView::CeGrid),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TChewingPatternSweepView::CmCopyPicture),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TChewingPatternSweepView::CeCopyPicture),
        OWL::OnCommand(CM_ACPSWP_COPYACP, &TChewingPatternSweepView::CmCopyACP),
        OWL::OnCommandEnable(CM_ACPSWP_COPYACP, &TChewingPatternSweepView::CeCopyACP),
        OWL::OnCommand(CM_ACPSWP_TILE, &TChewingPatternSweepView::TileViews),
    }};

// The base view is attached to the recording document while Doc keeps the analysis. The recording
// is dereferenced at once, so the document must have one when the view is made.
TChewingPatternSweepView::TChewingPatternSweepView(TMasticationDocument& doc, OWL::TWindow* parent)
    : TCycleTimeSweepView(*doc.GetDataDocument(), &doc, parent, kGraphLeft), Doc(&doc) {
    // The cursor is a line, not a window of samples: it sits where the
    // mouse is, and there is no zoom view to feed.
    ZoomWidth = 0;
    LoadsViewAccelerators = false;
    CycleTime = MeanCycleTime();
    SetViewMenu(new OWL::TMenuDescr(kACPSweepViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
    GetGridSetting();
}

TChewingPatternSweepView::~TChewingPatternSweepView() {
    // Done in this destructor because a virtual call from a base destructor would no longer reach
    // this class's GetViewName.
    SaveGridSetting();
}

const char* TChewingPatternSweepView::StaticName() {
    static std::string name;
    // Loaded anew at each call into one static string, so a pointer from an earlier call should
    // not be kept across another.
    name = clydocvw::LoadAppString(kViewNameString);
    return name.c_str();
}

const char* TChewingPatternSweepView::GetViewName() {
    return StaticName();
}

TACPSweepGraph* TChewingPatternSweepView::GetPatternGraph() const {
    // The cast is unchecked and holds because Show builds Graph as a TACPSweepGraph. A null Graph
    // stays null.
    return static_cast<TACPSweepGraph*>(Graph);
}

// 0.0 means that there is no usable mean: no document, no cycle times, or a mean that is not
// finite or not above zero.
double TChewingPatternSweepView::MeanCycleTime() const {
    if (!Doc || !Doc->CycleTimes())
        return 0.0;
    const double mean = Doc->CycleTimes()->Mean();
    return std::isfinite(mean) && mean > 0.0 ? mean : 0.0;
}

// ---- Painting --------------------------------------------------------------------------------

void TChewingPatternSweepView::Show(OWL::TDC& dc) {
    const OWL::TRect client = GetClientRect();
    RawDataFile* recording = Document->GetData();
    // With nothing to draw, only the background is filled. The rectangle is one unit larger each
    // way because FillRect leaves out the right and bottom edges.
    if (!recording || !Doc) {
        dc.FillRect(OWL::TRect(0, 0, client.right + 1, client.bottom + 1),
                    OWL::TBrush(GetBackgroundColor()));
        return;
    }
    double scales[16];
    for (int slot = 0; slot < 16; ++slot)
        scales[slot] = Document->Scale(slot);
    // The view belongs to the recording document and so does not hear
    // every change of the analysis: a graph of another pattern than the
    // current one is built again.
    if (Graph && DrawnPattern != CurrentPattern())
        ForgetGraph();
    if (!Graph) {
        // Recorded together with the new graph, so the comparison above tests what the graph
        // really shows.
        DrawnPattern = CurrentPattern();
        Graph = new TACPSweepGraph(Doc, 0, 0, GraphOrigin.x, GraphOrigin.y, client.right,
                                   client.bottom, scales, GlobalGraphColors());
    }
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    // Passed at each paint, so switching the grid needs no new graph.
    Graph->Grid(GridOn);
    Graph->Show(dc);
    dc.SetBkMode(oldMode);
    // The cursor comes last so that it lies over the graph, and it is kept out of printouts.
    if (ZoomCursor && !IsPrinter(dc))
        Draw_Cursor(dc);
}

// ---- Cursor ----------------------------------------------------------------------------------

void TChewingPatternSweepView::CreateCursor(int x) {
    delete ZoomCursor;
    // ClientRect is empty until a size change has been handled; the window itself is asked then.
    const int right = ClientRect.right > 0 ? ClientRect.right : GetClientRect().right;
    const int height = ClientRect.Height() > 0 ? ClientRect.Height() : GetClientRect().Height();
    // Left and right are both x, which makes the cursor a line. Its travel starts one unit right
    // of the graph's origin, and the max keeps a negative edge from turning into a huge unsigned
    // number.
    ZoomCursor = new TZoomCursor(OWL::TRect(x, height, x, GraphOrigin.y),
                                 static_cast<unsigned>(GraphOrigin.x + 1),
                                 static_cast<unsigned>(std::max(0, right)));
}

void TChewingPatternSweepView::ShowCursorTime(int x) {
    if (!GetHandle())
        return;
    OWL::TClientDC dc(GetHandle());
    OWL::TRect client = GetClientRect();
    SetupDC(dc, client);
    // Before the first paint after a size change there is no graph: its
    // background is the process-wide graph background then.
    const OWL::TColor background = Graph ? Graph->BackgroundColor() : GetBackgroundColor();
    // The previous text is wiped before anything else, so a negative CursorTime, which means no
    // cursor, leaves the spot empty.
    if (!TimeBox.IsEmpty())
        dc.FillRect(TimeBox, OWL::TBrush(background));
    TimeBox = OWL::TRect(0, 0, 0, 0);
    if (CursorTime < 0.0)
        return;
    const OWL::TColor oldText = dc.SetTextColor(GetGridColor());
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    // Four units smaller than the graph font, whatever the sign of its size: 16 and -16 both give
    // -12. A negative height asks for the character height without the leading.
    OWL::TFont font(FontName(), -(std::abs(FontSize()) - 4), 0, 0, 0, FW_BOLD);
    dc.SelectObject(font);
    // Rounded to the nearest whole number, 412.6 to 413. Adding 0.5 is enough because negative
    // times have returned above.
    const std::string text = FormatText("%d", static_cast<int>(CursorTime + 0.5));
    const OWL::TSize size = dc.GetTextExtent(text);
    const int left = x - size.cx / 2;
    dc.TextOut(left, client.bottom, text);
    // Kept so that the next call can wipe exactly this text. With x at 200 and a text 30 wide it
    // runs from 185 to 215.
    TimeBox = OWL::TRect(left, client.bottom - size.cy, left + size.cx, client.bottom);
    dc.RestoreFont();
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
}

// x only places the time text; the values are read at CursorTime, which must be up to date before
// this call.
void TChewingPatternSweepView::ShowCursorReadouts(int x) {
    ShowCursorTime(x);
    if (Graph)
        GetPatternGraph()->ShowMeasurements(GetHandle(), CursorTime);
}

// ---- Mouse and keys --------------------------------------------------------------------------

void TChewingPatternSweepView::EvLButtonUp(UINT modKeys, const OWL::TPoint& point) {
    // Calls TSweepView directly, passing over TCycleTimeSweepView.
    TSweepView::EvLButtonUp(modKeys, point);
}

// Left empty so that the base class's handling of the right button does not run.
void TChewingPatternSweepView::EvRButtonUp(UINT, const OWL::TPoint&) {}

void TChewingPatternSweepView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    case VK_APPS:
        ShowViewMenuPopup();
        return;
    case VK_F7:
    // F7 and F8 are swallowed. Other keys go straight to TWindowView, so keys of the sweep classes
    // have no effect unless they are listed here.
    case VK_F8:
        return;
    case VK_F4:
        TileViews();
        return;
    default:
        OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
        return;
    }
}

void TChewingPatternSweepView::EvSize(UINT sizeType, const OWL::TSize& size) {
    if (!clydocvw::PassNewSize(*this, sizeType, size, ClientRect))
        return;
    // Cursor and graph were both laid out for the old size. The pattern itself has not changed, so
    // CycleTime stays and ForgetGraph is not needed.
    delete ZoomCursor;
    ZoomCursor = nullptr;
    delete Graph;
    Graph = nullptr;
    ClientRect = OWL::TRect(0, 0, size.cx, size.cy);
    InvalidateRect(ClientRect, true);
}

// ---- Notifications and commands --------------------------------------------------------------

bool TChewingPatternSweepView::VnViewClosedHere(LPARAM) {
    return true;
}

bool TChewingPatternSweepView::VnDataChanged(LPARAM) {
    // Dropped at once and not left to the comparison in Show, so a change that keeps the pattern's
    // address and mean times is drawn as well.
    ForgetGraph();
    Invalidate(false);
    return true;
}

bool TChewingPatternSweepView::VnCycleToggled(LPARAM) {
    // The pattern is recomputed or removed after a cycle is accepted or
    // rejected: the next paint shows what is there then.
    Invalidate(false);
    return true;
}

void TChewingPatternSweepView::ForgetGraph() {
    // The graph keeps the mean times of the pattern it was built on; the
    // next paint builds it on the current one.
    delete Graph;
    Graph = nullptr;
    CycleTime = MeanCycleTime();
}

TChewingPatternSweepView::TPatternState TChewingPatternSweepView::CurrentPattern() const {
    if (!Doc)
        return {};
    // The address alone is not enough, since a recomputed pattern may sit where the old one was;
    // the three mean times tell such patterns apart.
    return {Doc->GetACP(), MeanCycleTime(), Doc->OpeningTimes() ? Doc->OpeningTimes()->Mean() : 0.0,
            Doc->ClosingTimes() ? Doc->ClosingTimes()->Mean() : 0.0};
}

void TChewingPatternSweepView::CmCopyPicture() {
    // The same condition as in CeCopyPicture, tested again because a command can arrive without
    // its menu item having been updated.
    if (Graph && Doc && Doc->HasACP())
        CopyViewToClipboard(GetHandle(), this, 0, 0);
}

LRESULT TChewingPatternSweepView::EvCopyPattern(WPARAM width, LPARAM height) {
    // Without a pattern nothing is copied and the answer is 0. Unlike the menu command, this does
    // not ask for a built graph.
    if (!Doc || !Doc->HasACP())
        return 0;
    return EvCopyView(width, height);
}

void TChewingPatternSweepView::CeCopyPicture(OWL::TCommandEnabler& ce) {
    ce.Enable(Graph && Doc && Doc->HasACP());
}

void TChewingPatternSweepView::CmCopyACP() {
    if (CursorTime < 0.0 || !Doc || !Doc->HasACP())
        return;
    // Nothing is copied here: the request goes out as a notification from the root of the document
    // tree, and the copying is left to whoever handles it.
    if (OWL::TDocument* root = RootDocument())
        NotifyDocumentTree(*root, vnChewCopyAtCursor, 0);
}

void TChewingPatternSweepView::CeCopyACP(OWL::TCommandEnabler& ce) {
    ce.Enable(CursorTime >= 0.0 && Doc && Doc->HasACP());
}

void TChewingPatternSweepView::CmGridToggle() {
    CmGrid();
}

void TChewingPatternSweepView::CeGrid(OWL::TCommandEnabler& ce) {
    CmGridEnable(ce);
}
