// Report requests sent to the online report service and the reports that
// come back, in REPORT_REQUEST and REPORT.

#include "database/CharColumn.h"
#include "database/ErrorBox.h"
#include "database/FileBlob.h"
#include "database/FirebirdDatabase.h"
#include "database/PendingReports.h"
#include "database/ScopedTempFile.h"
#include "database/Transactions.h"

#include <ibase.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char* const StoreRequestCaption = "Error Storing Request";
const char* const StoreReportCaption = "Error Storing Report";
const char* const OpenReportCaption = "Error Opening Report";

// How often GetReport looks for a ".PDF" name that is still free.
constexpr int PdfNameAttempts = 16;

// Both report tables number their rows by an insert trigger that always
// takes the next generator value, so the number stored is read back from
// the insert itself.
int32_t InsertedNumber(IBPP::Statement& st) {
    int32_t number = 0;
    if (st->Get(1, number))
        throw IBPP::LogicException("Insert", "No row number returned.");
    return number;
}

int32_t NextNumber(IBPP::Statement& st, const char* sql) {
    st->Execute(sql);
    int32_t number = 0;
    if (!st->Fetch() || st->Get(1, number))
        throw IBPP::LogicException("Generator", "No number.");
    st->Close();
    return number;
}

// The temporary file's name with its first ".tmp" replaced by ".PDF".
std::string PdfNameOf(const std::string& path) {
    std::string pdf = path;
    const std::size_t at = pdf.find(".tmp");
    if (at != std::string::npos)
        pdf.replace(at, 4, ".PDF");
    return pdf;
}

// Gives the written temporary file its ".PDF" name, never replacing an
// existing file; returns the final path (the temporary name when the
// ".PDF" name is taken).
std::string NameAsPdf(const std::string& path) {
    const std::string pdf = PdfNameOf(path);
    if (pdf == path || link(path.c_str(), pdf.c_str()) != 0)
        return path;
    unlink(path.c_str());
    return pdf;
}

// A new "RPT" temporary file whose ".PDF" name is still free: reports
// handed out before stay where their callers left them.
std::unique_ptr<clyrdb::ScopedTempFile> ReportFile() {
    for (int attempt = 0; attempt < PdfNameAttempts; ++attempt) {
        auto file = std::make_unique<clyrdb::ScopedTempFile>("RPT");
        if (!file->Valid())
            return nullptr;
        if (access(PdfNameOf(file->Path()).c_str(), F_OK) != 0)
            return file;
    }
    return nullptr;
}

// The count `sql` gives for its parameters 0 and `key`, or for 0 alone
// when it has one parameter.
int CountWhereStatus(const IBPP::Database& db, const char* sql, const int32_t* key = nullptr) {
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare(sql);
        st->Set(1, static_cast<int32_t>(0));
        if (key != nullptr) {
            st->Set(2, *key);
        }
        st->Execute();
        int32_t count = 0;
        if (st->Fetch() && !st->Get(1, count))
            return count;
    } catch (const IBPP::Exception&) {
    }
    return 0;
}

// Whether `e` says that another transaction holds or has changed the row
// this one tried to change.
bool IsConcurrentUpdate(const IBPP::Exception& e) {
    const auto* sql = dynamic_cast<const IBPP::SQLException*>(&e);
    if (sql == nullptr) {
        return false;
    }
    const int code = sql->EngineCode();
    return code == isc_deadlock || code == isc_update_conflict || code == isc_lock_conflict;
}

} // namespace

int FirebirdDatabase::StoreReportRequest(int traceNumber, std::string patientName,
                                         std::string requestId, bool clinician, std::string cost) {
    IBPP::Timestamp now;
    now.Now();
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        const int32_t number = NextNumber(st, "SELECT GEN_ID(REQUESTNUM_GEN, 1) FROM RDB$DATABASE");
        st->Prepare(
            "insert into REPORT_REQUEST values(?, ?, ?, ?, ?, ?, ?, ?, ?) returning REQUESTNUM");
        st->Set(1, number);
        st->Set(2, static_cast<int32_t>(traceNumber));
        st->Set(3, now);
        st->SetNull(4);
        st->Set(5, requestId);
        st->Set(6, static_cast<int32_t>(0));
        st->Set(7, patientName);
        st->Set(8, static_cast<int16_t>(clinician ? 1 : 0));
        st->Set(9, cost);
        st->Execute();
        const int32_t stored = InsertedNumber(st);
        tr->Commit();
        return stored;
    } catch (const IBPP::Exception& e) {
        clyrdb::ShowErrorBox(e.ErrorMessage(), StoreRequestCaption);
        return 0;
    }
}

// The request is marked received first, and only while it is still
// pending and has no report: two copies of the program that fetched the
// same report cannot both store it, since the second finds the request
// answered (or, while the first has not committed yet, held), and drops its
// download without a word.
int FirebirdDatabase::StoreReport(std::string path, std::string comments, std::string requestId) {
    IBPP::Timestamp now;
    now.Now();
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("update REPORT_REQUEST set RCVTIMESTAMP = ?, STATUS = ? where REQUESTID = ? and STATUS = 0 "
                    "and not exists (select 1 from REPORT where REPORTID = ?)");
        st->Set(1, now);
        st->Set(2, static_cast<int32_t>(1));
        st->Set(3, requestId);
        st->Set(4, requestId);
        try {
            st->Execute();
        } catch (const IBPP::Exception& e) {
            if (!IsConcurrentUpdate(e)) {
                throw;
            }
            tr->Rollback();
            return 0;
        }
        if (st->AffectedRows() != 1) {
            // Unknown, already answered, or (never made so) not unique.
            tr->Rollback();
            return 0;
        }
        st->Prepare("select TRACENUM from REPORT_REQUEST where REQUESTID = ?");
        st->Set(1, requestId);
        st->Execute();
        int32_t traceNumber = 0;
        if (!st->Fetch() || st->Get(1, traceNumber)) {
            tr->Rollback();
            return 0;
        }
        st->Close();

        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        if (!clyrdb::CopyFileIntoBlob(path, blob)) {
            clyrdb::ShowErrorBox(path + ": " + std::strerror(errno), StoreReportCaption);
            return 0;
        }

        const int32_t number = NextNumber(st, "SELECT GEN_ID(REPORTNUM_GEN, 1) FROM RDB$DATABASE");
        st->Prepare("insert into REPORT values(?, ?, ?, ?, ?, ?, ?) returning REPORTNUM");
        st->Set(1, number);
        st->Set(2, traceNumber);
        st->Set(3, blob);
        st->Set(4, static_cast<int16_t>(0));
        st->Set(5, comments);
        st->Set(6, requestId);
        st->Set(7, static_cast<int16_t>(0));
        st->Execute();
        const int32_t stored = InsertedNumber(st);
        tr->Commit();
        return stored;
    } catch (const IBPP::Exception& e) {
        clyrdb::ShowErrorBox(e.ErrorMessage(), StoreReportCaption);
        return 0;
    }
}

std::string FirebirdDatabase::GetReport(int reportNumber) {
    std::string result;
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        st->Prepare("select REPORTDATA, STATUS from REPORT where REPORTNUM = ?");
        st->Set(1, static_cast<int32_t>(reportNumber));
        st->Execute();
        if (!st->Fetch())
            return result;
        st->Get(1, blob);
        int32_t status = 0;
        st->Get(2, status);
        st->Close();

        {
            std::unique_ptr<clyrdb::ScopedTempFile> file = ReportFile();
            if (!file || !clyrdb::CopyBlobIntoFile(blob, file->Path()))
                return result;
            result = NameAsPdf(file->Release());
        }

        if (status == 0) {
            st->Prepare("update REPORT set STATUS = ? where REPORTNUM = ?");
            st->Set(1, static_cast<int32_t>(1));
            st->Set(2, static_cast<int32_t>(reportNumber));
            st->Execute();
            tr->Commit();
        }
        return result;
    } catch (const IBPP::Exception& e) {
        clyrdb::ShowErrorBox(e.ErrorMessage(), OpenReportCaption);
        return result;
    }
}

int FirebirdDatabase::GetOutstandingReportCount() {
    return CountWhereStatus(db,
                            "select COUNT(ALL REQUESTNUM) from REPORT_REQUEST where STATUS = ?");
}

int FirebirdDatabase::GetUnreadReportCount() {
    return CountWhereStatus(db, "select COUNT(ALL REPORTNUM) from REPORT where STATUS = ?");
}

void FirebirdDatabase::GetOutstandingReportIDs(std::vector<std::string>& ids) {
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("select REQUESTID from REPORT_REQUEST where STATUS = ? order by SENDTIMESTAMP");
        st->Set(1, static_cast<int32_t>(0));
        st->Execute();
        std::vector<std::string> found;
        while (st->Fetch()) {
            std::string id;
            st->Get(1, id);
            clyrdb::TrimCharPadding(id);
            found.push_back(std::move(id));
        }
        ids.insert(ids.end(), found.begin(), found.end());
    } catch (const IBPP::Exception&) {
    }
}

namespace clyrdb {

int PendingRequestsOfPatient(const IBPP::Database& db, int patnum) {
    const int32_t key = patnum;
    return CountWhereStatus(db,
                            "select cast(count(*) as integer) from REPORT_REQUEST RQ join TRACE T "
                            "on T.TRACENUM = RQ.TRACENUM where RQ.STATUS = ? and T.PATNUM = ?",
                            &key);
}

int PendingRequestsOfTrace(const IBPP::Database& db, int traceNumber) {
    const int32_t key = traceNumber;
    return CountWhereStatus(
        db, "select cast(count(*) as integer) from REPORT_REQUEST where STATUS = ? and TRACENUM = ?", &key);
}

const char* const DeletePendingRequestPrompt =
    "Delete this report request? Its report has not arrived yet, and once the request is deleted it is not "
    "fetched, even if the report server has the request and bills it.";

std::string PendingReportsNote(int count, const char* whose) {
    if (count <= 0) {
        return {};
    }
    const std::string owner = whose;
    if (count == 1) {
        return "\n\n1 billed report for this " + owner + " has not arrived yet. It will not be received once the " +
               owner + " is deleted.";
    }
    return "\n\n" + std::to_string(count) + " billed reports for this " + owner +
           " have not arrived yet. They will not be received once the " + owner + " is deleted.";
}

} // namespace clyrdb
