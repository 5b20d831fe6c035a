#pragma once

// TNotebookDocument: a patient's free-text notebook while it is open. The
// main program fills it with the patient's notes and stores the text back
// into the patient record when the document is saved; the document reads
// and writes no file of its own.

#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <string>

class CLY_EXPORT TNotebookDocument : public OWL::TFileDocument {
public:
    // Titled "Patient Notebook", not changed.
    explicit TNotebookDocument(OWL::TDocument* parent = nullptr);
    ~TNotebookDocument() override;

    std::string GetText() const { return Text; }
    // Replaces the text; whether that is a change is the caller's to say.
    void SetText(std::string text) { Text = std::move(text); }

private:
    std::string Text;
};
