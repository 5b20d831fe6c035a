// The application's side of the trace tabs: a tab per named recording,
// kept in step with the documents and the active view.

#include "app/shell/CALYRAApp.h"

#include "app/shell/TraceTabs.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"

namespace {

// A tab's item value is the document pointer that AddTraceTab handed to Insert. It is a bare
// pointer, so the tab has to go before the document does.
TDataDocument* TabDocument(const TScrollingTabControl& tabs, int index) {
    return reinterpret_cast<TDataDocument*>(tabs.GetData(index));
}

// The stored pointer is converted to its base class for the comparison, so documents of other
// kinds can be looked up too; they give -1.
int TabOf(const TScrollingTabControl& tabs, const OWL::TDocument* doc) {
    for (int i = 0; i < tabs.GetCount(); ++i) {
        if (TabDocument(tabs, i) == doc) {
            return i;
        }
    }
    return -1;
}

std::string TabText(TDataDocument& doc) {
    RawDataFile* recording = doc.GetData();
    return recording ? TraceTabText(*recording) : std::string();
}

} // namespace

void CALYRAApp::AddTraceTab(OWL::TDocument& doc) {
    auto* data = dynamic_cast<TDataDocument*>(&doc);
    // Documents that hold no recording data or have no path yet get no tab.
    if (!TraceTabs || !data || !doc.GetDocPath()) {
        return;
    }
    const std::string text = TabText(*data);
    // A known document keeps its tab and the selection stays put; EditTraceComments relies on this
    // to refresh the text after a new description.
    if (const int tab = TabOf(*TraceTabs, data); tab >= 0) {
        TraceTabs->SetText(tab, text.c_str());
    } else {
        // The value must be the TDataDocument pointer, not the TDocument one, because TabDocument
        // casts it straight back to that type.
        const int added = TraceTabs->Insert(text.c_str(), reinterpret_cast<LPARAM>(data));
        TraceTabs->SetSel(added);
    }
    UpdateTraceTabTips();
    if (TraceTabs->GetCount() > 1) {
        TraceTabs->ShowWindow(SW_SHOW);
    }
}

void CALYRAApp::RemoveTraceTab(OWL::TDocument& doc) {
    if (!TraceTabs) {
        return;
    }
    if (const int tab = TabOf(*TraceTabs, &doc); tab >= 0) {
        TraceTabs->Delete(tab);
        UpdateTraceTabTips();
        TraceTabs->EnsureSelectedVisible();
    }
    // This runs even if the document had no tab. Going from two tabs to one hides the strip, so
    // the recording that is left is activated here.
    if (TraceTabs->GetCount() < 2) {
        TraceTabs->ShowWindow(SW_HIDE);
        if (TraceTabs->GetCount() > 0) {
            if (TDataDocument* first = TabDocument(*TraceTabs, 0)) {
                RestoreMaximizedChild();
                ActivateDocument(first);
            }
        }
    }
}

void CALYRAApp::UpdateTraceTabTips() {
    if (!TraceTabs) {
        return;
    }
    for (int i = 0; i < TraceTabs->GetCount(); ++i) {
        TDataDocument* doc = TabDocument(*TraceTabs, i);
        RawDataFile* recording = doc ? doc->GetData() : nullptr;
        const char* description = recording ? recording->Description() : nullptr;
        // A missing description becomes an empty tip, which also overwrites an older one.
        TraceTabs->SetTip(i, recording && description ? description : "");
    }
}

void CALYRAApp::CmSelectTraceTab() {
    if (!TraceTabs) {
        return;
    }
    // The command arrives by post, so the selection is read now and not taken from the message.
    const int tab = TraceTabs->GetSel();
    if (TDataDocument* doc = tab >= 0 ? TabDocument(*TraceTabs, tab) : nullptr) {
        // RestoreMaximizedChild acts on the active child, so it has to run before ActivateDocument
        // changes which child that is.
        RestoreMaximizedChild();
        ActivateDocument(doc);
    }
}

LRESULT CALYRAApp::EvViewActivated(WPARAM, LPARAM view) {
    auto* activated = reinterpret_cast<OWL::TView*>(view);
    if (!TraceTabs || !activated) {
        return 0;
    }
    if (const int tab = TabOf(*TraceTabs, &activated->GetDocument()); tab >= 0) {
        TraceTabs->SetSel(tab);
        TraceTabs->EnsureSelectedVisible();
    }
    return 0;
}

// Each step yields null when the main window is no MDI frame or has no active child, and then
// nothing is restored.
void CALYRAApp::RestoreMaximizedChild() {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    OWL::TMDIChild* active = client ? client->GetActiveMDIChild() : nullptr;
    if (active && active->IsZoomed()) {
        active->ShowWindow(SW_SHOWNORMAL);
    }
}
