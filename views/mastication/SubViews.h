#pragma once

// What the mastication view and the RMS sweep view share in handling the
// views they open beside themselves, the pages of cycles they show and the
// four paging buttons at the foot of their traces.

#include "docview/SubViews.h"
#include "views/mastication/analysis/Cycle.h"

class TBitmapButton;

namespace clychwvw {

// The sub-view helpers every sweep view shares.
using clydocvw::CloseOwnedView;
using clydocvw::FrameOfView;
using clydocvw::HasDocTemplate;
using clydocvw::HoldsView;
using clydocvw::OpenKeyedView;

// Sends `message` to every window of `client`, with `sender` and the root
// document of an examination, so that the views of that examination tile
// theirs.
void AskToTile(OWL::TWindow& client, UINT message, HWND sender, OWL::TDocument* root);

// The paging buttons at the foot of a sweep: a page and a single step each
// way, the page buttons meeting at the middle of the client area.
struct TPagingButtons {
    TBitmapButton* PageLeft = nullptr;
    TBitmapButton* StepLeft = nullptr;
    TBitmapButton* PageRight = nullptr;
    TBitmapButton* StepRight = nullptr;
};

// The samples a page of cycles shows: from 10 samples before the start of
// its first cycle to 10 after the end of its last, kept on a recording of
// `total` samples.
struct TCyclePage {
    unsigned FirstSample = 0;
    unsigned SampleSpan = 0;
};
TCyclePage CyclePage(const TCycle& firstCycle, const TCycle& lastCycle, unsigned total);

// The sizes of the paging buttons' pictures.
struct TPagingButtonSizes {
    int PageWidth = 0;
    int PageHeight = 0;
    int StepWidth = 0;
    int StepHeight = 0;
};

// Makes the four paging buttons of `parent` from the library's page and step
// pictures, hidden until ShowPagingButtons; `sizes` gets the pictures' sizes.
TPagingButtons MakePagingButtons(OWL::TWindow* parent, TPagingButtonSizes& sizes);

// Moves the buttons to the bottom of `client`; buttons not yet created
// take the position as their creation attributes.
void PlacePagingButtons(const TPagingButtons& buttons, const OWL::TRect& client, int pageWidth,
                        int pageHeight, int stepWidth);

// Shows the left pair when the sweep can scroll left, the right pair when
// it can scroll right.
void ShowPagingButtons(const TPagingButtons& buttons, bool canScrollLeft, bool canScrollRight);

} // namespace clychwvw
