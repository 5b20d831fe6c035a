/*
 * Saves the EMG summary under the combined analysis type, asking for a title first when there is
 * none, and leaves opening and the storing itself to the base class.
 */
#include "views/zqv/MultiSummaryDocument.h"

#include "docview/SummaryStorage.h"

#include <string>

TMultiSummaryDocument::TMultiSummaryDocument(OWL::TDocument* parent)
    : TEMGSummaryDocument(parent) {}

TMultiSummaryDocument::~TMultiSummaryDocument() = default;

bool TMultiSummaryDocument::Open(int mode, const char* path) {
    return TEMGSummaryDocument::Open(mode, path);
}

bool TMultiSummaryDocument::Commit(bool force) {
    AnalysisType = kAnalysisType;
    if (!IsDirty() && !force) {
        return true;
    }
    std::string title = GetTitle();
    if (title.empty() && !clydocvw::PromptForTitle(title)) {
        return false;
    }
    // Set before the base commit, so that the chosen title is in place when the summary is stored.
    SetTitle(title.c_str());
    return TEMGSummaryDocument::Commit(force);
}
