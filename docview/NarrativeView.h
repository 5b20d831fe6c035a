#pragma once

// TNarrativeView: the editable view of a summary's narrative, the text a
// summary generates and the clinician corrects before printing. The
// narrative views of the EMG, jaw-tracking, joint-vibration and
// mastication libraries derive from it.
//
// The view keeps a copy of the narrative. It commits the edited text to
// the summary (TSummaryDocument::SetNarrativeText) when the document
// commits and before it closes, and reloads it when the summary replaces
// its narrative (event 104). On screen the edit paints itself in the
// narrative font; printing and pictures use the narrative layout, shrunk
// until the whole text fits.

#include "docview/TextEditView.h"
#include "platform/owl/GdiObjects.h"
#include "shared/Export.h"

#include <memory>
#include <string>

class TSummaryDocument;

class CLY_EXPORT TNarrativeView : public TTextEditView {
public:
    TNarrativeView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TNarrativeView() override;

    static const OWL::TResponseTable<TNarrativeView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The view name: string 1161 "Narrative" of the application.
    static const char* StaticName();
    const char* GetViewName() override;

    bool LoadData() override;
    void SetText(std::string& text);

    // Commits the edited text to the summary.
    bool CanClose() override;
    // Event 104: the summary replaced its narrative.
    bool VnNarrativeChanged(LPARAM);

    TSummaryDocument* GetSummary() const { return Summary; }

protected:
    void SetupWindow() override;
    // The edited text goes to the summary.
    void CommitText(const std::string& text) override;

    TSummaryDocument* Summary;
    std::unique_ptr<OWL::TFont> Font;
};
