// Patient exchange with the occlusion programs: the linked partner asks
// for the current patient, with its recordings, in a folder of its choice,
// or hands over a patient with recordings in a folder. Only the partner
// this program accepted reaches these handlers (the link's channel checks
// it); the folder work stays inside the named folder (PatientExchange.h),
// and an import is carried out only after the user agreed to it.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/PatientExchange.h"
#include "app/acquisition/TScanLinkProtocol.h"
#include "database/FirebirdDatabase.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Frame.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kImportCaption = "Patient Import";

// The question put to the user before an import: who, how many recordings,
// from where, and what the database will hold.
std::string ImportQuestion(const CALYRAApp& app, const calyra::TImportPlan& plan) {
    const PatientRecord& patient = plan.Existing ? *plan.Existing : plan.Patient;
    std::string text = "The occlusion program hands over the patient " +
                       app.GetPatientDisplayName(&patient) + " (born " + patient.DOB + ", sex " +
                       patient.Sex;
    if (!patient.PatientId.empty()) {
        text += ", Patient Id " + patient.PatientId;
    }
    text += ") with " + std::to_string(plan.TraceFiles.size()) + " recording file(s) from\n" +
            win::Utf8ToCp1252(plan.Folder->Path()) + "\n\n";
    if (plan.Existing) {
        text += "The recordings will be added to this patient's traces.";
    } else {
        text += "The patient is not in the database and will be added.";
        if (!plan.SexGiven) {
            text += " The patient file gives no sex (\"M\" or \"F\"): the patient will be "
                    "entered as \"F\".";
        }
    }
    return text + "\n\nImport the patient?";
}

// The files an import could not store (file-system names, shown in the
// program's code page).
std::string FailedList(const std::vector<std::string>& files) {
    std::string list;
    for (const std::string& file : files) {
        list += (list.empty() ? "" : ", ") + win::Utf8ToCp1252(file);
    }
    return list;
}

} // namespace

LRESULT CALYRAApp::OnTScanExportPatient(WPARAM anonymise, LPARAM) {
    const calyra::tscan::TFolderText request = calyra::tscan::SplitFolderText(TScanMappingText());
    LogTScan("Received Export Patient: ", request.Folder, request.Alias);
    // Any value but 0 anonymises: in doubt, no name leaves.
    return ExportPatientForTScan(request.Folder, anonymise != 0, request.Alias) ? 1 : 0;
}

LRESULT CALYRAApp::OnTScanImportPatient(WPARAM, LPARAM) {
    const std::string folder = calyra::tscan::SplitFolderText(TScanMappingText()).Folder;
    LogTScan("Received Import Patient: ", folder);
    return ImportPatientFromTScan(folder) ? 1 : 0;
}

bool CALYRAApp::ExportPatientForTScan(const std::string& folder, bool anonymise,
                                      const std::string& alias) {
    std::string failure;
    if (!PatientSelected || CurrentPatient.PatNum < 1) {
        failure = "no patient selected";
    } else if (!Database) {
        failure = "no database";
    } else {
        const PatientRecord patient = CurrentPatient;
        if (calyra::ExportPatient(*Database, TScanLinkKind, patient, folder, anonymise, alias,
                                  failure)) {
            return true;
        }
    }
    LogTScan("Export failed.", "", failure);
    return false;
}

bool CALYRAApp::ImportPatientFromTScan(const std::string& folder) {
    if (!Database) {
        LogTScan("Import failed.", "", "no database");
        return false;
    }
    calyra::TImportPlan plan = calyra::PlanImport(*Database, folder);
    if (!plan.Failure.empty()) {
        LogTScan("Import failed.", "", plan.Failure);
        return false;
    }
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    MessageBeep(MB_ICONQUESTION);
    if (MessageBox(owner, ImportQuestion(*this, plan).c_str(), kImportCaption,
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        LogTScan("Import failed.", "", "the user declined");
        return false;
    }

    Hourglass(true);
    const calyra::TImportReport report = calyra::CarryOutImport(*Database, plan);
    Hourglass(false);
    if (report.PatNum < 1) {
        LogTScan("Import failed.", "", report.Failure);
        return false;
    }
    // The imported patient becomes the current one.
    std::unique_ptr<PatientRecord> stored(
        Database->FindPatientByNumber(std::to_string(report.PatNum).c_str()));
    if (stored) {
        SelectPatient(*stored);
    }
    if (report.Succeeded()) {
        return true;
    }
    const std::string list = FailedList(report.Failed);
    LogTScan("Import failed.", "", "recordings not stored: " + list);
    char counts[160];
    std::snprintf(counts, sizeof counts, "%d recording(s) imported, %d already stored; %zu not:\n",
                  report.Stored, report.AlreadyStored, report.Failed.size());
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(owner, (counts + list).c_str(), kImportCaption, MB_OK | MB_ICONEXCLAMATION);
    return false;
}
