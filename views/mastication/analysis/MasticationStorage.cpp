// Storage of a jaw-tracking mastication analysis in the patient database:
// one ANALYSIS row of type "MAST" with its CHEWSUMMARY, CHEWCYCLE, ACP and
// CHEWNUMERIC rows. A commit writes the new analysis and removes the one
// it replaces in a single transaction, so the database holds either the
// old analysis or the new one, never both or neither; the EMG analyses made
// from the old one move to the new one. Every value travels as a parameter.

#include "views/mastication/analysis/MasticationDocument.h"

#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/Statistics.h"
#include "docview/StoredSummary.h"
#include "docview/SummaryStorage.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"
#include "views/mastication/analysis/AnalysisStorage.h"

#include <optional>
#include <string>
#include <vector>

namespace {

struct TNumericRow {
    const char* Name;
    double Mean;
    double SD;
};

// Mean and SD of a series' values in use; 0 and 0 without a series.
TNumericRow SeriesRow(const char* name, const TNumericArray* series, double sign = 1.0) {
    TNumericRow row{name, 0.0, 0.0};
    if (!series) {
        return row;
    }
    const int n = series->NumberOfValues() > 0 ? series->NumberOfValues() : series->Size();
    std::vector<double> values;
    for (int i = 0; i < n; ++i) {
        values.push_back((*series)[i]);
    }
    if (!values.empty()) {
        double sd = 0.0;
        row.Mean = sign * Calc_Mean_And_SD(static_cast<int>(values.size()), values.data(), sd);
        row.SD = sd;
    }
    return row;
}

// The named figures, in the order they are stored. The turning-point rows
// and the angles come from the pattern and are left out without one.
std::vector<TNumericRow> NumericRows(const TMasticationDocument& doc) {
    // A right-side analysis stores its lateral positions with the sign
    // reversed, so that stored analyses of both sides compare.
    const double lateralSign = doc.LeftSide() ? 1.0 : -1.0;
    std::vector<TNumericRow> rows = {
        SeriesRow("Opening Time", doc.OpeningTimes()),
        SeriesRow("Closing Time", doc.ClosingTimes()),
        SeriesRow("Occlusal Time", doc.OcclusalTimes()),
        SeriesRow("Cycle Time", doc.CycleTimes()),
    };
    const TACP* pattern = doc.GetACP();
    if (pattern) {
        const int n = pattern->NumberOfPoints();
        rows.push_back({"TP Vertical", pattern->Vertical().Mean(n), pattern->Vertical().SD(n)});
        rows.push_back({"TP Ant./Post.", pattern->AntPost().Mean(n), pattern->AntPost().SD(n)});
        rows.push_back(
            {"TP Lateral", lateralSign * pattern->Lateral().Mean(n), pattern->Lateral().SD(n)});
    }
    rows.push_back(SeriesRow("TCP Vertical", doc.TCPVertical()));
    rows.push_back(SeriesRow("TCP Ant./Post.", doc.TCPAntPost()));
    rows.push_back(SeriesRow("TCP Lateral", doc.TCPLateral(), lateralSign));
    rows.push_back(SeriesRow("Max. Lateral Width", doc.MaxLateralWidths()));
    if (pattern) {
        rows.push_back({"Hor. Open Angle", pattern->HorizontalOpeningAngle(), 0.0});
        rows.push_back({"Hor. Close Angle", pattern->HorizontalClosingAngle(), 0.0});
        rows.push_back({"Fron. Open Angle", pattern->FrontalOpeningAngle(), 0.0});
        rows.push_back({"Fron. Close Angle", pattern->FrontalClosingAngle(), 0.0});
    }
    return rows;
}

float Single(double value) {
    return static_cast<float>(value);
}

void InsertSummaryRow(IBPP::Statement& st, int number, const TMasticationDocument& doc) {
    const RawDataFile* recording = doc.GetData();
    const char* bolus = recording ? recording->BolusType() : nullptr;
    const TACP* pattern = doc.GetACP();
    st->Prepare("insert into CHEWSUMMARY (CHEWSUMMARYNUM, BOLUSTYPE, CHEWCVPATTERN, CHEWFPATTERN, "
                "CHEWHPATTERN, CHEWOVPATTERN, CHEWSDLIMIT, CHEWSIDE, CHEWSPATTERN, MAXCYCLES, "
                "OCCLUSALTHRESHOLD, SPEECH, STARTCYCLE, ANALYSISNUM, MAXOPENVEL, MAXCLOSEVEL, "
                "AVEOPENVEL, AVECLOSEVEL) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st->Set(1, static_cast<int32_t>(number));
    st->Set(2, std::string(bolus ? bolus : ""));
    st->Set(3, ClassAsString(doc.ClosingVelocityClass()));
    st->Set(4, ClassAsString(doc.FrontalClass()));
    st->Set(5, ClassAsString(doc.HorizontalClass()));
    st->Set(6, ClassAsString(doc.OpeningVelocityClass()));
    st->Set(7, Single(doc.StandardDeviationLimit()));
    st->Set(8, std::string(doc.LeftSide() ? "L" : "R"));
    st->Set(9, ClassAsString(doc.SagittalClass()));
    st->Set(10, static_cast<int16_t>(doc.MaxCycles()));
    st->Set(11, Single(doc.OcclusalThreshold()));
    st->Set(12, static_cast<int16_t>(doc.AnalysisDisabled() ? 1 : 0));
    st->Set(13, static_cast<int16_t>(doc.StartingCycle()));
    st->Set(14, static_cast<int32_t>(number));
    st->Set(15, Single(pattern ? pattern->MaxOpeningVelocity() : 0.0));
    st->Set(16, Single(pattern ? pattern->MaxClosingVelocity() : 0.0));
    st->Set(17, Single(pattern ? pattern->AverageOpeningVelocity() : 0.0));
    st->Set(18, Single(pattern ? pattern->AverageClosingVelocity() : 0.0));
    st->Execute();
}

// Points 0 .. 2N - 1 of the pattern (the last point, 2N, is not stored).
void InsertPatternRows(IBPP::Statement& st, int number, const TACP& pattern) {
    st->Prepare(
        "insert into ACP (ACPNUM, ACPAPMEAN, ACPAPSD, ACPLMEAN, ACPLSD, ACPSEGMENT, ACPTMEAN, "
        "ACPTSD, ACPVMEAN, ACPVSD, CHEWSUMMARYNUM) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const int points = std::min(2 * pattern.NumberOfPoints(), pattern.Vertical().NumberOfPoints());
    for (int i = 0; i < points; ++i) {
        st->Set(1, static_cast<int32_t>(0));
        st->Set(2, Single(pattern.AntPost().Mean(i)));
        st->Set(3, Single(pattern.AntPost().SD(i)));
        st->Set(4, Single(pattern.Lateral().Mean(i)));
        st->Set(5, Single(pattern.Lateral().SD(i)));
        st->Set(6, static_cast<int16_t>(i));
        st->Set(7, Single(pattern.Time().Mean(i)));
        st->Set(8, Single(pattern.Time().SD(i)));
        st->Set(9, Single(pattern.Vertical().Mean(i)));
        st->Set(10, Single(pattern.Vertical().SD(i)));
        st->Set(11, static_cast<int32_t>(number));
        st->Execute();
    }
}

void InsertNumericRows(IBPP::Statement& st, int number, const std::vector<TNumericRow>& rows) {
    st->Prepare("insert into CHEWNUMERIC (NUMERICNUM, NUMERICMEAN, NUMERICNAME, NUMERICSD, "
                "CHEWSUMMARYNUM) values (?, ?, ?, ?, ?)");
    for (const TNumericRow& row : rows) {
        st->Set(1, static_cast<int32_t>(0));
        st->Set(2, Single(row.Mean));
        st->Set(3, std::string(row.Name));
        st->Set(4, Single(row.SD));
        st->Set(5, static_cast<int32_t>(number));
        st->Execute();
    }
}

// Writes the analysis under a new number and deletes `previous` (0: none)
// in the caller's transaction; returns the new number. Throws
// IBPP::Exception.
int WriteAnalysis(TMasticationDocument& doc, IBPP::Database database, IBPP::Transaction transaction,
                  int previous) {
    IBPP::Statement st = IBPP::StatementFactory(database, transaction);
    IBPP::Blob notes = clydocvw::WriteTextBlob(database, transaction, doc.GetNarrative());
    const int number = clydocvw::NextGeneratorValue(st, "ANALYSISNUM_GEN");
    const TDataDocument* recording = doc.GetDataDocument();
    IBPP::Date today;
    today.Today();
    clydocvw::InsertAnalysisRow(st, number, today, doc.GetTitle(),
                                TMasticationDocument::kAnalysisType, notes,
                                recording ? static_cast<int>(recording->GetTraceNumber()) : 0);
    InsertSummaryRow(st, number, doc);
    clychwvw::InsertCycleRows(st, number, doc.Cycles());
    if (const TACP* pattern = doc.GetACP()) {
        InsertPatternRows(st, number, *pattern);
    }
    InsertNumericRows(st, number, NumericRows(doc));
    if (previous != 0) {
        // The EMG analyses made from the old version now belong to the new
        // one: without this the delete triggers below would take them along.
        st->Prepare("update RMSSUMMARY set CHEWSUMMARYNUM = ? where CHEWSUMMARYNUM = ?");
        st->Set(1, static_cast<int32_t>(number));
        st->Set(2, static_cast<int32_t>(previous));
        st->Execute();
        clychwvw::DeleteAnalysis(st, previous);
    }
    transaction->Commit();
    return number;
}

// A stored cycle the recording can hold: its frames in order and within
// the recorded frames.
bool FitsRecording(const TCycle& cycle, std::uint32_t frames) {
    return cycle.Start() <= cycle.TurningPoint() &&
           cycle.TurningPoint() <= cycle.OcclusionStart() && cycle.OcclusionStart() < frames;
}

// The stored parameters and classes of an analysis.
struct TStoredSummary {
    TCycleClass Classes[5] = {ClassNone, ClassNone, ClassNone, ClassNone, ClassNone};
    double SDLimit = 0.0;
    bool Left = false;
    int MaxCycles = 0;
    double OcclusalThreshold = 0.0;
    int StartingCycle = 0;
};

std::optional<TStoredSummary> ReadSummaryRow(IBPP::Database database, IBPP::Transaction transaction,
                                             int number) {
    IBPP::Statement st = IBPP::StatementFactory(database, transaction);
    st->Prepare("select CHEWCVPATTERN, CHEWFPATTERN, CHEWHPATTERN, CHEWOVPATTERN, CHEWSPATTERN, "
                "CHEWSDLIMIT, CHEWSIDE, MAXCYCLES, OCCLUSALTHRESHOLD, STARTCYCLE "
                "from CHEWSUMMARY where CHEWSUMMARYNUM = ?");
    st->Set(1, static_cast<int32_t>(number));
    st->Execute();
    if (!st->Fetch()) {
        return std::nullopt;
    }
    TStoredSummary s;
    auto text = [&st](int column) {
        std::string value;
        if (st->IsNull(column)) {
            return value;
        }
        st->Get(column, value);
        return value;
    };
    // In the document's order: frontal, sagittal, horizontal, opening and
    // closing velocity.
    s.Classes[4] = ClassFromString(text(1));
    s.Classes[0] = ClassFromString(text(2));
    s.Classes[2] = ClassFromString(text(3));
    s.Classes[3] = ClassFromString(text(4));
    s.Classes[1] = ClassFromString(text(5));
    float limit = 0.0f;
    st->Get(6, limit);
    s.SDLimit = limit;
    s.Left = text(7).rfind('L', 0) == 0;
    int16_t cycles = 0;
    st->Get(8, cycles);
    s.MaxCycles = cycles;
    float threshold = 0.0f;
    st->Get(9, threshold);
    s.OcclusalThreshold = threshold;
    int16_t start = 0;
    st->Get(10, start);
    s.StartingCycle = start;
    return s;
}

// The stored cycles the recording can hold (not those of a recording
// shortened since, nor damaged rows).
std::vector<TCycle> ReadCycleRows(IBPP::Database database, IBPP::Transaction transaction,
                                  int number, std::uint32_t frames) {
    std::vector<TCycle> cycles = clychwvw::ReadCycleRows(database, transaction, number);
    std::erase_if(cycles, [frames](const TCycle& c) { return !FitsRecording(c, frames); });
    return cycles;
}

} // namespace

bool TMasticationDocument::Commit(bool force) {
    if (!IsDirty() && !force) {
        return true;
    }
    const int previous = GetAnalysisNumber();
    IBPP::Transaction transaction =
        clychwvw::StartAnalysisWrite(*this, "Save Mastication Summary", force);
    if (transaction.intf() == nullptr) {
        return false;
    }
    IBPP::Database database = RecordingDocument->GetDatabase()->GetDatabase();
    int number = 0;
    try {
        number = WriteAnalysis(*this, database, transaction, previous);
    } catch (const IBPP::Exception&) {
        clydocvw::RollBack(transaction);
        ::MessageBox(::GetFocus(), "The mastication analysis could not be stored.",
                     "Database Error", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    clychwvw::MarkStored(*this, number);
    return true;
}

bool TMasticationDocument::Open(int, const char* path) {
    const std::optional<int> number = clydocvw::ParseAnalysisNumber(path);
    if (!number || !RecordingDocument || !RecordingDocument->GetDatabase()) {
        // Nothing stored to load.
        return false;
    }
    IBPP::Transaction transaction = clydocvw::StartSummaryTransaction(*this);
    if (transaction.intf() == nullptr) {
        return false;
    }
    IBPP::Database database = RecordingDocument->GetDatabase()->GetDatabase();
    const RawDataFile* recording = GetData();
    const std::uint32_t frames = recording ? recording->SampleCount() : 0;

    std::optional<TStoredSummary> summary;
    std::vector<TCycle> cycles;
    // Only a mastication analysis of this recording opens here.
    const clychwvw::TStoredAnalysisKey key{
        *number, static_cast<int>(RecordingDocument->GetTraceNumber()), kAnalysisType};
    const std::optional<std::string> narrative = clychwvw::ReadStoredAnalysis(
        *this, database, transaction, key, "The stored mastication analysis could not be read.",
        [&] {
            summary = ReadSummaryRow(database, transaction, *number);
            cycles = ReadCycleRows(database, transaction, *number, frames);
        });
    if (!narrative) {
        return false;
    }
    if (summary) {
        StandardDeviationLimit(summary->SDLimit);
        LeftSide(summary->Left);
        MaxCycles(summary->MaxCycles);
        OcclusalThreshold(summary->OcclusalThreshold);
        StartingCycle(summary->StartingCycle);
    }
    SetCycles(std::move(cycles));
    SetCycleEnds();
    for (int i = 0; i < 5; ++i) {
        Classes[i] = summary ? summary->Classes[i] : ClassNone;
    }
    SetNarrativeText(*narrative);
    NotifyViews(kAnalysisChanged, 0);
    SetSaved(true);
    SetDirty(false);
    return true;
}

bool TMasticationDocument::Revert(bool clear) {
    return TSummaryDocument::Revert(clear);
}
