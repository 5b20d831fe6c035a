/*
 * Runs a form of three steps in which each accepted choice enables the next button. TraceChosen
 * and PatientChosen store the trace number and the patient that MoveTrace uses later, so both must
 * have succeeded before it runs. MoveTrace reads the recording again, puts the new name in it and
 * updates its row inside a transaction of its own. Once that transaction has started, the trace
 * button is enabled again whatever the outcome, so another recording can be moved from the same
 * form.
 */
#include "app/patients/MoveTraceForm.h"

#include "app/patients/TraceSelectForm.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <memory>

namespace calyra {

const char* const TMoveTraceForm::SelectTraceText =
    "Click the 'Select Trace' button to pick the recording you would like to move.";
const char* const TMoveTraceForm::SelectPatientText =
    "Click the 'Select Patient' button and pick the patient you would like to move the file to.";
const char* const TMoveTraceForm::MoveText = "Click the 'Move Trace' button to move the recording.";
const char* const TMoveTraceForm::MovedText = "Trace moved successfully.";

namespace {

const char* const DatabaseErrorCaption = "Database Error";

void ShowError(HWND owner, const std::string& text, const char* caption, UINT icon) {
    if (icon == MB_ICONHAND) {
        ::MessageBeep(MB_ICONHAND);
    }
    ::MessageBox(owner, text.c_str(), caption, MB_OK | icon);
}

} // namespace

// "Ann", "B", "Lee" gives "Ann B. Lee". Without the initial, both blanks are added and the result
// is "Ann  Lee". A patient with a last name alone gets no leading blank, since the second blank
// also depends on a first name.
std::string FormatPatientName(const PatientRecord& patient) {
    std::string name = patient.FirstName;
    if (!name.empty()) {
        name += ' ';
    }
    if (!patient.Initial.empty()) {
        name += patient.Initial + ". ";
    } else if (!name.empty()) {
        name += ' ';
    }
    return name + patient.LastName;
}

TMoveTraceForm::TMoveTraceForm(HWND owner, FirebirdDatabase* database, int currentPatient,
                               const TDatabaseLogin& login)
    : TShellForm(owner, 674, 362, "Move a Trace", false), Database(database),
      CurrentPatient(currentPatient), Login(login) {
    QLabel* label1 = AddLabel(16, 16, 642, 40, true);
    SetText(label1, "Use this tool to move a trace to another patient's file if it was accidently "
                    "recorded with the wrong patient selected.");
    label1->setToolTip(QStringLiteral("Select the trace to move"));

    TraceButton = AddButton("Select Trace", 16, 72, 120, 28, mrNone, false,
                            [this] { TraceButtonClick(); });
    TraceInfo = AddLabel(150, 78, 508, 40, true);
    PatientButton = AddButton("Select Patient", 16, 128, 120, 28, mrNone, false,
                              [this] { PatientButtonClick(); });
    PatientButton->setToolTip(QStringLiteral("Select the destination patient file"));
    // Patient and Move start disabled, so the user has to go through the steps in order:
    // TraceChosen enables the first, PatientChosen the second.
    PatientButton->setEnabled(false);
    PatientInfo = AddLabel(150, 134, 508, 40, true);
    MoveButton = AddButton("Move Trace", 16, 184, 120, 28, mrNone, false,
                           [this] { MoveButtonClick(); });
    MoveButton->setToolTip(QStringLiteral("Move the selected trace to the selected patient"));
    MoveButton->setEnabled(false);
    Instructions = AddLabel(16, 236, 642, 60, true);
    SetText(Instructions, SelectTraceText);
    AddButton("Done", 482, 322, 80, 28, mrOk, false, [this] { DoneButtonClick(); });
    AddButton("Cancel", 578, 322, 80, 28, mrCancel, false, [this] { CancelButtonClick(); });
}

void TMoveTraceForm::SetText(QLabel* label, const std::string& text) {
    label->setText(ToQt(text));
}

void TMoveTraceForm::TraceButtonClick() {
    std::unique_ptr<TTraceSelectForm> form;
    try {
        // Building the selection form can throw a database error, so it happens inside the try
        // block; the pointer is declared outside because the form is shown after it.
        form = std::make_unique<TTraceSelectForm>(nullptr, false, false, CurrentPatient, Login,
                                                  false, false, -1);
    } catch (const IBPP::Exception& e) {
        ShowError(nullptr, e.ErrorMessage(), "Database Connect Error", MB_ICONHAND);
        return;
    }
    // The list may hold several numbers, but a move handles one trace, so the first is taken. An
    // OK with nothing selected changes nothing.
    if (form->ShowModal() == mrOk && !form->TraceNumbers.empty()) {
        TraceChosen(form->TraceNumbers.front());
    }
}

bool TMoveTraceForm::TraceChosen(const std::string& traceNumber) {
    // Without a database the pointer stays null and takes the same path as a trace that cannot be
    // opened.
    std::unique_ptr<RawDataFile> trace(Database ? Database->OpenTrace(traceNumber.c_str())
                                                : nullptr);
    if (!trace) {
        // A trace that cannot be read cannot be moved: say so and stay.
        ShowError(nullptr, "The selected trace could not be read.", DatabaseErrorCaption,
                  MB_ICONEXCLAMATION);
        return false;
    }
    // State changes start here, after the trace has been read, so a failure above leaves the
    // earlier number and buttons alone. Only the number is kept; the recording itself is released
    // on return.
    MoveTraceNumber = std::atoi(traceNumber.c_str());
    SetText(TraceInfo, trace->Description());
    TraceButton->setEnabled(false);
    PatientButton->setEnabled(true);
    SetText(Instructions, SelectPatientText);
    return true;
}

void TMoveTraceForm::PatientButtonClick() {
    if (!SelectPatient) {
        return;
    }
    // The picker works on a copy that starts from the last destination. If it is cancelled or
    // throws, TargetPatient is not touched.
    PatientRecord chosen = TargetPatient;
    try {
        if (SelectPatient(nullptr, chosen)) {
            PatientChosen(chosen);
        }
    } catch (const IBPP::Exception& e) {
        ShowError(nullptr, e.ErrorMessage(), DatabaseErrorCaption, MB_ICONHAND);
    }
}

bool TMoveTraceForm::PatientChosen(const PatientRecord& patient) {
    if (patient.PatNum == 0) {
        return false;
    }
    TargetPatient = patient;
    TargetPatientNumber = patient.PatNum;
    // Disabled after one choice; it becomes available again when another trace is chosen.
    PatientButton->setEnabled(false);
    MoveButton->setEnabled(true);
    SetText(PatientInfo, FormatPatientName(TargetPatient));
    SetText(Instructions, MoveText);
    return true;
}

void TMoveTraceForm::MoveButtonClick() { MoveTrace(); }

// Uses the stored number and patient without checking them, so call it after TraceChosen and
// PatientChosen have both returned true.
bool TMoveTraceForm::MoveTrace() {
    if (!Database) {
        return false;
    }
    IBPP::Database db = Database->GetDatabase();
    IBPP::Transaction tr;
    try {
        // Starting the transaction has its own try block because a failure here leaves nothing to
        // roll back, and the method can return at once with the buttons as they were.
        tr = IBPP::TransactionFactory(db);
        tr->Start();
    } catch (const IBPP::Exception&) {
        ShowError(nullptr, "Could not start database transaction.", DatabaseErrorCaption,
                  MB_ICONEXCLAMATION);
        return false;
    }
    bool moved = false;
    try {
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        // The blob belongs to the same transaction as the statement, so the rewritten recording
        // and the changed row are committed or undone together.
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        char number[16];
        std::snprintf(number, sizeof number, "%d", MoveTraceNumber);
        std::unique_ptr<RawDataFile> trace(Database->OpenTrace(number));
        if (trace) {
            // The name has to be set before the recording is written to the blob, or the stored
            // copy would still carry the old patient's name.
            trace->PatientName(FormatPatientName(TargetPatient).c_str());
            if (Database->PutTraceInBlob(trace.get(), blob)) {
                // One statement changes both columns, so the owner and the name inside the
                // recording cannot get out of step.
                st->Prepare("update TRACE set PATNUM = ?, TRACEDATA = ? where TRACENUM = ?");
                st->Set(1, static_cast<int32_t>(TargetPatientNumber));
                st->Set(2, blob);
                st->Set(3, static_cast<int32_t>(MoveTraceNumber));
                st->Execute();
                tr->Commit();
                // Set after Commit returns: a commit that throws goes to the handler below and the
                // method reports false.
                moved = true;
                SetText(Instructions, MovedText);
            }
            MoveButton->setEnabled(false);
            SetText(TraceInfo, "");
            SetText(PatientInfo, "");
        }
    } catch (const IBPP::Exception& e) {
        ShowError(nullptr, e.ErrorMessage(), DatabaseErrorCaption, MB_ICONEXCLAMATION);
    }
    // Anything not committed goes back.
    try {
        // A committed transaction is no longer started, so this undoes only unfinished work.
        // Errors from the rollback are swallowed, as the user has already been told of a database
        // error that led here.
        if (tr->Started()) {
            tr->Rollback();
        }
    } catch (const IBPP::Exception&) {
    }
    TraceButton->setEnabled(true);
    return moved;
}

// Neither Done nor Cancel has anything to save or undo: MoveTrace commits by itself, so a finished
// move stays even if the form is then cancelled.
void TMoveTraceForm::DoneButtonClick() {}

void TMoveTraceForm::CancelButtonClick() {}

} // namespace calyra
