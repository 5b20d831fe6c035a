// Command 149: patients chosen by the user, with all their traces,
// analyses, reports and images, copied from the current database into a
// new database file made for the purpose. The new file is a complete
// database that holds only those patients; it can be imported elsewhere.
//
// A file that ends up holding no patient (the user cancelled the choice,
// the file could not be opened, nothing could be copied) is removed again.

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseOperations.h"
#include "app/patients/PatientSelectForm.h"
#include "app/patients/PatientTransfer.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramStrings.h"
#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <cctype>
#include <filesystem>
#include <memory>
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

// What an export copied, and the first database error it met.
struct TExportRun {
    int patients = 0;
    int traces = 0;
    int summaries = 0;
    int images = 0;
    bool incomplete = false;
    std::string error;

    void Note(const TCopyResult& result) {
        if (result.end == TCopyEnd::Failed || result.tracesLeftOut > 0) {
            incomplete = true;
        }
        if (error.empty()) {
            error = result.error;
        }
    }
};

// Copies the chosen patients (PATNUM texts, in the order given) from
// `source` to `target`; the progress form shows for two patients or more.
void ExportChosenPatients(FirebirdDatabase& source, FirebirdDatabase& target,
                          const std::vector<std::string>& chosen, HWND owner,
                          const std::string& caption, TExportRun& run) {
    IBPP::Database sourceDb = source.GetDatabase();
    IBPP::Transaction tr;
    IBPP::Statement query;
    try {
        tr = IBPP::TransactionFactory(sourceDb, IBPP::amRead, IBPP::ilConcurrency, IBPP::lrWait);
        tr->Start();
        query = IBPP::StatementFactory(sourceDb, tr);
    } catch (const IBPP::Exception& error) {
        run.incomplete = true;
        run.error = error.ErrorMessage();
        return;
    }
    const int total = static_cast<int>(chosen.size());
    TImportProgressScope progress(owner, caption, total >= 2);
    progress.SetTotal(total);
    for (int i = 0; i < total; ++i) {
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
        run.Note(CopyPatientTraces(source, target, query, patient->PatNum, patnum, run.traces,
                                   run.summaries));
        run.Note(CopyPatientImages(source, target, query, patient->PatNum, patnum,
                                   patient->PatImage, run.images));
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
    if (run.incomplete) {
        const std::string text =
            run.error.empty() ? std::string(kExportIncomplete) : kExportIncomplete + ("\n\n" + run.error);
        MessageBeep(MB_ICONERROR);
        MessageBox(FormOwner(), text.c_str(), LoadString(IDS_DATABASE_ERROR).c_str(),
                   MB_OK | MB_ICONSTOP);
    }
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
