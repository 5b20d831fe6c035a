/*
 * Writes a recording's jaw-movement figures as SQL rows and reads a stored analysis back. A caller
 * first obtains a transaction from BeginTitledCommit, then passes one statement through the insert
 * and delete functions, each of which prepares it afresh, binds its placeholders and executes it.
 * Nothing here commits, so the caller decides whether the rows stay. The writers let IBPP
 * exceptions through, while ReadAnalysisRow turns them into false.
 */
#include "views/egn/SummaryStorage.h"

#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/SummaryDocument.h"
#include "docview/SummaryStorage.h"

namespace clyegnvw {

namespace {

using PositionGetter = void (RawDataFile::*)(float*) const;

// Sets three parameters from a position, in the columns' order A/P,
// lateral, vertical (the recording keeps vertical, A/P, lateral).
int SetPosition(IBPP::Statement& st, int param, const RawDataFile& recording, PositionGetter getter) {
    // The zeros are what gets stored if the getter leaves the array untouched. A position of {12,
    // 3, 1} is bound as 3, 1, 12 from param on, and the returned param + 3 is the next free
    // placeholder.
    float p[3] = {0, 0, 0};
    (recording.*getter)(p);
    st->Set(param, p[1]);
    st->Set(param + 1, p[2]);
    st->Set(param + 2, p[0]);
    return param + 3;
}

void InsertSummaryRow(IBPP::Statement& st, int number, const RawDataFile& r) {
    // The insert names no columns, so the bindings follow the table's own column order and have to
    // change with it. The analysis number goes in twice, as the first and the sixteenth value.
    st->Prepare("insert into XYSUMMARY values(?,?,?,?, ?,?,?,?, ?,?,?,?, ?,?,?,?)");
    float open[3] = {0, 0, 0};
    r.GetMaxOpenPosition(open);
    st->Set(1, static_cast<int32_t>(number));
    st->Set(2, r.LateralToLeft());
    st->Set(3, r.LateralToRight());
    st->Set(4, r.MaxClosingVelocity());
    st->Set(5, r.MaximumFrontalRotation());
    st->Set(6, r.MaximumHorizontalRotation());
    st->Set(7, open[1]);
    st->Set(8, open[2]);
    st->Set(9, open[0]);
    st->Set(10, r.MaxOpeningVelocity());
    st->Set(11, r.MaximumSlant());
    st->Set(12, r.MaximumSagittalRotation());
    st->Set(13, r.MinimumFrontalRotation());
    st->Set(14, r.MinimumHorizontalRotation());
    st->Set(15, r.MinimumSagittalRotation());
    st->Set(16, static_cast<int32_t>(number));
    st->Execute();
}

void InsertRestRow(IBPP::Statement& st, int number, const RawDataFile& r) {
    st->Prepare("insert into XYRESTSUMMARY values(?,?,?,?, ?,?,?,?, ?,?,?,?, ?,?,?,?, ?,?,?,?, "
                "?,?,?,?, ?,?,?)");
    st->Set(1, static_cast<int32_t>(number));
    // Seven positions of three values fill parameters 2 to 22, the four measures after them 23 to
    // 26, and the closing number lands on 27, the last placeholder.
    int param = 2;
    param = SetPosition(st, param, r, &RawDataFile::GetPulsePosition);
    param = SetPosition(st, param, r, &RawDataFile::GetRestPosition);
    param = SetPosition(st, param, r, &RawDataFile::GetTapPosition);
    param = SetPosition(st, param, r, &RawDataFile::GetMarkedClosePosition);
    param = SetPosition(st, param, r, &RawDataFile::GetMarkedForwardPosition);
    param = SetPosition(st, param, r, &RawDataFile::GetMarkedOpenPosition);
    param = SetPosition(st, param, r, &RawDataFile::GetMarkedTargetPosition);
    st->Set(param++, r.ProtrusionLength());
    st->Set(param++, r.PulseTapFrontalAngle());
    st->Set(param++, r.PulseTapSagittalAngle());
    st->Set(param++, r.RestTapAPDistance());
    st->Set(param, static_cast<int32_t>(number));
    st->Execute();
}

} // namespace

IBPP::Transaction BeginTitledCommit(TSummaryDocument& summary, bool force) {
    std::string title = summary.GetTitle();
    if (!clydocvw::PromptForTitle(title)) {
        // A cancelled prompt leaves before the title is changed or a transaction is started.
        return IBPP::Transaction();
    }
    summary.SetTitle(title.c_str());
    return clydocvw::StartSummaryWrite(summary, force);
}

void InsertXYRows(IBPP::Statement& statement, int number, const RawDataFile& recording) {
    InsertSummaryRow(statement, number, recording);
    if (recording.RestingEGN()) {
        InsertRestRow(statement, number, recording);
    }
}

void DeleteAnalysis(IBPP::Statement& statement, int number) {
    statement->Prepare("delete from ANALYSIS where ANALYSISNUM = ?");
    statement->Set(1, static_cast<int32_t>(number));
    statement->Execute();
}

bool ReadAnalysisRow(IBPP::Database database, IBPP::Transaction transaction, int number,
                     std::string& title, std::string& narrative) {
    try {
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        statement->Prepare("select * from ANALYSIS where ANALYSISNUM = ?");
        statement->Set(1, static_cast<int32_t>(number));
        statement->Execute();
        if (!statement->Fetch()) {
            return false;
        }
        // Columns are fetched by position from a select *, so 3 and 5 depend on the table's column
        // order.
        statement->Get(3, title);
        IBPP::Blob blob = IBPP::BlobFactory(database, transaction);
        if (statement->Get(5, blob)) {
            // A null NOTES column: no narrative.
            narrative.clear();
        } else {
            ReadTextBlob(blob, narrative);
        }
        return true;
    } catch (const IBPP::Exception&) {
        // The title may already have been overwritten by then, so the outputs count only when the
        // result is true.
        return false;
    }
}

} // namespace clyegnvw
