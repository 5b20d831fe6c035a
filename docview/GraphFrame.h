#pragma once

// What the X-Y graphs share in drawing their frame: the colours the grid
// and the face pictures are drawn in, and the font size of the scale text.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

class TDataSet;
class TGraph;

namespace OWL {
class TDC;
}

namespace clydocvw {

// Sets the DC's colours for the grid and face pictures of `graph`: white
// behind the printable grid colour on paper, the graph's own colours on
// screen. Returns the raster operation the faces are drawn with.
CLY_EXPORT DWORD SetFaceColours(OWL::TDC& dc, const TGraph& graph);

// Where a face picture goes so that it lies under no plot title of `set`:
// its top (logical, y growing upward), starting from `top`, for a picture
// from `left` to `right` across and `height` down from its top, the titles
// measured in the DC's current font. `top` when the picture misses every
// title, else the row just below the titles it would lie under.
CLY_EXPORT int FaceTopClearOfTitles(OWL::TDC& dc, const TDataSet& set, int left, int right, int top,
                                    int height);

// The largest font height from |FontSize()| down, not below 4, at which
// `lines` lines of "O" in the display font fit into `height`.
CLY_EXPORT int FontSizeForLines(OWL::TDC& dc, int height, int lines);

} // namespace clydocvw
