/*
 * Sets up the drawing of a summary table and opens its narrative view. BeginSummaryTable prepares
 * the DC and returns the measures from which rows are placed. FitScroller and OpenSummaryNarrative
 * work apart from it, and none of the three keeps state between calls.
 */
#include "views/egn/SummaryTable.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/SummaryDocument.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/DocView.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Scroller.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>

namespace clyegnvw {

SummaryTableLayout BeginSummaryTable(OWL::TDC& dc, const OWL::TRect& area, OWL::TFont& font) {
    SummaryTableLayout layout;
    layout.Paper = dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
    if (!layout.Paper) {
        dc.FillRect(area, OWL::TBrush(GetSummaryColor()));
        dc.SetBkColor(GetSummaryColor());
    }
    dc.SetTextColor(OWL::TColor(0, 0, 0));
    dc.SelectObject(font);
    layout.Origin = dc.GetWindowOrg();
    layout.Cell = dc.GetTextExtent("999.9");
    // Integer arithmetic: a text height of 13 gives a row step of 19 and a first row 41 below the
    // origin.
    layout.RowStep = (3 * layout.Cell.cy) / 2;
    layout.FirstRow = layout.Origin.y + 3 * layout.Cell.cy + 2;
    return layout;
}

void FitScroller(OWL::TWindow& view, int width, int height, int oldWidth, int oldHeight) {
    if (width != oldWidth || height != oldHeight) {
        AdjustScroller(&view, width, height);
    }
}

void OpenSummaryNarrative(OWL::TView& from, TSummaryDocument& summary, OWL::TView*& narrative,
                          const std::function<void()>& selectType) {
    RawDataFile* recording = summary.GetData();
    if (narrative || !recording) {
        return;
    }
    if (recording->EGNFunction() == 0) {
        selectType();
        // The type is read again because selectType may return without one having been set; the
        // narrative then stays closed.
        if (recording->EGNFunction() == 0) {
            return;
        }
    }
    OWL::TDocManager& manager = from.GetDocument().GetDocManager();
    // Without a matching template narrative stays null, so a later call tries again.
    if (OWL::TDocTemplate* tpl = manager.MatchTemplate("EGNNAR")) {
        narrative = manager.CreateView(summary, tpl);
    }
}

} // namespace clyegnvw
