#pragma once

// How the views take a change of their window's size: the window's own
// handling first, then a new layout only when the size really changed.

#include "platform/owl/Window.h"
#include "shared/Export.h"

namespace clydocvw {

// Passes a size change on to `view`'s window handling, except the empty size
// of a view that is being hidden. True when the view shows at its new size
// (not minimised) and should lay itself out again.
CLY_EXPORT bool PassSize(OWL::TWindow& view, UINT sizeType, const OWL::TSize& size);

// The same, and false as well when `size` is the size of `laidOut`, the
// client rectangle the view last laid itself out in.
CLY_EXPORT bool PassNewSize(OWL::TWindow& view, UINT sizeType, const OWL::TSize& size,
                            const OWL::TRect& laidOut);

// Keeps the outer size of a restored window as the size it reopens with.
CLY_EXPORT void KeepRestoredSize(OWL::TWindow& window, UINT sizeType);

// A scrolled summary page: passes the change on, keeps the outer size of a
// restored window as the size it reopens with, and fits the scroller to the
// page's content of `contentWidth` by `contentHeight` unless minimised,
// then has the page drawn anew when `repaint`.
CLY_EXPORT void ResizeSummaryPage(OWL::TWindow& page, UINT sizeType, const OWL::TSize& size,
                                  int contentWidth, int contentHeight, bool repaint = true);

} // namespace clydocvw
