/*
 * Works out which samples a run of chewing cycles covers, makes, places and shows the four paging
 * buttons, and passes a tiling request on to child windows. MakePagingButtons comes first: it
 * reports the picture sizes that PlacePagingButtons later needs as arguments. Placing and showing
 * work both before and after the button windows exist: without a window handle the result goes
 * into the creation attributes, with one it goes straight to the window.
 */
#include "views/mastication/SubViews.h"

#include "image/BitmapButton.h"
#include "platform/owl/GdiObjects.h"
#include "views/mastication/MasticationView.h"
#include "views/mastication/MasticationViewModule.h"

#include <algorithm>

namespace clychwvw {
namespace {

OWL::TBitmap* ModuleBitmap(UINT id) {
    return new OWL::TBitmap(Module(), id);
}

} // namespace

// A first cycle starting at 100 and a last one ending at 400 give FirstSample 90 and a span of 400
// - 90 + 10 = 320. A start below 10 is used unchanged, as subtracting the margin would wrap the
// unsigned value.
TCyclePage CyclePage(const TCycle& firstCycle, const TCycle& lastCycle, unsigned total) {
    constexpr unsigned kPageMargin = 10;
    TCyclePage page;
    page.FirstSample =
        firstCycle.Start() >= kPageMargin ? firstCycle.Start() - kPageMargin : firstCycle.Start();
    // Keeps the unsigned subtraction below from wrapping when the last cycle ends before the page
    // begins.
    const unsigned end = std::max(lastCycle.End(), page.FirstSample);
    page.SampleSpan = end - page.FirstSample + kPageMargin;
    // The page stays on the recording.
    if (total > 0 && page.FirstSample + page.SampleSpan >= total) {
        // With 405 samples, the page from 90 with span 320 is cut to 405 - 90 - 1 = 314, so it
        // ends on the last index, 404. A page starting at or past the end keeps a span of 1, never
        // 0. A total of 0 skips the limit.
        page.SampleSpan = total > page.FirstSample + 1 ? total - page.FirstSample - 1 : 1;
    }
    return page;
}

TPagingButtons MakePagingButtons(OWL::TWindow* parent, TPagingButtonSizes& sizes) {
    // Loaded ahead of the buttons because its size is needed first. Both page buttons take this
    // size and both step buttons that of the left step picture, so the pictures of a pair must
    // match.
    OWL::TBitmap* pageFace = ModuleBitmap(kPageRightBitmap);
    sizes.PageWidth = pageFace->Width();
    sizes.PageHeight = pageFace->Height();
    OWL::TBitmap* stepFace = ModuleBitmap(kStepLeftBitmap);
    sizes.StepWidth = stepFace->Width();
    sizes.StepHeight = stepFace->Height();
    OWL::TModule* module = &Module();
    TPagingButtons buttons;
    // A picture used twice is loaded twice, so no two arguments share a bitmap object.
    buttons.PageRight = new TBitmapButton(
        parent, static_cast<int>(CM_MAST_PAGERIGHTBUTTON), pageFace,
        ModuleBitmap(kPageRightBitmap + 1), ModuleBitmap(kPageRightBitmap),
        ModuleBitmap(kPageRightMask), ModuleBitmap(kPageRightMask + 1),
        ModuleBitmap(kPageRightMask), 0, 0, sizes.PageWidth, sizes.PageHeight, module);
    buttons.PageLeft = new TBitmapButton(
        parent, static_cast<int>(CM_MAST_PAGELEFTBUTTON), ModuleBitmap(kPageLeftBitmap),
        ModuleBitmap(kPageLeftBitmap + 1), ModuleBitmap(kPageLeftBitmap),
        ModuleBitmap(kPageLeftMask), ModuleBitmap(kPageLeftMask + 1), ModuleBitmap(kPageLeftMask),
        0, 0, sizes.PageWidth, sizes.PageHeight, module);
    buttons.StepLeft = new TBitmapButton(
        parent, static_cast<int>(CM_MAST_STEPLEFTBUTTON), stepFace,
        ModuleBitmap(kStepLeftBitmap + 1), ModuleBitmap(kStepLeftBitmap),
        ModuleBitmap(kStepLeftMask), ModuleBitmap(kStepLeftMask + 1), ModuleBitmap(kStepLeftMask),
        0, 0, sizes.StepWidth, sizes.StepHeight, module);
    buttons.StepRight = new TBitmapButton(
        parent, static_cast<int>(CM_MAST_STEPRIGHTBUTTON), ModuleBitmap(kStepRightBitmap),
        ModuleBitmap(kStepRightBitmap + 1), ModuleBitmap(kStepRightBitmap),
        ModuleBitmap(kStepRightMask), ModuleBitmap(kStepRightMask + 1),
        ModuleBitmap(kStepRightMask), 0, 0, sizes.StepWidth, sizes.StepHeight, module);
    for (TBitmapButton* button :
         {buttons.PageRight, buttons.PageLeft, buttons.StepLeft, buttons.StepRight}) {
        // Must happen before the windows are created, since creation takes the style from Attr.
        button->Attr.Style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    return buttons;
}

void PlacePagingButtons(const TPagingButtons& buttons, const OWL::TRect& client, int pageWidth,
                        int pageHeight, int stepWidth) {
    // A client area 400 wide and 300 high with 40 by 20 page buttons and 30 wide step buttons
    // gives y 280 and x 130, 160, 201 and 241 from left to right. The step buttons use the page
    // height too, so all tops line up.
    const int middle = client.right / 2;
    const int y = client.bottom - pageHeight;
    auto place = [y](TBitmapButton* button, int x) {
        if (button && button->GetHandle()) {
            button->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (button) {
            button->Attr.X = x;
            button->Attr.Y = y;
        }
    };
    place(buttons.PageLeft, middle - pageWidth);
    place(buttons.StepLeft, middle - pageWidth - stepWidth);
    place(buttons.PageRight, middle + 1);
    place(buttons.StepRight, middle + pageWidth + 1);
}

void ShowPagingButtons(const TPagingButtons& buttons, bool canScrollLeft, bool canScrollRight) {
    auto show = [](TBitmapButton* button, bool on) {
        if (!button) {
            return;
        }
        if (button->GetHandle()) {
            button->ShowWindow(on ? SW_SHOW : SW_HIDE);
        } else if (on) {
            button->Attr.Style |= WS_VISIBLE;
        } else {
            button->Attr.Style &= ~static_cast<DWORD>(WS_VISIBLE);
        }
    };
    show(buttons.PageLeft, canScrollLeft);
    show(buttons.StepLeft, canScrollLeft);
    show(buttons.PageRight, canScrollRight);
    show(buttons.StepRight, canScrollRight);
}

void AskToTile(OWL::TWindow& client, UINT message, HWND sender, OWL::TDocument* root) {
    struct TTileRequest {
        UINT Message;
        HWND Sender;
        OWL::TDocument* Root;
    } request{message, sender, root};
    // SendMessage returns only after the child has handled the message, so the request can live on
    // this stack. The sender is not left out if it is itself a child of the client.
    client.ForEach(
        [](OWL::TWindow* child, void* args) {
            const auto* r = static_cast<const TTileRequest*>(args);
            child->SendMessage(r->Message, reinterpret_cast<WPARAM>(r->Sender),
                               reinterpret_cast<LPARAM>(r->Root));
        },
        &request);
}

} // namespace clychwvw
