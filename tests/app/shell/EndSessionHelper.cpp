// The main program brought into one state for the stop tests once it runs;
// everything else is the program's own entry (ProgramMain).
//
// By default the recording named on the command line gets a new
// description, as a user's edit would give it, so it has changes that are
// not stored; the helper then writes "changed" on standard output.
//
// With CALYRA_STORED_REVIEW naming a recording file, that recording is
// stored for a new patient once the database is there; the patient is
// selected for review and the trace opened from the database as the trace
// list opens it (its first view, with the automatic zoom). The helper then
// writes "opened, changed" when the open recording counts as changed
// (through an analysis the zoom made), else "opened, unchanged".

#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramMain.h"
#include "app/shell/RecordingLoader.h"
#include "database/FirebirdDatabase.h"
#include "database/PatientRecord.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"

#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr unsigned short kEveryChannel = 0xFFFF;

void Say(const char* text) {
    std::puts(text);
    std::fflush(stdout);
}

void ChangeCommandLineRecording(CALYRAApp& app) {
    bool changed = false;
    if (OWL::TDocManager* manager = app.GetDocManager()) {
        for (OWL::TDocument* doc : manager->GetDocList()) {
            if (auto* trace = dynamic_cast<TDataDocument*>(doc)) {
                trace->SetDescription("Changed before the end");
                changed = trace->IsDirty();
            }
        }
    }
    Say(changed ? "changed" : "unchanged");
}

// The trace number the recording at `path` is stored under for the current
// patient; 0 when it could not be read or stored.
int StoreRecording(CALYRAApp& app, const std::string& path, const std::string& traceId) {
    calyra::TRecordingLoad load = calyra::TRecordingLoad::NotARecording;
    const std::unique_ptr<RawDataFile> recording = calyra::TRecordingLoader(nullptr).Load(path, load);
    return recording ? app.Database->StoreTrace(recording.get(), app.CurrentPatient.PatNum, traceId.c_str(), false, 0)
                     : 0;
}

void OpenStoredRecordingInReview(CALYRAApp& app, const std::string& path) {
    OWL::TFrameWindow* frame = app.GetMainWindow();
    if (!app.Database) {
        // The splash connects the database a moment after the start.
        if (frame) {
            QTimer::singleShot(50, frame->GetWidget(), [&app, path] { OpenStoredRecordingInReview(app, path); });
        }
        return;
    }
    PatientRecord patient;
    patient.FirstName = "Ann";
    patient.LastName = "Berg";
    patient.Sex = "F";
    patient.SetBirthDate(1970, 5, 14);
    patient.PatNum = app.Database->InsertPatient(&patient);
    app.CurrentPatient = patient;
    app.OnPatientSelected(false);

    const std::string traceId = "24051401";
    const int number = StoreRecording(app, path, traceId);
    CALYRAApp::TTraceChoice choice;
    choice.TraceNumbers = {std::to_string(number)};
    choice.TraceNames = {traceId};
    OWL::TDocument* doc = number > 0 ? app.OpenChosenTraces(choice, app.GetAutoZoom(), kEveryChannel, true)
                                     : nullptr;
    Say(!doc ? "not opened" : doc->IsDirty() ? "opened, changed" : "opened, unchanged");
}

} // namespace

int main(int argc, char** argv) {
    const char* stored = std::getenv("CALYRA_STORED_REVIEW");
    const std::string storedPath = stored ? stored : "";
    return calyra::ProgramMain(argc, argv, [storedPath](CALYRAApp& app) {
        if (storedPath.empty()) {
            ChangeCommandLineRecording(app);
        } else {
            OpenStoredRecordingInReview(app, storedPath);
        }
    });
}
