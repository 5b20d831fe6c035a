// Command 114: traces of the current patient copied out of the database
// into a folder in the layout of the old trace folders: the patient's
// "PATINFO.CLY" and one recording file per trace. Every copy is logged as
// a sent trace and carries its log number in place of the patient's name.
// Each file is written whole or not at all, so a full disk leaves no
// broken file behind; the user may then change disks and go on. The files
// hold patient data and are readable by this user alone.

#include "app/shell/CALYRAApp.h"

#include "app/patients/DosTraceFolder.h"
#include "app/patients/TraceSelectForm.h"
#include "app/patients/TransferStrings.h"
#include "app/shell/MessageDialogs.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "database/TOldPatientRecord.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Frame.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/RegularFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// The permissions of a copied patient file: this user's alone.
constexpr mode_t kPatientFileMode = 0600;

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder exists (made when missing) and can be entered.
bool EnterFolder(const std::string& folder) {
    if (!IsFolder(folder)) {
        ::mkdir(folder.c_str(), 0777);
    }
    return IsFolder(folder) && ::access(folder.c_str(), X_OK) == 0;
}

// The file name a trace is copied under: its name with ".TRC" when the
// name lacks it, and only the part after any separator, so that a name
// from the database never leads outside the folder.
std::string TraceFileName(std::string name) {
    if (name.find(".TRC") == std::string::npos) {
        name += ".TRC";
    }
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    return calyra::IsPlainFileName(name) ? name : std::string();
}

} // namespace

bool CALYRAApp::WritePatientInfo(const std::string& folder) {
    std::ostringstream text;
    text << CurrentPatient;
    const std::string path = folder + calyra::kPatientInfoFile;
    if (!text || win::WriteFileAtomically(path, text.str(), kPatientFileMode) != 0) {
        ShowFileError(calyra::IDS_DISK_FULL, calyra::IDS_FILE_WRITE_ERROR);
        return false;
    }
    return true;
}

bool CALYRAApp::SelectTracesToCopy(TTraceChoice& choice) {
    // The trace list of the current patient, several traces at a time,
    // newest first; neither a summary nor a report is opened from here.
    std::unique_ptr<calyra::TTraceSelectForm> form;
    try {
        form = std::make_unique<calyra::TTraceSelectForm>(
            FormOwner(), false, false, CurrentPatient.PatNum, FormLogin(), true, false, -1);
    } catch (const IBPP::Exception& error) {
        ::MessageBeep(MB_ICONHAND);
        ::MessageBox(FormOwner(), error.ErrorMessage(), "Database Connect Error",
                     MB_OK | MB_ICONHAND);
        return false;
    }
    if (form->ShowModal() != mrOk) {
        return false;
    }
    choice.TraceNumbers = form->TraceNumbers;
    choice.TraceNames = form->TraceIds;
    return !choice.TraceNumbers.empty();
}

void CALYRAApp::CopyTracesToFolder() {
    using namespace calyra;
    const std::optional<std::string> chosen =
        ChooseDirectory(LoadString(IDS_COPY_TO_PROMPT).c_str(), ExternalDrivePath.c_str());
    if (!chosen) {
        return;
    }
    if (chosen->empty() || !EnterFolder(*chosen)) {
        ShowFileError(IDS_CANNOT_ACCESS_FOLDER, IDS_ERROR_LOADING_FILE_CAPTION, chosen->c_str());
        return;
    }
    const std::string folder = WithSeparator(*chosen);

    // A folder that holds another patient's information is left alone.
    bool patientFilePresent = false;
    std::ifstream in;
    if (const std::string old = FindFileNoCase(folder, kOldPatientFile);
        !old.empty() && win::OpenRegularFile(folder + old, in)) {
        TOldPatientRecord record;
        in >> &record;
        in.close();
        if (!(CurrentPatient == record)) {
            ShowFileError(IDS_OTHER_PATIENT_ON_DISK, IDS_WARNING_CAPTION);
            return;
        }
        patientFilePresent = true;
    } else if (const std::string info = FindFileNoCase(folder, kPatientInfoFile);
               !info.empty() && win::OpenRegularFile(folder + info, in)) {
        PatientRecord record;
        in >> record;
        in.close();
        if (!(CurrentPatient == record)) {
            ShowFileError(IDS_OTHER_PATIENT_ON_DISK, IDS_WARNING_CAPTION);
            return;
        }
        patientFilePresent = true;
    }
    if (!patientFilePresent && !WritePatientInfo(folder)) {
        return;
    }

    TTraceChoice choice;
    if (!SelectTracesToCopy(choice)) {
        return;
    }
    CopyChosenTracesToFolder(folder, choice);
}

bool CALYRAApp::CopyChosenTracesToFolder(const std::string& folder, const TTraceChoice& choice) {
    using namespace calyra;
    Hourglass(true);
    std::unique_ptr<TMessageDialog> wait =
        TMessageDialog::ShowOver(GetMainWindow(), LoadString(IDS_COPYING_PATIENT_DATA), this);
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    bool completed = true;
    const std::size_t count = std::min(choice.TraceNumbers.size(), choice.TraceNames.size());
    for (std::size_t i = 0; i < count;) {
        const std::string name = TraceFileName(choice.TraceNames[i]);
        std::unique_ptr<RawDataFile> recording(
            Database && !name.empty() ? Database->OpenTrace(choice.TraceNumbers[i].c_str())
                                      : nullptr);
        if (!recording) {
            ++i;
            continue;
        }
        const int sent = LogSentTrace(recording->PatientName(), recording->Description());
        std::ostringstream image(std::ios::binary);
        const bool saved = recording->SaveAnonymised(image, sent) && image.good() &&
                           win::WriteFileAtomically(folder + name, image.str(), kPatientFileMode) == 0;
        recording.reset();
        if (saved) {
            ++i;
            continue;
        }
        // The trace did not leave: its log row goes again.
        DeleteSentTraceLogEntry(sent);
        MessageBeep(MB_ICONSTOP);
        const int answer = ::MessageBox(owner, LoadString(IDS_DISK_FULL_CHANGE).c_str(),
                                        LoadString(IDS_FILE_WRITE_ERROR).c_str(),
                                        MB_OKCANCEL | MB_ICONSTOP);
        if (answer != IDOK) {
            completed = false;
            break;
        }
        if (wait) {
            wait->Invalidate(true);
        }
        // The new disk gets the patient's information before the same trace
        // is tried again.
        if (!WritePatientInfo(folder)) {
            completed = false;
            break;
        }
    }
    if (wait) {
        wait->Destroy();
    }
    Hourglass(false);
    return completed;
}
