// Moving the patients of one database into another: the common engine
// (TransferPatients), the import of another database file into the current
// one, the copy of the network database into a local file, and sending the
// data of that local file to the network database after offline work.
//
// The engine reads the source in one read-only transaction and writes the
// target in one import batch: committed when the transfer ends or is
// cancelled, rolled back whole when a database error ends it. The copying
// of each trace and image is left to the target (each one whole or not at
// all); every value reaches the SQL as a parameter.

#include "app/patients/PatientTransfer.h"

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseOperations.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramStrings.h"
#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "database/ImportBatch.h"
#include "database/PatientRow.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace calyra {

namespace {

constexpr const char* kTransferCaption = "Transferring Patient Data";
constexpr const char* kSourceUnavailable = "Could not connect to the selected database.";
constexpr const char* kTransferErrorCaption = "Database Import Error";

constexpr const char* kTransferFailed =
    "A database error ended the transfer; nothing was transferred.";

// Runs `query` (one parameter, the patient number) and returns the numbers
// in its first column.
std::vector<int32_t> PatientRowNumbers(IBPP::Statement& query, int patient) {
    query->Set(1, static_cast<int32_t>(patient));
    query->Execute();
    std::vector<int32_t> numbers;
    while (query->Fetch()) {
        int32_t number = 0;
        query->Get(1, number);
        numbers.push_back(number);
    }
    return numbers;
}

} // namespace

TPatientRowQueries::TPatientRowQueries(IBPP::Database db, IBPP::Transaction tr)
    : traces(IBPP::StatementFactory(
          db, tr, "select TRACENUM from TRACE where PATNUM = ? order by TRACENUM")),
      images(IBPP::StatementFactory(
          db, tr, "select IMAGENUM from IMAGE where PATNUM = ? order by IMAGENUM")) {}

TCopyResult CopyPatientTraces(FirebirdDatabase& source, FirebirdDatabase& target,
                              TPatientRowQueries& queries, int sourcePatient, int patnum,
                              int& traces, int& summaries, const std::function<bool()>& cancelled) {
    TCopyResult result;
    std::vector<int32_t> numbers;
    try {
        numbers = PatientRowNumbers(queries.traces, sourcePatient);
    } catch (const IBPP::Exception& error) {
        result.end = TCopyEnd::Failed;
        result.error = error.ErrorMessage();
        return result;
    }
    for (const int32_t number : numbers) {
        if (target.ImportTrace(&source, patnum, number, traces, summaries) == 0) {
            ++result.tracesLeftOut;
        }
        if (cancelled && cancelled()) {
            result.end = TCopyEnd::Cancelled;
            break;
        }
    }
    return result;
}

TCopyResult CopyPatientImages(FirebirdDatabase& source, FirebirdDatabase& target,
                              TPatientRowQueries& queries, int sourcePatient, int patnum,
                              int sourcePicture, int& images) {
    TCopyResult result;
    std::vector<int32_t> numbers;
    try {
        numbers = PatientRowNumbers(queries.images, sourcePatient);
    } catch (const IBPP::Exception& error) {
        result.end = TCopyEnd::Failed;
        result.error = error.ErrorMessage();
        return result;
    }
    for (const int32_t number : numbers) {
        target.ImportImage(&source, patnum, number, images,
                           sourcePicture > 0 && number == sourcePicture);
    }
    return result;
}

std::string MergedNotes(const std::string& existing, const std::string& incoming) {
    if (incoming.empty() || existing.find(incoming) != std::string::npos) {
        return existing;
    }
    if (existing.empty() || incoming.find(existing) != std::string::npos) {
        return incoming;
    }
    return existing + "\r\n" + incoming;
}

} // namespace calyra

namespace {

using namespace calyra;

// Merges the incoming notes into those of the target patient `found`.
void MergeNotesInto(FirebirdDatabase& target, const PatientRecord& found,
                    const std::string& incoming) {
    const std::string merged = MergedNotes(found.Notes, incoming);
    if (merged != found.Notes) {
        target.UpdatePatientNotes(merged, found.PatNum);
    }
}

// Inserts the incoming patient; its new number, or 0 when the insertion
// failed (the insertion has said so) and the patient is skipped.
int InsertIncoming(FirebirdDatabase& target, PatientRecord& incoming, int& patients) {
    const int number = target.InsertPatient(&incoming);
    if (number <= 0) {
        return 0;
    }
    ++patients;
    return number;
}

// The target patient of an incoming one: found by Patient Id, then by name;
// an equal patient is merged silently, a resembling one is asked about, and
// a patient found nowhere is added. 0 when the patient is skipped.
int DecideTargetPatient(CALYRAApp& app, FirebirdDatabase& target, PatientRecord& incoming,
                        int& patients, TImportProgressScope& progress) {
    for (;;) {
        std::unique_ptr<PatientRecord> found;
        if (!incoming.PatientId.empty()) {
            found.reset(target.FindPatientById(incoming.PatientId.c_str()));
        }
        if (!found) {
            found.reset(target.FindPatientByName(&incoming));
        }
        if (!found) {
            return InsertIncoming(target, incoming, patients);
        }
        if (*found == incoming) {
            MergeNotesInto(target, *found, incoming.Notes);
            return found->PatNum;
        }
        const int answer = app.ConfirmPatientImport(incoming, *found);
        progress.Repaint();
        switch (answer) {
        case IDYES:
            MergeNotesInto(target, *found, incoming.Notes);
            return found->PatNum;
        case IDCANCEL:
            return 0;
        case IDRETRY: {
            // The edited patient is added, unless its Patient Id is taken:
            // then the question comes back until the user changes it,
            // copies or skips.
            std::unique_ptr<PatientRecord> sameId;
            if (!incoming.PatientId.empty()) {
                sameId.reset(target.FindPatientById(incoming.PatientId.c_str()));
            }
            if (!sameId) {
                return InsertIncoming(target, incoming, patients);
            }
            break;
        }
        default:
            break;
        }
    }
}

// What a transfer added to the target.
struct TTransferCounts {
    int patients = 0;
    int traces = 0;
    int summaries = 0;
    int images = 0;
};

// Copies every patient of the source, whose rows `rows` reads on the
// source's read-only transaction `tr`, into the target, on which `batch` is
// open. The text of the database error that ended the copy; none when it
// ran to the last patient or the user cancelled it. Errors of the source's
// own queries throw IBPP::Exception.
std::optional<std::string> CopyEveryPatient(CALYRAApp& app, FirebirdDatabase& source,
                                            FirebirdDatabase& target, const ImportBatch& batch,
                                            const IBPP::Transaction& tr, IBPP::Statement& rows,
                                            TTransferCounts& added) {
    const IBPP::Database sourceDb = source.GetDatabase();
    TImportProgressScope progress(app.FormOwner(), kTransferCaption, true);
    TPatientRowQueries queries(sourceDb, tr);
    rows->Execute("SELECT COUNT(PATNUM) FROM PATIENT");
    int64_t total = 0;
    if (rows->Fetch()) {
        rows->Get(1, total);
    }
    progress.SetTotal(static_cast<int>(total));

    rows->Execute("select * from PATIENT order by PATNUM");
    int handled = 0;
    while (rows->Fetch()) {
        const std::unique_ptr<PatientRecord> incoming = clyrdb::ReadPatientRow(rows, sourceDb, tr);
        const int sourcePatient = incoming->PatNum;
        const int sourcePicture = incoming->PatImage;
        const int patnum = DecideTargetPatient(app, target, *incoming, added.patients, progress);
        if (patnum > 0) {
            // The bar moves once per patient: between traces the form has
            // nothing new to paint.
            const TCopyResult traces =
                CopyPatientTraces(source, target, queries, sourcePatient, patnum, added.traces,
                                  added.summaries, [&progress] { return progress.Cancelled(); });
            if (traces.end == TCopyEnd::Failed) {
                return traces.error;
            }
            if (traces.end == TCopyEnd::Cancelled || progress.Cancelled()) {
                return std::nullopt;
            }
            const TCopyResult images = CopyPatientImages(source, target, queries, sourcePatient,
                                                         patnum, sourcePicture, added.images);
            if (images.end == TCopyEnd::Failed) {
                return images.error;
            }
        }
        if (batch.Failed()) {
            return batch.Error();
        }
        if (UpdateImportProgress(++handled)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

// The target is written in one import batch: what was copied is committed
// at the end and after Cancel. A database error rolls the whole transfer
// back, says that nothing was transferred and leaves the counters as they
// were.
bool CALYRAApp::TransferPatients(FirebirdDatabase* source, FirebirdDatabase* target, int& patients,
                                 int& traces, int& summaries, int& images) {
    if (!source || !target) {
        return false;
    }
    // The source is only read: one read-only snapshot for the whole run.
    IBPP::Database sourceDb = source->GetDatabase();
    IBPP::Transaction tr;
    IBPP::Statement rows;
    try {
        tr = IBPP::TransactionFactory(sourceDb, IBPP::amRead, IBPP::ilConcurrency, IBPP::lrWait);
        tr->Start();
        rows = IBPP::StatementFactory(sourceDb, tr);
    } catch (const IBPP::Exception&) {
        MessageBeep(MB_ICONERROR);
        MessageBox(FormOwner(), kSourceUnavailable, kTransferErrorCaption, MB_OK | MB_ICONSTOP);
        return false;
    }

    TTransferCounts added;
    std::optional<std::string> failure;
    {
        // A batch that is not committed is rolled back as it ends, before
        // anything is shown.
        std::optional<ImportBatch> batch;
        try {
            batch.emplace(*target);
            failure = CopyEveryPatient(*this, *source, *target, *batch, tr, rows, added);
            if (!failure && !batch->Commit()) {
                failure = batch->Error();
            }
        } catch (const IBPP::Exception& error) {
            failure = error.ErrorMessage();
        }
    }
    if (failure) {
        const std::string text =
            failure->empty() ? std::string(kTransferFailed) : kTransferFailed + ("\n\n" + *failure);
        MessageBeep(MB_ICONERROR);
        MessageBox(FormOwner(), text.c_str(), kTransferErrorCaption, MB_OK | MB_ICONSTOP);
        return false;
    }
    patients += added.patients;
    traces += added.traces;
    summaries += added.summaries;
    images += added.images;
    return true;
}

namespace {

// The texts of the errors that opening the other database of a transfer
// shows: the connection error's text (with the path), caption and icon,
// and the sound before it. A version error shows "Wrong database version"
// with the error sound and the stop icon under the same caption.
struct TOpenErrors {
    UINT connectText;
    UINT caption;
    UINT connectIcon;
    UINT connectSound;
};

// Connects a database object for `path`; null, after the error box, when
// it cannot be attached or has another version.
std::unique_ptr<FirebirdDatabase> OpenOtherDatabase(CALYRAApp& app, const std::string& server,
                                                    const std::string& path,
                                                    const TOpenErrors& errors) {
    auto database = std::make_unique<FirebirdDatabase>(server, path, app.DatabaseUser,
                                                       app.DatabasePassword, app.DatabaseCharSet);
    std::string text;
    UINT icon = MB_ICONSTOP;
    UINT sound = MB_ICONERROR;
    try {
        database->Connect();
        return database;
    } catch (const DBConnectException&) {
        text = clyrdb::FormatText(app.LoadString(errors.connectText).c_str(), win::Utf8ToCp1252(path).c_str());
        icon = errors.connectIcon;
        sound = errors.connectSound;
    } catch (const DBVersionException& error) {
        text = clyrdb::FormatText(app.LoadString(IDS_WRONG_DATABASE_VERSION).c_str(), error.major,
                                  error.minor);
    }
    database.reset();
    MessageBeep(sound);
    MessageBox(app.FormOwner(), text.c_str(), app.LoadString(errors.caption).c_str(), MB_OK | icon);
    return nullptr;
}

// The four counts in the results box `textId` under `captionId`, after the
// information sound.
void ShowTransferResults(CALYRAApp& app, UINT textId, UINT captionId, UINT icon, int patients,
                         int traces, int summaries, int images) {
    const std::string text = clyrdb::FormatText(app.LoadString(textId).c_str(), patients, traces,
                                                summaries, images);
    MessageBeep(MB_ICONINFORMATION);
    MessageBox(app.FormOwner(), text.c_str(), app.LoadString(captionId).c_str(), MB_OK | icon);
}

std::string ConnectionName(FirebirdDatabase& database) {
    const char* name = database.GetDatabase()->DatabaseName();
    return name ? name : "";
}

} // namespace

bool CALYRAApp::ImportDatabase(const std::string& path) {
    if (path.empty() || !Database) {
        return false;
    }
    if (!CheckDifferentDatabases(ConnectionName(*Database), path)) {
        return false;
    }
    const std::unique_ptr<FirebirdDatabase> source = OpenOtherDatabase(
        *this, DatabaseServer, path,
        {IDS_UNABLE_TO_CONNECT, IDS_ERROR_IMPORTING_DATABASE, MB_ICONEXCLAMATION, MB_ICONERROR});
    if (!source) {
        return false;
    }
    int patients = 0, traces = 0, summaries = 0, images = 0;
    const bool result = TransferPatients(source.get(), Database, patients, traces, summaries, images);
    ShowTransferResults(*this, IDS_NEW_PATIENTS_ADDED, IDS_DATABASE_IMPORT_RESULTS, 0, patients,
                        traces, summaries, images);
    WriteDatabaseString("ImportPath", path);
    return result;
}

void CALYRAApp::CopyToLocalDatabase(const std::string& path) {
    if (path.empty() || DatabaseType != NetworkServerDatabase || Offline || !Database) {
        return;
    }
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !BuildNewDatabase("", path, true)) {
        return;
    }
    const std::unique_ptr<FirebirdDatabase> local = OpenOtherDatabase(
        *this, "", path,
        {IDS_UNABLE_TO_CREATE_DATABASE, IDS_ERROR_COPYING_DATABASE, MB_ICONSTOP, MB_ICONERROR});
    if (!local) {
        return;
    }
    int patients = 0, traces = 0, summaries = 0, images = 0;
    TransferPatients(Database, local.get(), patients, traces, summaries, images);
    ShowTransferResults(*this, IDS_NEW_PATIENTS_ADDED, IDS_DATABASE_COPY_RESULTS, 0, patients,
                        traces, summaries, images);
}

bool CALYRAApp::SendLocalData(const std::string& path) {
    if (path.empty() || !Database) {
        return false;
    }
    const std::unique_ptr<FirebirdDatabase> local = OpenOtherDatabase(
        *this, "", path,
        {IDS_UNABLE_TO_CONNECT, IDS_ERROR_EXPORTING_DATABASE, MB_ICONEXCLAMATION,
         MB_ICONEXCLAMATION});
    if (!local) {
        return false;
    }
    int patients = 0, traces = 0, summaries = 0, images = 0;
    const bool result = TransferPatients(local.get(), Database, patients, traces, summaries, images);
    ShowTransferResults(*this, IDS_PATIENTS_EXPORTED, IDS_PATIENT_EXPORT_RESULTS, MB_ICONSTOP,
                        patients, traces, summaries, images);
    return result;
}
