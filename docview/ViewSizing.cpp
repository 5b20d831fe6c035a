/*
 * Shares the steps views take when their window changes size: base handling, remembering the outer
 * size and fitting the scroller. PassNewSize builds on PassSize, so it passes the change on even
 * when it then reports nothing to lay out.
 */
#include "docview/ViewSizing.h"

#include "docview/DisplaySettings.h"

namespace clydocvw {

bool PassSize(OWL::TWindow& view, UINT sizeType, const OWL::TSize& size) {
    if (size.cx == 0 && size.cy == 0) {
        return false;
    }
    // The qualified call bypasses virtual dispatch; a plain EvSize could land in the view's own
    // handler, which may be the caller, and recurse.
    view.OWL::TWindow::EvSize(sizeType, size);
    return sizeType != SIZE_MINIMIZED;
}

bool PassNewSize(OWL::TWindow& view, UINT sizeType, const OWL::TSize& size,
                 const OWL::TRect& laidOut) {
    return PassSize(view, sizeType, size) &&
           !(size.cx == laidOut.right && size.cy == laidOut.bottom);
}

void KeepRestoredSize(OWL::TWindow& window, UINT sizeType) {
    if (sizeType == SIZE_RESTORED) {
        const OWL::TRect outer = window.GetWindowRect();
        window.Attr.W = outer.Width();
        window.Attr.H = outer.Height();
    }
}

void ResizeSummaryPage(OWL::TWindow& page, UINT sizeType, const OWL::TSize& size, int contentWidth,
                       int contentHeight, bool repaint) {
    page.OWL::TWindow::EvSize(sizeType, size);
    KeepRestoredSize(page, sizeType);
    if (sizeType != SIZE_MINIMIZED) {
        AdjustScroller(&page, contentWidth, contentHeight);
        if (repaint) {
            page.Invalidate(false);
        }
    }
}

} // namespace clydocvw
