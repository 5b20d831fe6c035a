#include "views/mastication/SubViews.h"

#include "image/BitmapButton.h"

namespace clychwvw {

void PlacePagingButtons(const TPagingButtons& buttons, const OWL::TRect& client, int pageWidth,
                        int pageHeight, int stepWidth) {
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

} // namespace clychwvw
