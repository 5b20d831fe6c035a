// Opening a received report (a PDF file the program wrote, for example the
// one the database extracts a stored report into) in a PDF report window
// beside the recording it belongs to.

#include "app/reports/PDFView.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyDocManager.h"
#include "docview/DataDocument.h"
#include "platform/owl/Exception.h"
#include "platform/owl/Frame.h"

void CALYRAApp::OpenPDFReport(std::string path, TDataDocument* document) {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    if (!frame || !frame->GetClientWindow()) {
        return;
    }
    try {
        // The report document belongs to the recording's document: it goes
        // (and deletes its file) when the recording closes, if not before.
        auto* pdf = new TPDFDocument(document);
        pdf->Open(0, path.c_str());
        if (document) {
            pdf->SetTitle(document->GetTitle());
        }
        TClyDocManager* manager = GetClyDocManager();
        if (OWL::TDocTemplate* tpl = manager ? manager->MatchKey("PDF") : nullptr) {
            pdf->SetTemplate(tpl);
            manager->CreateView(*pdf, tpl);
        }
    } catch (const OWL::TXOwl&) {
        // The report simply does not open.
    }
}
