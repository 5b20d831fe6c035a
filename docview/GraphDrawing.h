#pragma once

// What the views share in drawing their graphs: a whole graph at once,
// whether a DC is a printout, and the display font selected for a while.

#include "docview/DisplaySettings.h"
#include "docview/Graph.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "shared/Export.h"

// Draws a whole graph at once: its frame (with the grid when `grid`), then
// all its data afresh.
CLY_EXPORT void DrawWholeGraph(TGraph& graph, OWL::TDC& dc, bool grid);

// Whether `dc` draws on a raster printer: a printout rather than a window or
// a copy.
inline bool DrawsOnPrinter(const OWL::TDC& dc) {
    return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

// The display face (FontName) of height `height` (a logical font height: a
// negative one is the character height) and weight `weight`, selected into
// a DC for as long as the object lives.
class TDisplayFontScope {
public:
    TDisplayFontScope(OWL::TDC& dc, int height, int weight)
        : Dc(dc), Font(FontName(), height, 0, 0, 0, weight),
          Old(::SelectObject(dc, static_cast<HFONT>(Font))) {}
    ~TDisplayFontScope() { ::SelectObject(Dc, Old); }
    TDisplayFontScope(const TDisplayFontScope&) = delete;
    TDisplayFontScope& operator=(const TDisplayFontScope&) = delete;

private:
    OWL::TDC& Dc;
    OWL::TFont Font;
    HFONT Old;
};
