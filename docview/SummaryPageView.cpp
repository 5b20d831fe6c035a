/*
 * Passes a summary view's window and document events on to shared helpers and repaints when the
 * content may have changed. The response table chains to that of TWindowView, so an event without
 * an entry here is still looked up there. An update refreshes the caption before it invalidates
 * the window.
 */
#include "docview/SummaryPageView.h"

#include "docview/ClipboardText.h"
#include "docview/PictureExport.h"
#include "docview/ViewSizing.h"

const OWL::TResponseTable<TSummaryPageView> TSummaryPageView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnViewNotify(OWL::vnCommit, &TSummaryPageView::VnCommit),
        OWL::OnViewNotify(OWL::vnRevert, &TSummaryPageView::VnRevert),
    }};

TSummaryPageView::TSummaryPageView(OWL::TDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent) {}

TSummaryPageView::~TSummaryPageView() = default;

void TSummaryPageView::EvSize(UINT sizeType, const OWL::TSize& size) {
    clydocvw::ResizeSummaryPage(*this, sizeType, size, ContentWidth, ContentHeight);
}

void TSummaryPageView::RefreshCaption() {
    const char* name = GetViewName();
    if (Parent) {
        Parent->SetCaption(name);
    }
}

void TSummaryPageView::CopyText(const std::string& text) {
    clydocvw::CopyTextToClipboard(*this, text);
}

LRESULT TSummaryPageView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyMDIViewToClipboard(*this, static_cast<int>(width), static_cast<int>(height));
}

bool TSummaryPageView::VnUpdate(LPARAM) {
    RefreshCaption();
    Invalidate(true);
    return true;
}

bool TSummaryPageView::VnCommit(LPARAM) {
    return true;
}

bool TSummaryPageView::VnRevert(LPARAM) {
    Invalidate(true);
    return true;
}

// The parameter serves only as an address to compare, so it may belong to a view already being
// destroyed. False is returned for the narrative view, true for another one.
bool TSummaryPageView::VnViewClosed(LPARAM view) {
    if (NarrativeView && reinterpret_cast<const OWL::TView*>(view) == NarrativeView) {
        NarrativeView = nullptr;
        return false;
    }
    return true;
}
