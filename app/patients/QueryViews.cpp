/*
 * Looks up a view by its index in a fixed table of name fragments. FindQueryView flattens the
 * document tree through CollectViews, then takes the first view whose name contains the fragment,
 * so the collecting order decides between several matches.
 */
#include "app/patients/QueryViews.h"

#include "platform/owl/DocView.h"

#include <cstring>

namespace calyra {

namespace {

// The text each entry of the view table asks a view's name to contain.
constexpr const char* kQueryViewNames[kQueryViewCount] = {
    "Averaged EMG",
    "Average EMG Activity",
    "EMG Activity",
    "Muscle Levels",
    "3D Skull Animation",
    "3D Average Chewing Pattern",
    "Average Chewing Pattern",
    "Average Chewing Cycle",
    "ACC Summary",
    "Chewing Motion",
    "ACP Summary",
    "RMS Sweep",
    "RMS Zoomed View",
    "Frequency Spectra",
    "Superimposed Vibrations",
    "Wavelet Transform View",
    "Sweep",
    "Zoomed",
    "Summary",
    "Narrative",
    "X-Y",
};

} // namespace

int CollectViews(OWL::TDocument& doc, std::vector<OWL::TView*>& views) {
    int added = 0;
    for (OWL::TView* view = doc.GetViewList(); view != nullptr; view = doc.NextView(view)) {
        views.push_back(view);
        ++added;
    }
    // Children come after the document's own views, so a match in the parent wins over one deeper
    // down.
    for (OWL::TDocument* child : doc.GetChildDocs()) {
        added += CollectViews(*child, views);
    }
    return added;
}

OWL::TView* FindQueryView(OWL::TDocument& doc, int index) {
    if (index < 0 || index >= kQueryViewCount) {
        return nullptr;
    }
    std::vector<OWL::TView*> views;
    CollectViews(doc, views);
    for (OWL::TView* view : views) {
        const char* name = view->GetViewName();
        // The match is case-sensitive and may lie anywhere in the name: entry 18, "Summary", also
        // accepts "ACC Summary". Unnamed views are passed over.
        if (name != nullptr && std::strstr(name, kQueryViewNames[index]) != nullptr) {
            return view;
        }
    }
    return nullptr;
}

} // namespace calyra
