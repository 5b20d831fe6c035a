// Command 105: recordings from an old trace folder, typically on a
// removable disk. A folder of the DOS program (marked by "PAT.FIL") offers
// its recordings, translated by the import filters, as new documents of
// the current patient; a folder of an old installation (marked by
// "PATIENT.INF" or "PATINFO.CLY") offers its ".TRC" files, which are
// stored at once as new traces of the current patient, each on its own.
// File names are matched without regard to case; a file that cannot be
// read is named to the user and the others go on.

#include "app/shell/CALYRAApp.h"

#include "app/patients/DosTraceFolder.h"
#include "app/patients/ImportFileDialog.h"
#include "app/patients/TransferStrings.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/MessageDialogs.h"
#include "data/FileFilter.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Frame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// The execute bit on a directory is the right to reach the entries inside it. It is tested apart
// from reading, so a folder that can be entered but not listed passes here.
bool CanEnter(const std::string& folder) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(folder.c_str(), X_OK) == 0;
}

// Puts the names into one text for the single "%s" of a file-error box: "A.TRC" and "B.TRC" become
// "A.TRC, B.TRC", and an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// The date of a DOS date text without its blanks ("mm/dd/yyyy").
std::string Trimmed(const std::string& text) {
    // For "  03/07/1994    " the first non-blank is at 2 and the last at 11, so 11 - 2 + 1 = 10
    // characters are kept. A text of blanks alone has no such position and gives an empty string.
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

// The two marker tests are independent: a folder that carries both kinds of marker gets two import
// dialogs, the DOS recordings first. A folder with neither marker ends the command without a
// message.
void CALYRAApp::CopyTracesFromFolder() {
    using namespace calyra;
    const std::optional<std::string> chosen =
        ChooseDirectory(LoadString(IDS_COPY_FROM_PROMPT).c_str(), ExternalDrivePath.c_str());
    if (!chosen) {
        return;
    }
    std::string folder = *chosen;
    // The size test keeps the root folder "/" from becoming an empty string, which the next check
    // would refuse.
    if (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty() || !CanEnter(folder)) {
        ShowFileError(IDS_CANNOT_ACCESS_FOLDER, IDS_ERROR_LOADING_FILE_CAPTION, folder.c_str());
        return;
    }
    // Stored only once the folder has proved accessible, because the next call offers it as the
    // starting folder of the dialog.
    ExternalDrivePath = folder;
    const std::string base = WithSeparator(folder);
    if (!FindFileNoCase(base, kDosMarkerFile).empty()) {
        ImportLegacyRecordings(base);
    }
    // A folder holding both patient files is offered once.
    if (!FindFileNoCase(base, kOldPatientFile).empty() ||
        !FindFileNoCase(base, kPatientInfoFile).empty()) {
        ImportDosTraces(base);
    }
}

// The caller owns the returned recording. The result is null when the extension is not in the
// table or when the filter gives none.
RawDataFile* CALYRAApp::TranslateDOSTrace(const std::string& path) {
    using namespace calyra;
    // The slash stays with the folder part, so file names can be appended directly. A bare file
    // name is looked up in "./".
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const int row = FindLegacyExtension(file);
    if (row < 0) {
        return nullptr;
    }
    Hourglass(true);
    // The companion name is derived from the recording's name, but the disk may hold it in another
    // case, which a case-sensitive file system would not open. The name found on disk therefore
    // wins; without a match the derived name goes to the filter as it is.
    std::string companion = CompanionName(file, row);
    if (const std::string onDisk = FindFileNoCase(folder, companion); !onDisk.empty()) {
        companion = onDisk;
    }
    const std::unique_ptr<FileFilter> filter = CreateLegacyFilter(row);
    RawDataFile* recording = filter->Translate(path.c_str(), (folder + companion).c_str());
    if (recording) {
        recording->PatientName(GetPatientDisplayName().c_str());
        recording->PatientId(CurrentPatient.PatientId.c_str());
        // The date comes from the companion's file stamp. The text stays empty when that file
        // cannot be opened, and the recording then keeps the date the filter left in it.
        std::string date;
        GetDosFileDateText(folder + companion, date);
        if (!date.empty()) {
            recording->Date(Trimmed(date).c_str());
        }
    }
    Hourglass(false);
    return recording;
}

// Lines and records run in parallel, and the lines are added in that same order, because a
// selected index is used directly to find its record.
void CALYRAApp::ImportLegacyRecordings(const std::string& folder) {
    using namespace calyra;
    Hourglass(true);
    const TLegacyListing listing = ListLegacyRecordings(folder);
    Hourglass(false);
    OWL::TListBoxData data;
    for (const std::string& line : listing.Lines) {
        data.AddString(line.c_str());
    }
    TImportFileDialog dialog(GetMainWindow(), TImportFileDialog::kDialogId, data, this);
    if (dialog.Execute() != IDOK) {
        return;
    }
    TClyDocManager* manager = GetClyDocManager();
    for (int index : data.GetSelIndices()) {
        if (index < 0 || index >= static_cast<int>(listing.Records.size()) || !manager) {
            continue;
        }
        const std::string path = folder + listing.Records[static_cast<std::size_t>(index)].RecordingFile;
        // Held by a smart pointer so that the paths that give up before the data is attached free
        // the recording.
        std::unique_ptr<RawDataFile> recording(TranslateDOSTrace(path));
        if (!recording) {
            continue;
        }
        // The recording itself decides the template. Without a match the user is asked to choose
        // one, and no document from either way means an error box and the next file.
        OWL::TDocTemplate* tpl = manager->FindTraceTemplate(*recording, TClyDocManager::kViewFromRecording);
        OWL::TDocument* doc = nullptr;
        if (tpl) {
            doc = tpl->ConstructDoc(nullptr);
            if (doc) {
                doc->SetTemplate(tpl);
            }
        } else {
            doc = manager->ChooseAndCreateDocument("*.TRC", OWL::dtNewDoc);
        }
        if (!doc) {
            ShowFileError(IDS_READ_FILE_ERROR, IDS_ERROR_LOADING_FILE_CAPTION, path.c_str());
            continue;
        }
        auto* trace = dynamic_cast<TDataDocument*>(doc);
        if (!trace) {
            continue;
        }
        // release() ends this function's ownership, so the recording must not be used below this
        // line.
        trace->AttachData(recording.release());
        trace->SetTitle(path.substr(path.rfind('/') + 1).c_str());
        trace->SetDocPath(path.c_str());
        // Sent only for a document constructed here from the template; one from
        // ChooseAndCreateDocument gets neither the event nor a view from this function.
        if (tpl) {
            manager->PostEvent(OWL::dnCreate, *trace);
            manager->CreateView(*trace, tpl);
        }
    }
}

// Unlike the DOS import, this opens no views: each chosen file is read, made into a temporary
// document, stored and deleted. That is why an open database and a selected patient are demanded
// before anything is listed.
void CALYRAApp::ImportDosTraces(const std::string& folder) {
    using namespace calyra;
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    if (!Database || !PatientSelected) {
        ::MessageBox(owner, LoadString(IDS_SELECT_PATIENT_FIRST).c_str(),
                     LoadString(IDS_WARNING_CAPTION).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    TTraceKindTexts kinds;
    kinds.Jva = LoadString(IDS_KIND_JVA);
    kinds.Emg = LoadString(IDS_KIND_EMG);
    kinds.Egn = LoadString(IDS_KIND_EGN);
    Hourglass(true);
    std::vector<std::string> skipped;
    const std::vector<TFileRecord> records = ListTraceFiles(folder, kinds, skipped);
    Hourglass(false);
    if (!skipped.empty()) {
        ShowFileError(IDS_READ_FILE_ERROR, IDS_FILE_READ_ERROR, Joined(skipped).c_str());
        // Emptied so that the box at the end names only the files that failed during copying, not
        // those already reported from the listing.
        skipped.clear();
    }
    OWL::TListBoxData data;
    for (const TFileRecord& record : records) {
        data.AddString(record.ListText.c_str());
    }
    TImportFileDialog dialog(GetMainWindow(), TImportFileDialog::kDialogId, data, this);
    if (dialog.Execute() != IDOK) {
        return;
    }

    Hourglass(true);
    std::unique_ptr<TMessageDialog> wait =
        TMessageDialog::ShowOver(GetMainWindow(), LoadString(IDS_COPYING_PATIENT_DATA), this);
    TClyDocManager* manager = GetClyDocManager();
    for (int index : data.GetSelIndices()) {
        if (index < 0 || index >= static_cast<int>(records.size())) {
            continue;
        }
        const std::string& file = records[static_cast<std::size_t>(index)].FileName;
        // The listing kept only texts and names, so the file is read a second time. One that has
        // become unreadable since then gives null and ends up among the skipped names.
        std::unique_ptr<RawDataFile> recording = ReadTraceFile(folder + file);
        OWL::TDocTemplate* tpl =
            recording && manager
                ? manager->FindTraceTemplate(*recording, TClyDocManager::kViewFromRecording)
                : nullptr;
        // A missing recording, manager or template makes `doc` null, and the cast then gives null
        // too. One test below thus covers every failure, and deleting a null document does
        // nothing.
        OWL::TDocument* doc = tpl ? tpl->ConstructDoc(nullptr) : nullptr;
        auto* trace = dynamic_cast<TDataDocument*>(doc);
        if (!trace) {
            delete doc;
            skipped.push_back(file);
            continue;
        }
        trace->SetTemplate(tpl);
        // The data must be attached before the trace gets its id and is stored.
        trace->AttachData(recording.release());
        // A new trace name of the patient's, then the trace is stored on its own.
        AssignTraceId(trace);
        if (!StoreTrace(trace)) {
            ::MessageBox(owner, "Could not add file to database.", "Database Error",
                         MB_OK | MB_ICONEXCLAMATION);
        }
        // Deleted whether or not storing succeeded; a failure is reported and the loop goes on
        // with the next file.
        delete trace;
    }
    if (wait) {
        wait->Destroy();
    }
    Hourglass(false);
    if (!skipped.empty()) {
        ShowFileError(IDS_READ_FILE_ERROR, IDS_FILE_READ_ERROR, Joined(skipped).c_str());
    }
}
