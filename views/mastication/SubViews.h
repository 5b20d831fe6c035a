#pragma once

// What the mastication view and the RMS sweep view share in handling the
// views they open beside themselves and the four paging buttons at the
// foot of their traces.

#include "platform/owl/DocView.h"
#include "platform/owl/Window.h"

class TBitmapButton;

namespace clychwvw {

// Whether `view` still belongs to `owner` or to one of its descendant
// documents (a view the user closed does not).
bool HoldsView(const OWL::TDocument& owner, const OWL::TView* view);

// The MDI child frame around a view's window; null without one.
OWL::TWindow* FrameOfView(OWL::TView* view);

// Whether the document manager of `doc` has a template for `key`.
bool HasDocTemplate(const OWL::TDocument& doc, const char* key);

// A new view of `doc` from the template for `key`, asked of the document
// manager of `via`; null without a manager or a template.
OWL::TView* OpenKeyedView(OWL::TDocument& via, const char* key, OWL::TDocument& doc);

// Closes `view` (its window when it has one) when it still belongs to
// `owner`, and forgets it either way.
void CloseOwnedView(const OWL::TDocument& owner, OWL::TView*& view);

// The paging buttons at the foot of a sweep: a page and a single step each
// way, the page buttons meeting at the middle of the client area.
struct TPagingButtons {
    TBitmapButton* PageLeft = nullptr;
    TBitmapButton* StepLeft = nullptr;
    TBitmapButton* PageRight = nullptr;
    TBitmapButton* StepRight = nullptr;
};

// Moves the buttons to the bottom of `client`; buttons not yet created
// take the position as their creation attributes.
void PlacePagingButtons(const TPagingButtons& buttons, const OWL::TRect& client, int pageWidth,
                        int pageHeight, int stepWidth);

// Shows the left pair when the sweep can scroll left, the right pair when
// it can scroll right.
void ShowPagingButtons(const TPagingButtons& buttons, bool canScrollLeft, bool canScrollRight);

} // namespace clychwvw
