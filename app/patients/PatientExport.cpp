// Command 149: patients chosen by the user, with all their traces,
// analyses, reports and images, copied from the current database into a
// new database file made for the purpose. The new file is a complete
// database that holds only those patients; it can be imported elsewhere.
//
// The new file is written in one import batch, committed at the end and
// after Cancel; a database error rolls the whole export back. A file that
// ends up holding no patient (the user cancelled the choice, the file could
// not be opened, nothing could be copied) is removed again.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseOperations.h"
#include "app/patients/PatientSelectForm.h"
#include "app/patients/PatientTransfer.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramStrings.h"
#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "database/ImportBatch.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace calyra {

std::string ExportDatabasePath(const std::string& chosen) {
    const std::size_t slash = chosen.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string path = chosen;
    for (std::size_t i = nameStart; i < path.size(); ++i) {
        path[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[i])));
    }
    if (path.find(".FDB", nameStart) == std::string::npos) {
        path += ".FDB";
    }
    return path;
}

} // namespace calyra

namespace {

using namespace calyra;

constexpr const char* kExportIncomplete = "Some traces or images could not be exported.";
constexpr const char* kExportFailed = "A database error ended the export; nothing was exported.";

// What an export copied, and the first database error it met.
struct TExportRun {
    int patients = 0;
    int traces = 0;
    int summaries = 0;
    int images = 0;
    bool incomplete = false;
    bool rolledBack = false; // a database error undid the whole export
    std::string error;

    void Note(const TCopyResult& result) {
        if (result.end == TCopyEnd::Failed || result.tracesLeftOut > 0) {
            incomplete = true;
        }
        if (error.empty()) {
            error = result.error;
        }
    }
    // The export was rolled back for `why`: nothing of it is in the file.
    void RollBack(const std::string& why) {
        *this = TExportRun();
        rolledBack = true;
        error = why;
    }
};

// The box that tells why some or all of the export is missing from the
// file; nothing when all of it is there.
void ShowExportErrors(HWND owner, const std::string& caption, const TExportRun& run) {
    if (!run.rolledBack && !run.incomplete) {
        return;
    }
    const std::string text = std::string(run.rolledBack ? kExportFailed : kExportIncomplete) +
                             (run.error.empty() ? "" : "\n\n" + run.error);
    MessageBeep(MB_ICONERROR);
    MessageBox(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
}

// Copies the chosen patients (PATNUM texts, in the order given) from
// `source` (read on `queries`' transaction) into the target, on which
// `batch` is open, until the last one, Cancel or a failure of the batch.
// The progress form shows for two patients or more.
void CopyChosenPatients(FirebirdDatabase& source, FirebirdDatabase& target,
                        const ImportBatch& batch, TPatientRowQueries& queries,
                        const std::vector<std::string>& chosen, HWND owner,
                        const std::string& caption, TExportRun& run) {
    const int total = static_cast<int>(chosen.size());
    TImportProgressScope progress(owner, caption, total >= 2);
    progress.SetTotal(total);
    for (int i = 0; i < total && !batch.Failed(); ++i) {
        if (UpdateImportProgress(i)) {
            break;
        }
        const std::unique_ptr<PatientRecord> patient(
            source.FindPatientByNumber(chosen[static_cast<std::size_t>(i)].c_str()));
        if (!patient) {
            continue; // no longer in the source
        }
        const int patnum = target.InsertPatient(patient.get());
        if (patnum <= 0) {
            continue; // the insertion has said why
        }
        ++run.patients;
        run.Note(CopyPatientTraces(source, target, queries, patient->PatNum, patnum, run.traces,
                                   run.summaries));
        run.Note(CopyPatientImages(source, target, queries, patient->PatNum, patnum,
                                   patient->PatImage, run.images));
    }
}

// Exports the chosen patients from `source` to `target` in one batch,
// committed at the end and after Cancel, rolled back on a database error
// of the target.
void ExportChosenPatients(FirebirdDatabase& source, FirebirdDatabase& target,
                          const std::vector<std::string>& chosen, HWND owner,
                          const std::string& caption, TExportRun& run) {
    IBPP::Database sourceDb = source.GetDatabase();
    IBPP::Transaction tr;
    std::optional<TPatientRowQueries> queries;
    try {
        tr = IBPP::TransactionFactory(sourceDb, IBPP::amRead, IBPP::ilConcurrency, IBPP::lrWait);
        tr->Start();
        queries.emplace(sourceDb, tr);
    } catch (const IBPP::Exception& error) {
        run.incomplete = true;
        run.error = error.ErrorMessage();
        return;
    }
    try {
        ImportBatch batch(target);
        CopyChosenPatients(source, target, batch, *queries, chosen, owner, caption, run);
        if (!batch.Commit()) {
            run.RollBack(batch.Error());
        }
    } catch (const IBPP::Exception& error) {
        run.RollBack(error.ErrorMessage());
    }
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

void CALYRAApp::ExportPatients() {
    if (Mode != mdPatient || !Database) {
        return;
    }
    OWL::TOpenSaveDialog::TData data(0, LoadString(IDS_DATABASE_FILE_FILTER).c_str(), nullptr,
                                     DatabaseLocation.c_str(), nullptr, 260, 1);
    // A name that does not exist yet may be typed; the creation below asks
    // before it replaces a file.
    OWL::TOpenSaveDialog dialog(GetMainWindow(), data, OWL::TOpenSaveDialog::TKind::Save,
                                LoadString(IDS_CHOOSE_DATABASE_FILE).c_str());
    if (dialog.Execute() != IDOK || data.FileName.empty()) {
        return;
    }
    const std::string path = ExportDatabasePath(data.FileName);
    const std::string server = DatabaseType == LocalServerDatabase ? "localhost" : "";
    const char* current = Database->GetDatabase()->DatabaseName();
    if (!CheckDifferentDatabases(current ? current : "", path)) {
        return;
    }

    Hourglass(true);
    if (!BuildNewDatabase(server, path, true)) {
        Hourglass(false);
        return;
    }

    std::vector<std::string> chosen;
    {
        TPatientSelectForm form(FormOwner(), DatabaseServer, DatabasePath, DatabaseUser,
                                DatabasePassword, DatabaseType != LocalServerDatabase, true,
                                nullptr, 1);
        if (form.ShowModal() != mrOk) {
            Hourglass(false);
            RemoveFile(path);
            return;
        }
        chosen = form.SelectedPatients;
    }

    auto target =
        std::make_unique<FirebirdDatabase>(server, path, DatabaseUser, DatabasePassword, DatabaseCharSet);
    try {
        target->Connect();
    } catch (const DBConnectException& error) {
        target.reset();
        RemoveFile(path);
        Hourglass(false);
        ShowConnectError(path, error.message);
        return;
    } catch (const DBVersionException& error) {
        target.reset();
        RemoveFile(path);
        Hourglass(false);
        ShowConnectError(path, clyrdb::FormatText(LoadString(IDS_WRONG_DATABASE_VERSION).c_str(),
                                                  error.major, error.minor));
        return;
    }

    TExportRun run;
    ExportChosenPatients(*Database, *target, chosen, FormOwner(), LoadString(IDS_EXPORTING_PATIENTS),
                         run);
    Hourglass(false);
    ShowExportErrors(FormOwner(), LoadString(IDS_DATABASE_ERROR), run);
    const std::string results =
        clyrdb::FormatText(LoadString(IDS_PATIENTS_EXPORTED).c_str(), run.patients, run.traces,
                           run.summaries, run.images);
    MessageBeep(MB_ICONINFORMATION);
    MessageBox(FormOwner(), results.c_str(), LoadString(IDS_PATIENT_EXPORT_RESULTS).c_str(), MB_OK);

    target.reset();
    if (run.patients == 0) {
        RemoveFile(path);
    } else {
        WriteDatabaseString("ExportPath", path);
    }
}
