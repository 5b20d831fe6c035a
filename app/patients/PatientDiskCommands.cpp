// Command 145: an old patient disk (a folder of the DOS program marked by
// "PAT.FIL", or of an old installation with "PATIENT.INF" or
// "PATINFO.CLY" beside its ".TRC" files) copied into the database: its
// patient is found or added and selected, and every recording on the disk
// is stored as a new trace of that patient.
// Command 225: a trace moved to another patient with the move form.

#include "app/shell/CALYRAApp.h"

#include "app/patients/DosPatientFile.h"
#include "app/patients/DosTraceFolder.h"
#include "app/patients/MoveTraceForm.h"
#include "app/patients/PatientSelectForm.h"
#include "app/patients/TransferStrings.h"
#include "app/shell/MessageDialogs.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "database/TOldPatientRecord.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RegularFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>

namespace {

constexpr UINT IDS_PATIENT_FILE_NOT_FOUND = 1152; // "Patient information file not found."

bool EnterableFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool HasTraceExtension(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return ext == ".TRC";
}

} // namespace

bool CALYRAApp::ReadPatientDisk(const std::string& folder, PatientRecord& patient, bool& dosDisk) {
    using namespace calyra;
    std::ifstream in;
    dosDisk = false;
    if (const std::string marker = FindFileNoCase(folder, kDosMarkerFile);
        !marker.empty() && win::OpenRegularFile(folder + marker, in)) {
        dosDisk = true;
        patient = ReadDosPatientFile(in);
    } else if (const std::string old = FindFileNoCase(folder, kOldPatientFile);
               !old.empty() && win::OpenRegularFile(folder + old, in)) {
        TOldPatientRecord record;
        in >> &record;
        patient = PatientRecord(record);
    } else if (const std::string info = FindFileNoCase(folder, kPatientInfoFile);
               !info.empty() && win::OpenRegularFile(folder + info, in)) {
        in >> patient;
    }
    return !patient.LastName.empty();
}

int CALYRAApp::FindOrAddDiskPatient(PatientRecord& patient) {
    for (;;) {
        std::unique_ptr<PatientRecord> found;
        if (!patient.PatientId.empty()) {
            found.reset(Database->FindPatientById(patient.PatientId.c_str()));
        }
        if (!found) {
            found.reset(Database->FindPatientByName(&patient));
        }
        if (!found) {
            return Database->InsertPatient(&patient);
        }
        switch (ConfirmPatientImport(patient, *found)) {
        case IDYES:
            return found->PatNum;
        case IDRETRY: {
            // A new patient, unless another one already has its Patient Id:
            // then the question comes again.
            std::unique_ptr<PatientRecord> sameId;
            if (!patient.PatientId.empty()) {
                sameId.reset(Database->FindPatientById(patient.PatientId.c_str()));
            }
            if (!sameId) {
                return Database->InsertPatient(&patient);
            }
            break;
        }
        default:
            return 0;
        }
    }
}

void CALYRAApp::CopyDiskRecordings(const std::string& folder, bool dosDisk) {
    using namespace calyra;
    for (const std::string& file : ListFolderFiles(folder)) {
        if (!dosDisk && !HasTraceExtension(file)) {
            continue;
        }
        std::unique_ptr<RawDataFile> recording(dosDisk ? TranslateDOSTrace(folder + file)
                                                       : ReadTraceFile(folder + file).release());
        if (!recording) {
            continue; // not a recording, or one that cannot be read
        }
        TDataDocument document;
        document.AttachData(recording.release());
        AssignTraceId(&document);
        StoreTrace(&document);
    }
}

void CALYRAApp::CmCopyPatientDisk() {
    using namespace calyra;
    if (!Database) {
        return;
    }
    const std::optional<std::string> chosen =
        ChooseDirectory(LoadString(IDS_COPY_FROM_PROMPT).c_str(), ImportFolder.c_str());
    if (!chosen) {
        return;
    }
    std::string path = *chosen;
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    // The folder is read where it is; the program's current folder stays.
    if (path.empty() || !EnterableFolder(path)) {
        ShowFileError(IDS_CANNOT_ACCESS_FOLDER, IDS_ERROR_LOADING_FILE_CAPTION, path.c_str());
        return;
    }
    Hourglass(true);
    ImportFolder = path + "/";
    const std::string folder = WithSeparator(path);
    PatientRecord patient;
    bool dosDisk = false;
    const bool found = ReadPatientDisk(folder, patient, dosDisk);
    Hourglass(false);
    if (!found) {
        ShowFileError(IDS_PATIENT_FILE_NOT_FOUND, IDS_ERROR_LOADING_FILE_CAPTION, path.c_str());
        return;
    }
    const int number = FindOrAddDiskPatient(patient);
    if (number <= 0) {
        // Cancelled, or the patient could not be stored: nothing is copied,
        // so no recording lands with another patient.
        return;
    }
    patient.PatNum = number;
    SelectPatient(patient);

    std::unique_ptr<TMessageDialog> wait =
        TMessageDialog::ShowOver(GetMainWindow(), LoadString(IDS_COPYING_PATIENT_DATA), this);
    Hourglass(true);
    CopyDiskRecordings(folder, dosDisk);
    if (wait) {
        wait->Destroy();
    }
    Hourglass(false);
}

void CALYRAApp::CmMoveTrace() {
    if (!Database) {
        return;
    }
    const calyra::TDatabaseLogin login = FormLogin();
    calyra::TMoveTraceForm form(FormOwner(), Database, CurrentPatient.PatNum, login);
    // The destination is chosen in the patient list, owned by the move form.
    form.SelectPatient = [login](HWND owner, PatientRecord& chosen) {
        TPatientSelectForm list(owner, login.Server, login.DatabasePath, login.UserName,
                                login.Password, login.RemoteDatabase, false, &chosen, 1);
        return list.ShowModal() == mrOk;
    };
    form.ShowModal();
}
