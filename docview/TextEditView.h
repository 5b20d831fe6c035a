#pragma once

// TTextEditView: the base of the views that edit a document's text in an
// edit control over a working copy of it (the narrative and notebook
// views). It creates the edit window (a failed creation reports
// "Insufficient memory for view." and marks the view unusable), takes the
// edit's text back into the copy, hands the edited copy to the document on
// a commit, copies itself as a picture, and prints and pictures the text
// in the narrative layout and font, shrunk until the whole text fits.

#include "platform/owl/EditView.h"
#include "shared/Export.h"

#include <string>

class CLY_EXPORT TTextEditView : public OWL::TEditView {
public:
    // `whiten`: a paint clears the area to white first.
    TTextEditView(OWL::TDocument& doc, OWL::TWindow* parent, bool whiten);
    ~TTextEditView() override;

    static const OWL::TResponseTable<TTextEditView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Creates the window and loads the text.
    bool Create() override;
    // The working copy into the edit; false (and the error) when the
    // edit's buffer cannot be had. Does nothing before the window exists.
    virtual bool LoadData() = 0;
    // The edit's text into the copy.
    virtual bool SaveData();
    void GetText(std::string& text);

    // Commit notification: unless forced, only an edited text goes to the
    // document; the edit is then unmodified.
    bool VnCommit(LPARAM force);
    // Message 0x801E: copies the view's picture to the clipboard.
    LRESULT EvCopyView(WPARAM width, LPARAM height);

    bool FormatText(OWL::TDC& dc, char* text, OWL::TRect rect, bool draw);
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

protected:
    // Hands a committed text to the document.
    virtual void CommitText(const std::string& text) = 0;

    std::string Text;

private:
    bool Whiten;
};
