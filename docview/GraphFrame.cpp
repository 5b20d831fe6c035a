/*
 * Settles how a graph's frame is drawn: the colours and raster operation for its face pictures, a
 * place for a picture clear of the channel titles, and a font small enough for the scale text.
 * Both placement and font size rest on text extents measured in the given DC, so they hold for
 * that DC only.
 */
#include "docview/GraphFrame.h"

#include "docview/DataChannel.h"
#include "docview/DataSet.h"
#include "docview/DisplaySettings.h"
#include "docview/Graph.h"
#include "docview/GraphArtwork.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>
#include <cstdlib>

namespace clydocvw {

DWORD SetFaceColours(OWL::TDC& dc, const TGraph& graph) {
    if (IsPrinterDC(dc)) {
        dc.SetBkColor(OWL::TColor::White);
        dc.SetTextColor(CheckColor(graph.GridColor()));
        return kPaperFaceRop;
    }
    dc.SetBkColor(graph.BackgroundColor());
    dc.SetTextColor(graph.GridColor());
    return MERGECOPY;
}

int FaceTopClearOfTitles(OWL::TDC& dc, const TDataSet& set, int left, int right, int top,
                         int height) {
    const int x0 = std::min(left, right);
    const int x1 = std::max(left, right);
    // Each move goes below one more title, so this ends after at most one
    // move per title.
    for (bool moved = true; moved;) {
        moved = false;
        for (int i = 0; i < set.NumberOfGraphChannels(); ++i) {
            const TGraphLabel* title = set.GetDataChannel(i)->Title();
            if (!title || *title->Text() == '\0') {
                continue;
            }
            const OWL::TPoint at = title->Position();
            const OWL::TSize extent = dc.GetTextExtent(title->Text());
            const int titleBottom = static_cast<int>(at.y - extent.cy);
            const bool across = x0 < at.x + extent.cx && at.x < x1;
            // With y upward, a picture at top 100 and height 40 meets a title from 110 down to 90,
            // as 60 < 110 and 90 < 100; the top then becomes 89.
            const bool along = top - height < at.y && titleBottom < top;
            if (across && along) {
                top = titleBottom - 1;
                moved = true;
            }
        }
    }
    return top;
}

int FontSizeForLines(OWL::TDC& dc, int height, int lines) {
    int n = std::abs(FontSize());
    // If nothing larger fits, 4 is returned unmeasured; a size already at 4 or less comes back
    // unchanged.
    while (n > 4) {
        OWL::TFont font(FontName(), -n, 0, 0, 0, 400);
        dc.SelectObject(font);
        const int h = dc.GetTextExtent("O").cy;
        // Deselects the font before it is destroyed at the end of this pass.
        dc.RestoreFont();
        if (height >= lines * h) {
            break;
        }
        --n;
    }
    return n;
}

} // namespace clydocvw
