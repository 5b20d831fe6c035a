/*
 * Fills the narrative editor with the summary document's text when the view is created.
 */
#include "views/emg/EMGNarrativeView.h"

#include "docview/DocViewModule.h"
#include "docview/SummaryDocument.h"

#include <cstdio>
#include <string>

namespace {

constexpr UINT kViewName = 1186; // "EMG Narrative"

} // namespace

TEMGNarrativeView::TEMGNarrativeView(OWL::TDocument& doc, OWL::TWindow* parent)
    : TNarrativeView(doc, parent) {
    if (auto* summary = dynamic_cast<TSummaryDocument*>(&doc)) {
        std::string text = summary->GetNarrative();
        SetText(text);
    }
}

// The name is loaded anew into one static buffer on each call, cut to 39 characters, so the
// returned pointer stays valid.
const char* TEMGNarrativeView::StaticName() {
    static char name[40];
    std::snprintf(name, sizeof name, "%s", clydocvw::LoadAppString(kViewName).c_str());
    return name;
}

const char* TEMGNarrativeView::GetViewName() { return StaticName(); }
