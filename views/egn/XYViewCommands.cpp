// The X-Y view's overlays (protractor fans and golden triangle), its X-Y
// summary opened beside it, the recording-type dialog and the frames
// export.

#include "views/egn/XYView.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/Frame.h"
#include "platform/win/WinMessages.h"
#include "views/egn/FramesExport.h"
#include "views/egn/RecordingTypeDialog.h"
#include "views/egn/XYGraph.h"
#include "views/egn/XYSummaryDocument.h"

#include <cstdio>

namespace {

// The triangle's vertical leg covers about 4 mm: the golden ratio's
// factor as 1.618 in extended precision, as the triangle's height uses.
constexpr long double kInverseRatio = 1.0L / 1.618L;

// Null for a null frame or one whose parent is not an MDI client; the callers then skip their
// window arrangement.
OWL::TMDIClient* MdiClient(OWL::TWindow* frame) {
    return frame ? dynamic_cast<OWL::TMDIClient*>(frame->GetParentO()) : nullptr;
}

} // namespace

// Without a graph or a sagittal channel the width and corner keep their last values. Otherwise
// both follow the current scale: a VerticalScale of 20 gives 20 * 4 / 1.618 = 49.4, cut to a width
// of 49.
void TXYView::PlaceGoldenTriangle() {
    TDataChannel* sagittal = Graph ? Graph->SagittalChannel() : nullptr;
    if (!sagittal) {
        return;
    }
    TriangleWidth = static_cast<int>(static_cast<long double>(sagittal->VerticalScale()) * 4.0L *
                                     kInverseRatio);
    TriangleCorner = MMToPoint(TriangleAP, TriangleVertical);
}

// The flag flips even while there is no graph, so the menu check mark follows it regardless.
void TXYView::CmProtractor() {
    Protractor = !Protractor;
    if (Graph) {
        Graph->SetProtractor(Protractor);
        Invalidate(false);
    }
}

void TXYView::CmEnableProtractor(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    OWL::SetChecked(ce, Protractor);
}

void TXYView::CmGoldenTriangle() {
    if (!Graph) {
        return;
    }
    TriangleShown = !TriangleShown;
    TriangleCorner = MMToPoint(TriangleAP, TriangleVertical);
    // Must come before ShowGoldenTriangle, which is handed the corner and width computed here.
    PlaceGoldenTriangle();
    Graph->ShowGoldenTriangle(TriangleShown, TriangleCorner, TriangleWidth);
    Invalidate(false);
}

void TXYView::CmEnableGoldenTriangle(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    OWL::SetChecked(ce, TriangleShown);
}

void TXYView::CmSelectType() {
    SelectEGNFunction(*Document);
}

// Type 1 selects the horizontal plot, 5 the velocity plot, and 2 and 3 neither; any other type
// leaves both flags as they are. The graph is dropped afterwards in each case, so that the next
// paint builds one from the new flags.
void TXYView::ApplyRecordingType(EGNFunctionType function) {
    switch (function) {
    case 1:
        Velocity = false;
        Horizontal = true;
        break;
    case 2:
    case 3:
        Velocity = false;
        Horizontal = false;
        break;
    case 5:
        Velocity = true;
        Horizontal = false;
        break;
    default:
        break;
    }
    DropGraph();
    Invalidate(true);
}

void TXYView::CmXYSummary() {
    RawDataFile* data = Document->GetData();
    if (!data) {
        return;
    }
    // Type 0 counts as not chosen yet. If it is still 0 after the dialog, the command ends before
    // any window has been moved or summary created.
    if (data->EGNFunction() == 0) {
        CmSelectType();
        if (data->EGNFunction() == 0) {
            return;
        }
        // Has to run before the summary is created, because the new summary copies Velocity and
        // Horizontal.
        ApplyRecordingType(data->EGNFunction());
    }

    OWL::TWindow* frame = Parent;
    OWL::TMDIClient* client = MdiClient(frame);
    OWL::TRect area;
    int x = 0;
    if (client) {
        client->ForEach(DoMinimizeChildren, frame);
        frame->ShowWindow(SW_RESTORE);
        area = client->GetClientRect();
        // The view takes the left two thirds and the summary the rest: a client 1200 wide gives
        // 800 and 400.
        x = area.Width() * 2 / 3;
        frame->SetWindowPos(nullptr, 0, 0, x, area.Height(), SWP_NOZORDER);
    }

    // The summary document is created once and reused, so its two sentence flags keep the values
    // from that first time.
    if (!XYSummary) {
        XYSummary = new TXYSummaryDocument(Document);
        XYSummary->SetDirty(true);
        XYSummary->VelocitySentence = Velocity;
        XYSummary->LateralSentence = Horizontal;
    }

    if (XYSummaryView) {
        if (OWL::TWindow* summaryFrame = XYSummaryView->GetWindow()
                                             ? XYSummaryView->GetWindow()->GetParentO()
                                             : nullptr) {
            summaryFrame->ShowWindow(SW_RESTORE);
        }
    } else {
        // Returning here or below leaves XYSummary set without a view; a later call reuses the
        // document and tries again to create the view.
        if (!GetDocument().HasDocManager()) {
            return;
        }
        OWL::TDocManager& manager = GetDocument().GetDocManager();
        OWL::TDocTemplate* tpl = manager.MatchTemplate("XYSUM");
        if (!tpl) {
            return;
        }
        XYSummaryView = manager.CreateView(*XYSummary, tpl);
    }

    OWL::TWindow* summaryWindow = XYSummaryView ? XYSummaryView->GetWindow() : nullptr;
    OWL::TWindow* summaryFrame = summaryWindow ? summaryWindow->GetParentO() : nullptr;
    if (client && summaryFrame) {
        // Passing the view's frame as the insert-after window places the summary directly behind
        // it without activating it; the message below then makes the view's frame the active MDI
        // child.
        summaryFrame->SetWindowPos(frame->GetHandle(), x, 0, area.Width() - x, area.Height(),
                                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
        client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame->GetHandle()), 0);
    }
}

void TXYView::CmEnableXYSummary(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

LRESULT TXYView::EvOpenAnalysis(WPARAM number, LPARAM) {
    if (!XYSummary) {
        CmXYSummary();
    }
    // Tested again because CmXYSummary creates no summary without a recording or a chosen type.
    if (XYSummary) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
        XYSummary->Open(0, text);
    }
    return 0;
}

bool TXYView::VnBringToFront(LPARAM arrangement) {
    if (arrangement != 5 || !XYSummaryView) {
        return true;
    }
    OWL::TWindow* frame = Parent;
    if (OWL::TMDIClient* client = MdiClient(frame)) {
        client->ForEach(DoMinimizeChildren, frame);
    }
    // The view's frame goes first and the summary second, so the summary ends up on top.
    BringToFront(frame);
    if (OWL::TWindow* window = XYSummaryView->GetWindow()) {
        BringToFront(window->GetParentO());
    }
    return false;
}

void TXYView::CmExportFrames() {
    ExportFrames(this, Document->GetData());
}
