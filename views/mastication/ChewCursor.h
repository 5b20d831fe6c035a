#pragma once

// TChewCursor: the rectangle that marks the current chewing cycle on the
// sweep of the mastication main view and of the EMG RMS view. It is drawn
// in XOR mode, so drawing it a second time at the same place removes it.
// The views do not move it: each new current cycle gets a new cursor.

#include "docview/SweepView.h"
#include "shared/Export.h"

namespace OWL {
class TDC;
} // namespace OWL

class CLY_EXPORT TChewCursor : public TZoomCursor {
public:
    // The cycle's rectangle (logical units), the range its edges may take
    // and the x of the cycle's turning point.
    TChewCursor(const OWL::TRect& rect, unsigned minX, unsigned maxX, int turningPointX);

    // The rectangle, one pixel wider to the right and two higher at the
    // top, outlined in the grid colour (through the paper colour rule on a
    // printer) and filled with the DC's brush, all in XOR mode: with the
    // white brush of a fresh DC the cycle's area shows inverted.
    void Draw(OWL::TDC& dc) override;

    int GetTurningPointX() const { return TurningPointX; }

protected:
    int TurningPointX;
};
