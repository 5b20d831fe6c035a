#pragma once

// TMasticationNarrativeView: the narrative of a jaw-tracking chewing
// analysis ("Mastication Narrative"), shown and edited in the shared
// narrative view. Opening it on an analysis whose narrative is empty
// generates the narrative first; edits go back to the analysis when it
// commits or the view closes.

#include "docview/NarrativeView.h"
#include "shared/Export.h"

class TMasticationDocument;

class CLY_EXPORT TMasticationNarrativeView : public TNarrativeView {
public:
    explicit TMasticationNarrativeView(TMasticationDocument& doc, OWL::TWindow* parent = nullptr);
    ~TMasticationNarrativeView() override;

    // "Mastication Narrative" (string 1035 of the program).
    static const char* StaticName();
    const char* GetViewName() override;

    TMasticationDocument* GetAnalysis() const { return Analysis; }

private:
    TMasticationDocument* Analysis;
};
