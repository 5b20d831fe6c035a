/*
 * Holds a report's text in memory and answers the framework's open, save and close calls without
 * acting on them, so only SetText changes the state: empty text makes the document count as not
 * open.
 */
#include "app/reports/ReportDocument.h"

TReportDocument::TReportDocument(OWL::TDocument* parent) : OWL::TFileDocument(parent) {}

TReportDocument::~TReportDocument() = default;

bool TReportDocument::Open(int, const char*) {
    return true;
}

bool TReportDocument::Close() {
    return true;
}

bool TReportDocument::Commit(bool) {
    return true;
}

bool TReportDocument::Revert(bool) {
    return true;
}

bool TReportDocument::IsDirty() {
    return false;
}

bool TReportDocument::IsOpen() {
    return !Text.empty();
}

bool TReportDocument::CanClose() {
    return true;
}

void TReportDocument::SetText(const std::string& text) {
    Text = text;
}
