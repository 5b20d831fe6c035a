/*
 * Shows a document's recording as a chewing X-Y graph in a window of its own. Paint sets up the DC
 * and calls Show, which builds the graph when there is none, from the client area, the document's
 * scales and the stored zoom limits. A new size deletes the graph, and the next painting lays it
 * out afresh; the limits and the grid choice live in the view and so survive this. Commands and
 * notifications that alter the picture change that state and invalidate the window.
 */
#include "views/mastication/ChewXYView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphDrawing.h"
#include "docview/PictureExport.h"
#include "docview/SweepView.h"
#include "docview/ViewGridSetting.h"
#include "docview/ViewSizing.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/DC.h"
#include "platform/owl/Menu.h"
#include "platform/win/WinMessages.h"
#include "views/mastication/ChewXYGraph.h"
#include "views/mastication/MasticationViewModule.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace clychwvw;

namespace {

// The graph's magnification and axis unit in this view.
constexpr double kScaleFactor = 1.0;
constexpr int kUnits = 2;

// The window around the view's frame, or null when the view has no frame.
HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

} // namespace

// A new command needs an entry here as well as its handler; messages without one are looked up in
// TWindowView's table.
const OWL::TResponseTable<TChew_XYView> TChew_XYView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnViewNotify(vnDataChanged, &TChew_XYView::VnDataChanged),
        OWL::OnViewNotify(OWL::vnCommit, &TChew_XYView::VnCommit),
        OWL::OnViewNotify(OWL::vnRevert, &TChew_XYView::VnRevert),
        OWL::OnMessage(clydocvw::WM_MOVEZOOM, &TChew_XYView::EvMoveZoom),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TChew_XYView::CmSaveAsImage),
        OWL::OnCommand(CM_CHEWXY_GRID, &TChew_XYView::CmGrid),
        OWL::OnCommandEnable(CM_CHEWXY_GRID, &TChew_XYView::CeGrid),
        OWL::OnCommand(CM_CHEWXY_FACES, &TChew_XYView::CmFaces),
        OWL::OnCommandEnable(CM_CHEWXY_FACES, &TChew_XYView::CeFaces),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TChew_XYView::CmCopy),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TChew_XYView::CeCopy),
    }};

TChew_XYView::TChew_XYView(TDataDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Doc(&doc) {
    // The menu is a resource of this library and not of the main program, so the module is passed
    // along.
    SetViewMenu(new OWL::TMenuDescr(kChewXYViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
}

// The view owns the graph but not the document or its recording.
TChew_XYView::~TChew_XYView() {
    delete Graph;
    Graph = nullptr;
}

const char* TChew_XYView::StaticName() {
    // Up to 40 characters of the library's string; the text stays valid
    // until the next call.
    static std::string name;
    name = clychwvw::Module().LoadString(IDS_CHEW_XY_VIEW_NAME).substr(0, 40);
    return name.c_str();
}

// The name is also the key of the saved grid setting, so a changed string no longer finds the
// setting saved under the old one.
const char* TChew_XYView::GetViewName() {
    return StaticName();
}

void TChew_XYView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    LoadAcceleratorTable(kChewXYViewAccelerators, clychwvw::Module());
    // Read before the first painting, which already needs ShowGrid.
    GetGridSetting();
}

bool TChew_XYView::CanClose() {
    return Doc->CanClose();
}

// Leaving early for an icon also keeps Show from building a graph of the icon's size.
void TChew_XYView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (IsIconic()) {
        return;
    }
    OWL::TRect client = GetClientRect();
    SetupDC(dc, client);
    Show(dc);
}

void TChew_XYView::Show(OWL::TDC& dc) {
    const OWL::TRect client = GetClientRect();
    RawDataFile* data = Doc->GetData();
    // Without a recording no graph is made, and the next painting tries again.
    if (!Graph && data) {
        double scales[16];
        for (int i = 0; i < 16; ++i) {
            scales[i] = Doc->Scale(i);
        }
        Graph = new TChew_XYGraph(0, 0, GraphOrigin.x, GraphOrigin.y, client.right, client.bottom,
                                  data, scales, GlobalGraphColors(), kScaleFactor, kUnits);
        // Brings a zoom window set earlier into the new graph; a length of 0 leaves it on the
        // whole recording.
        Graph->DataLimits(static_cast<unsigned>(LimitStart), static_cast<unsigned>(LimitLength),
                          true);
    }
    if (!Graph) {
        return;
    }
    // Text must not paint a box over the dots and lines beneath it, and the caller gets its old
    // mode back.
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    DrawWholeGraph(*Graph, dc, ShowGrid);
    dc.SetBkMode(oldMode);
}

// ---- Events ------------------------------------------------------------------------------

bool TChew_XYView::EvEraseBkgnd(HDC) {
    return true;
}

void TChew_XYView::EvSize(UINT sizeType, const OWL::TSize& size) {
    if (!clydocvw::PassNewSize(*this, sizeType, size, ClientRect)) {
        return;
    }
    // The plots' origins and scales are fixed when a graph is built, so it cannot be resized, only
    // replaced.
    delete Graph;
    Graph = nullptr;
    ClientRect = GetClientRect();
    // No erasing is asked for, since the graph paints its own background; this avoids flicker.
    InvalidateRect(ClientRect, false);
}

// lParam carries the address of the sender's request. Its values are copied, so they still hold
// when the graph is built later: first sample 2000 and width 1000 show frames 2000 to 2999.
LRESULT TChew_XYView::EvMoveZoom(WPARAM, LPARAM lParam) {
    const auto* request = reinterpret_cast<const TSweepView::TZoomRequest*>(lParam);
    if (!request) {
        return 0;
    }
    LimitStart = static_cast<int>(request->FirstSample);
    LimitLength = static_cast<int>(request->Width);
    if (Graph) {
        Graph->DataLimits(static_cast<unsigned>(LimitStart), static_cast<unsigned>(LimitLength),
                          true);
    }
    Invalidate(false);
    return 0;
}

// ---- Notifications -----------------------------------------------------------------------

bool TChew_XYView::VnDataChanged(LPARAM) {
    Invalidate(false);
    return true;
}

// The view holds no edits of its own, so there is nothing to write and it reports success.
bool TChew_XYView::VnCommit(LPARAM) {
    return true;
}

bool TChew_XYView::VnRevert(LPARAM) {
    Invalidate(false);
    return true;
}

// ---- Commands ----------------------------------------------------------------------------

void TChew_XYView::CmSaveAsImage() {
    SaveAsImage(MdiClientOf(Parent), this, GetViewName());
}

void TChew_XYView::CmGrid() {
    ShowGrid = !ShowGrid;
    // A graph not built yet needs no telling, because Show passes ShowGrid along with each
    // drawing.
    if (Graph) {
        Graph->Grid(ShowGrid);
    }
    SaveGridSetting();
    Invalidate(false);
}

void TChew_XYView::CeGrid(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, ShowGrid);
}

// Unlike the grid, this choice is not saved here.
void TChew_XYView::CmFaces() {
    FacesOn(!FacesOn());
    Invalidate(false);
}

void TChew_XYView::CeFaces(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, FacesOn());
}

void TChew_XYView::CmCopy() {
    Hourglass(true);
    CopyViewToClipboard(GetHandle(), this, 0, 0);
    Hourglass(false);
}

void TChew_XYView::CeCopy(OWL::TCommandEnabler& ce) {
    // There is nothing to copy before the first drawing, nor between a change of size and the next
    // painting.
    ce.Enable(Graph != nullptr);
}

// ---- Settings ----------------------------------------------------------------------------

void TChew_XYView::GetGridSetting() { ShowGrid = clydocvw::ReadViewGridSetting(GetViewName(), true); }

// Must use the same name as GetGridSetting, or the choice would not be found again.
void TChew_XYView::SaveGridSetting() { clydocvw::SaveViewGridSetting(GetViewName(), ShowGrid); }
