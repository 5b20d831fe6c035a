/*
 * Keeps a scroll position in units and ties it to a window's scroll bars and painting. Bar actions
 * pass through Scroll to ScrollTo, which clamps and stores the position, moves the bars and
 * invalidates the window; the next BeginView shifts the drawing origin to match. Without a created
 * window the position and ranges are still stored, but no bar is touched.
 */
#include "platform/owl/Scroller.h"

#include "platform/owl/DC.h"
#include "platform/owl/Window.h"

#include <algorithm>

namespace OWL {

TScroller::TScroller(TWindow* window, int xUnit, int yUnit, long xRange, long yRange)
    : XRange(xRange), YRange(yRange), XUnit(xUnit), YUnit(yUnit),
      HasHScrollBar(window && (window->Attr.Style & WS_HSCROLL)),
      HasVScrollBar(window && (window->Attr.Style & WS_VSCROLL)), Window(window) {}

TScroller::~TScroller() {
    // The window's pointer is cleared only if it still names this scroller, so destroying an old
    // one leaves its replacement attached.
    if (Window && Window->Scroller == this) {
        Window->Scroller = nullptr;
    }
}

// A negative range counts as 0, which also keeps the bounds of std::clamp in order.
long TScroller::Clamp(long pos, long range) { return std::clamp(pos, 0L, std::max(range, 0L)); }

void TScroller::SetUnits(int xUnit, int yUnit) {
    XUnit = xUnit;
    YUnit = yUnit;
    SetPageSize();
}

void TScroller::SetRange(long xRange, long yRange) {
    XRange = xRange;
    YRange = yRange;
    SetSBarRange();
    // Pulls the stored position into the new range: with YPos 80 and a new YRange of 50 it becomes
    // 50 and the window is repainted. An unchanged position causes no repaint.
    ScrollTo(XPos, YPos);
}

void TScroller::SetPageSize() {
    if (!Window || !Window->IsWindow()) {
        return;
    }
    const TRect client = Window->GetClientRect();
    if (client.Width() > 0 && XUnit > 0) {
        // One unit less than fits, so a page step keeps some of the old content in view: a width
        // of 100 with XUnit 10 gives 101 / 10 - 1 = 9. A client narrower than a unit still gives
        // 1.
        XPage = std::max(1, (client.Width() + 1) / XUnit - 1);
    }
    if (client.Height() > 0 && YUnit > 0) {
        YPage = std::max(1, (client.Height() + 1) / YUnit - 1);
    }
    SetSBarRange();
}

void TScroller::SetSBarRange() {
    if (!Window || !Window->IsWindow()) {
        return;
    }
    struct Bar {
        bool has;
        int id;
        long range;
        long page;
        long pos;
    };
    for (const Bar& bar : {Bar{HasHScrollBar, SB_HORZ, XRange, XPage, XPos}, Bar{HasVScrollBar, SB_VERT, YRange, YPage, YPos}}) {
        if (!bar.has) {
            continue;
        }
        const long range = std::max(bar.range, 0L);
        Window->SetScrollRange(bar.id, 0, static_cast<int>(range), false);
        Window->SetScrollPage(bar.id, static_cast<int>(std::max(bar.page, 1L)), false);
        Window->SetScrollPos(bar.id, static_cast<int>(Clamp(bar.pos, range)), true);
    }
}

void TScroller::ScrollTo(long x, long y) {
    const long newX = Clamp(x, XRange);
    const long newY = Clamp(y, YRange);
    // Returning early avoids a repaint when, for example, a line step is made at the end of the
    // range.
    if (newX == XPos && newY == YPos) {
        return;
    }
    XPos = newX;
    YPos = newY;
    if (!Window || !Window->IsWindow()) {
        return;
    }
    if (HasHScrollBar) {
        Window->SetScrollPos(SB_HORZ, static_cast<int>(XPos), true);
    }
    if (HasVScrollBar) {
        Window->SetScrollPos(SB_VERT, static_cast<int>(YPos), true);
    }
    if (AutoOrg) {
        Window->Invalidate(true);
    }
}

void TScroller::Scroll(UINT scrollCode, int thumbPos, bool horizontal) {
    const long line = horizontal ? XLine : YLine;
    const long page = std::max(horizontal ? XPage : YPage, 1L);
    const long range = horizontal ? XRange : YRange;
    long target = horizontal ? XPos : YPos;
    switch (scrollCode) {
    case SB_LINEUP: target -= line; break;
    case SB_LINEDOWN: target += line; break;
    case SB_PAGEUP: target -= page; break;
    case SB_PAGEDOWN: target += page; break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = range; break;
    case SB_THUMBPOSITION: target = thumbPos; break;
    case SB_THUMBTRACK:
        // With TrackMode off the content stays put during a drag and moves on SB_THUMBPOSITION.
        if (!TrackMode) {
            return;
        }
        target = thumbPos;
        break;
    // Other codes, SB_ENDSCROLL among them, leave the position alone.
    default: return;
    }
    if (horizontal) {
        ScrollTo(target, YPos);
    } else {
        ScrollTo(XPos, target);
    }
}

void TScroller::HScroll(UINT scrollCode, int thumbPos) { Scroll(scrollCode, thumbPos, true); }

void TScroller::VScroll(UINT scrollCode, int thumbPos) { Scroll(scrollCode, thumbPos, false); }

void TScroller::BeginView(TDC& dc, TRect& rect) {
    if (!AutoOrg) {
        return;
    }
    // With YPos 3 and YUnit 16 the origin is y = 48, so content drawn at 48 appears at the top of
    // the client area; `rect` moves by the same amount to stay in content coordinates.
    const TPoint origin(static_cast<int>(XPos * XUnit), static_cast<int>(YPos * YUnit));
    dc.SetWindowOrg(origin);
    rect.Offset(origin.x, origin.y);
}

void TScroller::EndView() {}

} // namespace OWL
