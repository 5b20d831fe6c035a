#pragma once

// TJVANarrativeView: the narrative of a joint-vibration summary in an
// editor ("JVA Narrative"). It opens with the summary's narrative, which
// the summary writes afresh when it is empty; editing, storing the edited
// text back into the summary and printing are the narrative view's.

#include "docview/NarrativeView.h"
#include "shared/Export.h"

class TJVASummaryDocument;

class CLY_EXPORT TJVANarrativeView : public TNarrativeView {
public:
    TJVANarrativeView(TJVASummaryDocument& doc, OWL::TWindow* parent = nullptr);
    ~TJVANarrativeView() override;

    // String 1723 "JVA Narrative" of the application.
    static const char* StaticName();
    const char* GetViewName() override;

    TJVASummaryDocument* GetJVASummary() const { return JVASummary; }

private:
    TJVASummaryDocument* JVASummary;
};
