#pragma once

// TEMGNarrativeView: the narrative of an EMG summary in an editor ("EMG
// Narrative"). It opens with the summary's narrative, which the summary
// writes afresh when it is empty; editing, storing the edited text and
// printing are the narrative view's.

#include "docview/NarrativeView.h"
#include "shared/Export.h"

class CLY_EXPORT TEMGNarrativeView : public TNarrativeView {
public:
    TEMGNarrativeView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);

    static const char* StaticName();
    const char* GetViewName() override;
};
