#include "docview/GraphFrame.h"

#include "docview/DisplaySettings.h"
#include "docview/Graph.h"
#include "docview/GraphArtwork.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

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

int FontSizeForLines(OWL::TDC& dc, int height, int lines) {
    int n = std::abs(FontSize());
    while (n > 4) {
        OWL::TFont font(FontName(), -n, 0, 0, 0, 400);
        dc.SelectObject(font);
        const int h = dc.GetTextExtent("O").cy;
        dc.RestoreFont();
        if (height >= lines * h) {
            break;
        }
        --n;
    }
    return n;
}

} // namespace clydocvw
