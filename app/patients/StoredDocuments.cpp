// Storing the documents of the current patient in the database: a
// recording as a trace, a picture as a patient image, the notebook as the
// patient's notes; trace names for new recordings, deleting a stored
// trace, the sent-traces log and fetching a stored report. Each does
// nothing without a database.

#include "app/shell/CALYRAApp.h"

#include "app/shell/ClyDocManager.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/NotebookDocument.h"
#include "image/ImageDocument.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace {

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

// The most new trace names one day offers a patient.
constexpr int kMaxTracesADay = 99;

} // namespace

void CALYRAApp::AssignTraceId(TDataDocument* doc) {
    // A stored recording keeps its name.
    if (!doc || doc->GetTraceNumber() != 0 || !Database) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    TClyDocManager* manager = GetClyDocManager();
    for (int running = 1; running <= kMaxTracesADay; ++running) {
        char id[48];
        std::snprintf(id, sizeof id, "%02d%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1,
                      local.tm_mday, running);
        const std::string path = std::string(id) + ".TRC";
        if (manager && manager->FindDocument(path.c_str()) &&
            manager->FindDocument(path.c_str()) != doc) {
            continue;
        }
        if (Database->FindTrace(CurrentPatient.PatNum, id) == 0) {
            doc->SetDocPath(path.c_str());
            return;
        }
    }
}

bool CALYRAApp::StoreTrace(TDataDocument* doc) {
    if (!Database || !doc || !doc->GetData()) {
        return false;
    }
    if (!doc->GetDocPath()) {
        AssignTraceId(doc);
    }
    if (!doc->GetDocPath()) {
        return false;
    }
    const unsigned int traceNumber = doc->GetTraceNumber();
    const int stored = Database->StoreTrace(doc->GetData(), CurrentPatient.PatNum,
                                            TraceIdOf(doc->GetDocPath()).c_str(), traceNumber != 0,
                                            static_cast<int>(traceNumber));
    if (stored < 1) {
        return false;
    }
    doc->SetDatabaseTrace(Database, static_cast<unsigned int>(stored));
    return true;
}

bool CALYRAApp::DeleteTrace(TDataDocument* doc) {
    // A recording never stored has no trace to delete.
    if (!doc || !Database || doc->GetTraceNumber() == 0) {
        return false;
    }
    return Database->DeleteTrace(std::to_string(doc->GetTraceNumber()).c_str());
}

int CALYRAApp::LogSentTrace(const std::string& name, const std::string& description) {
    if (!Database) {
        return 0;
    }
    try {
        IBPP::Database db = Database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        // The insert trigger numbers a row given 0.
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
        return 0;
    }
}

bool CALYRAApp::StorePatientImage(TImageDocument* doc) {
    fipWinImage* image = doc ? doc->GetImage() : nullptr;
    if (!Database || !image) {
        return false;
    }
    // The form that asks for a missing title comes with the patient image
    // forms; until then the document's title names the picture.
    std::string title = doc->GetImageTitle();
    if (title.empty()) {
        title = doc->GetTitle();
    }
    if (!Database->StorePatientImage(image, CurrentPatient.PatNum, title, doc->GetDescription())) {
        return false;
    }
    doc->SetDirty(false);
    return true;
}

bool CALYRAApp::UpdatePatientNotes(TNotebookDocument* doc) {
    if (!Database || !doc) {
        return false;
    }
    if (!Database->UpdatePatientNotes(doc->GetText(), CurrentPatient.PatNum)) {
        return false;
    }
    doc->SetDirty(false);
    return true;
}

std::string CALYRAApp::GetReport(int reportNumber) {
    return Database ? Database->GetReport(reportNumber) : std::string();
}
