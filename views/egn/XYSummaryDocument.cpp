#include "views/egn/XYSummaryDocument.h"

#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "views/egn/EGNNarrative.h"
#include "docview/StoredSummary.h"
#include "docview/SummaryStorage.h"
#include "views/egn/SummaryStorage.h"

#include <cstring>

namespace {

constexpr const char* kPropertyName = "XY Summary";

using PositionGetter = void (RawDataFile::*)(float*) const;

// Sets three parameters from a position, in the columns' order A/P,
// lateral, vertical (the recording keeps vertical, A/P, lateral).
int SetPosition(IBPP::Statement& st, int param, const RawDataFile& recording, PositionGetter getter) {
    float p[3] = {0, 0, 0};
    (recording.*getter)(p);
    st->Set(param, p[1]);
    st->Set(param + 1, p[2]);
    st->Set(param + 2, p[0]);
    return param + 3;
}

void RollBack(IBPP::Transaction& transaction) {
    try {
        if (transaction->Started()) {
            transaction->Rollback();
        }
    } catch (const IBPP::Exception&) {
        // Nothing more to undo.
    }
}

void WriteSummaryRow(IBPP::Statement& st, int number, const RawDataFile& r) {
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

void WriteRestRow(IBPP::Statement& st, int number, const RawDataFile& r) {
    st->Prepare("insert into XYRESTSUMMARY values(?,?,?,?, ?,?,?,?, ?,?,?,?, ?,?,?,?, ?,?,?,?, "
                "?,?,?,?, ?,?,?)");
    st->Set(1, static_cast<int32_t>(number));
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

TXYSummaryDocument::TXYSummaryDocument(OWL::TDocument* parent)
    : TSummaryDocument(parent), VelocitySentence(DisplayXYVelocity()),
      LateralSentence(DisplayXYHorizontal()) {
    AnalysisType = "XY";
}

TXYSummaryDocument::~TXYSummaryDocument() = default;

bool TXYSummaryDocument::Mark(unsigned, unsigned) { return false; }

void TXYSummaryDocument::GenerateNarrative() {
    Narrative.clear();
    if (RawDataFile* recording = GetData()) {
        clyegnvw::BuildEGNNarrative(Narrative, *recording, {VelocitySentence, LateralSentence});
    }
}

bool TXYSummaryDocument::Commit(bool force) {
    if (!IsDirty() && !force) {
        return true;
    }
    RawDataFile* recording = GetData();
    const int previous = GetAnalysisNumber();

    std::string title = GetTitle();
    if (!clydocvw::PromptForTitle(title)) {
        return false;
    }
    SetTitle(title.c_str());

    IBPP::Transaction transaction = clydocvw::StartSummaryTransaction(*this);
    if (transaction.intf() == nullptr) {
        return false;
    }
    if (!TSummaryDocument::Commit(force)) {
        RollBack(transaction);
        return false;
    }
    auto* data = dynamic_cast<TDataDocument*>(GetDataDocument());
    IBPP::Database database = data->GetDatabase()->GetDatabase();

    int number = previous;
    try {
        IBPP::Statement st = IBPP::StatementFactory(database, transaction);
        IBPP::Blob notes = clydocvw::WriteTextBlob(database, transaction, GetNarrative());
        if (OwnAnalysisRow) {
            IBPP::Date today;
            today.Today();
            number = clydocvw::NextGeneratorValue(st, "ANALYSISNUM_GEN");
            clydocvw::InsertAnalysisRow(st, number, today, title, "XY", notes,
                                        static_cast<int>(data->GetTraceNumber()));
        }
        if (recording) {
            WriteSummaryRow(st, number, *recording);
        }
        transaction->Commit();
    } catch (const IBPP::Exception& e) {
        RollBack(transaction);
        ::MessageBox(::GetFocus(), e.ErrorMessage(), "Error Saving Summary", MB_OK | MB_ICONSTOP);
        return false;
    }

    if (recording && recording->RestingEGN()) {
        try {
            transaction->Start();
            IBPP::Statement st = IBPP::StatementFactory(database, transaction);
            WriteRestRow(st, number, *recording);
            transaction->Commit();
        } catch (const IBPP::Exception&) {
            // The summary is kept without its resting row.
            RollBack(transaction);
        }
    }

    SetDirty(false);
    if (OwnAnalysisRow && previous != 0) {
        clyegnvw::DeleteAnalysis(database, transaction, previous);
    }
    SetAnalysisNumber(number);
    return true;
}

bool TXYSummaryDocument::Open(int, const char* path) {
    const std::optional<int> analysis = clydocvw::ParseAnalysisNumber(path);
    if (!analysis) {
        // Nothing stored to load (a revert of a summary never stored).
        SetDirty(false);
        return true;
    }
    IBPP::Transaction transaction = clydocvw::StartSummaryTransaction(*this);
    if (transaction.intf() == nullptr) {
        return false;
    }
    auto* data = dynamic_cast<TDataDocument*>(GetDataDocument());
    std::string title;
    std::string narrative;
    if (clyegnvw::ReadAnalysisRow(data->GetDatabase()->GetDatabase(), transaction, *analysis, title,
                                  narrative)) {
        SetTitle(title.c_str());
        SetNarrativeText(narrative);
        SetAnalysisNumber(*analysis);
    }
    try {
        transaction->Commit();
    } catch (const IBPP::Exception&) {
        RollBack(transaction);
    }
    SetDirty(false);
    return true;
}

bool TXYSummaryDocument::Revert(bool clear) {
    if (!TSummaryDocument::Revert(clear)) {
        return false;
    }
    if (!clear) {
        Open(0, nullptr);
    }
    return true;
}

bool TXYSummaryDocument::Close() {
    if (HasDocManager() && !GetDocManager().FlushDoc(*this)) {
        return false;
    }
    SetDirty(false);
    return true;
}

bool TXYSummaryDocument::CanClose() {
    if (!IsDirty()) {
        return true;
    }
    return HasDocManager() ? GetDocManager().FlushDoc(*this) : true;
}

int TXYSummaryDocument::FindProperty(const char* name) {
    return name && std::strcmp(name, kPropertyName) == 0 ? XYSummary : 0;
}

int TXYSummaryDocument::PropertyFlags(int index) {
    if (index == XYSummary) {
        return 1;
    }
    return index < XYSummary ? OWL::TFileDocument::PropertyFlags(index) : 0;
}

const char* TXYSummaryDocument::PropertyName(int index) {
    if (index == XYSummary) {
        return kPropertyName;
    }
    return index < XYSummary ? OWL::TFileDocument::PropertyName(index) : nullptr;
}

int TXYSummaryDocument::GetProperty(int index, void* dest, int textLen) {
    if (index == XYSummary && IsOpen()) {
        return CopyTextProperty(kPropertyName, dest, textLen);
    }
    return OWL::TFileDocument::GetProperty(index, dest, textLen);
}
