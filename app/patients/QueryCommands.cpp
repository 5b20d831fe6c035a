// The practice software's commands on the running program (run only while
// the user allows them): opening a stored trace or summary for its
// patient, closing the current trace, and copying a view to the clipboard.

#include "app/patients/QueryService.h"
#include "app/patients/QueryViews.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyDocManager.h"
#include "database/FirebirdDatabase.h"
#include "docview/DocViewModule.h"
#include "platform/owl/Frame.h"

#include <memory>
#include <string>

namespace {

constexpr unsigned short kEveryChannel = 0xFFFF;

// The document path of a stored trace: its identifier, with ".TRC".
std::string TracePath(const std::string& traceId) {
    return traceId.find(".TRC") == std::string::npos ? traceId + ".TRC" : traceId;
}

// Makes the patient `patnum` the current patient. The documents of another
// patient close first; when one of them refuses, nothing changes (false).
// The patient already current is left as is, with the state of the
// session (trace sequence, measurements, mode).
bool SelectQueriedPatient(CALYRAApp& app, int patnum) {
    std::unique_ptr<PatientRecord> patient(app.Database->FindPatientByNumber(std::to_string(patnum).c_str()));
    if (!patient) {
        return false;
    }
    if (app.IsPatientSelected()) {
        if (patient->PatNum == app.CurrentPatient.PatNum) {
            return true;
        }
        if (!app.ClosePatient()) {
            return false;
        }
    }
    app.CurrentPatient = *patient;
    // The trace is opened to be looked at: review mode.
    app.OnPatientSelected(false);
    return true;
}

// A minimised main window comes back before a trace shows in it.
void RestoreMainWindow(CALYRAApp& app) {
    OWL::TFrameWindow* frame = app.GetMainWindow();
    if (frame && frame->IsIconic()) {
        frame->ShowWindow(SW_RESTORE);
    }
}

} // namespace

void CALYRAApp::ServeQueries() {
    if (!QueryService) {
        QueryService = std::make_unique<calyra::TQueryService>(*this);
    }
    // A socket still served by an earlier run that has not ended yet is
    // tried again with the next database.
    QueryService->Listen();
}

bool CALYRAApp::OpenQueriedTrace(int traceNumber) {
    TClyDocManager* manager = GetClyDocManager();
    if (!Database || !manager || traceNumber <= 0) {
        return false;
    }
    const int patnum = Database->GetPatientFromTrace(traceNumber);
    if (patnum <= 0 || !SelectQueriedPatient(*this, patnum)) {
        return false;
    }
    const std::string traceId = Database->GetTraceID(traceNumber);
    if (OWL::TDocument* open = manager->FindDocument(TracePath(traceId).c_str())) {
        ActivateDocument(open);
        return true;
    }
    RestoreMainWindow(*this);
    TTraceChoice choice;
    choice.TraceNumbers = {std::to_string(traceNumber)};
    choice.TraceNames = {traceId};
    return OpenChosenTraces(choice, false, kEveryChannel, true) != nullptr;
}

bool CALYRAApp::OpenQueriedSummary(int summaryNumber) {
    TClyDocManager* manager = GetClyDocManager();
    if (!Database || !manager || summaryNumber < 1) {
        return false;
    }
    const int patnum = Database->GetPatientFromSummary(summaryNumber);
    if (patnum < 1 || !SelectQueriedPatient(*this, patnum)) {
        return false;
    }
    const int traceNumber = Database->GetTraceFromSummary(summaryNumber);
    if (traceNumber <= 0) {
        return false;
    }
    const std::string traceId = Database->GetTraceID(traceNumber);
    RestoreMainWindow(*this);
    // An open trace is only brought forward; the summary is not opened in it.
    if (OWL::TDocument* open = manager->FindDocument(TracePath(traceId).c_str())) {
        ActivateDocument(open);
        return true;
    }
    // Opened in the view of the summary's kind, which then opens the stored
    // summary itself.
    TTraceChoice choice;
    choice.TraceNumbers = {std::to_string(traceNumber)};
    choice.TraceNames = {traceId};
    choice.Kind = Database->GetSummaryType(summaryNumber);
    choice.SummaryNumber = std::to_string(summaryNumber);
    return OpenChosenTraces(choice, true, kEveryChannel, true) != nullptr;
}

bool CALYRAApp::CloseQueriedTrace() {
    OWL::TFrameWindow* frame = GetMainWindow();
    return frame != nullptr && frame->PostMessage(WM_COMMAND, TClyDocManager::CM_CLOSEDOCUMENT, 0);
}

bool CALYRAApp::CopyQueriedView(int viewIndex, int width, int height) {
    TClyDocManager* manager = GetClyDocManager();
    OWL::TDocument* doc = manager ? manager->GetCurrentDoc() : nullptr;
    if (!doc) {
        return false;
    }
    while (doc->GetParentDoc()) {
        doc = doc->GetParentDoc();
    }
    OWL::TView* view = calyra::FindQueryView(*doc, viewIndex);
    OWL::TWindow* window = view ? view->GetWindow() : nullptr;
    return window != nullptr &&
           window->SendMessage(clydocvw::WM_COPYVIEW, static_cast<WPARAM>(width), static_cast<LPARAM>(height)) != 0;
}
