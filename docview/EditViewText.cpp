/*
 * Creates an edit window and moves text through the control's locked buffer, answering false after
 * posting an error on failure.
 */
#include "docview/EditViewText.h"

#include "docview/DocViewModule.h"

#include <cstring>

namespace clydocvw {

bool CreateEditWindow(OWL::TEditView& view) {
    try {
        view.OWL::TEditView::Create();
    } catch (...) {
        PostDocumentError(IDS_NO_MEMORY_FOR_VIEW);
        return false;
    }
    return true;
}

bool PutEditText(OWL::TEditView& view, const std::string& text) {
    // The size includes the terminating null that the copy below also writes: 5 characters lock 6
    // bytes.
    char* buffer = view.LockBuffer(static_cast<UINT>(text.size() + 1));
    if (!buffer) {
        PostDocumentError(IDS_NO_MEMORY_FOR_VIEW);
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    view.UnlockBuffer(buffer, true);
    return true;
}

bool TakeEditText(OWL::TEditView& view, std::string& text) {
    char* buffer = view.LockBuffer();
    if (!buffer) {
        PostDocumentError(IDS_NO_MEMORY_FOR_VIEW);
        return false;
    }
    // Copies up to the first null, and must happen before the unlock.
    text = buffer;
    view.UnlockBuffer(buffer);
    return true;
}

} // namespace clydocvw
