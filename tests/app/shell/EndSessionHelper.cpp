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
// (through an analysis the zoom made), else "opened, unchanged". With
// CALYRA_STORED_COMMENT as well, the open recording then gets that comment
// as Options > Comments... gives it, and the helper writes "commented".
//
// With CALYRA_KEPT_ANSWER ("yes", "no" or "signal"), the program starts
// as a user starts it; every message box is written on standard output
// ("box: <caption>: <text>") and the question about kept changes answered
// as told ("signal": SIGTERM while it is open; the helper writes "ended
// while asked"), any other box with its default button. Once the database
// is connected and the start's questions are over, the helper writes
// "stored comment: <comment>" of the stored recording 24051401 of Ann Berg
// and, with CALYRA_STORED_COPY naming a file, writes that stored recording
// there.

#include "app/shell/CALYRAApp.h"
#include "app/shell/EndSession.h"
#include "app/shell/ProgramMain.h"
#include "app/shell/RecordingLoader.h"
#include "database/FirebirdDatabase.h"
#include "data/RawDataFile.h"
#include "database/PatientRecord.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/UnansweredMessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr unsigned short kEveryChannel = 0xFFFF;
constexpr const char* kTraceId = "24051401";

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

    const std::string traceId = kTraceId;
    const int number = StoreRecording(app, path, traceId);
    CALYRAApp::TTraceChoice choice;
    choice.TraceNumbers = {std::to_string(number)};
    choice.TraceNames = {traceId};
    OWL::TDocument* doc = number > 0 ? app.OpenChosenTraces(choice, app.GetAutoZoom(), kEveryChannel, true)
                                     : nullptr;
    Say(!doc ? "not opened" : doc->IsDirty() ? "opened, changed" : "opened, unchanged");
    const char* comment = std::getenv("CALYRA_STORED_COMMENT");
    if (auto* trace = dynamic_cast<TDataDocument*>(doc); trace && comment) {
        trace->SetDescription(comment);
        Say("commented");
    }
}

// The stored recording of the road's patient, read from the database.
std::unique_ptr<RawDataFile> StoredRecording(CALYRAApp& app) {
    PatientRecord wanted;
    wanted.FirstName = "Ann";
    wanted.LastName = "Berg";
    const std::unique_ptr<PatientRecord> patient(app.Database->FindPatientByName(&wanted));
    const int number = patient ? app.Database->FindTrace(patient->PatNum, kTraceId) : 0;
    return std::unique_ptr<RawDataFile>(number > 0 ? app.Database->OpenTrace(std::to_string(number).c_str())
                                                   : nullptr);
}

void SayStoredRecording(CALYRAApp& app) {
    const std::unique_ptr<RawDataFile> recording = StoredRecording(app);
    if (!recording) {
        Say("no stored recording");
        return;
    }
    if (const char* copy = std::getenv("CALYRA_STORED_COPY")) {
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        recording->save(out);
    }
    Say((std::string("stored comment: ") + recording->Description()).c_str());
}

// The start's questions come from the main loop once the database has
// connected; the stored recording is read a second after.
void SayStoredRecordingOnceAsked(CALYRAApp& app) {
    OWL::TFrameWindow* frame = app.GetMainWindow();
    if (!frame) {
        return;
    }
    if (!app.Database) {
        QTimer::singleShot(50, frame->GetWidget(), [&app] { SayStoredRecordingOnceAsked(app); });
        return;
    }
    QTimer::singleShot(1000, frame->GetWidget(), [&app] { SayStoredRecording(app); });
}

// Writes every box and answers the kept changes' question with `answer`;
// 0: the question stays open until SIGTERM, sent then, ends the session
// (the box is then answered as one closed without a button).
void AnswerKeptChanges(CALYRAApp& app, int answer) {
    win::SetMessageBoxHandler([answer](HWND, const std::string& text, const std::string& caption, UINT type) {
        Say(("box: " + caption + ": " + text).c_str());
        if (caption != "Unsaved Changes") {
            return win::DefaultMessageBoxAnswer(type);
        }
        if (answer != 0) {
            return answer;
        }
        kill(getpid(), SIGTERM);
        while (!calyra::IsEndingSession()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        Say("ended while asked");
        return win::UnansweredMessageBoxAnswer(type);
    });
    SayStoredRecordingOnceAsked(app);
}

} // namespace

int main(int argc, char** argv) {
    const char* stored = std::getenv("CALYRA_STORED_REVIEW");
    const std::string storedPath = stored ? stored : "";
    const char* kept = std::getenv("CALYRA_KEPT_ANSWER");
    const std::string keptAnswer = kept ? kept : "";
    return calyra::ProgramMain(argc, argv, [storedPath, keptAnswer](CALYRAApp& app) {
        if (!keptAnswer.empty()) {
            AnswerKeptChanges(app, keptAnswer == "yes" ? IDYES : keptAnswer == "no" ? IDNO : 0);
        } else if (storedPath.empty()) {
            ChangeCommandLineRecording(app);
        } else {
            OpenStoredRecordingInReview(app, storedPath);
        }
    });
}
