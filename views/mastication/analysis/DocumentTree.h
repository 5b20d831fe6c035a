#pragma once

// Notifications that reach every view of a recording: the views of the
// recording document and of every document below it (the analyses, the RMS
// trace and the analysis on that trace), as the cursor time and the copy
// request of the pattern and cycle views need.

#include "platform/owl/DocView.h"

#include <algorithm>
#include <vector>

// Sends `event` with `item` to the views of `doc`, then to those of each
// of its child documents in turn, depth first. A handler may close
// documents: a child that left in the meantime is passed over.
inline void NotifyDocumentTree(OWL::TDocument& doc, int event, LPARAM item) {
    doc.NotifyViews(event, item);
    const std::vector<OWL::TDocument*> children = doc.GetChildDocs();
    for (OWL::TDocument* child : children) {
        const auto& now = doc.GetChildDocs();
        if (std::find(now.begin(), now.end(), child) != now.end()) {
            NotifyDocumentTree(*child, event, item);
        }
    }
}

// The topmost parent of a document (the document itself without one).
inline OWL::TDocument* RootDocumentOf(OWL::TDocument* doc) {
    while (doc && doc->GetParentDoc()) {
        doc = doc->GetParentDoc();
    }
    return doc;
}
