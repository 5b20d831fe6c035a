// Storage of an EMG mastication analysis in the patient database: one
// ANALYSIS row of type "RMS" with its RMSSUMMARY row (time constant, mean
// cycle length, the jaw-tracking analysis it was made from and the
// thresholds), one CHEWCYCLE row per cycle and one RMSNUMERIC row per
// muscle. A commit writes the new analysis and removes the one it replaces
// in a single transaction, so the database holds either the old analysis
// or the new one. Every value travels as a parameter.
//
// Databases whose RMSSUMMARY table predates the threshold columns store
// and open analyses without them; a channel label longer than the
// database's label column is refused with a message, never shortened.

#include "views/mastication/analysis/EMGMasticationDocument.h"

#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/StoredSummary.h"
#include "docview/SummaryDocument.h"
#include "docview/SummaryStorage.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"
#include "views/mastication/analysis/AnalysisStorage.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kSaveCaption = "Save RMS Mastication Summary";

// What the database at hand holds of the columns that changed over time.
struct TStorageColumns {
    bool Thresholds = false;
    // Characters of RMSNUMERIC.RSMCHANNELLABEL.
    int LabelWidth = 0;
};

TStorageColumns ReadStorageColumns(IBPP::Database database, IBPP::Transaction transaction) {
    TStorageColumns columns;
    IBPP::Statement st = IBPP::StatementFactory(database, transaction);
    st->Prepare("select cast(count(*) as integer) from RDB$RELATION_FIELDS "
                "where RDB$RELATION_NAME = 'RMSSUMMARY' "
                "and RDB$FIELD_NAME in ('RMSONSETTHRESHOLD', 'RMSOFFSETTHRESHOLD')");
    st->Execute();
    int32_t count = 0;
    if (st->Fetch()) {
        st->Get(1, count);
    }
    columns.Thresholds = count == 2;
    st->Prepare(
        "select cast(coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) as integer) "
        "from RDB$RELATION_FIELDS r join RDB$FIELDS f "
        "on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
        "where r.RDB$RELATION_NAME = 'RMSNUMERIC' and r.RDB$FIELD_NAME = 'RSMCHANNELLABEL'");
    st->Execute();
    int32_t width = 0;
    if (st->Fetch()) {
        st->Get(1, width);
    }
    columns.LabelWidth = width;
    return columns;
}

// The first muscle label the label column cannot hold, if any.
std::optional<std::string> LabelTooLong(const TEMGMasticationDocument& doc, int width) {
    for (int i = 0; i < doc.NumberOfMuscles(); ++i) {
        const std::string label = doc.ChannelLabel(i);
        if (static_cast<int>(label.size()) > width) {
            return label;
        }
    }
    return std::nullopt;
}

// Whether the jaw-tracking analysis `number` still has its summary row: it
// goes when the user deletes that analysis while this one is open.
bool ChewingAnalysisStored(IBPP::Database database, IBPP::Transaction transaction, int number) {
    IBPP::Statement st = IBPP::StatementFactory(database, transaction);
    st->Prepare("select cast(count(*) as integer) from CHEWSUMMARY where CHEWSUMMARYNUM = ?");
    st->Set(1, static_cast<int32_t>(number));
    st->Execute();
    int32_t count = 0;
    if (st->Fetch()) {
        st->Get(1, count);
    }
    return count > 0;
}

// The open jaw-tracking analysis whose rows were deleted counts as never
// stored: saving it stores it as a new analysis.
void MarkNoLongerStored(TSummaryDocument& doc) {
    doc.SetAnalysisNumber(0);
    doc.SetSaved(false);
    doc.SetDirty(true);
}

float Single(double value) {
    return static_cast<float>(value);
}

void InsertSummaryRow(IBPP::Statement& st, int number, const TEMGMasticationDocument& doc,
                      bool withThresholds) {
    const TEMG_RMSDocument* rms = doc.GetRMSDocument();
    std::string sql = "insert into RMSSUMMARY (RMSSUMMARYNUM, RMSTIMECONSTANT, RMSCYCLELENGTH, "
                      "CHEWSUMMARYNUM, ANALYSISNUM";
    sql += withThresholds ? ", RMSONSETTHRESHOLD, RMSOFFSETTHRESHOLD) values (?, ?, ?, ?, ?, ?, ?)"
                          : ") values (?, ?, ?, ?, ?)";
    st->Prepare(sql);
    st->Set(1, static_cast<int32_t>(number));
    st->Set(2, static_cast<int32_t>(rms ? rms->TimeConstant() : 0));
    st->Set(3, static_cast<int32_t>(doc.MeanCycleLength()));
    st->Set(4, static_cast<int32_t>(doc.GetEGNDoc()->GetAnalysisNumber()));
    st->Set(5, static_cast<int32_t>(number));
    if (withThresholds) {
        st->Set(6, Single(doc.RMSThreshold()));
        st->Set(7, Single(doc.OffsetThreshold()));
    }
    st->Execute();
}

// One row per muscle; the peak figures are those of the per-cycle peak
// amplitudes (0 without an average).
void InsertMuscleRows(IBPP::Statement& st, int number, const TEMGMasticationDocument& doc) {
    st->Prepare("insert into RMSNUMERIC (RMSNUMERICNUM, RSMCHANNEL, RSMCHANNELLABEL, RMSAREAMEAN, "
                "RMSAREASD, RMSPEAKMEAN, RMSPEAKSD, RMSPEAKTIME, RMSHALFPEAKTIME, RMSSUMMARYNUM) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < doc.NumberOfMuscles(); ++i) {
        const TACC* acc = doc.GetACC(i);
        st->Set(1, static_cast<int32_t>(0));
        st->Set(2, static_cast<int32_t>(doc.ChannelNumber(i)));
        st->Set(3, std::string(doc.ChannelLabel(i)));
        st->Set(4, Single(doc.MeanArea(i)));
        st->Set(5, Single(doc.SDArea(i)));
        st->Set(6, Single(acc ? acc->PeakAmplitude().Mean(0) : 0.0));
        st->Set(7, Single(acc ? acc->PeakAmplitude().SD(0) : 0.0));
        st->Set(8, static_cast<int32_t>(doc.TimeToPeak(i)));
        st->Set(9, static_cast<int32_t>(doc.TimeToHalfPeak(i)));
        st->Set(10, static_cast<int32_t>(number));
        st->Execute();
    }
}

// Writes the analysis under a new number and deletes `previous` (0: none)
// in the caller's transaction; returns the new number. Throws
// IBPP::Exception.
int WriteAnalysis(TEMGMasticationDocument& doc, IBPP::Database database,
                  IBPP::Transaction transaction, const TStorageColumns& columns, int previous) {
    IBPP::Statement st = IBPP::StatementFactory(database, transaction);
    IBPP::Blob notes = clydocvw::WriteTextBlob(database, transaction, doc.NarrativeText());
    const int number = clydocvw::NextGeneratorValue(st, "ANALYSISNUM_GEN");
    const TEMG_RMSDocument* rms = doc.GetRMSDocument();
    IBPP::Date today;
    today.Today();
    clydocvw::InsertAnalysisRow(st, number, today, doc.GetTitle(),
                                TEMGMasticationDocument::kAnalysisType, notes,
                                rms ? static_cast<int>(rms->GetTraceNumber()) : 0);
    InsertSummaryRow(st, number, doc, columns.Thresholds);
    clychwvw::InsertCycleRows(st, number, doc.Cycles());
    InsertMuscleRows(st, number, doc);
    if (previous != 0) {
        clychwvw::DeleteAnalysis(st, previous);
    }
    transaction->Commit();
    return number;
}

// The stored summary row: the time constant and, where stored, the
// thresholds.
struct TStoredRMSSummary {
    int TimeConstant = 0;
    std::optional<double> OnsetThreshold;
    std::optional<double> OffsetThreshold;
};

std::optional<TStoredRMSSummary> ReadSummaryRow(IBPP::Database database,
                                                IBPP::Transaction transaction, int number,
                                                bool withThresholds) {
    IBPP::Statement st = IBPP::StatementFactory(database, transaction);
    st->Prepare(withThresholds ? "select RMSTIMECONSTANT, RMSONSETTHRESHOLD, RMSOFFSETTHRESHOLD "
                                 "from RMSSUMMARY where RMSSUMMARYNUM = ?"
                               : "select RMSTIMECONSTANT from RMSSUMMARY where RMSSUMMARYNUM = ?");
    st->Set(1, static_cast<int32_t>(number));
    st->Execute();
    if (!st->Fetch()) {
        return std::nullopt;
    }
    TStoredRMSSummary summary;
    int32_t constant = 0;
    st->Get(1, constant);
    summary.TimeConstant = constant;
    if (withThresholds) {
        auto threshold = [&st](int column) -> std::optional<double> {
            if (st->IsNull(column)) {
                return std::nullopt;
            }
            float value = 0.0f;
            st->Get(column, value);
            return value;
        };
        summary.OnsetThreshold = threshold(2);
        summary.OffsetThreshold = threshold(3);
    }
    return summary;
}

// A cycle the trace can hold: its frames in order, and its occlusion and
// the frame after it (the last cycle's end) within the trace.
bool FitsTrace(const TCycle& cycle, std::uint32_t frames) {
    return cycle.Start() <= cycle.TurningPoint() &&
           cycle.TurningPoint() <= cycle.OcclusionStart() &&
           static_cast<std::uint64_t>(cycle.OcclusionStart()) + 1 < frames;
}

// The ends, which are not stored: a cycle ends before the next one starts,
// but not before its occlusion; the last one ends, and rests, one frame
// after its occlusion.
void CompleteStoredCycleEnds(std::vector<TCycle>& cycles) {
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        TCycle& cycle = cycles[i];
        if (i + 1 < cycles.size()) {
            const std::int64_t beforeNext = static_cast<std::int64_t>(cycles[i + 1].Start()) - 1;
            const std::int64_t end = std::max<std::int64_t>(
                beforeNext, static_cast<std::int64_t>(cycle.OcclusionStart()));
            cycle.SetEnd(static_cast<std::uint32_t>(end));
            cycle.SetTerminalPosition(0);
        } else {
            cycle.SetEnd(cycle.OcclusionStart() + 1);
            cycle.SetTerminalPosition(cycle.OcclusionStart() + 1);
        }
    }
}

} // namespace

bool TEMGMasticationDocument::Commit(bool force) {
    if (!IsDirty() && !force) {
        return true;
    }
    // The summary row points to the jaw-tracking analysis's stored rows.
    if (!EGNDoc || EGNDoc->GetAnalysisNumber() == 0) {
        ::MessageBox(::GetFocus(),
                     "The chewing (jaw-tracking) analysis must be saved before its RMS "
                     "mastication summary can be saved.",
                     kSaveCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const int previous = GetAnalysisNumber();
    IBPP::Transaction transaction = clychwvw::StartAnalysisWrite(*this, kSaveCaption, force);
    if (transaction.intf() == nullptr) {
        return false;
    }
    IBPP::Database database = clydocvw::SummaryDatabase(*this)->GetDatabase();
    int number = 0;
    try {
        if (!ChewingAnalysisStored(database, transaction, EGNDoc->GetAnalysisNumber())) {
            clydocvw::RollBack(transaction);
            MarkNoLongerStored(*EGNDoc);
            ::MessageBox(::GetFocus(),
                         "The chewing (jaw-tracking) analysis this RMS mastication summary was "
                         "made from has been deleted from the database. Save the chewing analysis "
                         "again before this summary can be saved.",
                         kSaveCaption, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        const TStorageColumns columns = ReadStorageColumns(database, transaction);
        if (const std::optional<std::string> label = LabelTooLong(*this, columns.LabelWidth)) {
            clydocvw::RollBack(transaction);
            const std::string text = "The channel label \"" + *label + "\" is longer than the " +
                                     std::to_string(columns.LabelWidth) +
                                     " characters this database stores for a label. The "
                                     "database must be upgraded before this summary can be saved.";
            ::MessageBox(::GetFocus(), text.c_str(), kSaveCaption, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        number = WriteAnalysis(*this, database, transaction, columns, previous);
    } catch (const IBPP::Exception& e) {
        clydocvw::RollBack(transaction);
        ::MessageBox(::GetFocus(), e.ErrorMessage(), "DB ERROR", MB_OK | MB_ICONSTOP);
        return false;
    }
    clychwvw::MarkStored(*this, number);
    return true;
}

bool TEMGMasticationDocument::Open(int, const char* path) {
    const std::optional<int> number = clydocvw::ParseAnalysisNumber(path);
    if (!number || !RMSDocument || !clydocvw::SummaryDatabase(*this)) {
        // Nothing stored to load.
        return false;
    }
    IBPP::Transaction transaction = clydocvw::StartSummaryTransaction(*this);
    if (transaction.intf() == nullptr) {
        return false;
    }
    IBPP::Database database = clydocvw::SummaryDatabase(*this)->GetDatabase();

    std::optional<TStoredRMSSummary> summary;
    std::vector<TCycle> cycles;
    // Only an EMG mastication analysis of this recording opens here.
    const clychwvw::TStoredAnalysisKey key{
        *number, static_cast<int>(RMSDocument->GetTraceNumber()), kAnalysisType};
    const std::optional<std::string> narrative = clychwvw::ReadStoredAnalysis(
        *this, database, transaction, key, "The stored RMS mastication summary could not be read.",
        [&] {
            const TStorageColumns columns = ReadStorageColumns(database, transaction);
            summary = ReadSummaryRow(database, transaction, *number, columns.Thresholds);
            cycles = clychwvw::ReadCycleRows(database, transaction, *number);
        });
    if (!narrative) {
        return false;
    }
    if (summary) {
        // The trace the cycles were measured on: rebuilt with the stored
        // time constant when it differs, before the cycles are placed on it.
        if (summary->TimeConstant > 0) {
            RMSDocument->ChangeTimeConstant(summary->TimeConstant);
        }
        if (summary->OnsetThreshold) {
            RMSThreshold(*summary->OnsetThreshold);
        }
        if (summary->OffsetThreshold) {
            OffsetThreshold(*summary->OffsetThreshold);
        }
    }
    RefreshRMSData();
    // Cycles the trace cannot hold (a damaged row) are left out.
    const std::uint32_t frames = RMSData ? RMSData->SampleCount() : 0;
    std::erase_if(cycles, [frames](const TCycle& c) { return !FitsTrace(c, frames); });
    CompleteStoredCycleEnds(cycles);
    // The stored analysis has no average until the views compute it.
    DiscardACC();
    SetCycles(cycles);
    SetNarrativeText(*narrative);
    NotifyRMSViews(kAnalysisChanged, nullptr);
    SetSaved(true);
    SetDirty(false);
    return true;
}

bool TEMGMasticationDocument::Revert(bool clear) {
    const int number = GetAnalysisNumber();
    if (!TSummaryDocument::Revert(clear)) {
        return false;
    }
    // Without clearing, the stored analysis is loaded again.
    if (!clear && number != 0) {
        Open(0, std::to_string(number).c_str());
    }
    return true;
}
