// Storing the documents of the current patient in the database: a
// recording as a trace, a picture as a patient image, the notebook as the
// patient's notes; trace names for new recordings, deleting a stored
// trace, the sent-traces log and fetching a stored report. Each does
// nothing without a database.

#include "app/shell/CALYRAApp.h"

#include "app/patients/DatabaseOperations.h"
#include "app/patients/PatientImageForms.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/ExtendedErrorForm.h"
#include "app/shell/ProgramStrings.h"
#include "database/FirebirdDatabase.h"
#include "database/PendingReports.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/NotebookDocument.h"
#include "image/ImageDocument.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <ctime>
#include <mutex>
#include <string>

namespace {

// Undoes what a failed transaction began; a rollback that fails as well
// leaves nothing more to do.
void RollBackQuietly(IBPP::Transaction& tr) {
    try {
        if (tr.intf() && tr->Started()) {
            tr->Rollback();
        }
    } catch (const IBPP::Exception&) {
    }
}

// The help topic of a lost network connection.
constexpr int kNetworkHelpContext = 3223;
constexpr UINT kIdsAddImage = 1266;    // "Add Image"
constexpr UINT kIdsTitlePrompt = 1267; // "Enter a title and description for the image."

// The trace id of a trace file name: the name without folder and extension.
std::string TraceIdOf(const char* path) {
    std::string name = path ? path : "";
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

// A day offers a patient at most this many new trace names.
constexpr int kNamesADay = 100;
constexpr int kCounterLimit = 99;

} // namespace

void CALYRAApp::AssignTraceId(TDataDocument* doc) {
    if (!doc || !Database) {
        return;
    }
    calyra::CheckDatabaseConnection(Database);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year >= 100 ? local.tm_year - 100 : local.tm_year;
    try {
        IBPP::Database db = Database->GetDatabase();
        // Only reads: never committed.
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        if (doc->GetTraceNumber() > 0) {
            // A stored recording keeps its stored name.
            st->Prepare("select TRACEID from TRACE where TRACENUM = ?");
            st->Set(1, static_cast<int32_t>(doc->GetTraceNumber()));
            st->Execute();
            std::string id;
            if (st->Fetch() && !st->Get(1, id)) {
                if (id.find(".TRC") == std::string::npos) {
                    id += ".TRC";
                }
                doc->SetDocPath(id.c_str());
                return;
            }
            st->Close();
        }
        std::set<std::string> used;
        st->Prepare("select TRACEID from TRACE where PATNUM = ?");
        st->Set(1, static_cast<int32_t>(CurrentPatient.PatNum));
        st->Execute();
        while (st->Fetch()) {
            std::string id;
            if (!st->Get(1, id)) {
                used.insert(id);
            }
        }
        TClyDocManager* manager = GetClyDocManager();
        for (int attempt = 0; attempt < kNamesADay; ++attempt) {
            char id[48];
            std::snprintf(id, sizeof id, "%02d%02d%02d%02d", year, local.tm_mon + 1, local.tm_mday,
                          TraceSequence);
            TraceSequence = TraceSequence >= kCounterLimit ? 0 : TraceSequence + 1;
            const std::string path = std::string(id) + ".TRC";
            // A name an open, unsaved recording already carries is taken too.
            OWL::TDocument* open = manager ? manager->FindDocument(path.c_str()) : nullptr;
            if (used.count(id) == 0 && (!open || open == doc)) {
                doc->SetDocPath(path.c_str());
                return;
            }
        }
    } catch (const IBPP::Exception& error) {
        ::MessageBeep(MB_ICONERROR);
        TExtendedErrorForm form(FormOwner(), LoadString(calyra::IDS_DATABASE_ERROR),
                                LoadString(calyra::IDS_NETWORK_UNAVAILABLE), error.what(), HelpFile,
                                kNetworkHelpContext);
        form.ShowModal();
    }
}

bool CALYRAApp::StoreTrace(TDataDocument* doc) {
    if (!Database || !doc || !doc->GetData()) {
        return false;
    }
    calyra::CheckDatabaseConnection(Database);
    if (!doc->GetDocPath()) {
        AssignTraceId(doc);
    }
    if (!doc->GetDocPath()) {
        return false;
    }
    // A recording that came from the database replaces the row of its
    // trace id and patient; otherwise a new row is added.
    const int stored = Database->StoreTrace(doc->GetData(), CurrentPatient.PatNum,
                                            TraceIdOf(doc->GetDocPath()).c_str(),
                                            doc->GetTraceNumber() != 0, 0);
    // A failed store leaves the number 0, so the next save inserts a row.
    doc->SetDatabaseTrace(Database, static_cast<unsigned int>(std::max(stored, 0)));
    return stored >= 1;
}

bool CALYRAApp::DeleteTrace(TDataDocument* doc) {
    // A recording never stored has no trace to delete.
    if (!doc || !Database || doc->GetTraceNumber() == 0) {
        return false;
    }
    return Database->DeleteTrace(std::to_string(doc->GetTraceNumber()).c_str());
}

int CALYRAApp::PendingReportRequests(TDataDocument* doc) {
    if (!doc || !Database || doc->GetTraceNumber() == 0) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(DatabaseLock); // the poll thread shares the connection
    return clyrdb::PendingRequestsOfTrace(Database->GetDatabase(), static_cast<int>(doc->GetTraceNumber()));
}

int CALYRAApp::LogSentTrace(const std::string& name, const std::string& description) {
    if (!Database) {
        return 0;
    }
    IBPP::Transaction tr;
    try {
        IBPP::Database db = Database->GetDatabase();
        tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        // The insert trigger numbers a row given 0; the number comes back
        // only from a row that was inserted and committed.
        st->Prepare("insert into SENTTRACES (SENTSEQUENCENUM, SENDDATE, SENDDESCRIPTION, SENDNAME) "
                    "values (0, ?, ?, ?) returning SENTSEQUENCENUM");
        IBPP::Date today;
        today.Today();
        st->Set(1, today);
        st->Set(2, description.substr(0, 512));
        st->Set(3, name.substr(0, 120));
        st->Execute();
        int32_t number = 0;
        if (st->Get(1, number)) {
            tr->Rollback();
            return 0;
        }
        tr->Commit();
        return number;
    } catch (const IBPP::Exception&) {
        RollBackQuietly(tr);
        return 0;
    }
}

void CALYRAApp::DeleteSentTraceLogEntry(int number) {
    if (!Database || number == 0) {
        return;
    }
    IBPP::Transaction tr;
    try {
        IBPP::Database db = Database->GetDatabase();
        tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("delete from SENTTRACES where SENTSEQUENCENUM = ?");
        st->Set(1, static_cast<int32_t>(number));
        st->Execute();
        tr->Commit();
    } catch (const IBPP::Exception&) {
        RollBackQuietly(tr);
    }
}

bool CALYRAApp::StorePatientImage(TImageDocument* doc) {
    if (!doc || !Database) {
        return false;
    }
    if (doc->GetImageTitle().empty()) {
        // A picture is stored under a title: the user gives one (and a
        // description) before it goes in.
        calyra::TImageSelectForm form(LoadString(kIdsAddImage), LoadString(kIdsTitlePrompt), "",
                                      "", false);
        if (form.ShowModal() != IDOK) {
            return false;
        }
        doc->SetImageTitle(form.ImageTitle.c_str());
        doc->SetDescription(form.ImageDescription.c_str());
        doc->SetDirty(false);
    }
    Hourglass(true);
    const std::string title = doc->GetImageTitle();
    const std::string description = doc->GetDescription();
    const char* path = doc->GetDocPath();
    bool stored = false;
    if (path && *path) {
        stored = Database->StorePatientImage(path, CurrentPatient.PatNum, title, description);
    } else if (fipWinImage* image = doc->GetImage()) {
        stored = Database->StorePatientImage(image, CurrentPatient.PatNum, title, description);
    }
    // The picture stored before is replaced only once the new one is in,
    // so a failed store never loses it.
    if (stored && doc->GetImageNumber() != 0) {
        Database->DeletePatientImage(std::to_string(doc->GetImageNumber()).c_str());
    }
    Hourglass(false);
    if (stored) {
        doc->SetDirty(false);
    }
    return stored;
}

bool CALYRAApp::UpdatePatientNotes(TNotebookDocument* doc) {
    if (!doc) {
        return false;
    }
    // The notebook reopens from the current patient's notes, so they take
    // the text before it is written.
    CurrentPatient.Notes = doc->GetText();
    if (!Database) {
        return false;
    }
    if (!Database->UpdatePatientNotes(CurrentPatient.Notes, CurrentPatient.PatNum)) {
        return false;
    }
    doc->SetDirty(false);
    return true;
}

std::string CALYRAApp::GetReport(int reportNumber) {
    return Database ? Database->GetReport(reportNumber) : std::string();
}
