/*
 * Shows the segmented graph in a window and keeps its frame on the document's current cycle. The
 * graph and the frame are built on demand: a change of data, scale, size or accepted cycles
 * deletes the graph and asks for a repaint, and Show builds it again. Mouse and keys go through
 * SelectCycle to the document, whose notice comes back to VnCurrentCycle to move the frame and set
 * the title. Two notice counters tell whether the document's notice reached this view, so that it
 * can act by itself if not.
 */
#include "views/mastication/SegmentedXYView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphDrawing.h"
#include "docview/GraphSymbol.h"
#include "docview/PictureExport.h"
#include "docview/ViewGridSetting.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/win/WinMessages.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/SegmentedXYGraph.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <string>

using namespace clychwvw;

namespace {

HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

// The cycle a notification carries, or null.
const TCycle* CycleOf(LPARAM item) {
    // The notification carries an address, so the sender's cycle has to live until the handler
    // returns; the handlers here do not keep the pointer.
    return reinterpret_cast<const TCycle*>(item);
}

} // namespace

const OWL::TResponseTable<TSegmented_XYView> TSegmented_XYView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TSegmented_XYView::EvCopyView),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TSegmented_XYView::CmSaveAsImage),
        OWL::OnCommand(CM_SEGMENTED_XY_GRID, &TSegmented_XYView::CmGrid),
        OWL::OnCommandEnable(CM_SEGMENTED_XY_GRID, &TSegmented_XYView::CeGrid),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TSegmented_XYView::CmCopy),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TSegmented_XYView::CeCopy),
        OWL::OnCommand(CM_SEGMENTED_XY_ACCEPT_REJECT, &TSegmented_XYView::CmAcceptReject),
        OWL::OnViewNotify(TMasticationDocument::kCurrentCycleChanged,
                          &TSegmented_XYView::VnCurrentCycleNotice),
        OWL::OnViewNotify(TMasticationDocument::kCycleToggled,
                          &TSegmented_XYView::VnCycleChangedNotice),
        OWL::OnViewNotify(vnDataChanged, &TSegmented_XYView::VnDataChanged),
        OWL::OnViewNotify(vnScaleChanged, &TSegmented_XYView::VnScaleChanged),
        OWL::OnViewNotify(OWL::vnCommit, &TSegmented_XYView::VnCommit),
        OWL::OnViewNotify(OWL::vnRevert, &TSegmented_XYView::VnRevert),
    }};

TSegmented_XYView::TSegmented_XYView(TMasticationDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Doc(&doc) {
    SetViewMenu(new OWL::TMenuDescr(kSegmentedXYViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
}

TSegmented_XYView::~TSegmented_XYView() {
    DeleteCursor();
    DeleteGraph();
}

const char* TSegmented_XYView::StaticName() {
    // The text is loaded once and kept in a static string, so the pointer returned stays valid.
    // The name also serves as the key of the saved grid setting.
    static const std::string name = [] {
        std::string text = clydocvw::LoadAppString(IDS_SEGMENTED_XY_VIEW_NAME);
        return text.empty() ? std::string("Segmented X-Y") : text;
    }();
    return name.c_str();
}

const char* TSegmented_XYView::GetViewName() {
    return StaticName();
}

void TSegmented_XYView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    GetGridSetting();
}

bool TSegmented_XYView::CanClose() {
    // The setting is saved before the document is asked, so it is kept even if the document
    // refuses to close.
    SaveGridSetting();
    return Doc->CanClose();
}

void TSegmented_XYView::DeleteGraph() {
    delete Graph;
    // The null pointer is what tells Show to build a new graph, so deleting must go through here.
    Graph = nullptr;
}

void TSegmented_XYView::DeleteCursor() {
    delete Cursor;
    Cursor = nullptr;
}

void TSegmented_XYView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (IsIconic()) {
        return;
    }
    OWL::TRect client = GetClientRect();
    SetupDC(dc, client);
    // The old frame is dropped without erasing, since the whole graph is painted again.
    // VnCurrentCycle, reached through Show, then makes a new one instead of first erasing and
    // replotting.
    DeleteCursor();
    Show(dc);
}

void TSegmented_XYView::Show(OWL::TDC& dc) {
    const OWL::TRect r = GetClientRect();
    RawDataFile* data = Doc->GetData();
    // The graph is laid out for the client size and scales of this moment, which is why changes to
    // either must delete it. Without a recording there is no graph.
    if (!Graph && data) {
        double scales[16];
        TDataDocument* trace = Doc->GetDataDocument();
        for (int i = 0; i < 16; ++i) {
            scales[i] = trace ? trace->Scale(i) : 1.0;
        }
        Graph = new TSegmentedXYGraph(0, 0, GraphOrigin.x, GraphOrigin.y, r.right, r.bottom, data,
                                      scales);
        Graph->InitializeSegments(Doc, GlobalGraphColors());
    }
    if (Graph) {
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        DrawWholeGraph(*Graph, dc, ShowGrid);
        dc.SetBkMode(oldMode);
    }
    // The frame is drawn last so that it lies over the finished graph. The address of a local copy
    // is enough, as it is used only during the call.
    TCycle current = Doc->CurrentCycle();
    VnCurrentCycle(reinterpret_cast<LPARAM>(&current));
}

OWL::TPoint TSegmented_XYView::LogicalPoint(const OWL::TPoint& clientPoint) {
    OWL::TClientDC dc(*this);
    OWL::TRect client = GetClientRect();
    // The same mapping as in Paint turns client pixels into the bottom-up units in which the
    // column rectangles are kept.
    SetupDC(dc, client);
    OWL::TPoint point = clientPoint;
    dc.DPtoLP(&point);
    return point;
}

void TSegmented_XYView::EraseCursor(OWL::TDC& dc) {
    if (!Cursor) {
        return;
    }
    // Drawing the frame in the background colour also wipes the curve points under its lines, so
    // the columns are rewound and plotted again. The cursor object is left for the caller to move
    // or delete.
    Cursor->Draw(dc, GetBackgroundColor());
    if (Graph) {
        Graph->InitializeData(dc, true);
        Graph->DrawData(dc, 0, 0);
    }
}

// ---- Notifications -----------------------------------------------------------------------

bool TSegmented_XYView::VnCurrentCycle(LPARAM item) {
    if (!Graph) {
        return false;
    }
    const TCycle* cycle = CycleOf(item);
    // Stands in for a null item, so that a missing cycle takes the same path as cycle 0: empty
    // title, no column and no frame.
    const TCycle empty;
    if (!cycle) {
        cycle = &empty;
    }
    // The empty cycle (number 0) counts as valid, but titles nothing.
    const std::string title =
        cycle->Valid() && cycle->Number() != 0 ? CycleTitle(cycle->Number()) : std::string();
    SetDocTitle(title.c_str(), 0);

    OWL::TClientDC dc(*this);
    OWL::TRect client = GetClientRect();
    SetupDC(dc, client);
    TSegmentedXYDataSet* column =
        cycle->Number() != 0 ? Graph->GetCycleData(cycle->Number()) : nullptr;
    // A valid cycle with a column gets the frame, moved or newly made. Without a column an
    // existing frame is removed. A rejected cycle whose column is still there falls through both
    // branches, and the frame stays as it was.
    if (column && cycle->Valid()) {
        if (Cursor) {
            EraseCursor(dc);
            Cursor->Move(static_cast<unsigned>(column->GetSegmentRect().left));
        } else {
            Cursor = new TCycleCursor(column->GetSegmentRect(), cycle->Number(), 0, 0);
        }
        Cursor->Draw(dc, GetGridColor());
    } else if (!column && Cursor) {
        EraseCursor(dc);
        DeleteCursor();
    }
    return true;
}

bool TSegmented_XYView::VnCurrentCycleNotice(LPARAM item) {
    // SelectCycle compares this count before and after its call to the document.
    ++CurrentCycleNotices;
    return VnCurrentCycle(item);
}

bool TSegmented_XYView::VnCycleChangedNotice(LPARAM item) {
    ++CycleChangeNotices;
    return VnCycleChanged(item);
}

bool TSegmented_XYView::VnCycleChanged(LPARAM item) {
    if (!item) {
        return true;
    }
    // Accepting or rejecting a cycle changes which columns exist and shifts those to its right, so
    // the whole row is laid out anew on the next paint.
    DeleteGraph();
    DeleteCursor();
    Invalidate(false);
    return true;
}

bool TSegmented_XYView::VnDataChanged(LPARAM) {
    DeleteGraph();
    DeleteCursor();
    Invalidate(false);
    return true;
}

bool TSegmented_XYView::VnScaleChanged(LPARAM) {
    // The scales were copied into the columns when they were built, so new ones take effect only
    // in a new graph. The frame object is dropped by the next Paint.
    DeleteGraph();
    Invalidate(false);
    return true;
}

bool TSegmented_XYView::VnCommit(LPARAM) {
    return true;
}

bool TSegmented_XYView::VnRevert(LPARAM) {
    Invalidate(false);
    return true;
}

// ---- Mouse and keys ----------------------------------------------------------------------

void TSegmented_XYView::SelectCycle(int n) {
    // A notice arriving during the call below raises the counter; an equal count afterwards means
    // that none came.
    const int heard = CurrentCycleNotices;
    Doc->CurrentCycle(Doc->GetCycle(static_cast<short>(n)));
    // The analysis tells the views of its recording; where that notice
    // does not reach this view, the view follows its own choice.
    if (CurrentCycleNotices == heard) {
        TCycle current = Doc->CurrentCycle();
        VnCurrentCycle(reinterpret_cast<LPARAM>(&current));
    }
}

void TSegmented_XYView::EvLButtonDown(UINT, const OWL::TPoint& point) {
    if (Tracking || !Graph) {
        return;
    }
    Tracking = true;
    // Capturing the mouse keeps the moves and the release coming here even when the pointer leaves
    // the window.
    SetCapture();
    const int n = Graph->FindCycle(LogicalPoint(point));
    // With no current cycle and no column hit there is nothing to change. Tracking stays on, so
    // the button's release still frees the capture.
    if (Doc->CurrentCycle().Number() == 0 && n < 1) {
        return;
    }
    // Outside every column n is -1: the empty cycle becomes current, which
    // removes the frame and the title.
    SelectCycle(n);
}

void TSegmented_XYView::EvMouseMove(UINT, const OWL::TPoint& point) {
    if (!Tracking || !Graph) {
        return;
    }
    const int n = Graph->FindCycle(LogicalPoint(point));
    const int current = Doc->CurrentCycle().Number();
    // Dragging only passes the selection from one column to another. Unlike a click, moving
    // outside the columns keeps the current cycle.
    if (current != 0 && n >= 1 && n != current) {
        SelectCycle(n);
    }
}

void TSegmented_XYView::EvLButtonUp(UINT, const OWL::TPoint&) {
    if (Tracking) {
        Tracking = false;
        ReleaseCapture();
    }
}

void TSegmented_XYView::EvRButtonUp(UINT, const OWL::TPoint&) {
    CmAcceptReject();
}

void TSegmented_XYView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
        const int number = Doc->CurrentCycle().Number();
        if (!Graph || !Cursor || number == 0) {
            return;
        }
        int c = number;
        if (key == VK_LEFT) {
            // Steps back over rejected cycles: from 5, with 4 rejected, it stops at 3. Cycle
            // number 0 from the document means there is none further left.
            for (c = number - 1; c >= 0; --c) {
                const TCycle cycle = Doc->GetCycle(static_cast<short>(c));
                if (cycle.Number() == 0) {
                    return;
                }
                if (cycle.Valid()) {
                    break;
                }
            }
        } else {
            const int count = Doc->NumberOfCycles();
            // The loop stops short of the last number but leaves c equal to it, and the test after
            // the loop checks that cycle. With 8 cycles, going right from 7 ends at c = 8, which
            // is selected if valid; from 8, c becomes 9, which has no column, so nothing happens.
            for (c = number + 1; c < count; ++c) {
                if (Doc->GetCycle(static_cast<short>(c)).Valid()) {
                    break;
                }
            }
        }
        // Requiring a column keeps the keys within the cycles shown, since valid ones may lie
        // before the starting cycle or past the last column.
        if (Graph->GetCycleData(static_cast<short>(c)) &&
            Doc->GetCycle(static_cast<short>(c)).Valid()) {
            SelectCycle(c);
        }
        return;
    }
    case VK_HOME:
    case VK_END:
        return;
    case VK_APPS: {
        OWL::TMenuDescr* menu = GetViewMenu();
        if (!menu || !menu->GetHandle()) {
            return;
        }
        OWL::TPopupMenu popup(::GetSubMenu(menu->GetHandle(), 0), false);
        // A key press carries no pointer position, so the menu opens at the client area's upper
        // left corner.
        OWL::TPoint point(0, 0);
        ClientToScreen(point);
        popup.TrackPopupMenu(TPM_RIGHTBUTTON, point, 0, GetHandle());
        return;
    }
    case VK_F2:
        CmAcceptReject();
        return;
    default:
        OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
        return;
    }
}

bool TSegmented_XYView::EvEraseBkgnd(HDC) {
    // Reports the background as done, because the graph paints its own; erasing first would make
    // the window flicker.
    return true;
}

void TSegmented_XYView::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindow::EvSize(sizeType, size);
    if ((size.cx == 0 && size.cy == 0) || sizeType == SIZE_MINIMIZED) {
        return;
    }
    DeleteCursor();
    // The layout depends only on the client size, so an unchanged size keeps the graph and saves
    // building it again.
    if (size.cx == ClientRect.right && size.cy == ClientRect.bottom) {
        return;
    }
    DeleteGraph();
    ClientRect = GetClientRect();
    Invalidate(false);
}

LRESULT TSegmented_XYView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyViewToClipboard(MdiClientOf(Parent), this, static_cast<int>(width),
                               static_cast<int>(height))
               ? 1
               : 0;
}

// ---- Commands ----------------------------------------------------------------------------

void TSegmented_XYView::CmSaveAsImage() {
    SaveAsImage(MdiClientOf(Parent), this, GetViewName());
}

void TSegmented_XYView::CmGrid() {
    ShowGrid = !ShowGrid;
    // The guide lines are not part of the columns' layout, so the graph is kept and only
    // repainted.
    if (Graph) {
        Graph->Grid(ShowGrid);
    }
    Invalidate(false);
}

void TSegmented_XYView::CeGrid(OWL::TCommandEnabler& ce) {
    OWL::SetChecked(ce, ShowGrid);
}

void TSegmented_XYView::CmCopy() {
    Hourglass(true);
    CopyViewToClipboard(GetHandle(), this, 0, 0);
    Hourglass(false);
}

void TSegmented_XYView::CeCopy(OWL::TCommandEnabler& ce) {
    ce.Enable(Graph != nullptr);
}

void TSegmented_XYView::CmAcceptReject() {
    // A frame exists only when the current cycle has a column, so without one there is nothing on
    // screen to accept or reject.
    if (!Cursor) {
        return;
    }
    const int heard = CycleChangeNotices;
    Doc->ToggleCurrentCycle();
    // As in SelectCycle, an unchanged count means that no notice came, and the view rebuilds by
    // itself. The cycle's address also serves as the non-null item that VnCycleChanged needs
    // before it acts.
    if (CycleChangeNotices == heard) {
        TCycle current = Doc->CurrentCycle();
        VnCycleChanged(reinterpret_cast<LPARAM>(&current));
    }
}

// ---- Settings ----------------------------------------------------------------------------

void TSegmented_XYView::GetGridSetting() {
    // The second argument is the value for a view with no saved setting, so the guide lines show
    // at first.
    ShowGrid = clydocvw::ReadViewGridSetting(GetViewName(), true);
}

void TSegmented_XYView::SaveGridSetting() {
    clydocvw::SaveViewGridSetting(GetViewName(), ShowGrid);
}
