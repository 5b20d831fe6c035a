#include "views/mastication/SubViews.h"

#include "image/BitmapButton.h"

namespace clychwvw {

bool HoldsView(const OWL::TDocument& owner, const OWL::TView* view) {
    for (OWL::TView* v = owner.GetViewList(); v; v = owner.NextView(v)) {
        if (v == view) {
            return true;
        }
    }
    for (const OWL::TDocument* child : owner.GetChildDocs()) {
        if (HoldsView(*child, view)) {
            return true;
        }
    }
    return false;
}

OWL::TWindow* FrameOfView(OWL::TView* view) {
    OWL::TWindow* window = view ? view->GetWindow() : nullptr;
    return window ? window->GetParentO() : nullptr;
}

bool HasDocTemplate(const OWL::TDocument& doc, const char* key) {
    return doc.HasDocManager() && doc.GetDocManager().MatchTemplate(key);
}

OWL::TView* OpenKeyedView(OWL::TDocument& via, const char* key, OWL::TDocument& doc) {
    if (!via.HasDocManager()) {
        return nullptr;
    }
    OWL::TDocManager& manager = via.GetDocManager();
    OWL::TDocTemplate* tpl = manager.MatchTemplate(key);
    return tpl ? manager.CreateView(doc, tpl) : nullptr;
}

void CloseOwnedView(const OWL::TDocument& owner, OWL::TView*& view) {
    if (view && HoldsView(owner, view)) {
        if (OWL::TWindow* window = view->GetWindow()) {
            delete window;
        } else {
            delete view;
        }
    }
    view = nullptr;
}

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
