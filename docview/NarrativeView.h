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

#include "platform/owl/EditView.h"
#include "platform/owl/GdiObjects.h"
#include "shared/Export.h"

#include <memory>
#include <string>

class TSummaryDocument;

class CLY_EXPORT TNarrativeView : public OWL::TEditView {
public:
    TNarrativeView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TNarrativeView() override;

    static const OWL::TResponseTable<TNarrativeView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The view name: string 1161 "Narrative" of the application.
    static const char* StaticName();
    const char* GetViewName() override;

    // Creates the window and loads the text. A failed creation reports
    // "Insufficient memory for view." and marks the view unusable.
    bool Create() override;
    // The text copy into the edit; false (and the error) when the edit's
    // buffer cannot be had. Does nothing before the window exists.
    virtual bool LoadData();
    // The edit's text into the copy.
    virtual bool SaveData();
    void SetText(std::string& text);
    void GetText(std::string& text);

    // Commit notification: the edited text goes to the summary.
    bool VnCommit(LPARAM force);
    bool CanClose() override;
    // Event 104: the summary replaced its narrative.
    bool VnNarrativeChanged(LPARAM);
    // Message 0x801E: copies the view's picture to the clipboard.
    LRESULT EvCopyView(WPARAM width, LPARAM height);

    bool FormatText(OWL::TDC& dc, char* text, OWL::TRect rect, bool draw);
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    TSummaryDocument* GetSummary() const { return Summary; }

protected:
    void SetupWindow() override;

    TSummaryDocument* Summary;
    std::string Text;
    std::unique_ptr<OWL::TFont> Font;
};
