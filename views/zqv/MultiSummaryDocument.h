#pragma once

// TMultiSummaryDocument: the EMG summary of the combined EMG and
// jaw-tracking screen (TMultiSweepView). It measures and stores like any
// EMG summary, but under the analysis type "COMBO", so that the stored
// analysis reopens in the combined screen; its title is chosen from the
// user's list of ZQV summary names.

#include "views/emg/EMGSummaryDocument.h"

#include "shared/Export.h"

class CLY_EXPORT TMultiSummaryDocument : public TEMGSummaryDocument {
public:
    static constexpr const char* kAnalysisType = "COMBO";

    // The summary of the recording held by the trace document `parent`.
    explicit TMultiSummaryDocument(OWL::TDocument* parent);
    ~TMultiSummaryDocument() override;

    bool Open(int mode, const char* path = nullptr) override;
    // Stores the summary as a "COMBO" analysis. A clean summary is stored
    // only when forced; without a title the user picks one from the ZQV
    // summary names first, and cancelling that stores nothing (false).
    bool Commit(bool force = false) override;
};
