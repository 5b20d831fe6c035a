#pragma once

// TReportView: a report's text in an editable view, in the narrative font,
// its lines wrapped at the window's width. The user may correct the text;
// the edits go into the report document when the document commits and
// when the view closes. On the screen the edit paints itself; Paint only
// prints (TTxtPrintout calls it once per page, with the print dialog
// data's first and last page set to that page).

#include "platform/owl/EditView.h"
#include "platform/owl/GdiObjects.h"

#include <memory>
#include <string>

class TReportDocument;

class TReportView : public OWL::TEditView {
public:
    TReportView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TReportView() override;

    static const OWL::TResponseTable<TReportView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName() { return "Report"; }
    const char* GetViewName() override { return StaticName(); }

    // Creates the window and loads the text. A failed creation reports
    // "Insufficient memory for view." and still answers true.
    bool Create() override;
    // The text copy into the edit (nothing before the window exists);
    // false, after reporting "Insufficient memory for view.", when the
    // edit's buffer cannot be had.
    bool LoadData();
    // The edit's text into the copy; false as above.
    bool SaveData();
    void SetText(const std::string& text);
    void GetText(std::string& text);
    // The view's copy of the text, as last loaded or saved.
    const std::string& GetTextCopy() const { return Text; }

    // Commit notification: unless forced, only an edited text goes into
    // the document (and the edit is then no longer modified).
    bool VnCommit(LPARAM force);
    // Keeps the edits in the document; always true.
    bool CanClose() override;

    // Prints the lines of the print dialog data's pages, while the print
    // command prints on the application's printer; nothing otherwise.
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    // Lays `text` out word by word in `rect` (writing it when `draw`);
    // true when it fits above the rectangle's bottom.
    bool FormatText(OWL::TDC& dc, const char* text, OWL::TRect rect, bool draw);

    TReportDocument* GetReportDocument() const { return ReportDoc; }

    // The lines the printout prints: the edit's lines as wrapped at its
    // width, without the empty lines after the last line of text.
    int CountPrintedLines() const;

protected:
    void SetupWindow() override;

private:
    TReportDocument* ReportDoc;
    std::string Text;
    std::unique_ptr<OWL::TFont> Font;
};

// The number of line feeds in a text: its line count as the page count of
// a printed report takes it.
int CountLineFeeds(const std::string& text);
