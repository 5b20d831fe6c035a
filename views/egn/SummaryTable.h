#pragma once

// What the EGN and X-Y summary views share: the table's frame (summary
// colour on screen, black text in the summary font, rows of one and a half
// text heights below three header lines), the scroller kept to the drawn
// size, the tab-separated text for the clipboard, and the narrative view
// opened on the summary once the recording's type is known.

#include "platform/win/WinGdiTypes.h"

#include <functional>
#include <string>

class TSummaryDocument;

namespace OWL {
class TDC;
class TFont;
class TView;
class TWindow;
} // namespace OWL

namespace clyegnvw {

struct SummaryTableLayout {
    OWL::TPoint Origin; // the DC's window origin
    OWL::TSize Cell;    // the extent of "999.9" in the summary font
    int RowStep = 0;    // one and a half text heights
    int FirstRow = 0;   // below the header lines
    bool Paper = false; // drawing on a raster printer
};

// Prepares the DC for the table: the area filled with the summary colour
// (not on paper), black text, `font` selected (the caller restores it).
SummaryTableLayout BeginSummaryTable(OWL::TDC& dc, const OWL::TRect& area, OWL::TFont& font);

// Keeps a scrolling view's scroller to the table's new size when it changed.
void FitScroller(OWL::TWindow& view, int width, int height, int oldWidth, int oldHeight);

// Opens the narrative view ("EGNNAR") on the summary unless one is open,
// asking for the recording's type first (the view's own type command)
// while it is unset.
void OpenSummaryNarrative(OWL::TView& from, TSummaryDocument& summary, OWL::TView*& narrative,
                          const std::function<void()>& selectType);

} // namespace clyegnvw
