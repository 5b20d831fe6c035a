/*
 * Outlines the range of a zoom cursor in the grid colour, combined by XOR so that a second Draw at
 * the same place removes the first.
 */
#include "views/mastication/ChewCursor.h"

#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

TChewCursor::TChewCursor(const OWL::TRect& rect, unsigned minX, unsigned maxX, int turningPointX)
    : TZoomCursor(rect, minX, maxX), TurningPointX(turningPointX) {}

void TChewCursor::Draw(OWL::TDC& dc) {
    OWL::TColor colour = GetGridColor();
    if (IsPrinterDC(dc)) {
        colour = CheckColor(colour);
    }
    OWL::TPen pen(colour, 1, PS_SOLID);
    dc.SelectObject(pen);
    const int oldRop = dc.SetROP2(R2_XORPEN);
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    // GDI leaves out the right edge, so the added 1 brings the frame to Rect.right.
    dc.Rectangle(Rect.left, Rect.top - 2, Rect.right + 1, Rect.bottom);
    dc.SetBkMode(oldBkMode);
    dc.SetROP2(oldRop);
    dc.RestorePen();
}
