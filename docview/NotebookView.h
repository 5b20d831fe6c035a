#pragma once

// TNotebookView: edits a patient's notebook. Each opening adds a blank
// line and today's date to the view's working copy, with the caret after
// it, so the clinician starts a new dated entry; the document changes only
// when the user edits and the view commits. Printing and pictures use the
// narrative layout and font, shrunk until the whole text fits.

#include "platform/owl/EditView.h"
#include "shared/Export.h"

#include <string>

class TNotebookDocument;

class CLY_EXPORT TNotebookView : public OWL::TEditView {
public:
    TNotebookView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TNotebookView() override;

    static const OWL::TResponseTable<TNotebookView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName() { return "Patient Notebook"; }
    const char* GetViewName() override { return StaticName(); }

    // Creates the window and loads the text; a failed creation reports
    // "Insufficient memory for view." and marks the view unusable.
    bool Create() override;
    // The document's text, a blank line and today's date into the edit,
    // the caret at the end.
    virtual bool LoadData();
    virtual bool SaveData();
    void SetText(std::string& text);
    void GetText(std::string& text);

    // Commit notification: the edited text goes to the document, which is
    // then changed.
    bool VnCommit(LPARAM force);
    // Commits, then asks the document (which may ask to save).
    bool CanClose() override;
    LRESULT EvCopyView(WPARAM width, LPARAM height);

    bool FormatText(OWL::TDC& dc, char* text, OWL::TRect rect, bool draw);
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    TNotebookDocument* GetNotebook() const { return Notebook; }

    // Today's local date as the notebook writes it ("December 13, 2026").
    static std::string TodayText();

protected:
    TNotebookDocument* Notebook;
    std::string Text;
};
