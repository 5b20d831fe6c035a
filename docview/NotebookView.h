#pragma once

// TNotebookView: edits a patient's notebook. Each opening adds a blank
// line and today's date to the view's working copy, with the caret after
// it, so the clinician starts a new dated entry; the document changes only
// when the user edits and the view commits. Printing and pictures use the
// narrative layout and font, shrunk until the whole text fits.

#include "docview/TextEditView.h"
#include "shared/Export.h"

#include <string>

class TNotebookDocument;

class CLY_EXPORT TNotebookView : public TTextEditView {
public:
    TNotebookView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TNotebookView() override;

    static const OWL::TResponseTable<TNotebookView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName() { return "Patient Notebook"; }
    const char* GetViewName() override { return StaticName(); }

    // The document's text, a blank line and today's date into the edit,
    // the caret at the end.
    bool LoadData() override;
    void SetText(std::string& text);

    // Commits, then asks the document (which may ask to save).
    bool CanClose() override;

    TNotebookDocument* GetNotebook() const { return Notebook; }

    // Today's local date as the notebook writes it ("December 13, 2026").
    static std::string TodayText();

protected:
    // The edited text goes to the document, which is then changed.
    void CommitText(const std::string& text) override;

    TNotebookDocument* Notebook;
};
