#pragma once

// TScroller: scrolls a window's content in units. Positions run from 0 to
// the range (in units); a range of 0 or less means there is nothing to
// scroll: the position stays 0 and the window's scroll bar is hidden. The
// window's scroll bars (WS_HSCROLL, WS_VSCROLL) follow the scroller, and
// their actions scroll it: a line is XLine / YLine units, a page XPage /
// YPage units (set from the client size by SetPageSize, or by the owner).
// With AutoOrg, painting shifts the DC's origin by the position, so Paint
// draws the whole content in its own coordinates.
//
//   Attr.Style |= WS_VSCROLL | WS_HSCROLL;
//   Scroller = new OWL::TScroller(this, 1, 1, 100, 100);

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

namespace OWL {

class TDC;
class TWindow;

class CLY_EXPORT TScroller {
public:
    TScroller(TWindow* window, int xUnit, int yUnit, long xRange, long yRange);
    virtual ~TScroller();
    TScroller(const TScroller&) = delete;
    TScroller& operator=(const TScroller&) = delete;

    void SetWindow(TWindow* window) { Window = window; }
    void SetUnits(int xUnit, int yUnit);
    // Sets the ranges, updates the scroll bars and keeps the position inside.
    virtual void SetRange(long xRange, long yRange);
    // Page steps from the client size: a client width less one unit.
    virtual void SetPageSize();
    // Shows the ranges and pages on the window's scroll bars.
    virtual void SetSBarRange();
    // Scrolls to (x, y) units, kept inside the ranges; repaints.
    virtual void ScrollTo(long x, long y);
    void ScrollBy(long dx, long dy) { ScrollTo(XPos + dx, YPos + dy); }
    // A scroll bar action (SB_LINEUP, SB_PAGEDOWN, SB_THUMBTRACK, ...).
    virtual void HScroll(UINT scrollCode, int thumbPos);
    virtual void VScroll(UINT scrollCode, int thumbPos);
    // Painting: shifts the DC's origin (and `rect`) by the position when
    // AutoOrg is on.
    virtual void BeginView(TDC& dc, TRect& rect);
    virtual void EndView();

    long XPos = 0, YPos = 0;     // position in units
    long XRange, YRange;         // largest position in units
    int XUnit, YUnit;            // pixels per unit
    long XLine = 1, YLine = 1;   // units per line step
    long XPage = 1, YPage = 1;   // units per page step
    bool AutoOrg = true;         // painting follows the position
    bool TrackMode = true;       // dragging the thumb scrolls at once
    bool HasHScrollBar;
    bool HasVScrollBar;

protected:
    TWindow* Window;

private:
    static long Clamp(long pos, long range);
    void Scroll(UINT scrollCode, int thumbPos, bool horizontal);
};

} // namespace OWL
