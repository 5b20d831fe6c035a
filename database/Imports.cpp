// Import of traces (with analyses, summary rows and reports) and patient
// images from a second database.

#include "database/FirebirdDatabase.h"
#include "database/ImportCopy.h"
#include "database/SummaryImport.h"

namespace {

using clyrdb::AnalysisMap;
using clyrdb::ColumnIndex;
using clyrdb::ImportSides;

// A savepoint of the destination transaction around one analysis.
const char* const AnalysisSavepoint = "IMPORT_ANALYSIS";

struct TraceCopy {
    int32_t trace = 0;     // the trace's number in the destination
    bool inserted = false; // a new trace row was written
    int summaries = 0;     // analyses copied with their summary rows
};

std::string TextColumn(IBPP::Statement& row, const char* name) {
    std::string text;
    row->Get(ColumnIndex(row, name), text);
    return text;
}

int32_t IntegerColumn(IBPP::Statement& row, const char* name) {
    int32_t value = 0;
    row->Get(ColumnIndex(row, name), value);
    return value;
}

// The destination trace that holds the same recording: same identifier,
// patient and date, and the same recording bytes. A trace that shares only
// its identifier and patient is another recording; 0 when there is none.
int32_t FindSameTrace(const ImportSides& sides, IBPP::Statement& source, int patnum) {
    IBPP::Date date;
    source->Get(ColumnIndex(source, "RECORDDATE"), date);
    IBPP::Statement st = sides.Destination("select TRACENUM, TRACEDATA from TRACE where TRACEID = "
                                           "? and PATNUM = ? and RECORDDATE = ?");
    st->Set(1, TextColumn(source, "TRACEID"));
    st->Set(2, static_cast<int32_t>(patnum));
    st->Set(3, date);
    st->Execute();
    std::string recording;
    bool read = false;
    while (st->Fetch()) {
        if (!read) {
            recording = clyrdb::BlobBytes(source, ColumnIndex(source, "TRACEDATA"));
            read = true;
        }
        if (clyrdb::BlobBytes(st, 2) == recording)
            return IntegerColumn(st, "TRACENUM");
    }
    return 0;
}

// The destination analysis of the trace with the same date, title and
// type as the source row; 0 when there is none.
int32_t FindSameAnalysis(const ImportSides& sides, IBPP::Statement& source, int32_t trace) {
    IBPP::Date date;
    source->Get(ColumnIndex(source, "ANALYSISDATE"), date);
    IBPP::Statement st = sides.Destination(
        "select ANALYSISNUM from ANALYSIS where ANALYSISDATE = ? and ANALYSISTITLE = ? "
        "and ANALYSISTYPE = ? and TRACENUM = ?");
    st->Set(1, date);
    st->Set(2, TextColumn(source, "ANALYSISTITLE"));
    st->Set(3, TextColumn(source, "ANALYSISTYPE"));
    st->Set(4, trace);
    st->Execute();
    return st->Fetch() ? IntegerColumn(st, "ANALYSISNUM") : 0;
}

// Copies the analyses of the source trace that the destination trace
// lacks, mastication analyses first so that the RMS summaries find theirs
// in the map. Returns the number copied with their summary rows.
int CopyAnalyses(const ImportSides& sides, int32_t sourceTrace, int32_t trace) {
    AnalysisMap analyses;
    int copied = 0;
    for (const bool masticationPass : {true, false}) {
        IBPP::Statement rows = clyrdb::SelectSourceRows(sides, "ANALYSIS", "TRACENUM", sourceTrace);
        while (rows->Fetch()) {
            const std::string type = TextColumn(rows, "ANALYSISTYPE");
            if (clyrdb::IsMasticationKind(type) != masticationPass)
                continue;
            const int32_t from = IntegerColumn(rows, "ANALYSISNUM");
            if (const int32_t existing = FindSameAnalysis(sides, rows, trace)) {
                analyses[from] = existing;
                continue;
            }
            clyrdb::MarkSavepoint(sides, AnalysisSavepoint);
            const int32_t to = clyrdb::NextGeneratorValue(sides, "ANALYSISNUM_GEN");
            clyrdb::InsertRowCopy(sides, rows, "ANALYSIS",
                                  {{"ANALYSISNUM", to}, {"TRACENUM", trace}});
            if (clyrdb::ImportSummaryRows(sides, type, from, to, analyses)) {
                analyses[from] = to;
                ++copied;
            } else {
                // An analysis stays only together with its summary rows.
                clyrdb::UndoToSavepoint(sides, AnalysisSavepoint);
            }
        }
    }
    return copied;
}

// Whether the destination has the source's report: one with its
// identifier anywhere, or for a report without identifier one of the
// destination trace with the same bytes.
bool HasReport(const ImportSides& sides, IBPP::Statement& source, int32_t trace) {
    const int idColumn = ColumnIndex(source, "REPORTID");
    if (!source->IsNull(idColumn)) {
        IBPP::Statement st = sides.Destination("select REPORTNUM from REPORT where REPORTID = ?");
        st->Set(1, TextColumn(source, "REPORTID"));
        st->Execute();
        return st->Fetch();
    }
    IBPP::Statement st =
        sides.Destination("select REPORTDATA from REPORT where TRACENUM = ? and REPORTID is null");
    st->Set(1, trace);
    st->Execute();
    const std::string bytes = clyrdb::BlobBytes(source, ColumnIndex(source, "REPORTDATA"));
    while (st->Fetch())
        if (clyrdb::BlobBytes(st, 1) == bytes)
            return true;
    return false;
}

void CopyReports(const ImportSides& sides, int32_t sourceTrace, int32_t trace) {
    IBPP::Statement rows = clyrdb::SelectSourceRows(sides, "REPORT", "TRACENUM", sourceTrace);
    while (rows->Fetch()) {
        if (HasReport(sides, rows, trace))
            continue;
        const int32_t number = clyrdb::NextGeneratorValue(sides, "REPORTNUM_GEN");
        clyrdb::InsertRowCopy(sides, rows, "REPORT", {{"REPORTNUM", number}, {"TRACENUM", trace}});
    }
}

TraceCopy CopyTrace(const ImportSides& sides, int patnum, int traceNumber) {
    TraceCopy copy;
    IBPP::Statement source = clyrdb::SelectSourceRows(sides, "TRACE", "TRACENUM", traceNumber);
    if (!source->Fetch())
        return copy;
    copy.trace = FindSameTrace(sides, source, patnum);
    if (copy.trace == 0) {
        copy.trace = clyrdb::NextGeneratorValue(sides, "TRACENUM_GEN");
        clyrdb::InsertRowCopy(sides, source, "TRACE",
                              {{"TRACENUM", copy.trace}, {"PATNUM", patnum}});
        copy.inserted = true;
    }
    copy.summaries = CopyAnalyses(sides, traceNumber, copy.trace);
    CopyReports(sides, traceNumber, copy.trace);
    return copy;
}

} // namespace

int FirebirdDatabase::ImportTrace(FirebirdDatabase* source, int patnum, int traceNumber,
                                  int& traces, int& summaries) {
    if (source == nullptr)
        return 0;
    ImportSides sides;
    try {
        sides = ImportSides::Start(source->GetDatabase(), db, batch);
        const TraceCopy copy = CopyTrace(sides, patnum, traceNumber);
        if (copy.trace == 0) {
            sides.Abandon();
            return 0;
        }
        sides.Keep();
        traces += copy.inserted ? 1 : 0;
        summaries += copy.summaries;
        return copy.trace;
    } catch (const std::exception&) {
        sides.Abandon();
        return 0;
    }
}

int FirebirdDatabase::ImportImage(FirebirdDatabase* source, int patnum, int imageNumber,
                                  int& images, bool patientPicture) {
    if (source == nullptr)
        return 0;
    ImportSides sides;
    try {
        sides = ImportSides::Start(source->GetDatabase(), db, batch);
        IBPP::Statement row = clyrdb::SelectSourceRows(sides, "IMAGE", "IMAGENUM", imageNumber);
        if (!row->Fetch()) {
            sides.Abandon();
            return 0;
        }
        IBPP::Statement same =
            sides.Destination("select IMAGENUM from IMAGE where IMAGETITLE = ? and PATNUM = ?");
        same->Set(1, TextColumn(row, "IMAGETITLE"));
        same->Set(2, static_cast<int32_t>(patnum));
        same->Execute();
        int32_t inserted = 0;
        int32_t picture = same->Fetch() ? IntegerColumn(same, "IMAGENUM") : 0;
        if (picture == 0) {
            inserted = picture = clyrdb::NextGeneratorValue(sides, "IMAGENUM_GEN");
            clyrdb::InsertRowCopy(sides, row, "IMAGE",
                                  {{"IMAGENUM", inserted}, {"PATNUM", patnum}});
        }
        if (patientPicture) {
            try {
                IBPP::Statement update =
                    sides.Destination("update PATIENT set PATIMAGE = ? where PATNUM = ?");
                update->Set(1, picture);
                update->Set(2, static_cast<int32_t>(patnum));
                update->Execute();
            } catch (const IBPP::Exception&) {
                // The engine undoes the failed statement alone; the image
                // stays copied.
            }
        }
        sides.Keep();
        images += inserted != 0 ? 1 : 0;
        return inserted;
    } catch (const std::exception&) {
        sides.Abandon();
        return 0;
    }
}
