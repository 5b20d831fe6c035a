/*
 * Finds the document that holds a given recording, and discards such a document. The search
 * compares pointers, both against the earlier list and against the recording itself, so it depends
 * on the caller having copied the document list beforehand.
 */
#include "app/acquisition/KeptRecording.h"

#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"

#include <algorithm>

namespace calyra {

OWL::TDocument* FindKeptRecording(const OWL::TDocManager& manager,
                                  const std::vector<OWL::TDocument*>& before,
                                  const RawDataFile* file) {
    if (!file) {
        return nullptr;
    }
    for (OWL::TDocument* doc : manager.GetDocList()) {
        auto* data = dynamic_cast<TDataDocument*>(doc);
        // Only a document made meanwhile: asking an older one for its
        // recording would open it.
        if (data && std::find(before.begin(), before.end(), doc) == before.end() &&
            data->GetData() == file) {
            return doc;
        }
    }
    return nullptr;
}

void DropKeptRecording(OWL::TDocManager& manager, OWL::TDocument* doc) {
    // The document is marked unchanged before it closes, and deleted last because the close event
    // still refers to it. The caller's pointer is dangling afterwards.
    doc->SetDirty(false);
    doc->Close();
    manager.PostEvent(OWL::dnClose, *doc);
    delete doc;
}

} // namespace calyra
