#pragma once

// What the mastication view and the RMS sweep view share in handling the
// views they open beside themselves and the four paging buttons at the
// foot of their traces.

#include "docview/SubViews.h"

class TBitmapButton;

namespace clychwvw {

// The sub-view helpers every sweep view shares.
using clydocvw::CloseOwnedView;
using clydocvw::FrameOfView;
using clydocvw::HasDocTemplate;
using clydocvw::HoldsView;
using clydocvw::OpenKeyedView;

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
