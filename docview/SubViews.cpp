/*
 * Finds, opens and closes views through the document tree and the document manager. Callers keep
 * plain view pointers that may outlive their views, so closing first looks the pointer up among
 * the owner's live views.
 */
#include "docview/SubViews.h"

#include "docview/DisplaySettings.h"

namespace clydocvw {

// Walks the document's own views, then each child document recursively. The pointer is only
// compared, not dereferenced, so it may belong to a view already destroyed; null gives false.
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
    // The lookup must come before GetWindow, which needs a live view.
    if (view && HoldsView(owner, view)) {
        if (OWL::TWindow* window = view->GetWindow()) {
            delete window;
        } else {
            delete view;
        }
    }
    view = nullptr;
}

void BringAloneToFront(OWL::TWindow* frame) {
    if (!frame) {
        return;
    }
    if (OWL::TWindow* client = frame->GetParentO()) {
        client->ForEach(DoMinimizeChildren, frame);
    }
    // Raised after the others are minimised, and also when the frame has no parent.
    BringToFront(frame);
}

} // namespace clydocvw
