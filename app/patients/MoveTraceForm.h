#pragma once

// TMoveTraceForm, "Move a Trace": repairs a recording made while the wrong
// patient was selected. The user picks one trace of the current patient
// (the trace selection form), then the destination patient, and the trace
// is re-assigned in one database transaction: its PATNUM changes and the
// stored recording is rewritten with the new patient's name. When any step
// fails nothing is committed, so both patients keep what they had.

#include "app/patients/FormLogin.h"
#include "app/shell/ShellForm.h"
#include "database/PatientRecord.h"

#include <functional>
#include <string>

class FirebirdDatabase;
class QLabel;
class QPushButton;

namespace calyra {

// The name written into a moved recording and shown for the destination:
// first name, a blank, then the initial and ". " (or, without an initial,
// a second blank), then the last name.
std::string FormatPatientName(const PatientRecord& patient);

class TMoveTraceForm : public TShellForm {
public:
    // The destination patient is chosen in the patient selection form: the
    // caller gives the form a function that shows it owned by `owner`,
    // fills the record and returns true on OK.
    using TPatientPicker = std::function<bool(HWND owner, PatientRecord& patient)>;

    TMoveTraceForm(HWND owner, FirebirdDatabase* database, int currentPatient,
                   const TDatabaseLogin& login);

    TPatientPicker SelectPatient;

    int MoveTraceNumber = 0;
    PatientRecord TargetPatient;
    int TargetPatientNumber = 0;

    void TraceButtonClick();
    void PatientButtonClick();
    void MoveButtonClick();
    void DoneButtonClick();
    void CancelButtonClick();

    // The moves of the form's state, after the selection forms returned.
    // A trace number (its first choice); false when the trace cannot be read.
    bool TraceChosen(const std::string& traceNumber);
    // A destination patient; false (state unchanged) for a zero PATNUM.
    bool PatientChosen(const PatientRecord& patient);
    // Re-assigns MoveTraceNumber to TargetPatient; true when committed.
    bool MoveTrace();

    // Control state, as the user sees it.
    QPushButton* TraceButton = nullptr;
    QPushButton* PatientButton = nullptr;
    QPushButton* MoveButton = nullptr;
    QLabel* TraceInfo = nullptr;
    QLabel* PatientInfo = nullptr;
    QLabel* Instructions = nullptr;

    static const char* const SelectTraceText;
    static const char* const SelectPatientText;
    static const char* const MoveText;
    static const char* const MovedText;

private:
    void SetText(QLabel* label, const std::string& text);

    FirebirdDatabase* Database;
    int CurrentPatient;
    TDatabaseLogin Login;
};

} // namespace calyra
