// Selecting the current patient: from the patient list, from a patient
// handed over by another program (the command line), or by entering a new
// patient; and the question asked when an imported patient resembles one
// already in the database.

#include "app/patients/ConfirmImportForm.h"
#include "app/patients/PatientEditForm.h"
#include "app/patients/PatientSelectForm.h"
#include "app/shell/CALYRAApp.h"
#include "database/FirebirdDatabase.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <cstdio>
#include <memory>

namespace {

constexpr UINT IDS_DUPLICATE_PATIENT = 1232;
constexpr UINT IDS_DUPLICATE_PATIENT_ID = 1233;
constexpr UINT kMsgCommandLinePatient = 0x8010;

// A message naming the patients' difference for the import question.
const char* ImportMessage(const PatientRecord& incoming, const PatientRecord& existing) {
    // One non-empty ID is enough to enter this branch, so an empty ID against "A17" reads as IDs
    // that don't match, while "A17" on both sides reads as an ID already assigned.
    if (!incoming.PatientId.empty() || !existing.PatientId.empty()) {
        return incoming.PatientId != existing.PatientId
                   ? "The patient IDs don't match."
                   : "The new patient's ID has already been assigned to the patient below.";
    }
    // Reached with both IDs empty, where record equality alone picks the text.
    return incoming == existing ? "The new patient matches an existing patient."
                                : "Patient information mis-match.";
}

} // namespace

void CALYRAApp::CeDatabaseOpen(OWL::TCommandEnabler& enabler) {
    enabler.Enable(Database != nullptr);
}

void CALYRAApp::CePatientSelected(OWL::TCommandEnabler& enabler) {
    enabler.Enable(PatientSelected);
}

void CALYRAApp::CmClosePatient() {
    ClosePatient();
}

void CALYRAApp::SelectPatient(const PatientRecord& patient) {
    // The record is stored before OnPatientSelected runs, so whatever that call does already finds
    // the new patient in CurrentPatient.
    CurrentPatient = patient;
    OnPatientSelected(true);
}

void CALYRAApp::CmPatientList() {
    // The modal form runs its own message loop, so this command could arrive again while the list
    // is open; the flag turns that second call away.
    if (PatientListOpen) {
        return;
    }
    PatientListOpen = true;
    OWL::TFrameWindow* frame = GetMainWindow();
    try {
        // The form gets a pointer to this copy, so CurrentPatient stays as it was unless the list
        // closes with OK and a record whose PatNum is not 0.
        PatientRecord chosen = CurrentPatient;
        TPatientSelectForm form(frame ? frame->GetHandle() : nullptr, DatabaseServer, DatabasePath,
                                DatabaseUser, DatabasePassword, DatabaseType != 0, false, &chosen,
                                PatientSortOrder);
        const int result = form.ShowModal();
        const int ordering = form.OrderingChosen;
        if (result == mrOk && chosen.PatNum != 0) {
            // An ordering of 0 means none was reported, and the remembered sort order is kept.
            // After Cancel the order is not stored either.
            if (ordering != 0) {
                PatientSortOrder = ordering;
            }
            SelectPatient(chosen);
            // Starting the linked partner program for the patient comes
            // with the T-Scan link.
        }
    } catch (const IBPP::Exception& e) {
        MessageBeep(MB_ICONHAND);
        MessageBox(frame ? frame->GetHandle() : nullptr, e.what(), "Database Error",
                   MB_OK | MB_ICONHAND);
    }
    // Both the normal path and the database error handler fall through to here. A return added
    // inside the try block would leave the flag set and block the list from then on.
    PatientListOpen = false;
}

void CALYRAApp::EnterNewPatient(PatientRecord* patient) {
    OWL::TFrameWindow* frame = GetMainWindow();
    try {
        TPatientEditForm form(frame ? frame->GetHandle() : nullptr, patient, DatabaseServer,
                              DatabasePath, DatabaseUser, DatabasePassword, DatabaseType != 0,
                              false);
        // The patient is read back by the number the form saved, so the selected record is what
        // the database holds, not what the caller passed in. Cancel, an empty number, no open
        // Database or a failed lookup leaves the selection unchanged.
        if (form.ShowModal() == mrOk && !form.SavedPatientNumber.empty() && Database) {
            std::unique_ptr<PatientRecord> stored(
                Database->FindPatientByNumber(form.SavedPatientNumber.c_str()));
            if (stored) {
                SelectPatient(*stored);
            }
        }
    } catch (const IBPP::Exception&) {
        MessageBeep(MB_ICONHAND);
        MessageBox(frame ? frame->GetHandle() : nullptr, "Could not connect to database.",
                   "Database Error", MB_OK | MB_ICONHAND);
    }
}

// Looks the patient up by ID and by name, then decides from the two results. Neither found opens
// the entry form; an ID match is selected, after a check of its details if the name was found too;
// a name match alone must agree in its details, or the entry form opens. Several paths select
// nobody, so callers have to look at PatientSelected afterwards.
void CALYRAApp::SelectExternalPatient(const PatientRecord& patient) {
    if (!Database) {
        return;
    }
    // A modifiable copy, because the name lookup and the entry form take a non-const pointer while
    // the caller's record is const.
    PatientRecord given = patient;
    std::unique_ptr<PatientRecord> byId(
        given.PatientId.empty() ? nullptr : Database->FindPatientById(given.PatientId.c_str()));
    std::unique_ptr<PatientRecord> byName(Database->FindPatientByName(&given));
    if (!byId && !byName) {
        EnterNewPatient(&given);
        return;
    }
    if (byId && byName) {
        // The record found by ID is the one compared and selected here. If its details disagree,
        // the ID belongs to somebody else and the user is told so, with no selection made.
        if (!byId->MatchInfo(given)) {
            const std::string format = LoadString(IDS_DUPLICATE_PATIENT_ID);
            const std::string name = GetPatientDisplayName(byId.get());
            // Room for the format, both inserted strings and the terminating null; the
            // placeholders they replace are counted too, so the text fits.
            std::vector<char> text(format.size() + name.size() + given.PatientId.size() + 1);
            std::snprintf(text.data(), text.size(), format.c_str(), name.c_str(),
                          given.PatientId.c_str());
            MessageBeep(MB_ICONHAND);
            MessageBox(nullptr, text.data(), LoadString(IDS_DUPLICATE_PATIENT).c_str(),
                       MB_OK | MB_ICONHAND);
            return;
        }
        SelectPatient(*byId);
        return;
    }
    if (byId) {
        SelectPatient(*byId);
        return;
    }
    if (!byName->MatchInfo(given)) {
        EnterNewPatient(&given);
        return;
    }
    // With "12345678" stored and "1234567890" given, the first 8 characters agree and the longer
    // ID is written to the database. A given ID shorter than 8 characters cannot match, and a
    // stored ID of another length is left alone.
    if (byName->PatientId.size() == 8 && given.PatientId.compare(0, 8, byName->PatientId) == 0) {
        // The other program's longer identifier replaces a cut-short one.
        byName->PatientId = given.PatientId;
        // If the update fails, no patient is selected, so the session never carries an ID that the
        // database did not accept.
        if (Database->UpdatePatientID(byName.get())) {
            SelectPatient(*byName);
        }
        return;
    }
    SelectPatient(*byName);
}

void CALYRAApp::SelectCommandLinePatient() {
    if (PatientSelected) {
        return;
    }
    SelectExternalPatient(CommandLinePatient);
    // SelectExternalPatient returns nothing, so this flag tells whether it ended with a patient;
    // without one, neither the message nor the trace below makes sense.
    if (!PatientSelected) {
        return;
    }
    OWL::TFrameWindow* frame = GetMainWindow();
    if (!CommandLinePatient.PatientId.empty() && frame) {
        // Posted rather than sent, so the window handles it from the message loop and not in the
        // middle of this function.
        frame->PostMessage(kMsgCommandLinePatient, 0, 0);
    }
    // The partner's recording of the -R time, once its patient is there.
    if (LinkTime != 0) {
        OpenTraceAtTime(LinkTime, nullptr);
        // Cleared so that the time is used for one opening only.
        LinkTime = 0;
    }
}

// Both records go to the form by pointer, so edits made there reach the caller's objects. The
// transfer code relies on this: after IDRETRY it looks up and inserts the incoming record as it
// then stands.
int CALYRAApp::ConfirmPatientImport(PatientRecord& incoming, PatientRecord& existing) {
    OWL::TFrameWindow* frame = GetMainWindow();
    TConfirmImportForm form(frame ? frame->GetHandle() : nullptr, ImportMessage(incoming, existing),
                            &incoming, &existing);
    return form.ShowModal();
}
