#pragma once

// The PDF report window: TPDFDocument owns a PDF file that the program
// wrote (a received report extracted to a temporary file) and deletes it
// when it goes; TPDFView hosts the viewer form (TPDFForm) that shows,
// navigates, zooms and prints it. The report windows open where the last
// one was closed (per-user key "...\Reports": "X", "Y", "W" and "H" as
// left, top, right and bottom, and "Maximized").

#include "platform/owl/DocView.h"

#include <memory>
#include <string>

class TPDFForm;
namespace OWL {
class TPrinter;
}

class TPDFDocument : public OWL::TFileDocument {
public:
    explicit TPDFDocument(OWL::TDocument* parent = nullptr);
    // Deletes the file when a path was given.
    ~TPDFDocument() override;

    // Takes the path (the mode is not used); true.
    bool Open(int mode, const char* path = nullptr) override;
    const std::string& GetPath() const { return Path; }

private:
    std::string Path;
};

class TPDFView : public OWL::TWindowView {
public:
    TPDFView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TPDFView() override;

    static const OWL::TResponseTable<TPDFView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName() { return "Report"; }
    const char* GetViewName() override { return StaticName(); }

    // Keeps the frame's place for the next report window; always true.
    bool CanClose() override;
    void EvSize(UINT sizeType, const OWL::TSize& size);

    // Prints every page on the application's printer after its print
    // dialog (nothing without a printer); a printer failure is shown under
    // "Print Error".
    void PrintDocument();
    // The "Print Page" button: the current page.
    void PrintPage();

    TPDFForm* GetForm() const { return Form.get(); }

protected:
    void SetupWindow() override;

private:
    void RestorePlacement();
    void SavePlacement();
    // Shows why the last print failed, when it failed.
    void ReportPrintError(const OWL::TPrinter& printer);

    TPDFDocument* PdfDoc;
    std::unique_ptr<TPDFForm> Form;
};

// The message shown when a report file cannot be opened.
extern const char* const kUnableToOpenReport;
